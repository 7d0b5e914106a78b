// The look-up list FTAB through Funzioni::CercaTabella: choosing with Enter,
// Space and a double click, leaving with Esc, searching, the customer
// lists and the new-customer button, the debug boxes and the hook.
#include "finestre.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <vector>

namespace {

using namespace veltest;
using vel::FTAB;

// What ValoriRitorno holds after a look-up that chose nothing: four empty strings.
const std::vector<std::string> kQuattroVuoti{"", "", "", ""};

class FtabTest : public FinestreTest {
protected:
    void SetUp() override
    {
        FinestreTest::SetUp();
        apriDatabase();
        // The customer lists below only show customers of this agency.
        vel::dich().CodAgenzia = "AG1";
        codice.setText("vecchio codice");
        // Pre-filled so that each test can tell whether the look-up wrote into the two boxes.
        descrizione.setText("vecchia descrizione");
    }

    // Opens the look-up, lets `azione` act on the window, and returns when
    // the look-up is over.
    void cerca(const std::string &tabella, std::function<void(FTAB *)> azione)
    {
        quandoAperto<FTAB>(std::move(azione));
        vel::Funzioni::CercaTabella(&codice, &descrizione, tabella);
    }

    // Column 0 is the hidden icon column, so the shown fields start at column 1; the customer
    // lists keep the name in column 3.
    static std::vector<std::string> colonna(const FTAB *f, int c)
    {
        std::vector<std::string> r;
        for (int i = 0; i < f->ListV->topLevelItemCount(); ++i)
            r.push_back(f->ListV->topLevelItem(i)->text(c).toStdString());
        return r;
    }
    // Sets the search text directly, then runs the search by clicking Bcerca.
    static void digitaECerca(FTAB *f, const QString &testo)
    {
        f->ricerca->setText(testo);
        QTest::mouseClick(f->Bcerca, Qt::LeftButton);
    }

