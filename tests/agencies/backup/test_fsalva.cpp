// The backup and restore window, driven offscreen on SQLite.
#include "backup_fixture.h"

#include "agencies/fsalva.h"
#include "mainwindow/finestre.h"
#include "platform/settings.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace veltest {
namespace {

namespace S = vel::Salvataggio;

// Scripted boxes that also note whether the window's buttons were enabled
// when each box was shown.
class MessaggiConStato : public vel::ScriptedMessages {
public:
    // Notes, before handing the box to ScriptedMessages, whether both Bconferma and BANNULLA were
    // enabled at that moment; with no window attached the entry is false, and the scripted answer
    // is returned unchanged.
    int show(const vel::MessageBoxRequest &r) override
    {
        pulsantiAttivi.push_back(finestra && finestra->Bconferma->isEnabled() && finestra->BANNULLA->isEnabled());
        return ScriptedMessages::show(r);
    }
    // Set by a test to the window under test, so that each box shown is checked against that
    // window's buttons.
    vel::FSalva *finestra = nullptr;
    // One entry per box shown, in the order shown; tests clear it together with the boxes so that
    // it lines up with the boxes of one confirm.
    std::vector<bool> pulsantiAttivi;
};

class FSalvaTest : public BackupBase, public ::testing::Test {
protected:
    void SetUp() override
    {
        preparaStato();
        apriDatabase(Motore::SQLite);
        popola();
        // The first file dialog of each test is then expected in the program folder, as
        // FileDialogsOpenInTheProgramFolderThenWhereTheUserWentLast checks.
        vel::FSalva::dimenticaCartella();
        // Every file dialog is recorded in richieste and answered with whatever scelta holds at
        // that moment; an emptied scelta makes the window behave as on a cancelled dialog.
        scelte.rispondi([this](const vel::FSalva::RichiestaFile &r) {
            richieste.push_back(r);
            return scelta;
        });
    }
    void TearDown() override
    {
        chiudi();
    }

    // A plain or scrambled backup of "01" made through the window.
    std::filesystem::path backup(bool cripta, const std::string &nome = "b.VEL")
    {
        // Mode "S" makes confirm run a backup; the name is relative to home_ and may hold a
        // subfolder, as in "chiavetta/primo.VEL".
        vel::dich().ModoSalva = "S";
        vel::FSalva f;
        f.Crip->setChecked(cripta);
        scelta = (home_ / nome).string();
        f.Bconferma_Click();
        return scelta;
    }

    // Safety copies are recognised by the "BFRR_" prefix (rfind at position 0 only matches at the
    // start). Sorting puts BFRR_01_20211125.VEL before BFRR_01_20211125_2.VEL, since '.' sorts
    // before '_'.
    std::vector<std::filesystem::path> copieSicurezza() const
    {
        std::vector<std::filesystem::path> v;
        for (const auto &e : std::filesystem::directory_iterator(home_)) {
            if (e.path().filename().string().rfind("BFRR_", 0) == 0)
                v.push_back(e.path());
        }
        std::sort(v.begin(), v.end());
        return v;
    }

