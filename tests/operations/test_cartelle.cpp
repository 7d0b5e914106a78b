// An operation's attachment folder as the user meets it in the operations
// window. Operation numbers are given again after a delete (the day's
// highest number plus one): deleting an operation sets its folder apart
// (the user is told where), so the next operation given its number opens
// an empty attachments window; a folder left under a number by an
// operation that no longer exists is set apart, with one sentence, when
// the number is proposed again.
#include "fixture.h"

#include "agencies/fallegati.h"
#include "common/cartelle_allegati.h"
#include "support/liste.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <fstream>

namespace veltest {
namespace {

namespace fs = std::filesystem;

const std::string kDescrizione = "AFFITTO DELL'ATTICO DI VIA XX SETTEMBRE 12 – CANONE DI € 1.500 AL MESE, "
                                 "CITTÀ DI SANT'ANGELO";

std::string t(const QLineEdit *e) { return e->text().toStdString(); }

class CartelleOperazioniTest : public OperazioniTest {
protected:
    fs::path radice() const { return vel::dich().DirAllegati; }
    static void scrivi(const fs::path &file, const std::string &testo)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << testo;
    }
    // What the attachments window lists for the operation the window shows.
    std::vector<std::string> allegatiMostrati(const vel::F1OPERA &f)
    {
        vel::dich().FormAttivo = "F1OPERA";
        std::string motivo;
        const auto dest = vel::FAllegati::destinazione(&f, nullptr, &motivo);
        EXPECT_TRUE(dest) << motivo;
        if (!dest)
            return {};
        vel::FAllegati a(*dest);
        return testiColonna(a.LVAll, 0);
    }
    // A click on the operation's row of the list.
    static void scegli(vel::F1OPERA &f, int prog)
    {
        for (int r = 0; r < f.IGOPE->topLevelItemCount(); ++r) {
            QTreeWidgetItem *riga = f.IGOPE->topLevelItem(r);
            if (riga->text(0).toInt() != prog)
                continue;
            f.IGOPE->scrollToItem(riga);
            QTest::mouseClick(f.IGOPE->viewport(), Qt::LeftButton, {}, f.IGOPE->visualItemRect(riga).center());
            return;
        }
        ADD_FAILURE() << prog << " not listed";
    }
};

} // namespace

TEST_F(CartelleOperazioniTest, ADeletedOperationsDocumentsNeverReachTheNextOperationGivenItsNumber)
{
    inserisci(1, "2106401", "05/03/2021", "VENDITA ROSSI", "|000001");
    inserisci(2, "2106402", "05/03/2021", kDescrizione, "|000002", "|000003");
    scrivi(radice() / "OP01OP2106402" / "contratto d'affitto.pdf", "ATTICO");
    auto &f = apri();
    f.resize(1280, 800);
    f.show();
    scegli(f, 2);
    ASSERT_EQ(f.vOPDES->toPlainText().toStdString(), kDescrizione);
    EXPECT_EQ(allegatiMostrati(f), (std::vector<std::string>{"contratto d'affitto.pdf"}));

    boxes.clear();
    boxes.answerNext(vel::vbYes);
    f.Elimina();
    const fs::path parte = radice() / "ELIMINATE_01_20210305" / "OP01OP2106402";
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.boxes()[0].text, "Confermi l'Eliminazione di questa operazione?");
    EXPECT_EQ(boxes.lastText(), "I documenti dell'operazione eliminata sono stati spostati in " + parte.string() + ".");
    EXPECT_EQ(boxes.boxes()[0].title, "Richiesta conferma");
    EXPECT_EQ(boxes.lastTitle(), "VEL");
    EXPECT_FALSE(fs::exists(radice() / "OP01OP2106402"));
    EXPECT_TRUE(fs::exists(parte / "contratto d'affitto.pdf"));
    const auto marcatore = vel::LeggiContrassegno(fs::path(parte.string() + ".titolare"));
    ASSERT_TRUE(marcatore);
    ASSERT_EQ(marcatore->titolari.size(), 1u);
    EXPECT_EQ(marcatore->titolari[0].codice, "2106402");
    EXPECT_EQ(marcatore->titolari[0].data, "05/03/2021");
    EXPECT_EQ(marcatore->titolari[0].descrizione, kDescrizione);
    EXPECT_EQ(marcatore->titolari[0].venditori, "|000002");

    // "Aggiungi" on the same day: the number is given again, without the
    // deleted operation's documents.
    boxes.clear();
    f.NuovoRec();
    EXPECT_EQ(t(f.vOPNUM), "2106402");
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    EXPECT_TRUE(allegatiMostrati(f).empty());
}