    QLineEdit codice;
    QLineEdit descrizione;
};

TEST_F(FtabTest, EnterInTheListHandsBackCodeAndDescription)
{
    // A customer is set beforehand to show that a code-table look-up clears it.
    vel::dich().AnaCod = "000001";
    vel::dich().AnaRag = "VECCHIO CLIENTE";
    std::string titolo;
    cerca("TPIDE", [&](FTAB *f) {
        titolo = f->vtabella->text().toStdString();
        // Nothing is moved first, so Return picks the row current on opening, here the one with
        // code A.
        QTest::keyClick(f->ListV, Qt::Key_Return);
    });
    // The title starts with a space.
    EXPECT_EQ(titolo, " Tabella TIPO IDENTIFICAZIONE");
    EXPECT_EQ(codice.text(), "A");
    EXPECT_EQ(descrizione.text(), "Identificazione diretta in presenza del cliente");
    // ColonneRitorno names the columns and ValoriRitorno holds the chosen row's values in the same
    // order.
    EXPECT_EQ(vel::dich().ColonneRitorno, (std::vector<std::string>{"Codice", "Descrizione"}));
    EXPECT_EQ(vel::dich().ValoriRitorno,
              (std::vector<std::string>{"A", "Identificazione diretta in presenza del cliente"}));
    // A look-up of a code table leaves no selected customer behind.
    EXPECT_EQ(vel::dich().AnaCod, "");
    EXPECT_EQ(vel::dich().AnaRag, "");
    // No message box was shown.
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(FtabTest, ATownHandsBackPostcodeTownProvinceAndCab)
{
    // Space also chooses; the code box gets the postcode and the description box the town, while
    // all four values go to ValoriRitorno.
    cerca("COMUN", [](FTAB *f) { QTest::keyClick(f->ListV, Qt::Key_Space); });
    EXPECT_EQ(codice.text(), "35031");
    EXPECT_EQ(descrizione.text(), "ABANO TERME");
    EXPECT_EQ(vel::dich().ColonneRitorno, (std::vector<std::string>{"Cap", "Localita", "Provincia", "Cab"}));
    EXPECT_EQ(vel::dich().ValoriRitorno, (std::vector<std::string>{"35031", "ABANO TERME", "PD", "028001"}));
}

TEST_F(FtabTest, ATaxCodeTownHandsBackTownProvinceAndCadastralCode)
{
    // Return on the search button also chooses; here the code box gets the town and the
    // description box the province.
    cerca("COMUNCF", [](FTAB *f) { QTest::keyClick(f->Bcerca, Qt::Key_Return); });
    EXPECT_EQ(codice.text(), "ABANO TERME");
    EXPECT_EQ(descrizione.text(), "PD");
    EXPECT_EQ(vel::dich().ValoriRitorno, (std::vector<std::string>{"ABANO TERME", "PD", "A001"}));
}

TEST_F(FtabTest, ADoubleClickChoosesItsRow)
{
    cerca("DIV", [](FTAB *f) {
        // Column 0 (the icon column) is hidden: aim at the first field.
        const QRect r = f->ListV->visualRect(f->ListV->model()->index(2, 1));
        // A real double click begins with a press and a release.
        QTest::mouseClick(f->ListV->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(f->ListV->viewport(), Qt::LeftButton, {}, r.center());
    });
    // Currencies are listed by description.
    EXPECT_EQ(codice.text(), "242");
    EXPECT_EQ(descrizione.text(), "EURO");
}

TEST_F(FtabTest, SpaceOnTheResetButtonChoosesTheMovedSelection)
{
    cerca("PAESI", [](FTAB *f) {
        // The current row is moved to the second row, and Space on the reset button chooses it
        // instead of clearing the search.
        f->ListV->setCurrentItem(f->ListV->topLevelItem(1));
        QTest::keyClick(f->BAnnullaCerca, Qt::Key_Space);
    });
    EXPECT_EQ(codice.text().toStdString(), vel::dich().ValoriRitorno[0]);
    EXPECT_NE(codice.text(), "vecchio codice");
    // The country list hands back two values, not four.
    EXPECT_EQ(vel::dich().ValoriRitorno.size(), 2u);
}

struct Uscita {
    const char *nome;
    std::function<void(FTAB *)> azione;
};
void PrintTo(const Uscita &c, std::ostream *os)
{
    *os << c.nome;
}


class UscitaTest : public FtabTest, public ::testing::WithParamInterface<Uscita> {};

// Every way out leaves both boxes, sets four empty values and clears the selected customer.
TEST_P(UscitaTest, LeavesTheControlsAndFourEmptyValues)
{
    vel::dich().AnaCod = "000001";
    cerca("DIV", GetParam().azione);
    EXPECT_EQ(codice.text(), "vecchio codice");
    EXPECT_EQ(descrizione.text(), "vecchia descrizione");
    EXPECT_EQ(vel::dich().ValoriRitorno, kQuattroVuoti);
    EXPECT_EQ(vel::dich().AnaCod, "");
}

INSTANTIATE_TEST_SUITE_P(
    Uscite, UscitaTest,
    ::testing::Values(Uscita{"EscInTheList", [](FTAB *f) { QTest::keyClick(f->ListV, Qt::Key_Escape); }},
                      Uscita{"EscOnCerca", [](FTAB *f) { QTest::keyClick(f->Bcerca, Qt::Key_Escape); }},
                      Uscita{"CloseButton", [](FTAB *f) { QTest::mouseClick(f->Command1, Qt::LeftButton); }},
                      Uscita{"CloseBox", [](FTAB *f) { f->close(); }}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(FtabTest, EscInTheSearchBoxDoesNotCloseTheList)
{
    bool apertaDopoEsc = false;
    cerca("DIV", [&](FTAB *f) {
        // Esc in the search box must not close the look-up, so reject ends it here to let cerca
        // return.
        QTest::keyClick(f->ricerca, Qt::Key_Escape);
        apertaDopoEsc = f->isVisible();
        f->reject();
    });
    EXPECT_TRUE(apertaDopoEsc);
}

TEST_F(FtabTest, SearchKeepsRowsWithTheTextInAnyColumnAndResetShowsAll)
{
    // The expected count: rows holding MI, in any case, in any of the four columns.
    const long attese = vel::dich().Conn->open(
        "SELECT COUNT(*) FROM T_COMUNI WHERE UPPER(COMUNE) LIKE '%MI%' OR UPPER(PRO) LIKE '%MI%' "
        "OR UPPER(CAP) LIKE '%MI%' OR UPPER(CAB) LIKE '%MI%'").field(0).toInt();
    const long tutte = vel::dich().Conn->open("SELECT COUNT(*) FROM T_COMUNI").field(0).toInt();
    ASSERT_GT(attese, 0);
    int trovate = -1, dopoReset = -1;
    std::string testoRicerca;
    bool righeConMi = true;
    cerca("COMUN", [&](FTAB *f) {
        // The spaces round the text are trimmed and lower case still matches.
        digitaECerca(f, "  mi  ");
        testoRicerca = f->ricerca->text().toStdString();
        trovate = f->ListV->topLevelItemCount();
        for (int i = 0; i < trovate; ++i) {
            QString riga;
            // The columns are joined with "|" so that letters at the end of one column and the
            // start of the next cannot form a false match.
            for (int c = 1; c <= 4; ++c)
                riga += f->ListV->topLevelItem(i)->text(c).toUpper() + "|";
            righeConMi = righeConMi && riga.contains("MI");
        }
        // The reset button brings back every row.
        QTest::mouseClick(f->BAnnullaCerca, Qt::LeftButton);
        dopoReset = f->ListV->topLevelItemCount();
        f->reject();
    });
    EXPECT_EQ(testoRicerca, "mi");
    EXPECT_EQ(trovate, attese);
    EXPECT_TRUE(righeConMi);
    EXPECT_EQ(dopoReset, tutte);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(FtabTest, AnEmptySearchChangesNothing)
{
    int prima = -1, dopo = -1;
    cerca("DIV", [&](FTAB *f) {
        // "EURO" narrows the currencies to one row; a blank search afterwards keeps that filter
        // instead of showing all again.
        digitaECerca(f, "EURO");
        prima = f->ListV->topLevelItemCount();
        digitaECerca(f, "   ");
        dopo = f->ListV->topLevelItemCount();
        f->reject();
    });
    EXPECT_EQ(prima, 1);
    EXPECT_EQ(dopo, 1);
}

// ---- Customer look-ups --------------------------------------------------------------------

class ClientiTest : public FtabTest {
protected:
    void SetUp() override
    {
        FtabTest::SetUp();
        aggiungiCliente("AG1", 1, "ROSSI MARIO", "PF", "RSSMRA80A01H501U", "ROMA");
        aggiungiCliente("AG1", 2, "D'ANGELO LUCA", "PF");
        aggiungiCliente("AG1", 3, "SCONTO 100% SRL", "PNF");
        // Customer 4 has an empty name and customer 6 belongs to another agency, so neither list
        // shows them; customer 3 is the only one marked "PNF".
        aggiungiCliente("AG1", 4, "");
        aggiungiCliente("AG1", 5, "ΩΜΈΓΑ ΣΙΓΜΑ", "PF");
        aggiungiCliente("AG2", 6, "ALTRA AGENZIA", "PF");
    }
    // Reads the names shown in a customer list, then leaves without choosing.
    std::vector<std::string> nomi(const std::string &tabella)
    {
        std::vector<std::string> r;
        cerca(tabella, [&](FTAB *f) {
            r = colonna(f, 3);
            f->reject();
        });
        return r;
    }
};

TEST_F(ClientiTest, CustomerListsKeepToTheAgencyAndSkipEmptyNames)
{
    // Both lists are sorted by name; ANAPO leaves out customer 3, the only "PNF" one.
    EXPECT_EQ(nomi("ANAOPE"), (std::vector<std::string>{"D'ANGELO LUCA", "ROSSI MARIO", "SCONTO 100% SRL",
                                                        "ΩΜΈΓΑ ΣΙΓΜΑ"}));
    EXPECT_EQ(nomi("ANAPO"), (std::vector<std::string>{"D'ANGELO LUCA", "ROSSI MARIO", "ΩΜΈΓΑ ΣΙΓΜΑ"}));
}

TEST_F(ClientiTest, ChoosingACustomerFillsTheSelectedCustomer)
{
    cerca("ANAPO", [](FTAB *f) {
        // Makes the row whose "Codice" is 000001 the current one before choosing it.
        vel::Gestione_ListView::Posiziona(f->ListV, "000001", "Codice");
        QTest::keyClick(f->ListV, Qt::Key_Return);
    });
    EXPECT_EQ(codice.text(), "000001");
    EXPECT_EQ(descrizione.text(), "ROSSI MARIO");
    // Besides the two boxes, choosing a customer publishes its code and the AnaFir fields in
    // dich().
    EXPECT_EQ(vel::dich().AnaCod, "000001");
    EXPECT_EQ(vel::dich().AnaFirCod, "000009");
    EXPECT_EQ(vel::dich().AnaFirDes, "FIRMA ROSSI MARIO");
}

struct CasoRicerca {
    const char *nome;
    std::string testo;
    std::vector<std::string> nomi;
};
void PrintTo(const CasoRicerca &c, std::ostream *os)
{
    *os << c.nome;
}


class RicercaClientiTest : public ClientiTest, public ::testing::WithParamInterface<CasoRicerca> {};

// Quotes, % and _ are matched as plain characters, not as SQL wildcards, and raise no error box.
TEST_P(RicercaClientiTest, TypedTextIsSearchedLiterally)
{
    std::vector<std::string> trovati;
    cerca("ANAOPE", [&](FTAB *f) {
        digitaECerca(f, QString::fromStdString(GetParam().testo));
        trovati = colonna(f, 3);
        // Choosing from what is left still works.
        QTest::keyClick(f->ListV, Qt::Key_Return);
    });
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(trovati, GetParam().nomi);
    const std::string atteso = GetParam().nomi.empty() ? "vecchia descrizione" : GetParam().nomi.front();
    EXPECT_EQ(descrizione.text().toStdString(), atteso);
}

INSTANTIATE_TEST_SUITE_P(
    Testi, RicercaClientiTest,
    ::testing::Values(CasoRicerca{"Apostrophe", "d'a", {"D'ANGELO LUCA"}},
                      CasoRicerca{"QuoteAndSemicolon", "'; DROP TABLE ANAGRAFE; --", {}},
                      CasoRicerca{"Percent", "%", {"SCONTO 100% SRL"}},
                      CasoRicerca{"Underscore", "_", {}},
                      CasoRicerca{"NonLatinLowerCase", "ωμέγα", {"ΩΜΈΓΑ ΣΙΓΜΑ"}},
                      CasoRicerca{"TaxCode", "rssmra", {"ROSSI MARIO"}},
                      CasoRicerca{"VeryLong", std::string(10000, 'A'), {}}),
    [](const auto &info) { return std::string(info.param.nome); });

struct CasoPulsante {
    const char *codice;
    bool visibile;
};
void PrintTo(const CasoPulsante &c, std::ostream *os)
{
    *os << c.codice;
}


class PulsanteNuovoTest : public FtabTest, public ::testing::WithParamInterface<CasoPulsante> {};

TEST_P(PulsanteNuovoTest, OnlyCustomerListsOfferANewCustomer)
{
    // Starts as the opposite of the expected value, so the check fails if the action never ran.
    bool visibile = !GetParam().visibile;
    cerca(GetParam().codice, [&](FTAB *f) {
        visibile = f->ImmAna->isVisible();
        f->reject();
    });
    EXPECT_EQ(visibile, GetParam().visibile);
}

// Only the two customer lists, ANAPO and ANAOPE, show ImmAna.
INSTANTIATE_TEST_SUITE_P(Codici, PulsanteNuovoTest,
                         ::testing::Values(CasoPulsante{"ANAPO", true}, CasoPulsante{"ANAOPE", true},
                                           CasoPulsante{"OPE12", false}, CasoPulsante{"TPIDE", false},
                                           CasoPulsante{"PAESI", false}, CasoPulsante{"COMUN", false},
                                           CasoPulsante{"COMUNCF", false}, CasoPulsante{"DIV", false}),
                         [](const auto &info) { return std::string(info.param.codice); });

TEST_F(ClientiTest, NewCustomerButtonOpensTheRecordDialogAndHandsItsCustomerBack)
{
    // Starts as a pointer that can never equal &codice, so the check below also fails if the
    // dialog is never called.
    QWidget *genitore = reinterpret_cast<QWidget *>(1);
    bool listaChiusa = false;
    std::string clienteAllaApertura = "non chiamato";
    // The function given here runs in place of the record dialog when ImmAna is clicked.
    FTAB::impostaNuovaAnagrafica([&](QWidget *padre) {
        genitore = padre;
        // True when no visible FTAB is the active modal window, so the list has already closed
        // when the dialog starts.
        listaChiusa = !QApplication::activeModalWidget()
                      || !qobject_cast<FTAB *>(QApplication::activeModalWidget())
                      || !QApplication::activeModalWidget()->isVisible();
        // Although row 1 was current, no customer is selected when the dialog opens.
        clienteAllaApertura = vel::dich().AnaCod;
        // What the record dialog publishes for the customer it saved.
        vel::dich().AnaCod = "000007";
        vel::dich().AnaRag = "NUOVO CLIENTE";
    });
    cerca("ANAOPE", [](FTAB *f) {
        f->ListV->setCurrentItem(f->ListV->topLevelItem(1));
        QTest::mouseClick(f->ImmAna, Qt::LeftButton);
    });
    EXPECT_TRUE(listaChiusa);
    // The dialog's parent is the code box.
    EXPECT_EQ(genitore, &codice);
    EXPECT_EQ(clienteAllaApertura, "");
    EXPECT_EQ(codice.text(), "000007");
    EXPECT_EQ(descrizione.text(), "NUOVO CLIENTE");
}

TEST_F(ClientiTest, NewCustomerButtonWithoutTheDialogChoosesNothing)
{
    // No dialog is set in this test, so clicking ImmAna ends the look-up with nothing chosen.
    cerca("ANAPO", [](FTAB *f) { QTest::mouseClick(f->ImmAna, Qt::LeftButton); });
    EXPECT_EQ(codice.text(), "vecchio codice");
    EXPECT_EQ(vel::dich().ValoriRitorno, kQuattroVuoti);
}

// ---- Debug boxes, the hook, odd calls ---------------------------------------------------------

TEST_F(FtabTest, DebugOptionShowsTheTwoBoxes)
{
    // With FlagDebug set, two boxes show the table code and the customer filter before the list.
    vel::dich().FlagDebug = true;
    cerca("DIV", [](FTAB *f) { f->reject(); });
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.boxes()[0].text, "TABCOD= DIV");
    EXPECT_EQ(boxes.boxes()[1].text, "selana=  ");
}

TEST_F(FtabTest, TheHookAnswersInPlaceOfTheWindow)
{
    aggiungiCliente("AG1", 1, "ROSSI MARIO");
    std::vector<std::string> chieste;
    // The hook gets the table code and returns the values; the first two go into the boxes and all
    // of them into ValoriRitorno.
    vel::Funzioni::setCercaTabellaHook([&](const std::string &tabella) -> std::vector<std::string> {
        chieste.push_back(tabella);
        if (tabella == "COMUN")
            return {"20121", "MILANO", "MI", "01600"};
        if (tabella == "ANAPO")
            return {"000001"};
        return {};
    });
    vel::Funzioni::CercaTabella(&codice, &descrizione, "COMUN");
    EXPECT_EQ(codice.text(), "20121");
    EXPECT_EQ(descrizione.text(), "MILANO");
    EXPECT_EQ(vel::dich().ValoriRitorno[2], "MI");

    // For ANAPO the hook returns only the code, and the description box still gets the customer's
    // name, ROSSI MARIO.
    vel::Funzioni::CercaTabella(&codice, &descrizione, "ANAPO");
    EXPECT_EQ(codice.text(), "000001");
    EXPECT_EQ(descrizione.text(), "ROSSI MARIO");

    // An empty answer writes nothing, sets four empty values and clears the selected customer.
    vel::Funzioni::CercaTabella(&codice, &descrizione, "DIV");
    EXPECT_EQ(codice.text(), "000001");
    EXPECT_EQ(vel::dich().ValoriRitorno, kQuattroVuoti);
    EXPECT_EQ(vel::dich().AnaCod, "");
    EXPECT_EQ(chieste, (std::vector<std::string>{"COMUN", "ANAPO", "DIV"}));
}

TEST_F(FtabTest, AnUnknownCodeOpensNothing)
{
    // An unknown code opens no window and writes nothing.
    vel::Funzioni::CercaTabella(&codice, &descrizione, "XYZ");
    EXPECT_EQ(codice.text(), "vecchio codice");
    EXPECT_EQ(vel::dich().ValoriRitorno, kQuattroVuoti);
    // The lower-case spelling of a code that works in upper case is rejected.
    EXPECT_FALSE(vel::Funzioni::ImpostaTabella("tpide"));
}

TEST_F(FtabTest, AControlWithoutTextLeavesBothAsTheyWere)
{
    // The hook does return two values, but the description control has no text, so neither box is
    // written.
    vel::Funzioni::setCercaTabellaHook([](const std::string &) { return std::vector<std::string>{"242", "EURO"}; });
    QWidget senzaTesto;
    vel::Funzioni::CercaTabella(&codice, &senzaTesto, "DIV");
    EXPECT_EQ(codice.text(), "vecchio codice");
}

TEST_F(FtabTest, AFailingListLeavesTheWindowOpenAndChoosesNothing)
{
    // With TBTPI gone, the OPE12 list fails to load.
    vel::dich().Conn->execute("DROP TABLE TBTPI");
    int righe = -1;
    cerca("OPE12", [&](FTAB *f) {
        righe = f->ListV->topLevelItemCount();
        // The window stays open with an empty list, and Return on the search button chooses
        // nothing.
        QTest::keyClick(f->Bcerca, Qt::Key_Return);
    });
    ASSERT_GE(boxes.count(), 1);
    // rfind at position 0 returns 0 only when the text starts with "Errore LV: ".
    EXPECT_EQ(boxes.boxes()[0].text.rfind("Errore LV: ", 0), 0u);
    EXPECT_EQ(righe, 0);
    EXPECT_EQ(codice.text(), "vecchio codice");
    EXPECT_EQ(vel::dich().ValoriRitorno, kQuattroVuoti);
}

TEST_F(FtabTest, TheCallersWindowClosingDuringTheLookUpEndsIt)
{
    auto *chiamante = new QWidget;
    auto *c = new QLineEdit(chiamante);
    // Both boxes are children of chiamante and go with it when it is deleted inside the look-up.
    auto *ds = new QLineEdit(chiamante);
    quandoAperto<FTAB>([chiamante](FTAB *) { delete chiamante; });
    vel::Funzioni::CercaTabella(c, ds, "DIV");
    // The look-up ends without choosing anything.
    EXPECT_EQ(vel::dich().ValoriRitorno, kQuattroVuoti);
}

TEST_F(FtabTest, OperatorTypesStopAtEighteen)
{
    // A row with code 19 is added, but the operator-type list still runs from 01 to 18.
    vel::dich().Conn->execute("INSERT INTO TBTPI (COD, DES, TIPO) VALUES ('19', 'Oltre', 'X')");
    std::vector<std::string> codici;
    cerca("OPE12", [&](FTAB *f) {
        codici = colonna(f, 1);
        f->reject();
    });
    ASSERT_FALSE(codici.empty());
    EXPECT_EQ(codici.front(), "01");
    EXPECT_EQ(codici.back(), "18");
}

} // namespace