    // The answer given to the next file dialog; tests set it before each confirm.
    std::string scelta;
    std::vector<vel::FSalva::RichiestaFile> richieste;
    vel::dialoghiFile::SceltaFileScriptata scelte;
    MessaggiConStato boxes;
};

TEST_F(FSalvaTest, FileDialogsOpenInTheProgramFolderThenWhereTheUserWentLast)
{
    const std::filesystem::path altrove = home_ / "chiavetta";
    std::filesystem::create_directories(altrove);
    backup(false, "chiavetta/primo.VEL");
    ASSERT_EQ(richieste.size(), 1u);
    // No folder is remembered yet, so the first dialog opens in the program folder.
    EXPECT_EQ(std::filesystem::path(richieste[0].cartella), vel::programFolder());
    // The restore that follows opens where the backup went.
    vel::dich().ModoSalva = "R";
    vel::FSalva f;
    scelta.clear();
    f.Bconferma_Click();
    ASSERT_EQ(richieste.size(), 2u);
    // The restore's dialog opens in the subfolder the backup was written to, not in home_.
    EXPECT_EQ(std::filesystem::path(richieste[1].cartella), altrove);
    // A folder that has gone since: the program folder again.
    std::filesystem::remove_all(altrove);
    backup(false, "secondo.VEL");
    // With the remembered folder deleted, the next dialog falls back to the program folder.
    EXPECT_EQ(std::filesystem::path(richieste[2].cartella), vel::programFolder());
}

TEST_F(FSalvaTest, BackupModeProposesTheNameAndWritesTheFile)
{
    vel::dich().ModoSalva = "S";
    vel::FSalva f;
    EXPECT_EQ(f.windowTitle(), "Salvataggio/Ripristino");
    EXPECT_EQ(f.Label1->text(), "CREA ARCHIVIO DI BACKUP");
    EXPECT_EQ(f.Label2->text(), "Rossi & Figli s.r.l.");
    EXPECT_FALSE(f.Crip->isChecked());
    EXPECT_EQ(f.Crip->text(), "Cripta Dati");
    EXPECT_EQ(f.sWEB->text(), "Salva per Tivra Web");
    EXPECT_TRUE(f.Label3->isHidden());
    EXPECT_TRUE(f.PBar1->isHidden());
    EXPECT_EQ(f.DataSalva, "20211125");

    // Cancelling the dialog does nothing and keeps the window.
    scelta.clear();
    // scelta is empty, so the dialog counts as cancelled: no box, window not accepted, yet the
    // request is still recorded.
    f.Bconferma_Click();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_NE(f.result(), QDialog::Accepted);
    ASSERT_EQ(richieste.size(), 1u);
    EXPECT_TRUE(richieste[0].salva);
    EXPECT_EQ(richieste[0].titolo, "Indica dove salvare il file di backUp");
    EXPECT_EQ(richieste[0].filtro, "BackUp VEL (*.VEL)|*.VEL");
    // Code, the agency's name kept to its letters ("Rossi & Figli s.r.l." gives ROSSIFIGLISRL),
    // then the date and the time.
    EXPECT_EQ(richieste[0].nome, "SAVE_01_ROSSIFIGLISRL_20211125_093007.VEL");

    // The web variant: its own name and filter, never scrambled.
    f.sWEB->setChecked(true);
    f.Crip->setChecked(true);
    scelta = (home_ / "w.VELW").string();
    // Crip is checked, yet the file still starts with "~AGENZIE": the web separator and
    // unscrambled bytes.
    f.Bconferma_Click();
    ASSERT_EQ(richieste.size(), 2u);
    EXPECT_EQ(richieste[1].nome, "SAVExWEB_01_ROSSIFIGLISRL_20211125_093007.VELW");
    EXPECT_EQ(richieste[1].filtro, "BackUp VEL (*.VELW)|*.VELW");
    EXPECT_EQ(boxes.lastText(), "Creazione file di BackUP terminata");
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(leggiFile(scelta).substr(0, 8), "~AGENZIE");
    // The label shows the full path the file was written to.
    EXPECT_EQ(f.Label4->text().toStdString(), scelta);
}

TEST_F(FSalvaTest, FailedBackupSaysSoAndLeavesNoFile)
{
    // A folder that does not exist: the file cannot be created.
    const auto f = backup(true, "assente/b.VEL");
    // The backup to a missing folder leaves no partial file behind, and only the error box is
    // shown.
    EXPECT_FALSE(std::filesystem::exists(f));
    EXPECT_EQ(boxes.lastTitle(), "Errore");
    EXPECT_TRUE(boxes.anyContains("Il file di backUp non è stato creato."));
    EXPECT_FALSE(boxes.anyContains("terminata"));

    // A code that cannot stand in a file name is refused before any dialog.
    vel::dich().CodAgenzia = "../01";
    vel::dich().ModoSalva = "S";
    vel::FSalva w;
    boxes.clear();
    richieste.clear();
    // The code holds a path separator, so the window stops before asking for a file: richieste
    // stays empty.
    w.Bconferma_Click();
    EXPECT_TRUE(richieste.empty());
    EXPECT_EQ(boxes.lastTitle(), "Errore");
}

TEST_F(FSalvaTest, RestoreAsksFirstWritesSafetyCopiesAndReplacesRows)
{
    const Istantanea prima = istantanea("01");
    // Scrambled on purpose: the restore below unchecks Crip and expects the window to check it
    // again from the file.
    const auto file = backup(true);
    db().execute("DELETE FROM PCOL WHERE OCOD = '01'");
    db().execute("INSERT INTO VNDDOCFAS (OCOD, ACOD, DOCFAS) VALUES ('01', '000009', 'X')");
    const Istantanea cambiata = istantanea("01");
    const Istantanea altra = istantanea("02");

    vel::dich().ModoSalva = "R";
    // Another agency is current, yet the rows come back under "01", the agency named in the file;
    // "02" stays as it was.
    vel::dich().CodAgenzia = "02"; // the rows go back under the file's agency
    scelta = file.string();
    {
        // Answering No changes nothing and writes no safety copy.
        vel::FSalva f;
        boxes.finestra = &f;
        boxes.clear();
        boxes.answerNext(vel::vbNo);
        f.Bconferma_Click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().buttons, vel::vbYesNo);
        // The question starts with the fixed text Domanda and names the file's agency.
        EXPECT_EQ(boxes.lastText().rfind(vel::FSalva::Domanda, 0), 0u);
        EXPECT_NE(boxes.lastText().find("01 Rossi & Figli s.r.l."), std::string::npos);
        EXPECT_EQ(f.Label1->text(), "RIPRISTINA ARCHIVIO DI BACKUP");
        EXPECT_EQ(f.Label2->text(), "01 RSSMRA80A01H501U");
        EXPECT_FALSE(f.Label3->isHidden());
        EXPECT_EQ(richieste.back().titolo, "Indica il file di backUp da ripristinare");
        EXPECT_FALSE(richieste.back().salva);
        // Answering No leaves the changed rows in place.
        EXPECT_EQ(istantanea("01"), cambiata);
        EXPECT_TRUE(copieSicurezza().empty());
    }
    for (int volta = 1; volta <= 2; ++volta) {
        SCOPED_TRACE(volta);
        vel::FSalva f;
        boxes.finestra = &f;
        boxes.clear();
        boxes.pulsantiAttivi.clear();
        boxes.answerNext(vel::vbYes);
        // The window must take the scrambled state from the file's header, not from the checkbox.
        f.Crip->setChecked(false);
        f.Bconferma_Click();
        EXPECT_EQ(boxes.lastText(), "Ripristino terminato");
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(istantanea("01"), prima);
        EXPECT_EQ(istantanea("02"), altra);
        EXPECT_TRUE(f.Crip->isChecked()) << "the file was scrambled";
        EXPECT_FALSE(f.PERC->isHidden());
        EXPECT_EQ(f.PERC->text(), "23");
        // Two boxes, the question and "Ripristino terminato", both shown with the buttons enabled.
        EXPECT_EQ(boxes.pulsantiAttivi, (std::vector<bool>{true, true}));
    }
    // Two safety copies of the same day: the first, of the changed rows, kept.
    const auto copie = copieSicurezza();
    ASSERT_EQ(copie.size(), 2u);
    EXPECT_EQ(copie[0].filename(), "BFRR_01_20211125.VEL");
    EXPECT_EQ(copie[1].filename(), "BFRR_01_20211125_2.VEL");
    std::string m;
    // The first copy was taken before the first restore, so restoring it brings back the changed
    // rows; m holds the reason if the header cannot be read.
    const auto h = S::LeggiIntestazione(copie[0], &m);
    ASSERT_TRUE(h) << m;
    ASSERT_TRUE(S::Ripristina(db(), copie[0], *h).ok);
    EXPECT_EQ(istantanea("01"), cambiata);
}

