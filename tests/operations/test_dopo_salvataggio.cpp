// After a save the operations window shows the operation it saved, whether
// or not the search lists it. The user searches (a search that lists
// another operation, one that lists none), adds a new operation, types its
// description and saves it on each road the window saves by: «Registra»,
// «Rischio Operazione», a party added, the customer dialog closed, and the
// registration confirmed in «Dati da CONSERVARE». The window shows the new
// operation, the list what the search gives with no row current, and the
// risk answer then chosen and the registration go to the new operation,
// never to the one listed. After «Registra» and after the customer dialog
// closes, the operation saved is read again once.
#include "fixture.h"
#include "istruzioni_contate.h"

#include "mainwindow/finestre.h"
#include "operations/registrazione.h"
#include "support/principale_finta.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <optional>

using namespace veltest;
using vel::dich;

namespace {

enum class Strada { Registra, Rischio, Parte, Dialogo, Conservare };

struct Caso {
    const char *nome;
    const char *cerca;       // the search box's text
    Strada strada;
};

class DopoSalvataggioTest : public OperazioniTest, public ::testing::WithParamInterface<Caso> {
protected:
    void SetUp() override
    {
        OperazioniTest::SetUp();
        principale.emplace([] { return std::string(GetParam().cerca); });
        // The customer dialog: closed at once, as a user who only looked.
        vel::WindowRegistry::registerDialog("F9ANA", [this](QWidget *) {
            dialoghi.push_back(dich().AnaCod);
            dich().FormAttivo = "F9ANA";
        });
    }
    void TearDown() override
    {
        OperazioniTest::TearDown();
        principale.reset();
    }

