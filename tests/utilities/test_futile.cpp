// The utilities window, driven offscreen with real clicks.
#include "fixture.h"

#include "common/fpass.h"
#include "mainwindow/agenzia_corrente.h"
#include "support/launcher_registratore.h"
#include "mainwindow/finestre.h"
#include "utilities/futile.h"
#include "utilities/registra_utilita.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace veltest;

namespace {

class TestFinestra : public BaseUtilita, public ::testing::Test {
protected:
    // Each test starts on SQLite with agency "01" current. ProgramFiles in configurazione.ini
    // points at a private Programmi folder, so the window looks for the sibling programs only
    // there. The launcher is swapped for one that records what it would open. The two static hooks
    // of the window only count their calls, so the tests can check whether a Nuva import or the
    // maintenance switch reached them.
    void SetUp() override
    {
        prepara(Motore::SQLite);
        programmi_ = home_ / "Programmi";
        std::filesystem::create_directories(programmi_);
        impostazioni("ProgramFiles=" + programmi_.string() + "\r\n");
        // Set before any FUTILE is built and cleared in TearDown, so no window ever reaches the
        // real launcher.
        vel::Launcher::setInstance(&launcher_);
        // These hooks are static and capture this, so TearDown must empty them before the fixture
        // goes away.
        vel::FUTILE::impostaDopoImportNuva([this] { ++dopoNuva_; });
        vel::FUTILE::impostaManutenzioneOperazioni([this] { ++primaScheda_; });
        // An ASSERT here stops the test when agency "01" cannot be made current, since every test
        // after it reads that agency.
        ASSERT_TRUE(vel::RendiAgenziaCorrente("01"));
    }
    void TearDown() override
    {
        // Emptied in the reverse order of SetUp, before the database is closed, so no later window
        // calls into a dead fixture.
        vel::FUTILE::impostaDopoImportNuva({});
        vel::FUTILE::impostaManutenzioneOperazioni({});
        vel::Launcher::setInstance(nullptr);
        chiudi();
    }

    void impostazioni(const std::string &righe)
    {
        // Written in binary with CRLF line ends under an [impostazioni] section; each call
        // replaces the whole file, so a test that adds VirtualStore must repeat ProgramFiles.
        std::ofstream(home_ / "configurazione.ini", std::ios::binary) << "[impostazioni]\r\n" << righe;
    }
    // The Nuva database where the window looks for it (case as on disk differs).
    void installaNuva()
    {
        // The folder spelling here does not match the case on disk that the window expects, which
        // checks that the lookup still finds it.
        const auto cartella = programmi_ / "NUVAV3" / "Database";
        std::filesystem::create_directories(cartella);
        creaNuva(cartella / "NUVAV3_97.MDB");
    }
    void installaVondema(const char *cartella)
    {
        // The caller picks the program folder name, so one test can use "VONDEMA" and another
        // "VONDEMA_TOLVE".
        const auto c = programmi_ / cartella / "DataBase";
        std::filesystem::create_directories(c);
        creaVondema(c / "VONDEMA.mdb");
    }

    std::filesystem::path programmi_;
    LauncherRegistratore launcher_;
    // Scripted message boxes: tests queue answers with answerNext and read back titles and texts.
    // Every box the window shows goes here unless a test installs another service.
    vel::ScriptedMessages msg_;
    bool passwordData_ = true;
    // The password prompt's answer follows passwordData_, which a test flips between its two
    // windows.
    vel::PasswordScriptata password_{[this](const std::string &) { return passwordData_; }};
    // Counters bumped by the static hooks; the maintenance test reads primaScheda_ and the Nuva
    // test reads dopoNuva_.
    int dopoNuva_ = 0;
    int primaScheda_ = 0;
};

} // namespace