TEST_F(CartelleOperazioniTest, AFolderLeftUnderANumberIsSetApartWhenTheNumberIsProposedAgain)
{
    // Left by an operation deleted before folders were set apart.
    scrivi(radice() / "OP01OP2106401" / "mandato altrui.pdf", "ALTRUI");
    boxes.clear();
    auto &f = apri();  // an empty list begins a new operation of today
    ASSERT_EQ(t(f.vOPNUM), "2106401");
    const fs::path parte = radice() / "ORFANE_01_20210305" / "OP01OP2106401";
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), "La cartella degli allegati " + (radice() / "OP01OP2106401").string()
                                    + ", rimasta da un'operazione che non esiste più, è stata spostata in "
                                    + parte.string() + ": l'operazione numero 2106401 non ne eredita i documenti.");
    EXPECT_EQ(boxes.lastTitle(), "Numero Operazione");
    EXPECT_TRUE(allegatiMostrati(f).empty());
    EXPECT_TRUE(fs::exists(parte / "mandato altrui.pdf"));
}

TEST_F(CartelleOperazioniTest, AnOperationGivenAnotherNumberByItsDateKeepsItsDocuments)
{
    inserisci(1, "2106401", "05/03/2021", "VENDITA ROSSI", "|000001");
    inserisci(2, "2106402", "05/03/2021", kDescrizione, "|000002", "|000003");
    scrivi(radice() / "OP01OP2106402" / "contratto d'affitto.pdf", "ATTICO");
    auto &f = apri();
    f.resize(1280, 800);
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    scegli(f, 2);
    ASSERT_EQ(t(f.vOPNUM), "2106402");

    // The user corrects the date to the next day: the number follows it.
    f.vOPDATA->setFocus();
    f.vOPDATA->selectAll();
    QTest::keyClicks(f.vOPDATA, "06/03/2021");
    QTest::keyClick(f.vOPDATA, Qt::Key_Tab);
    ASSERT_EQ(t(f.vOPNUM), "2106501");
    boxes.clear();
    ASSERT_TRUE(f.SalvaOperazione()) << boxes.lastText();
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();

    EXPECT_FALSE(fs::exists(radice() / "OP01OP2106402"));
    EXPECT_TRUE(fs::exists(radice() / "OP01OP2106501" / "contratto d'affitto.pdf"));
    EXPECT_EQ(allegatiMostrati(f), (std::vector<std::string>{"contratto d'affitto.pdf"}));
    QTreeWidgetItem *riga = f.IGOPE->currentItem();
    ASSERT_TRUE(riga);
    EXPECT_EQ(riga->text(0).toStdString(), "2");
    EXPECT_EQ(riga->text(1).toStdString(), "2106501");
    EXPECT_EQ(riga->text(2).toStdString(), "06/03/2021");

    // The number it left is given again without those documents.
    boxes.clear();
    f.NuovoRec();
    EXPECT_EQ(t(f.vOPNUM), "2106402");
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    EXPECT_TRUE(allegatiMostrati(f).empty());

    // Reopened, the list shows what was saved and the folder is still its own.
    scegli(f, 2);
    EXPECT_EQ(t(f.vOPNUM), "2106501");
    EXPECT_EQ(allegatiMostrati(f), (std::vector<std::string>{"contratto d'affitto.pdf"}));
}

} // namespace veltest