TEST_F(FSalvaTest, RejectedOrFailedRestoreKeepsTheDatabaseAndTellsWhy)
{
    const Istantanea prima = istantanea("01");
    vel::dich().ModoSalva = "R";
    {
        // Not a backup: the window stays open, nothing is asked.
        scriviFile(home_ / "lettera.VEL", "Gentile cliente\r\n");
        scelta = (home_ / "lettera.VEL").string();
        vel::FSalva f;
        f.Bconferma_Click();
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.lastText(), std::string(S::NonBackup));
        // The file is refused before the question, so no file is kept and Label3 stays hidden.
        EXPECT_TRUE(f.FileSalva.empty());
        EXPECT_NE(f.result(), QDialog::Accepted);
        EXPECT_TRUE(f.Label3->isHidden());
    }
    {
        // A foreign agency's line at line 3: reported while the buttons are
        // still disabled, the rows untouched, the safety copy kept.
        S::ScriviBackup(db(), "01", home_ / "misto.VEL", S::SeparatoreNormale, false);
        std::string byte = leggiFile(home_ / "misto.VEL");
        const std::size_t terza = byte.find("\r\n", byte.find("\r\n") + 2) + 2;
        byte.insert(terza, "\xA6PCOL\xA6" "02\xA6" "5\xA6X\r\n");
        scriviFile(home_ / "misto.VEL", byte);
        scelta = (home_ / "misto.VEL").string();
        vel::FSalva f;
        boxes.finestra = &f;
        boxes.clear();
        boxes.pulsantiAttivi.clear();
        boxes.answerNext(vel::vbYes);
        f.Bconferma_Click();
        ASSERT_EQ(boxes.count(), 2);
        EXPECT_EQ(boxes.lastTitle(), "Errore");
        EXPECT_NE(boxes.lastText().find("(riga 3)"), std::string::npos) << boxes.lastText();
        EXPECT_NE(boxes.lastText().find("altra agenzia"), std::string::npos);
        EXPECT_NE(boxes.lastText().find("BFRR_01_20211125.VEL"), std::string::npos);
        EXPECT_EQ(boxes.pulsantiAttivi, (std::vector<bool>{true, false}));
        EXPECT_TRUE(f.Bconferma->isEnabled());
        EXPECT_FALSE(boxes.anyContains("Ripristino terminato"));
        EXPECT_EQ(istantanea("01"), prima);
        // The safety copy was already written when the error came, and it is kept.
        EXPECT_EQ(copieSicurezza().size(), 1u);
    }
}

