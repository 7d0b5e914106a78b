// The customer editor as a window: what a new record, a load and a save
// show, how a failing check is reported, the questions, the field
// behaviour, the tax-code button and the risk lists. The rules of the
// record itself are tested in test_anagrafica.cpp.
#include "fixture.h"

#include "common/cform.h"
#include "archivio/anagrafica.h"

#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>

using vel::EditorAnagrafica;
using Modo = vel::EditorAnagrafica::Modo;

namespace veltest {

namespace {
// A panel editor with a new record begun (and so the agency's risk lists).
std::unique_ptr<EditorAnagrafica> nuovoEditore(Modo modo = Modo::Pannello)
{
    auto e = std::make_unique<EditorAnagrafica>(modo);
    // NuovoRecord takes the date that the new record shows as its identification date; the first
    // test reads it back from vAIDT as "18/03/2021".
    e->NuovoRecord("18/03/2021");
    return e;
}
} // namespace

TEST_F(ClientiTest, NewCustomerFormShowsKeyDefaultsAndLayout)
{
    auto e = nuovoEditore();
    // An empty table gives the first progressive, 1, and the first code, "000001", zero-padded to
    // six digits.
    EXPECT_EQ(testo(e->vAPROG), "1");
    EXPECT_EQ(testo(e->vACOD), "000001");
    EXPECT_EQ(testo(e->vATI), "A");
    EXPECT_EQ(testo(e->vATID), vel::Anagrafe::Descrizione(db(), "TPIDE", "A"));
    EXPECT_EQ(testo(e->vAIDT), "18/03/2021");
    EXPECT_EQ(testo(e->vastatoed), "ITALIA");
    EXPECT_EQ(testo(e->vTP), "PF");
    // The type combo shows "PF " with a trailing space, while vTP holds the bare "PF". Comparing
    // the two texts directly would not match.
    EXPECT_EQ(testo(e->vatp), "PF ");
    EXPECT_EQ(testo(e->vadoctp), "01");
    EXPECT_EQ(testo(e->vadoctpd), "Carta d'identità");
    EXPECT_EQ(testo(e->vasex), "M");
    // For a new natural-person record, tab index 3 is disabled and tab 2 is titled "PROCURATORE".
    EXPECT_FALSE(e->AnaTab->isTabEnabled(3));
    EXPECT_EQ(e->AnaTab->tabText(2).toStdString(), "PROCURATORE");
    EXPECT_TRUE(e->nuovo());
    // Beginning a record writes nothing. The row appears only when Registra saves it.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ANAGRAFE"), 0);
}

TEST_F(ClientiTest, NoCodeLeftGivesMessageInsteadOfNewRecord)
{
    // A stored customer holding code "999999" leaves no code to give to a new record.
    cliente("01", 1, "999999", "A");
    EditorAnagrafica e(Modo::Pannello);
    // NuovoRecord reports the failure by returning false and showing an "Errore" box. The editor
    // stays out of the new state.
    EXPECT_FALSE(e.NuovoRecord("18/03/2021"));
    EXPECT_TRUE(boxes.anyContains("32767"));
    EXPECT_EQ(boxes.lastTitle(), "Errore");
    EXPECT_FALSE(e.nuovo());
}

// What each window passes to the save and what it shows afterwards.
TEST_F(ClientiTest, SaveFromEachWindowAndSelectedCustomer)
{
    auto e = nuovoEditore();
    compila(*e);
    // The authority box is filled with 50 characters so that the test can tell a stored value
    // apart from a truncated one.
    e->vadocaut->setText(QString(50, 'X'));
    // Blank code boxes are given stale names beside them. The save must clear those names from the
    // screen too.
    e->vACDFIR->setText("  ");
    e->VACDFIRD->setText("VECCHIO");
    e->VCDTIT[2]->setText("");
    e->VCDTITD[2]->setText("VECCHIO");
    e->Registra();
    EXPECT_EQ(valore("SELECT ADOCAUT FROM ANAGRAFE"), std::string(50, 'X'));
    // The save publishes the saved customer's progressive in the shared dich() state as
    // CodSoggetto.
    EXPECT_EQ(vel::dich().CodSoggetto, "1");
    EXPECT_FALSE(e->nuovo());
    // the names beside blank codes go from the screen too
    EXPECT_EQ(testo(e->VACDFIRD), "");
    EXPECT_EQ(testo(e->VCDTITD[2]), "");

    // the dialog's editor names the customer shown as the selected one; it
    // stores the first 40 characters of an authority typed there, and the
    // stored one whole when it was not changed
    EditorAnagrafica d(Modo::Dialogo);
    d.vACOD->setText("000001");
    // Dettaglio loads the customer whose code is in vACOD, returns true when it finds it, and sets
    // dich().AnaCod to that code.
    ASSERT_TRUE(d.Dettaglio());
    EXPECT_EQ(testo(d.varag), "ROSSI MARIA");
    EXPECT_EQ(testo(d.VANASDT), "12/05/1980");
    EXPECT_EQ(vel::dich().AnaCod, "000001");
    d.varag->setText("ROSSI MARIA ANNA");
    d.Registra();
    // An authority left unchanged in the dialog is written back whole, with all 50 characters.
    EXPECT_EQ(valore("SELECT ADOCAUT FROM ANAGRAFE"), std::string(50, 'X'));
    EXPECT_EQ(vel::dich().AnaRag, "ROSSI MARIA ANNA");
    d.vadocaut->setText(QString(45, 'Y'));
    d.Registra();
    // A typed authority of 45 characters is stored as its first 40.
    EXPECT_EQ(valore("SELECT ADOCAUT FROM ANAGRAFE"), std::string(40, 'Y'));
    // Every save from the dialog updated the loaded row, so no second row was added.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ANAGRAFE"), 1);
}

// A record begun as new never overwrites a row stored meanwhile under its
// key: the user is told and the boxes show the key it was saved under.
TEST_F(ClientiTest, NewRecordSavedUnderFreshKeyIsShownAndTold)
{
    auto e = nuovoEditore();
    compila(*e);
    // Between NuovoRecord and Registra, another row takes progressive 1 and code 000001.
    cliente("01", 1, "000001", "CREATO NEL FRATTEMPO");
    e->Registra();
    // The save moves to the next free key, progressive 2 and code "000002", and writes it back
    // into the boxes.
    EXPECT_EQ(testo(e->vAPROG), "2");
    EXPECT_EQ(testo(e->vACOD), "000002");
    EXPECT_EQ(boxes.lastTitle(), "Nuova Anagrafica");
    EXPECT_TRUE(boxes.anyContains("000002"));
    EXPECT_EQ(vel::dich().CodSoggetto, "2");
    EXPECT_FALSE(e->nuovo());

    // a save that fails reaches the caller, and nothing is written
    e->vACOD->setText("000001");
    boxes.clear();
    EXPECT_THROW(e->Registra(), std::exception);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE APROG = 1"), "CREATO NEL FRATTEMPO");
    EXPECT_EQ(valore("SELECT ACOD FROM ANAGRAFE WHERE APROG = 2"), "000002");
}

// ---- Validation --------------------------------------------------------------------

// How the window reports a failing check: the message in the "Errore" box,
// the failing control marked and focused, and the tab it stands on.
struct CasoSegnalazione {
    // Name of the case, printed by PrintTo and used as the instantiated test's suffix.
    const char *nome;
    Modo modo;
    // Tab made current just before the check runs.
    int schedaPrima;
    // Change applied after compila, which fills a record that passes, so only this change can make
    // the check fail.
    std::function<void(EditorAnagrafica &)> modifica;
    const char *controllo;   // nullptr: passes
    // Tab expected to be current after controlla, whether the check passed or failed.
    int schedaDopo;
};

// Lets gtest print a failing parameter by its name instead of as raw bytes.
inline void PrintTo(const CasoSegnalazione &c, std::ostream *os) { *os << c.nome; }

class SegnalazioneTest : public ClientiTest, public ::testing::WithParamInterface<CasoSegnalazione> {};

TEST_P(SegnalazioneTest, FailingCheckIsShownOnItsControlAndTab)
{
    const CasoSegnalazione &c = GetParam();
    // The window mode decides both the defaults and which tab a passing check leaves current.
    auto e = nuovoEditore(c.modo);
    compila(*e);
    c.modifica(*e);
    e->AnaTab->setCurrentIndex(c.schedaPrima);
    e->controlla();
    EXPECT_EQ(e->AnaTab->currentIndex(), c.schedaDopo);
    if (!c.controllo) {
        EXPECT_TRUE(e->ControlloOK) << boxes.lastText();
        EXPECT_EQ(boxes.count(), 0);
        return;
    }
    EXPECT_FALSE(e->ControlloOK);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastTitle(), "Errore");
    // findChild searches by objectName, so each case's controllo must equal the widget's object
    // name.
    QWidget *w = e->findChild<QWidget *>(c.controllo);
    ASSERT_NE(w, nullptr);
    // A control is marked by having its background set to coloreFuoco().
    EXPECT_EQ(vel::sfondo(w), vel::coloreFuoco()) << c.controllo;
}