TEST_F(TestFinestra, LoadChoosesTheSourceAndBuildsTheDefaultRisk)
{
    {
        vel::FUTILE f;
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Utilità"));
        EXPECT_EQ(f.pb1->text().toStdString(), vel::FUTILE::CaptionVondema);
        EXPECT_FALSE(f.FonteNuva);
        // One item per risk answer, each led by "|": eight zeros taken from the loaded agency.
        EXPECT_EQ(f.RischioDefault, "|0|0|0|0|0|0|0|0");
        EXPECT_FALSE(f.Frame1->isVisibleTo(&f));
        EXPECT_FALSE(f.PERC->isVisibleTo(&f));
        EXPECT_FALSE(f.Label2->isVisibleTo(&f));
        EXPECT_EQ(f.vSO->text(), QStringLiteral("01"));
        f.show();
        // Label1 reveals the hidden frame that holds IMNUVA and IMVOND, which the hidden-button
        // tests click.
        QTest::mouseClick(f.Label1, Qt::LeftButton);
        EXPECT_TRUE(f.Frame1->isVisible());
        QTest::mouseClick(f.PushButton1, Qt::LeftButton);  // does nothing
        EXPECT_EQ(msg_.count(), 0);
        EXPECT_TRUE(f.isVisible());
    }
    // An empty Nuva folder counts as missing; one with a file is the source.
    std::filesystem::create_directories(programmi_ / "NUVAV3" / "Database");
    {
        vel::FUTILE f;
        EXPECT_FALSE(f.FonteNuva);
    }
    installaNuva();
    {
        vel::FUTILE f;
        EXPECT_TRUE(f.FonteNuva);
        EXPECT_EQ(f.pb1->text().toStdString(), vel::FUTILE::CaptionNuva);
        EXPECT_EQ(std::filesystem::path(f.StrConnImport).filename(), "NUVAV3_97.MDB");
    }
    // No agency loaded: eight empty answers.
    vel::CaricaParametriAgenzia("");
    // With no agency and an empty DefIndiceB, each of the eight items is empty, so the string is
    // eight bare separators.
    for (auto &x : vel::dich().DefIndiceB)
        x.clear();
    {
        vel::FUTILE f;
        EXPECT_EQ(f.RischioDefault, "||||||||");
    }
    // A setting that names no folder.
    impostazioni("ProgramFiles=" + (home_ / "Manca").string() + "\r\n");
    {
        msg_.clear();
        vel::FUTILE f;
        // The fallback caption ends in a space and no connection is chosen, so the main button has
        // nothing to open.
        EXPECT_EQ(msg_.lastText(), "Impossibile localizzare la cartella programmi. Contattare l'assistenza");
        EXPECT_EQ(f.pb1->text(), QStringLiteral("Importa Anagrafiche e registrazioni "));
        EXPECT_TRUE(f.StrConnImport.empty());
    }
}

// Without a ProgramFiles setting, neither in configurazione.ini nor in the
// environment (a program folder as ./run.sh makes it), the sibling programs
// are sought in the folder that holds the program folder.
TEST_F(TestFinestra, WithoutTheSettingTheSiblingsAreSoughtBesideTheProgramFolder)
{
    // Without this an exported ProgramFiles in the environment would win over the sibling lookup
    // this test checks.
    unsetenv("ProgramFiles");
    const auto cartellaVel = programmi_ / "VEL";
    std::filesystem::create_directories(cartellaVel);
    // DirProgrammi should become the parent of this folder, so the Nuva database installed under
    // programmi_ is found.
    vel::setProgramFolder(cartellaVel);
    installaNuva();
    {
        vel::FUTILE f;
        EXPECT_EQ(msg_.count(), 0) << msg_.lastText();
        EXPECT_EQ(f.DirProgrammi, programmi_.string());
        EXPECT_TRUE(f.FonteNuva);
        EXPECT_EQ(f.pb1->text().toStdString(), vel::FUTILE::CaptionNuva);
        // Three parents up from NUVAV3/Database/NUVAV3_97.MDB reach programmi_ itself.
        EXPECT_EQ(std::filesystem::path(f.StrConnImport).parent_path().parent_path().parent_path(), programmi_);
    }
    // Puts the program folder back to home_ so later tests do not inherit the sibling folder.
    vel::setProgramFolder(home_);
}