    // A real click on a button of the window.
    static void premi(QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    // The keys typed at the end of a box, as the user types them.
    static void scrivi(QWidget *casella, const char *testo)
    {
        QTest::mouseClick(casella, Qt::LeftButton);
        QTest::keyClick(casella, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(casella, testo);
    }

    std::optional<PrincipaleFinta> principale;
    std::vector<std::string> dialoghi;
};

TEST_P(DopoSalvataggioTest, TheWindowShowsTheOperationItSavedListedOrNot)
{
    const Caso &c = GetParam();
    inserisci(1, "2106401", "05/03/2021", "VENDITA APPARTAMENTO VIA DELL'ARCIPRETE 7 – 250.000 €", "|000001",
              "|000002");
    const std::string prima = valore("SELECT OPRB || '|' || OPDES || '|' || OPCDV || '|' || OPAUI FROM OPERAZIONI "
                                     "WHERE OPROG = 1");
    auto &f = apri();
    f.resize(1280, 800);
    f.show();
    const bool elencata = std::string(c.cerca) == "APPARTAMENTO";
    ASSERT_EQ(f.IGOPE->topLevelItemCount(), elencata ? 1 : 0);

    // "+" of the main window, then the description.
    f.NuovoRec();
    const std::string numero = f.vOPNUM->text().toStdString();
    ASSERT_EQ(numero, "2106402");
    scrivi(f.vOPDES, "BOX AUTO");
    boxes.clear();
    switch (c.strada) {
    case Strada::Registra:
        premi(f.bRegistra1);
        break;
    case Strada::Rischio:
        premi(f.PB[2]);
        break;
    case Strada::Parte:
        aggiungi(f, 1, "000003");
        break;
    case Strada::Dialogo:
        aggiungi(f, 1, "000003");
        ASSERT_EQ(f.IGVEN->topLevelItemCount(), 1);
        f.Parti_DblClick(f.IGVEN, 1);
        ASSERT_EQ(dialoghi, std::vector<std::string>{"000003"});
        break;
    case Strada::Conservare:
        aggiungi(f, 4, "000003");
        premi(f.PB[3]);
        ASSERT_TRUE(f.reg->isVisibleTo(&f));
        QTest::mouseClick(f.reg->vimp, Qt::LeftButton);
        QTest::keyClick(f.reg->vimp, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(f.reg->vimp, "18.500,00");
        scrivi(f.reg->vtmp, "BONIFICO");
        premi(f.reg->bregistraAUI);
        break;
    }
    // No box says an operation was deleted; a registration is confirmed.
    for (const auto &b : boxes.boxes())
        EXPECT_EQ(b.text.find("non si trova più"), std::string::npos) << b.text;
    ASSERT_EQ(boxes.count(), c.strada == Strada::Conservare ? 1u : 0u) << boxes.lastText();
    if (c.strada == Strada::Conservare) {
        EXPECT_EQ(boxes.lastText(), "Registrazione AUI confermata");
    }

    // The new operation, read again from the archive, is the one shown.
    const std::string prog = valore("SELECT OPROG FROM OPERAZIONI WHERE OPNUM = '2106402'");
    ASSERT_FALSE(prog.empty());
    EXPECT_EQ(f.vOPROG->text().toStdString(), prog);
    EXPECT_EQ(f.vOPNUM->text().toStdString(), numero);
    EXPECT_EQ(f.vOPDES->toPlainText().toStdString(), "BOX AUTO");
    EXPECT_EQ(f.vOPDATA->text().toStdString(), "05/03/2021");
    const bool conParte = c.strada != Strada::Registra && c.strada != Strada::Rischio;
    ASSERT_EQ(f.IGVEN->topLevelItemCount() + f.IGCOM->topLevelItemCount(), conParte ? 1 : 0);
    if (conParte) {
        EXPECT_EQ((f.IGVEN->topLevelItemCount() ? f.IGVEN : f.IGCOM)->topLevelItem(0)->text(1).toStdString(),
                  "GIALLI PAOLO");
    }
    // The list holds what the search gives, no row current.
    ASSERT_EQ(f.IGOPE->topLevelItemCount(), elencata ? 1 : 0);
    if (elencata) {
        EXPECT_EQ(f.IGOPE->topLevelItem(0)->text(1).toStdString(), "2106401");
    }
    EXPECT_EQ(f.IGOPE->currentItem(), nullptr);
    EXPECT_TRUE(f.IGOPE->selectedItems().isEmpty());
    EXPECT_EQ(f.reg->VNUM->text().toStdString(), numero);

    // A risk answer chosen, then «Dati da CONSERVARE»: on the new operation.
    f.rb[1]->setCurrentIndex(3);
    if (!conParte)
        aggiungi(f, 4, "000003");
    boxes.clear();
    premi(f.PB[3]);
    EXPECT_EQ(boxes.count(), 0u) << boxes.lastText();
    EXPECT_EQ(f.vOPNUM->text().toStdString(), numero);
    EXPECT_EQ(valore("SELECT OPRB FROM OPERAZIONI WHERE OPROG = ?", {std::stoi(prog)}), "|3|0|0|0|0|0|0|0");
    EXPECT_EQ(valore("SELECT OPRB || '|' || OPDES || '|' || OPCDV || '|' || OPAUI FROM OPERAZIONI WHERE OPROG = 1"),
              prima);
    // The registration made is the new operation's, and only it.
    EXPECT_EQ(valore("SELECT COALESCE(MAX(OPNUM), '') || '|' || COUNT(*) FROM REGAUI"),
              c.strada == Strada::Conservare ? numero + "|1" : "|0");
    EXPECT_EQ(valore("SELECT OPAUI FROM OPERAZIONI WHERE OPROG = ?", {std::stoi(prog)}),
              c.strada == Strada::Conservare ? "1" : "0");
}

const Caso casi[] = {
    {"ListaAltreRegistra", "APPARTAMENTO", Strada::Registra},
    {"ListaAltreRischio", "APPARTAMENTO", Strada::Rischio},
    {"ListaAltreParte", "APPARTAMENTO", Strada::Parte},
    {"ListaAltreDialogo", "APPARTAMENTO", Strada::Dialogo},
    {"ListaAltreConservare", "APPARTAMENTO", Strada::Conservare},
    {"NessunaRegistra", "NEGOZIO", Strada::Registra},
    {"NessunaRischio", "NEGOZIO", Strada::Rischio},
    {"NessunaParte", "NEGOZIO", Strada::Parte},
    {"NessunaDialogo", "NEGOZIO", Strada::Dialogo},
    {"NessunaConservare", "NEGOZIO", Strada::Conservare},
};

INSTANTIATE_TEST_SUITE_P(Strade, DopoSalvataggioTest, ::testing::ValuesIn(casi),
                         [](const ::testing::TestParamInfo<Caso> &i) { return std::string(i.param.nome); });

// How the user saves the operation shown.
enum class Salva { Registra, Dialogo };

class UnaLetturaTest : public OperazioniTest, public ::testing::WithParamInterface<Salva> {
protected:
    void SetUp() override
    {
        OperazioniTest::SetUp();
        vel::WindowRegistry::registerDialog("F9ANA", [this](QWidget *) {
            dialoghi.push_back(dich().AnaCod);
            dich().FormAttivo = "F9ANA";
        });
    }

    std::vector<std::string> dialoghi;   // the customers the dialog opened on
};

// The operation shown (a seller, a company as buyer) saved with «Registra»
// or by closing the customer dialog of its seller: it is read again once,
// whole (each party once, its registration looked for once; the program's
// statements traced), and shown as saved.
TEST_P(UnaLetturaTest, TheSavedOperationIsReadAgainOnce)
{
    inserisci(1, "2106401", "05/03/2021", "VENDITA APPARTAMENTO VIA DELL'ARCIPRETE 7 – 250.000 €", "|000001",
              "|000002");
    IstruzioniContate istruzioni((home.percorso() / "VEL.db").string());
    auto &f = apri();
    f.resize(1280, 800);
    f.show();
    ASSERT_EQ(f.vOPNUM->text().toStdString(), "2106401");
    QTest::mouseClick(f.vOPDES->viewport(), Qt::LeftButton);
    QTest::keyClick(f.vOPDES, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(f.vOPDES, " CON BOX");
    boxes.clear();
    istruzioni.azzera();
    if (GetParam() == Salva::Registra) {
        QTest::mouseClick(f.bRegistra1, Qt::LeftButton);
    } else {
        const QRect r = f.IGVEN->visualItemRect(f.IGVEN->topLevelItem(0));
        QTest::mouseClick(f.IGVEN->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(f.IGVEN->viewport(), Qt::LeftButton, {}, r.center());
        ASSERT_EQ(dialoghi, std::vector<std::string>{"000001"});
    }
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    EXPECT_EQ(valore("SELECT OPDES FROM OPERAZIONI WHERE OPROG = 1"),
              "VENDITA APPARTAMENTO VIA DELL'ARCIPRETE 7 – 250.000 € CON BOX");
    // Its two parties, each once.
    EXPECT_EQ(istruzioni.volte("SELECT ACOD, ARAG, ACDFIRD, ACDTIT1D, ACDTIT2D, ACDTIT3D FROM ANAGRAFE WHERE "
                               "OCOD = ? AND ACOD = ? ORDER BY APROG"),
              2);
    EXPECT_EQ(istruzioni.volte("SELECT RPROG FROM REGAUI WHERE RCS IN ('0', '1') AND OCOD = ? AND OPNUM = ? AND "
                               "RDTV = ? ORDER BY RPROG"),
              1);
    EXPECT_EQ(f.vOPDES->toPlainText().toStdString(), "VENDITA APPARTAMENTO VIA DELL'ARCIPRETE 7 – 250.000 € CON BOX");
    ASSERT_EQ(f.IGVEN->topLevelItemCount(), 1);
    EXPECT_EQ(f.IGVEN->topLevelItem(0)->text(1).toStdString(), "ROSSI MARIO");
    ASSERT_EQ(f.IGCOM->topLevelItemCount(), 1);
    EXPECT_EQ(f.IGCOM->topLevelItem(0)->text(1).toStdString(), "BIANCHI SRL");
}

INSTANTIATE_TEST_SUITE_P(Strade, UnaLetturaTest, ::testing::Values(Salva::Registra, Salva::Dialogo),
                         [](const ::testing::TestParamInfo<Salva> &i) {
                             return std::string(i.param == Salva::Registra ? "Registra" : "Dialogo");
                         });

} // namespace
