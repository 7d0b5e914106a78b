// The customer editor: new records and keys, load and save, validation,
// field behaviour, tax code and risk aspects.
#include "fixture.h"

#include <QCheckBox>
#include "common/cform.h"
#include <QLabel>
#include <QTabWidget>

using vel::EditorAnagrafica;
using Modo = vel::EditorAnagrafica::Modo;

namespace veltest {

namespace {
// A panel editor with the agency's risk lists and a new record begun.
std::unique_ptr<EditorAnagrafica> nuovoEditore(Modo modo = Modo::Pannello)
{
    auto e = std::make_unique<EditorAnagrafica>(modo);
    e->CaricaRischi();
    e->NuovoRecord("18/03/2021");
    return e;
}
} // namespace

TEST_F(ClientiTest, NewCustomerInEmptyAgencyGetsFirstCodeAndDefaults)
{
    auto e = nuovoEditore();
    EXPECT_EQ(testo(e->vAPROG), "1");
    EXPECT_EQ(testo(e->vACOD), "000001");
    EXPECT_EQ(testo(e->vATI), "A");
    EXPECT_EQ(testo(e->vAIDT), "18/03/2021");
    EXPECT_EQ(testo(e->vastatoe), "086");
    EXPECT_EQ(testo(e->vastatoed), "ITALIA");
    EXPECT_EQ(testo(e->vTP), "PF");
    EXPECT_EQ(testo(e->vatp), "PF ");
    EXPECT_EQ(testo(e->vadoctp), "01");
    EXPECT_EQ(testo(e->vadoctpd), "Carta d'identità");
    EXPECT_EQ(testo(e->vasex), "M");
    EXPECT_FALSE(e->AnaTab->isTabEnabled(3));
    EXPECT_EQ(e->AnaTab->tabText(2).toStdString(), "PROCURATORE");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ANAGRAFE"), 0);
}

TEST_F(ClientiTest, NewCodeFloorComesFromDigitCodesOnly)
{
    cliente("01", 1, "ABC'%", "A");
    cliente("01", 2, "000040", "B");
    cliente("02", 3, "000900", "ALTRA AGENZIA");
    auto e = nuovoEditore();
    EXPECT_EQ(testo(e->vAPROG), "41");
    EXPECT_EQ(testo(e->vACOD), "000041");
}

TEST_F(ClientiTest, TooLargeCodeGivesMessageInsteadOfNewRecord)
{
    cliente("01", 1, "999999", "A");
    EditorAnagrafica e(Modo::Pannello);
    EXPECT_FALSE(e.NuovoRecord("18/03/2021"));
    EXPECT_TRUE(boxes.anyContains("32767"));
    EXPECT_FALSE(e.nuovo());
}

TEST_F(ClientiTest, SaveWritesNamedColumnsAndKeepsImportState)
{
    auto e = nuovoEditore();
    compila(*e);
    e->vadocaut->setText(QString(50, 'X'));
    e->Registra();
    db().execute("UPDATE ANAGRAFE SET ACS = 'S1', ACSD = 'stato', ACSDT = '20200101'");
    EXPECT_EQ(valore("SELECT ADOCAUT FROM ANAGRAFE"), std::string(50, 'X'));
    EXPECT_EQ(valore("SELECT ANASDT FROM ANAGRAFE"), "19800512");
    EXPECT_EQ(valore("SELECT ADOCDTSC FROM ANAGRAFE"), "");
    EXPECT_EQ(valore("SELECT OCOD FROM ANAGRAFE"), "01");
    EXPECT_EQ(vel::dich().CodSoggetto, "1");

    // the dialog's editor stores the first 40 characters only
    EditorAnagrafica d(Modo::Dialogo);
    d.vACOD->setText("000001");
    ASSERT_TRUE(d.Dettaglio());
    EXPECT_EQ(testo(d.varag), "ROSSI MARIA");
    EXPECT_EQ(testo(d.VANASDT), "12/05/1980");
    EXPECT_EQ(vel::dich().AnaCod, "000001");
    d.Registra();
    EXPECT_EQ(valore("SELECT ADOCAUT FROM ANAGRAFE"), std::string(40, 'X'));
    EXPECT_EQ(valore("SELECT ACS || ACSD || ACSDT FROM ANAGRAFE"), "S1stato20200101");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ANAGRAFE"), 1);
}

TEST_F(ClientiTest, BlankLinkCodesEmptyTheirNamesOnSave)
{
    auto e = nuovoEditore();
    compila(*e);
    e->vACDFIR->setText("  ");
    e->VACDFIRD->setText("VECCHIO");
    e->VCDTIT[2]->setText("");
    e->VCDTITD[2]->setText("VECCHIO");
    e->Registra();
    EXPECT_EQ(valore("SELECT ACDFIRD || '|' || ACDTIT2D FROM ANAGRAFE"), "|");
}

// A record begun as new never overwrites a row stored meanwhile under its key.
TEST_F(ClientiTest, NewRecordTakesFreshKeyWhenItsKeyWasTaken)
{
    auto e = nuovoEditore();
    compila(*e);
    cliente("01", 1, "000001", "CREATO NEL FRATTEMPO");
    e->Registra();
    EXPECT_EQ(testo(e->vAPROG), "2");
    EXPECT_EQ(testo(e->vACOD), "000002");
    EXPECT_TRUE(boxes.anyContains("000002"));
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE APROG = 1"), "CREATO NEL FRATTEMPO");
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE APROG = 2"), "ROSSI MARIA");
    EXPECT_FALSE(e->nuovo());
}

TEST_F(ClientiTest, EmptyProgressiveSavesNewRowKeepingShownCode)
{
    cliente("01", 1, "000001", "PRIMO");
    EditorAnagrafica e(Modo::Dialogo);
    compila(e);
    e.vACOD->setText("000050");
    e.Registra();
    EXPECT_EQ(valore("SELECT APROG FROM ANAGRAFE WHERE ACOD = '000050'"), "2");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ANAGRAFE"), 2);

    // an existing record cannot take another customer's code
    e.vACOD->setText("000001");
    EXPECT_THROW(e.Registra(), std::exception);
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE APROG = 1"), "PRIMO");
}

// ---- Validation --------------------------------------------------------------------

struct CasoValidazione {
    const char *nome;
    std::function<void(EditorAnagrafica &)> modifica;
    const char *messaggio; // nullptr: passes
};

class ValidazioneTest : public ClientiTest, public ::testing::WithParamInterface<CasoValidazione> {};

TEST_P(ValidazioneTest, FirstFailingCheckIsReported)
{
    auto e = nuovoEditore();
    compila(*e);
    GetParam().modifica(*e);
    e->controlla();
    if (GetParam().messaggio) {
        EXPECT_FALSE(e->ControlloOK);
        EXPECT_EQ(boxes.lastText(), GetParam().messaggio);
        EXPECT_EQ(boxes.lastTitle(), "Errore");
    } else {
        EXPECT_TRUE(e->ControlloOK) << boxes.lastText();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ordine, ValidazioneTest,
    ::testing::Values(
        CasoValidazione{"Valido", [](EditorAnagrafica &) {}, nullptr},
        CasoValidazione{"CodiceVuoto", [](EditorAnagrafica &e) { e.vACOD->setText(" "); }, "Codice Anagrafica non valido."},
        CasoValidazione{"DataIdentificazione", [](EditorAnagrafica &e) { e.vAIDT->setText("31/02/2021"); },
                        "Data identificazione non valida"},
        CasoValidazione{"NomeDiSoliBlank", [](EditorAnagrafica &e) { e.varag->setText("   "); },
                        "Ragione Sociale/Nome Cognome non valido."},
        CasoValidazione{"CodiceFiscalePrimaDellIndirizzo",
                        [](EditorAnagrafica &e) {
                            e.vacf->setText("");
                            e.varindi->setText("");
                        },
                        "Codice Fiscale/Partita Iva non indicato"},
        CasoValidazione{"Indirizzo", [](EditorAnagrafica &e) { e.varindi->setText(""); }, "Indicare l'INDIRIZZO."},
        CasoValidazione{"Localita", [](EditorAnagrafica &e) { e.varloca->setText(""); }, "Indicare la LOCALITA'."},
        CasoValidazione{"Localita30", [](EditorAnagrafica &e) { e.varloca->setText(QString(30, 'A')); }, nullptr},
        CasoValidazione{"Localita31", [](EditorAnagrafica &e) { e.varloca->setText(QString(31, 'A')); },
                        "La località supera i 30 caratteri."},
        CasoValidazione{"Provincia", [](EditorAnagrafica &e) { e.varpr->setText(""); }, "Indicare la PROVINCIA."},
        CasoValidazione{"EsteroSenzaCodiceNeProvincia",
                        [](EditorAnagrafica &e) {
                            e.vastatoe->setText("032");
                            e.vacf->setText("");
                            e.varpr->setText("");
                        },
                        nullptr},
        CasoValidazione{"NascitaNonValida", [](EditorAnagrafica &e) { e.VANASDT->setText("12/13/1980"); },
                        "Data di nascita non valida"},
        CasoValidazione{"LuogoNascita31", [](EditorAnagrafica &e) { e.vanasloca->setText(QString(31, 'B')); },
                        "La località di nascita supera i 30 caratteri."},
        CasoValidazione{"SessoMinuscolo", [](EditorAnagrafica &e) { e.vasex->setEditText("m"); }, "Indicare il sesso"},
        CasoValidazione{"NumeroDocumento", [](EditorAnagrafica &e) { e.vadocnum->setText(""); },
                        "Indicare il Numero del Documento"},
        CasoValidazione{"ScadenzaImpossibile", [](EditorAnagrafica &e) { e.VADOCDTSC->setText("31/02/2030"); },
                        "Data Scadenza documento non valida"},
        CasoValidazione{"Autorita", [](EditorAnagrafica &e) { e.vadocaut->setText(""); },
                        "Indicare l'Autorità che ha rilasciato il documento"},
        CasoValidazione{"PersonaGiuridicaSenzaDatiDiNascita",
                        [](EditorAnagrafica &e) {
                            e.vatp->setCurrentIndex(1);
                            e.ImpostaTipo();
                            e.VANASDT->setText("");
                            e.vadocnum->setText("");
                        },
                        nullptr}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(ClientiTest, ValidationNormalisesDates)
{
    auto e = nuovoEditore();
    compila(*e);
    e->vAIDT->setText("010220");
    e->controlla();
    ASSERT_TRUE(e->ControlloOK);
    EXPECT_EQ(testo(e->vAIDT), "01/02/2020");
    EXPECT_EQ(testo(e->VADOCDTSC), "");
}

TEST_F(ClientiTest, KeptFailingTaxCodeIsAskedOnceAndMarked)
{
    // The dialog's question defaults to No.
    auto e = nuovoEditore(Modo::Dialogo);
    compila(*e);
    e->vacf->setText("RSSMRA80E52H501Z");
    if (vel::Funzioni::ControllaCF("RSSMRA80E52H501Z") == 0)
        e->vacf->setText("RSSMRA80E52H501Y");
    e->controlla();
    EXPECT_TRUE(e->ControlloOK);
    EXPECT_EQ(e->AERR, "S");
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, "Codice Fiscale/Partita Iva non valido. Vuoi correggerlo? ");
    EXPECT_EQ(boxes.boxes()[0].defaultResult(), vel::vbNo);
    boxes.clear();
    e->controlla();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(e->AERR, "S");

    // The panel's defaults to Yes: the chooser computes a passing code.
    auto p = nuovoEditore(Modo::Pannello);
    compila(*p);
    p->vacf->setText(e->vacf->text());
    const std::string buono = codiceFiscale("RSSMRA80E52H501");
    vel::EditorAnagrafica::impostaSceltaCodiceFiscale([&] { vel::dich().codice_fiscale.CodiceCalcolato = buono; });
    boxes.clear();
    p->controlla();
    EXPECT_TRUE(p->ControlloOK);
    EXPECT_EQ(p->AERR, "N");
    EXPECT_EQ(testo(p->vacf), buono);
    EXPECT_EQ(boxes.boxes()[0].defaultResult(), vel::vbYes);
}

// ---- Tax code ------------------------------------------------------------------------

TEST_F(ClientiTest, ExtractionReadsBirthDataFromTaxCode)
{
    auto e = nuovoEditore();
    e->vacf->setText("rssmra80e52h501m");
    e->EstraiDatiCF();
    EXPECT_EQ(testo(e->vacf), "RSSMRA80E52H501M");
    EXPECT_EQ(testo(e->VANASDT), "12/05/1980");
    EXPECT_EQ(testo(e->vasex), "F");
    EXPECT_EQ(testo(e->vanasloca), "ROMA (RM)");
}

TEST_F(ClientiTest, ExtractionCenturyAndEdgeCases)
{
    struct {
        const char *codice, *data, *sesso, *luogo;
    } casi[] = {
        {"RSSMRA99A09F205X", "09/01/1999", "M", "MILANO (MI)"},
        {"RSSMRA03T41F205X", "01/12/2003", "F", "MILANO (MI)"},
        {"RSSMRA21A01F205X", "01/01/2021", "M", "MILANO (MI)"}, // the current year is still 20yy
        {"RSSMRA22A01F205X", "01/01/1922", "M", "MILANO (MI)"}, // a later year is 19yy
        {"RSSMRA80Z01ZZZZX", "01/00/1980", "M", "INVARIATO"},   // unknown month and town
        {"RSSMRA80AX1F205X", "", "", "INVARIATO"},              // no day: nothing filled
    };
    for (const auto &c : casi) {
        auto e = nuovoEditore();
        e->VANASDT->clear();
        e->vasex->setEditText("");
        e->vanasloca->setText("INVARIATO");
        e->vacf->setText(c.codice);
        e->EstraiDatiCF();
        EXPECT_EQ(testo(e->VANASDT), c.data) << c.codice;
        EXPECT_EQ(testo(e->vasex), c.sesso) << c.codice;
        EXPECT_EQ(testo(e->vanasloca), c.luogo) << c.codice;
    }
    // a legal person's code is not read
    auto e = nuovoEditore();
    e->vatp->setCurrentIndex(1);
    e->ImpostaTipo();
    e->VANASDT->clear();
    e->vacf->setText("RSSMRA80E52H501M");
    e->EstraiDatiCF();
    EXPECT_EQ(testo(e->VANASDT), "");
}

TEST_F(ClientiTest, TaxCodeButtonRefusesLegalPersonsAndTakesChooserResults)
{
    auto e = nuovoEditore();
    int aperture = 0;
    vel::EditorAnagrafica::impostaSceltaCodiceFiscale([&] {
        ++aperture;
        vel::dich().codice_fiscale.EstraiDati = true;
    });
    e->vatp->setCurrentIndex(1);
    e->ImpostaTipo();
    e->RCF_Click();
    EXPECT_EQ(boxes.lastText(), "Il codice fiscale è controllabile/dedicubile solo per le PERSONE FISICHE");
    EXPECT_EQ(aperture, 0);

    e->vatp->setCurrentIndex(0);
    e->ImpostaTipo();
    e->VANASDT->clear();
    e->vacf->setText("RSSMRA80E52H501M");
    e->RCF_Click();
    EXPECT_EQ(aperture, 1);
    EXPECT_EQ(testo(e->VANASDT), "12/05/1980");

    e->vacf->clear();
    e->EsCF_Click();
    EXPECT_EQ(boxes.lastText(), "Codice Fiscale non indicato");
}

TEST_F(ClientiTest, LookupOfExistingCustomerKeepsEditsOfRecordShown)
{
    cliente("01", 1, "000001", "ROSSI", "RSSMRA80E52H501M");
    cliente("01", 2, "000002", "BIANCHI", "BNCLRA80A41F205X");
    cliente("02", 3, "000003", "ALTRA AGENZIA", "ZZZ");
    EditorAnagrafica e(Modo::Dialogo);
    e.vACOD->setText("000001");
    ASSERT_TRUE(e.Dettaglio());
    e.varag->setText("ROSSI MODIFICATO");
    e.vanasloca->setText("ROMA");
    e.vacf_LostFocus(); // its own tax code
    EXPECT_EQ(testo(e.varag), "ROSSI MODIFICATO");

    for (const char *male : {"000003", "') OR (ARAG LIKE '", "%", "'"}) {
        e.vACOD->setText(male);
        e.vACOD_LostFocus();
        EXPECT_EQ(testo(e.varag), "ROSSI MODIFICATO") << male;
    }
    e.vacf->setText("BNCLRA80A41F205X");
    e.vacf_LostFocus();
    EXPECT_EQ(testo(e.varag), "BIANCHI");
    EXPECT_EQ(testo(e.vAPROG), "2");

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
    e->varloca_LostFocus();
    EXPECT_EQ(testo(e->varloca), "MILANO");
    EXPECT_EQ(testo(e->varcap), "20100");
    EXPECT_EQ(testo(e->varpr), "MI");

    e->varloca->setText("NON ESISTE");
    e->varloca_LostFocus();
    EXPECT_EQ(vel::sfondo(e->varloca), QColor(255, 0, 0));
    EXPECT_EQ(testo(e->varpr), "MI");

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
    e->varloca_KeyUp(Qt::Key_0);
    EXPECT_EQ(testo(e->varloca), "MIL");
    e->varloca_KeyUp(Qt::Key_L);
    EXPECT_TRUE(e->varloca->text().startsWith("MIL"));
    EXPECT_GT(e->varloca->text().size(), 3);
    EXPECT_EQ(e->varloca->selectedText().size(), e->varloca->text().size() - 3);
    EXPECT_FALSE(testo(e->varpr).empty());

    e->varloca->setText("%_'");
    e->varloca->setCursorPosition(3);
    e->varloca_KeyUp(Qt::Key_A);
    EXPECT_EQ(testo(e->varloca), "%_'");
}

TEST_F(ClientiTest, ExpiryProposalAddsTenYearsToValidIssueDate)
{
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
    e->vadoctpd->setCurrentIndex(7);
    e->vadoctpd_Click();
    EXPECT_EQ(testo(e->vadoctp), "06");
    e->vadoctpd->setCurrentIndex(5);
    e->vadoctpd_Click();
    EXPECT_EQ(testo(e->vadoctp), "AN");

    e->vadoctp->setText("01");
    e->varloca->setText("TORINO");
    e->vadocaut->setText("A MANO");
    e->vadocnum_LostFocus();
    EXPECT_EQ(testo(e->vadocaut), "Comune di TORINO");
    e->vadoctp->setText("03");
    e->vadocaut->setText("A MANO");
    e->vadocnum_LostFocus();
    EXPECT_EQ(testo(e->vadocaut), "A MANO");

    e->vastatoe->clear();
    e->vastatoe_LostFocus();
    EXPECT_EQ(testo(e->vastatoe), "086");
    EXPECT_EQ(testo(e->vastatoed), "ITALIA");
}

// ---- Risk aspects ----------------------------------------------------------------------

TEST_F(ClientiTest, RiskAnswersLoadPerAspectWithAgencyDefaults)
{
    db().execute("UPDATE TBRIS SET TRDEF = '' WHERE OCOD = '01' AND TRTIPO = 'A2'");
    db().execute("UPDATE TBRIS SET TRDEF = 'Default' WHERE OCOD = '01' AND TRTIPO = 'A2' AND TRCOD = "
                 "(SELECT MIN(TRCOD) FROM TBRIS WHERE OCOD = '01' AND TRTIPO = 'A2' AND TRCOD > "
                 "(SELECT MIN(TRCOD) FROM TBRIS WHERE OCOD = '01' AND TRTIPO = 'A2'))");
    EditorAnagrafica e(Modo::Pannello);
    e.CaricaRischi();
    auto &d = vel::dich();
    EXPECT_EQ(d.DefIndiceA[2], "1");
    ASSERT_GT(e.ra[2]->count(), 1);
    EXPECT_EQ(e.ra[2]->currentIndex(), 1);
    EXPECT_EQ(e.LLA[2]->text().toStdString(), d.DefValoreA[2]);

    const std::string a1 = e.ra[1]->itemText(e.ra[1]->count() - 1).toStdString();
    db().execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG, ARA01, ARA01V, ARA02, ARA02V) "
                 "VALUES ('01', 1, '000001', 'CON RISPOSTE', ?, '99', ?, '77')",
                 {a1, e.ra[2]->itemText(0).toStdString()});
    db().execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG, ARA01, ARA02) "
                 "VALUES ('01', 2, '000002', 'SENZA', '', 'RISPOSTA SCONOSCIUTA')");
    e.vAPROG->setText("1");
    ASSERT_TRUE(e.Dettaglio());
    EXPECT_EQ(testo(e.ra[1]), a1);
    EXPECT_EQ(e.LLA[1]->text(), "99");
    EXPECT_EQ(e.ra[2]->currentIndex(), 0);
    EXPECT_EQ(e.LLA[2]->text(), "77");

    e.vAPROG->setText("2");
    ASSERT_TRUE(e.Dettaglio());
    EXPECT_EQ(e.ra[1]->currentIndex(), std::stoi(d.DefIndiceA[1]));
    EXPECT_NE(e.LLA[1]->text(), "99");
    EXPECT_EQ(e.ra[2]->currentIndex(), 1);
    EXPECT_EQ(e.LLA[2]->text().toStdString(), d.DefValoreA[2]);

    // choosing an answer shows the table's points
    e.ra[1]->setCurrentIndex(0);
    e.MostraPunti(1);
    EXPECT_EQ(e.LLA[1]->text().toStdString(),
              valore("SELECT TRVAL FROM TBRIS WHERE OCOD = '01' AND TRTIPO = 'A1' ORDER BY TRCOD LIMIT 1"));
}

} // namespace veltest