TEST_F(TestFinestra, MainButtonImportsIntoTheCurrentAgencyAfterNamingIt)
{
    installaNuva();
    vel::FUTILE f;
    f.show();
    // While the import runs (its counter moving), the buttons and the close
    // box do nothing.
    bool bloccata = false, restaAperta = false, provato = false;
    // Runs only on the first counter change, while the import is in progress. It records that
    // every button is disabled and inCorso() holds, then tries close() and reject(); restaAperta
    // shows that neither shut the window mid-import.
    QObject::connect(f.PERC, &QLineEdit::textChanged, &f, [&] {
        if (provato)
            return;
        provato = true;
        bloccata = !f.pb1->isEnabled() && !f.Command1->isEnabled() && !f.PushButton3->isEnabled() && f.inCorso();
        f.close();
        QMetaObject::invokeMethod(&f, "reject");
        restaAperta = f.isVisible();
    });
    // The first box is the confirmation that names the agency, and "Sì" lets the import run.
    msg_.answerNext(vel::vbYes);
    QTest::mouseClick(f.pb1, Qt::LeftButton);
    // At least the question and the final outcome box were shown, so indexing boxes()[0] and
    // lastTitle is safe.
    ASSERT_GE(msg_.count(), 2);
    const auto &domanda = msg_.boxes()[0];
    EXPECT_EQ(domanda.title, "Import da NUVA");
    EXPECT_NE(domanda.text.find("dell'agenzia 01 - VECCHIO NOME"), std::string::npos) << domanda.text;
    EXPECT_EQ(msg_.lastTitle(), "Import da Nuva");
    EXPECT_TRUE(bloccata);
    EXPECT_TRUE(restaAperta);
    // A finished import accepts the dialog and runs the after-Nuva hook exactly once.
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(dopoNuva_, 1);
    // The agency was loaded again, whole.
    EXPECT_EQ(vel::dich().CodAgenzia, "01");
    EXPECT_EQ(vel::dich().RagAgenzia, "Agenzia Nuvola S.r.l.");
    EXPECT_EQ(vel::dich().LocalitaAgenzia, "ROMA");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM REGAUI WHERE OCOD = '01'"), 3);
    // The counter's last text is "6/6", the end of its second pass over six register rows.
    EXPECT_EQ(f.PERC->text(), QStringLiteral("6/6"));
}

TEST_F(TestFinestra, RefusedConfirmationAndMissingSourceChangeNothing)
{
    installaNuva();
    const Istantanea prima = istantanea();
    {
        vel::FUTILE f;
        f.show();
        // "No" to the confirmation: only that one box appears and the window stays open with the
        // data unchanged.
        msg_.answerNext(vel::vbNo);
        QTest::mouseClick(f.pb1, Qt::LeftButton);
        EXPECT_EQ(msg_.count(), 1);
        EXPECT_TRUE(f.isVisible());
    }
    EXPECT_EQ(istantanea(), prima);
    // With the Nuva folder gone, a fresh window fails to open the source and reports it, again
    // without writing.
    std::filesystem::remove_all(programmi_ / "NUVAV3");
    {
        msg_.clear();
        vel::FUTILE f;
        f.show();
        QTest::mouseClick(f.pb1, Qt::LeftButton);
        EXPECT_NE(msg_.lastText().find("Impossibile aprire la base dati da importare"), std::string::npos)
            << msg_.lastText();
        EXPECT_TRUE(f.isVisible());
    }
    EXPECT_EQ(istantanea(), prima);
    EXPECT_EQ(vel::dich().RagAgenzia, "VECCHIO NOME");
}

// Enter on a question whose "Sì" replaces the agency's data answers "No",
// pressed on the real box: nothing is replaced, on the main button and on
// the hidden one.
TEST_F(TestFinestra, EnterOnAQuestionThatReplacesDataAnswersNo)
{
    installaNuva();
    const Istantanea prima = istantanea();
    // The real Qt service shows true modal boxes, so Return goes to their default button.
    vel::QtMessageService reale;
    vel::setMessageService(&reale);
    std::vector<std::string> viste;
    QTimer invio;
    // Polls every 20 ms for the active modal box, records its text and presses Return. Each box
    // found while the clicks run is answered this way.
    QObject::connect(&invio, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        viste.push_back(box->text().toStdString());
        QTest::keyClick(box, Qt::Key_Return);
    });
    invio.start(20);
    {
        vel::FUTILE f;
        f.show();
        QTest::mouseClick(f.pb1, Qt::LeftButton);
        EXPECT_TRUE(f.isVisible());
        // The hidden frame is forced visible so IMNUVA can take a real click.
        f.Frame1->show();
        QTest::mouseClick(f.IMNUVA, Qt::LeftButton);
        EXPECT_TRUE(f.isVisible());
    }
    invio.stop();
    // Back to the scripted service before the assertions, so TearDown and later tests do not raise
    // real boxes.
    vel::setMessageService(&msg_);
    // Two boxes: the main button's confirmation and the hidden button's " CONN: " question. Return
    // answered "No" on both, so nothing was replaced.
    ASSERT_EQ(viste.size(), 2u);
    EXPECT_NE(viste[0].find("Confermi l'importazione?"), std::string::npos) << viste[0];
    EXPECT_NE(viste[1].find(" CONN: "), std::string::npos) << viste[1];
    EXPECT_EQ(istantanea(), prima);
}