// Statement N of the whole operation (safety copy included) fails, for
// N = 1, 2, ... until it passes: each time the user is told and the rows
// are as they were.
TEST_F(FSalvaTest, FaultInjectionThroughTheWindow)
{
    const auto file = backup(false);
    // Makes the current rows differ from the file, so a restore that did pass would be visible in
    // the snapshot.
    db().execute("UPDATE ANAGRAFE SET ARAG = 'CAMBIATO' WHERE OCOD = '01'");
    const Istantanea prima = istantanea("01");
    vel::dich().ModoSalva = "R";
    scelta = file.string();
    int n = 1;
    for (; n < 200; ++n) {
        SCOPED_TRACE(n);
        vel::FSalva f;
        boxes.clear();
        boxes.answerNext(vel::vbYes);
        db().failAtStatement(n);
        f.Bconferma_Click();
        // Reset before the snapshot below, so that its own queries are not the failing ones.
        db().failAtStatement(0);
        if (boxes.lastText() == "Ripristino terminato")
            break;
        EXPECT_EQ(boxes.lastTitle(), "Errore");
        EXPECT_EQ(istantanea("01"), prima);
    }
    // More than 37 failure points are needed before the operation passes, which shows that the
    // safety copy and the restore run through many statements.
    EXPECT_GT(n, 7 + 7 + 23);
    EXPECT_LT(n, 200);
    // The pass did restore the file's rows, so ARAG is no longer 'CAMBIATO'.
    EXPECT_NE(istantanea("01"), prima);
}

TEST_F(FSalvaTest, RegistersTheDialog)
{
    // Removed first, so the check only holds if RegistraFinestreSalvataggio registers the dialog;
    // removed again at the end so no registration is left behind.
    vel::WindowRegistry::unregister("FSalva");
    vel::RegistraFinestreSalvataggio();
    EXPECT_TRUE(vel::WindowRegistry::hasDialog("FSalva"));
    vel::WindowRegistry::unregister("FSalva");
}

} // namespace
} // namespace veltest