// Passing checks end on different tabs: the panel on tab 0, the dialog on tab 1, and a legal
// person on tab 2, where it started.
INSTANTIATE_TEST_SUITE_P(
    Finestre, SegnalazioneTest,
    ::testing::Values(
        CasoSegnalazione{"PannelloCodice", Modo::Pannello, 3, [](EditorAnagrafica &e) { e.vACOD->setText(" "); },
                         "vACOD", 0},
        CasoSegnalazione{"PannelloNascita", Modo::Pannello, 3, [](EditorAnagrafica &e) { e.VANASDT->setText("x"); },
                         "VANASDT", 1},
        CasoSegnalazione{"PannelloValido", Modo::Pannello, 3, [](EditorAnagrafica &) {}, nullptr, 0},
        CasoSegnalazione{"DialogoIndirizzo", Modo::Dialogo, 3, [](EditorAnagrafica &e) { e.varindi->setText(""); },
                         "varindi", 3},
        CasoSegnalazione{"DialogoSesso", Modo::Dialogo, 0, [](EditorAnagrafica &e) { e.vasex->setEditText("m"); },
                         "vasex", 1},
        CasoSegnalazione{"DialogoAutorita", Modo::Dialogo, 0, [](EditorAnagrafica &e) { e.vadocaut->setText(""); },
                         "vadocaut", 1},
        CasoSegnalazione{"DialogoValido", Modo::Dialogo, 0, [](EditorAnagrafica &) {}, nullptr, 1},
        CasoSegnalazione{"DialogoPersonaGiuridica", Modo::Dialogo, 2,
                         [](EditorAnagrafica &e) {
                             // Index 1 of vatp is a type that the tax-code button refuses as not a
                             // natural person. ImpostaTipo applies the change, after which an
                             // empty birth date passes.
                             e.vatp->setCurrentIndex(1);
                             e.ImpostaTipo();
                             e.VANASDT->setText("");
                         },
                         nullptr, 2}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(ClientiTest, ValidationWritesTrimmedTextsAndNormalisedDatesBack)
{
    auto e = nuovoEditore();
    compila(*e);
    // A six-digit date "010220" is normalised by the check to "01/02/2020".
    e->vAIDT->setText("010220");
    e->varag->setText("  ROSSI MARIA ");
    e->controlla();
    ASSERT_TRUE(e->ControlloOK);
    EXPECT_EQ(testo(e->vAIDT), "01/02/2020");
    EXPECT_EQ(testo(e->varag), "ROSSI MARIA");
    // A passing check proposes no expiry date when none was typed.
    EXPECT_EQ(testo(e->VADOCDTSC), "");

    // a later failure leaves the dates it passed normalised
    e->vAIDT->setText("010220");
    // The document number is checked after the identification date, so that date is already
    // written back when this check fails.
    e->vadocnum->setText("");
    e->controlla();
    EXPECT_FALSE(e->ControlloOK);
    EXPECT_EQ(testo(e->vAIDT), "01/02/2020");
    EXPECT_EQ(boxes.lastText(), "Indicare il Numero del Documento");
}

TEST_F(ClientiTest, TaxCodeQuestionDefaultsPerWindowAndTakesTheChooserCode)
{
    // The dialog's question defaults to No.
    auto e = nuovoEditore(Modo::Dialogo);
    compila(*e);
    e->vacf->setText("RSSMRA80E52H501Z");
    // The test needs a code that fails the check. If ControllaCF returns 0 for the first
    // candidate, its last letter is changed.
    if (vel::Funzioni::ControllaCF("RSSMRA80E52H501Z") == 0)
        e->vacf->setText("RSSMRA80E52H501Y");
    e->controlla();
    EXPECT_TRUE(e->ControlloOK);
    // Under the dialog's default answer, No, the check still passes. AERR becomes "S" and
    // CodiceCFAccettato records the customer's code.
    EXPECT_EQ(e->AERR, "S");
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, "Codice Fiscale/Partita Iva non valido. Vuoi correggerlo? ");
    EXPECT_EQ(boxes.boxes()[0].title, "Errore Codice Fiscale");
    EXPECT_EQ(boxes.boxes()[0].defaultResult(), vel::vbNo);
    EXPECT_EQ(e->CodiceCFAccettato, "000001");

    // The panel's defaults to Yes: the chooser computes a passing code,
    // which the box then shows.
    auto p = nuovoEditore(Modo::Pannello);
    compila(*p);
    p->vacf->setText(e->vacf->text());
    p->vAIDT->setText("010220");
    const std::string buono = codiceFiscale("RSSMRA80E52H501");
    std::string dataVista;
    // The hook runs when the chooser opens. It records what the date box shows at that moment and
    // places a passing code in dich().codice_fiscale.
    sceltaCodiceFiscale.emplace([&] {
        dataVista = testo(p->vAIDT);
        vel::dich().codice_fiscale.CodiceCalcolato = buono;
    });
    boxes.clear();
    p->controlla();
    EXPECT_TRUE(p->ControlloOK);
    // The wrong code was replaced by the computed one, so AERR is "N".
    EXPECT_EQ(p->AERR, "N");
    EXPECT_EQ(testo(p->vacf), buono);
    EXPECT_EQ(dataVista, "01/02/2020"); // the chooser sees the boxes as checked so far
    EXPECT_EQ(boxes.boxes()[0].defaultResult(), vel::vbYes);
}

// ---- Tax code ------------------------------------------------------------------------

TEST_F(ClientiTest, ExtractionUpperCasesTheBoxAndFillsBirthData)
{
    auto e = nuovoEditore();
    // Lower-case input is upper-cased in the box before the birth data are decoded.
    e->vacf->setText("rssmra80e52h501m");
    e->EstraiDatiCF();
    EXPECT_EQ(testo(e->vacf), "RSSMRA80E52H501M");
    EXPECT_EQ(testo(e->VANASDT), "12/05/1980");
    EXPECT_EQ(testo(e->vasex), "F");
    EXPECT_EQ(testo(e->vanasloca), "ROMA (RM)");

    // a town the table lacks leaves the birth place as it was
    e->vanasloca->setText("INVARIATO");
    // Month letter Z gives month 00, so the date shows "01/00/1980". The town code is not in the
    // table, so vanasloca keeps its text.
    e->vacf->setText("RSSMRA80Z01ZZZZX");
    e->EstraiDatiCF();
    EXPECT_EQ(testo(e->VANASDT), "01/00/1980");
    EXPECT_EQ(testo(e->vanasloca), "INVARIATO");
}

TEST_F(ClientiTest, TaxCodeButtonRefusesLegalPersonsAndTakesChooserResults)
{
    auto e = nuovoEditore();
    // Counts how many times the chooser opens, so the test can prove that the refusal comes before
    // it.
    int aperture = 0;
    sceltaCodiceFiscale.emplace([&] {
        ++aperture;
        vel::dich().codice_fiscale.EstraiDati = true;
    });
    // Switching to a legal person and clicking the button only shows the refusal message.
    e->vatp->setCurrentIndex(1);
    e->ImpostaTipo();
    e->RCF_Click();
    EXPECT_EQ(boxes.lastText(), "Il codice fiscale è controllabile/dedicubile solo per le PERSONE FISICHE");
    EXPECT_EQ(aperture, 0);

    e->vatp->setCurrentIndex(0);
    e->ImpostaTipo();
    // The birth date is cleared so that its later value can only come from the extraction.
    // EstraiDati set by the chooser causes that extraction.
    e->VANASDT->clear();
    e->vacf->setText("RSSMRA80E52H501M");
    e->RCF_Click();
    EXPECT_EQ(aperture, 1);
    EXPECT_EQ(testo(e->VANASDT), "12/05/1980");

    e->vacf->clear();
    // EsCF_Click with an empty box reports that no code was given.
    e->EsCF_Click();
    EXPECT_EQ(boxes.lastText(), "Codice Fiscale non indicato");
}

TEST_F(ClientiTest, LookupOfExistingCustomerKeepsEditsOfRecordShown)
{
    cliente("01", 1, "000001", "ROSSI", "RSSMRA80E52H501M");
    cliente("01", 2, "000002", "BIANCHI", "BNCLRA80A41F205X");
    // This customer belongs to agency "02", so lookups from agency "01" must not load it.
    cliente("02", 3, "000003", "ALTRA AGENZIA", "ZZZ");
    EditorAnagrafica e(Modo::Dialogo);
    e.vACOD->setText("000001");
    ASSERT_TRUE(e.Dettaglio());
    e.varag->setText("ROSSI MODIFICATO");
    e.vanasloca->setText("ROMA");
    // Leaving the box with the loaded customer's own tax code does not reload the record, so
    // unsaved edits survive.
    e.vacf_LostFocus(); // its own tax code
    EXPECT_EQ(testo(e.varag), "ROSSI MODIFICATO");

    e.vACOD->setText("000003"); // another agency's
    // A code stored only under another agency is ignored, and the edits stay.
    e.vACOD_LostFocus();
    EXPECT_EQ(testo(e.varag), "ROSSI MODIFICATO");
    e.vacf->setText("BNCLRA80A41F205X");
    // Another customer's tax code loads that customer in place of the edits, including its
    // progressive 2.
    e.vacf_LostFocus();
    EXPECT_EQ(testo(e.varag), "BIANCHI");
    EXPECT_EQ(testo(e.vAPROG), "2");

    // An 11-digit number switches both type boxes to "PNF".
    e.vacf->setText("12345678901");
    e.vacf_LostFocus();
    EXPECT_EQ(testo(e.vatp), "PNF");
    EXPECT_EQ(testo(e.vTP), "PNF");
}

// ---- Field behaviour ----------------------------------------------------------------

TEST_F(ClientiTest, LeavingTownFillsPostcodeAndProvince)
{
    auto e = nuovoEditore();
    e->varloca->setText("milano");
    // Leaving the town box upper-cases it and fills the postcode and province from the town table.
    e->varloca_LostFocus();
    EXPECT_EQ(testo(e->varloca), "MILANO");
    EXPECT_EQ(testo(e->varcap), "20100");
    EXPECT_EQ(testo(e->varpr), "MI");

    e->varloca->setText("NON ESISTE");
    e->varloca_LostFocus();
    // An unknown town turns the box red and leaves the previous province in place.
    EXPECT_EQ(vel::sfondo(e->varloca), QColor(255, 0, 0));
    EXPECT_EQ(testo(e->varpr), "MI");

    // With country code "032" instead of the default "086", a town clears the postcode and
    // province rather than looking them up.
    e->vastatoe->setText("032");
    e->varloca->setText("PARIGI");
    e->varloca_LostFocus();
    EXPECT_EQ(testo(e->varcap), "");
    EXPECT_EQ(testo(e->varpr), "");
}

TEST_F(ClientiTest, TypeAheadProposesTownAfterLetters)
{
    auto e = nuovoEditore();
    e->varloca->setText("MIL");
    e->varloca->setCursorPosition(3);
    // A digit key triggers no proposal.
    e->varloca_KeyUp(Qt::Key_0);
    EXPECT_EQ(testo(e->varloca), "MIL");
    // A letter key completes "MIL" to a town and selects the added tail. The next typed letter
    // therefore replaces that tail.
    e->varloca_KeyUp(Qt::Key_L);
    EXPECT_TRUE(e->varloca->text().startsWith("MIL"));
    EXPECT_GT(e->varloca->text().size(), 3);
    EXPECT_EQ(e->varloca->selectedText().size(), e->varloca->text().size() - 3);
    EXPECT_FALSE(testo(e->varpr).empty());

    e->varloca->setText("%_'");
    e->varloca->setCursorPosition(3);
    // Text made of LIKE wildcards and a quote proposes nothing and stays as typed.
    e->varloca_KeyUp(Qt::Key_A);
    EXPECT_EQ(testo(e->varloca), "%_'");
}

TEST_F(ClientiTest, ExpiryProposalAddsTenYearsToValidIssueDate)
{
    // Each case gives the issue date, the expiry before leaving the box, and the expiry expected
    // after it. For example, 29/02/2016 becomes 28/02/2026, an existing expiry is kept, and an
    // empty or impossible issue date proposes nothing.
    struct {
        const char *rilascio, *scadenzaPrima, *scadenzaDopo;
    } casi[] = {
        {"15/03/2015", "", "15/03/2025"},
        {"10/10/2098", "", "10/10/2108"},
        {"29/02/2016", "", "28/02/2026"},
        {"15/03/2015", "01/01/2030", "01/01/2030"},
        {"", "", ""},
        {"31/02/2015", "", ""},
    };
    for (const auto &c : casi) {
        auto e = nuovoEditore();
        e->VADOCDT->setText(c.rilascio);
        e->VADOCDTSC->setText(c.scadenzaPrima);
        e->VADOCDT_LostFocus();
        EXPECT_EQ(testo(e->VADOCDTSC), c.scadenzaDopo) << c.rilascio;
    }
}

TEST_F(ClientiTest, DocumentKindAuthorityCountryAndAddress)
{
    auto e = nuovoEditore();
    // Item 7 of the description combo gives kind "06", and item 5 gives "AN".
    e->vadoctpd->setCurrentIndex(7);
    e->vadoctpd_Click();
    EXPECT_EQ(testo(e->vadoctp), "06");
    e->vadoctpd->setCurrentIndex(5);
    e->vadoctpd_Click();
    EXPECT_EQ(testo(e->vadoctp), "AN");

    e->vadoctp->setText("01");
    e->varloca->setText("TORINO");
    e->vadocaut->setText("A MANO");
    // For kind "01", leaving the number box rewrites the authority as "Comune di " followed by the
    // town. For kind "03", the typed authority is kept.
    e->vadocnum_LostFocus();
    EXPECT_EQ(testo(e->vadocaut), "Comune di TORINO");
    e->vadoctp->setText("03");
    e->vadocaut->setText("A MANO");
    e->vadocnum_LostFocus();
    EXPECT_EQ(testo(e->vadocaut), "A MANO");

    e->vastatoe->clear();
    // An empty country box falls back to "086", described as "ITALIA".
    e->vastatoe_LostFocus();
    EXPECT_EQ(testo(e->vastatoe), "086");
    EXPECT_EQ(testo(e->vastatoed), "ITALIA");
}

// ---- Risk aspects ----------------------------------------------------------------------

TEST_F(ClientiTest, RiskAnswersLoadPerAspectWithAgencyDefaults)
{
    // The A2 answers lose their defaults, and only the one with the second-lowest TRCOD becomes
    // "Default", so its index in the list is 1.
    db().execute("UPDATE TBRIS SET TRDEF = '' WHERE OCOD = '01' AND TRTIPO = 'A2'");
    db().execute("UPDATE TBRIS SET TRDEF = 'Default' WHERE OCOD = '01' AND TRTIPO = 'A2' AND TRCOD = "
                 "(SELECT MIN(TRCOD) FROM TBRIS WHERE OCOD = '01' AND TRTIPO = 'A2' AND TRCOD > "
                 "(SELECT MIN(TRCOD) FROM TBRIS WHERE OCOD = '01' AND TRTIPO = 'A2'))");
    // The A1 answer with the highest TRCOD, which must be the last item of its combo.
    const std::string a1 =
        valore("SELECT TRDES FROM TBRIS WHERE OCOD = '01' AND TRTIPO = 'A1' ORDER BY TRCOD DESC LIMIT 1");
    // Customer 1 stores its own answers with points 99 and 77, which differ from the table's
    // points.
    db().execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG, ARA01, ARA01V, ARA02, ARA02V) "
                 "VALUES ('01', 1, '000001', 'CON RISPOSTE', ?, '99', ?, '77')",
                 {a1, valore("SELECT TRDES FROM TBRIS WHERE OCOD = '01' AND TRTIPO = 'A2' ORDER BY TRCOD LIMIT 1")});
    // Customer 2 has a blank A1 answer and an A2 answer that the table does not have. Both fall
    // back to the agency's defaults.
    db().execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG, ARA01, ARA02) "
                 "VALUES ('01', 2, '000002', 'SENZA', '', 'RISPOSTA SCONOSCIUTA')");
    // The first customer shown, with no answer of its own, shows the
    // agency's defaults.
    EditorAnagrafica e(Modo::Pannello);
    e.vAPROG->setText("2");
    ASSERT_TRUE(e.Dettaglio());
    auto &d = vel::dich();
    EXPECT_EQ(d.DefIndiceA[2], "1");
    ASSERT_GT(e.ra[2]->count(), 1);
    EXPECT_EQ(e.ra[2]->currentIndex(), 1);
    EXPECT_EQ(e.LLA[2]->text().toStdString(), d.DefValoreA[2]);
    // The combo lists the answers in TRCOD order, so a1 is the last item.
    EXPECT_EQ(e.ra[1]->itemText(e.ra[1]->count() - 1).toStdString(), a1);

    e.vAPROG->setText("1");
    ASSERT_TRUE(e.Dettaglio());
    EXPECT_EQ(testo(e.ra[1]), a1);
    // A stored answer shows its stored points, not the table's.
    EXPECT_EQ(e.LLA[1]->text(), "99");
    EXPECT_EQ(e.ra[2]->currentIndex(), 0);
    EXPECT_EQ(e.LLA[2]->text(), "77");

    // Loading customer 2 after customer 1 must reset both aspects to the defaults, not keep
    // customer 1's values.
    e.vAPROG->setText("2");
    ASSERT_TRUE(e.Dettaglio());
    EXPECT_EQ(e.ra[1]->currentIndex(), std::stoi(d.DefIndiceA[1]));
    EXPECT_NE(e.LLA[1]->text(), "99");
    EXPECT_EQ(e.ra[2]->currentIndex(), 1);
    EXPECT_EQ(e.LLA[2]->text().toStdString(), d.DefValoreA[2]);

    // choosing an answer shows the table's points
    e.ra[1]->setCurrentIndex(0);
    // MostraPunti(i) puts the chosen answer's TRVAL into LLA[i].
    e.MostraPunti(1);
    EXPECT_EQ(e.LLA[1]->text().toStdString(),
              valore("SELECT TRVAL FROM TBRIS WHERE OCOD = '01' AND TRTIPO = 'A1' ORDER BY TRCOD LIMIT 1"));
}

} // namespace veltest