TEST_F(TestFinestra, HiddenButtonsAskCheckTheTypedAgencyAndImport)
{
    installaVondema("VONDEMA");
    // Agency "01" gets no customers and a second agency "05" is made current, so the test can see
    // which agency receives the import.
    db().execute("DELETE FROM ANAGRAFE WHERE OCOD = '01'");
    db().execute("INSERT INTO AGENZIE (OCOD, ORAG) VALUES ('05', 'CINQUE')");
    vel::RendiAgenziaCorrente("05");
    const Istantanea prima = istantanea();
    vel::FUTILE f;
    f.show();
    QTest::mouseClick(f.Label1, Qt::LeftButton);

    // No: nothing changes, neither the current agency nor the source.
    msg_.answerNext(vel::vbNo);
    QTest::mouseClick(f.IMVOND, Qt::LeftButton);
    EXPECT_EQ(msg_.count(), 1);
    // The question starts with " CONN: " and names the VONDEMA.mdb file it would read.
    EXPECT_EQ(msg_.lastText().rfind(" CONN: ", 0), 0u);
    EXPECT_NE(msg_.lastText().find("VONDEMA.mdb"), std::string::npos);
    EXPECT_EQ(vel::dich().CodAgenzia, "05");
    EXPECT_EQ(istantanea(), prima);

    // A typed code that is no agency, or that would widen a statement.
    for (const char *typed : {"99", "01' OR '1'='1", ""}) {
        SCOPED_TRACE(typed);
        msg_.clear();
        f.vSO->setText(typed);
        msg_.answerNext(vel::vbYes);
        QTest::mouseClick(f.IMVOND, Qt::LeftButton);
        EXPECT_NE(msg_.lastText().find("non è in archivio"), std::string::npos) << msg_.lastText();
        EXPECT_EQ(vel::dich().CodAgenzia, "05");
        EXPECT_EQ(istantanea(), prima);
    }

    // Yes on an agency that exists: the import runs into it and it becomes
    // the current agency, loaded whole.
    msg_.clear();
    f.vSO->setText("01");
    msg_.answerNext(vel::vbYes);
    // With "01" typed and "Sì", the import runs into "01", which becomes the current agency with
    // its name reloaded from the source.
    QTest::mouseClick(f.IMVOND, Qt::LeftButton);
    EXPECT_EQ(msg_.lastTitle(), "Import da VONDEMA TOLVE");
    EXPECT_EQ(vel::dich().CodAgenzia, "01");
    EXPECT_EQ(vel::dich().RagAgenzia, "Vondema & C. sas");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ANAGRAFE WHERE OCOD = '01'"), 6);
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST_F(TestFinestra, FirstImportOnAnEmptyDatabaseAddsTheAgenciesFirst)
{
    installaVondema("VONDEMA_TOLVE");
    // Empties the agencies and the data tables, and the agency is unloaded, so the main button
    // must first bring in the source's agencies.
    for (const char *t : {"AGENZIE", "ANAGRAFE", "OPERAZIONI", "REGAUI"})
        db().execute(std::string("DELETE FROM ") + t);
    vel::CaricaParametriAgenzia("");
    vel::dich().CodAgenzia.clear();
    vel::FUTILE f;
    f.show();
    QTest::mouseClick(f.pb1, Qt::LeftButton);
    // "09" and "01" were added; "01" was the last, so it is imported into.
    EXPECT_TRUE(msg_.anyContains("Operatori Importati"));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM AGENZIE"), 2);
    // The new agency "01" received its four risk-table rows alongside the import.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TBRIS WHERE OCOD = '01'"), 4);
    EXPECT_EQ(vel::dich().CodAgenzia, "01");
    EXPECT_EQ(msg_.lastTitle(), "Import da VONDEMA TOLVE");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ANAGRAFE WHERE OCOD = '01'"), 6);
}

TEST_F(TestFinestra, MaintenanceSwitchNeedsThePasswordAndSaysWhatItDoes)
{
    // FormAttivo is set to "F1OPERA", the value under which the tests expect the switch to reach
    // the maintenance hook.
    vel::dich().FormAttivo = "F1OPERA";
    {
        // A refused password leaves maintenance mode off, says so and keeps the window open
        // without calling the hook.
        passwordData_ = false;
        vel::FUTILE f;
        f.show();
        QTest::mouseClick(f.PushButton2, Qt::LeftButton);
        EXPECT_FALSE(vel::dich().ModoManutenzione);
        EXPECT_NE(msg_.lastText().find("non è stata attivata"), std::string::npos);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(primaScheda_, 0);
    }
    {
        msg_.clear();
        passwordData_ = true;
        vel::FUTILE f;
        f.show();
        QTest::mouseClick(f.PushButton2, Qt::LeftButton);
        // An accepted password switches maintenance on, shows the "Personalizzazioni" summary,
        // calls the hook once and closes the window.
        EXPECT_TRUE(vel::dich().ModoManutenzione);
        EXPECT_EQ(msg_.lastTitle(), "Personalizzazioni");
        EXPECT_NE(msg_.lastText().find("Nessuna personalizzazione installata"), std::string::npos);
        EXPECT_NE(msg_.lastText().find("Registro AUI"), std::string::npos);
        EXPECT_EQ(primaScheda_, 1);
        EXPECT_FALSE(f.isVisible());
    }
}

TEST_F(TestFinestra, RenumberingAsksFirst)
{
    // Customer 1 is moved to code 000123 and progressive 123, so renumbering has a gap to report.
    db().execute("UPDATE ANAGRAFE SET ACOD = '000123', APROG = 123 WHERE OCOD = '01' AND APROG = 1");
    vel::FUTILE f;
    f.show();
    msg_.answerNext(vel::vbNo);
    QTest::mouseClick(f.PushButton3, Qt::LeftButton);
    // The question reports the shift: 123 goes to 259, an increase of 136; "No" leaves code 000123
    // in place.
    EXPECT_NE(msg_.lastText().find("aumentati di 136"), std::string::npos) << msg_.lastText();
    EXPECT_EQ(valore("SELECT ACOD FROM ANAGRAFE WHERE OCOD = '01' AND APROG = 123"), "000123");
    msg_.answerNext(vel::vbYes);
    QTest::mouseClick(f.PushButton3, Qt::LeftButton);
    // After "Sì" the customer sits at progressive 259 with its code padded to six digits,
    // "000259".
    EXPECT_EQ(valore("SELECT ACOD FROM ANAGRAFE WHERE OCOD = '01' AND APROG = 259"), "000259");
    EXPECT_NE(msg_.lastText().find("Rinumerazione terminata"), std::string::npos);
    EXPECT_TRUE(f.isVisible());
}

TEST_F(TestFinestra, VirtualStoreOpensTheConfiguredFolderOrSaysThereIsNone)
{
    {
        vel::FUTILE f;
        f.show();
        QTest::mouseClick(f.VirtualStore, Qt::LeftButton);
        // With no VirtualStore setting only a message appears and the launcher opens nothing.
        EXPECT_NE(msg_.lastText().find("Nessuna cartella Virtual Store"), std::string::npos);
        EXPECT_TRUE(launcher_.aperti.empty());
    }
    impostazioni("ProgramFiles=" + programmi_.string() + "\r\nVirtualStore=" + (home_ / "VS").string() + "\r\n");
    vel::FUTILE f;
    f.show();
    QTest::mouseClick(f.VirtualStore, Qt::LeftButton);
    EXPECT_EQ(msg_.lastText(), " Apre " + (home_ / "VS").string());
    // With the setting, the message names the folder and the launcher opens it exactly once; the
    // window stays open until Command1 closes it.
    EXPECT_EQ(launcher_.aperti, (std::vector<std::string>{(home_ / "VS").string()}));
    EXPECT_TRUE(f.isVisible());
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
}

// Command 815 and the start page's offer open the window by its name.
TEST(RegistroUtilita, TheWindowIsRegisteredUnderItsName)
{
    // Removing the entry first proves that RegistraFinestreUtilita alone puts the window back
    // under "FUTILE".
    vel::WindowRegistry::unregister("FUTILE");
    EXPECT_FALSE(vel::WindowRegistry::hasDialog("FUTILE"));
    vel::RegistraFinestreUtilita();
    EXPECT_TRUE(vel::WindowRegistry::hasDialog("FUTILE"));
    vel::WindowRegistry::unregister("FUTILE");
    // Empties the window's static hooks so no callback outlives this test.
    vel::FUTILE::impostaDopoImportNuva({});
    vel::FUTILE::impostaManutenzioneOperazioni({});
}
