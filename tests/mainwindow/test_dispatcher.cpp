// The command dispatcher: archive switches and the agency check, routing
// through the archive window in use, the search box, the modal windows,
// outside programs and errors.
#include "mainwindow/f0.h"

#include "fixture.h"

#include "common/errori.h"
#include "support/apritore_finto.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QApplication>

using namespace vel;
using veltest::MainWinTest;

namespace {

using Righe = std::vector<std::string>;

class Dispatcher : public MainWinTest {
protected:
    // Every test starts with the main window f0 already created by apriF0. The base SetUp runs
    // first because apriF0 relies on the fixture it prepares.
    void SetUp() override
    {
        MainWinTest::SetUp();
        apriF0();
    }
    void esegui(int id, const QString &caption = {})
    {
        // The command's effects are checked only after eliminaRinviati has run, and tests that
        // trigger actions directly call it themselves.
        f0->EseguiComando(id, caption);
        eliminaRinviati();
    }
    // An archive made current the way the user does it, log cleared.
    void inUso(const char *nome)
    {
        // The agency is set first because commands 802 to 804 refuse to run without one. Any name
        // not matched below maps to 804.
        dich().CodAgenzia = "01";
        const int id = std::string(nome) == "FAGENZIA" ? 801
            : std::string(nome) == "F1OPERA"           ? 802
            : std::string(nome) == "F2ANALISTA"        ? 803
                                                       : 804;
        esegui(id);
        ASSERT_EQ(dich().FormAttivo, nome);
        // The log is emptied so later checks see only what the command under test records, not the
        // load of this archive.
        veltest::registro.clear();
    }
    int aperte() const
    {
        // A subwindow closed by the user can stay in the list while hidden, so only visible ones
        // are counted.
        int n = 0;
        for (QMdiSubWindow *s : f0->mdiArea()->subWindowList())
            n += s->isHidden() ? 0 : 1;
        return n;
    }
    QAction *azione(const char *menu, int id, const QString &caption = {})
    {
        // Both the id and, when given, the caption must match. Command 725 has two menu entries
        // told apart only by their text, and without a match the function returns nullptr.
        for (QAction *a : f0->menuBar()->findChild<QMenu *>(menu)->actions())
            if (a->data().toInt() == id && (caption.isEmpty() || a->text() == caption))
                return a;
        return nullptr;
    }
};

// ---- Archive switches ---------------------------------------------------------

struct CasoCambio {
    int id;
    const char *finestra;
};

class Cambio : public Dispatcher, public ::testing::WithParamInterface<CasoCambio> {};

TEST_P(Cambio, ClosesTheArchiveInUseAndOpensTheChosenOnePressed)
{
    // Starting from F4AUI means case 804 reopens the same archive, while the other cases switch
    // away. In every case exactly one window ends up open and, of buttons 801 to 804, only the
    // chosen one is pressed.
    inUso("F4AUI");
    esegui(GetParam().id);
    EXPECT_EQ(dich().FormAttivo, GetParam().finestra);
    EXPECT_EQ(aperte(), 1);
    EXPECT_NE(f0->archivio(GetParam().finestra), nullptr);
    for (int id = 801; id <= 804; ++id)
        EXPECT_EQ(f0->pulsanteArchivio(id)->isChecked(), id == GetParam().id) << id;
    EXPECT_EQ(msg.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Archivi, Cambio,
                         ::testing::Values(CasoCambio{801, "FAGENZIA"}, CasoCambio{802, "F1OPERA"},
                                           CasoCambio{803, "F2ANALISTA"}, CasoCambio{804, "F4AUI"}),
                         [](const auto &info) { return std::to_string(info.param.id); });

TEST_F(Dispatcher, ArchivesOfAnAgencyNeedOne)
{
    // Command 801 runs without an agency code, since the agencies archive is where one is entered.
    esegui(801);
    ASSERT_EQ(dich().FormAttivo, "FAGENZIA");
    dich().CodAgenzia = "   "; // blanks count as no agency
    for (int id : {802, 803, 804}) {
        msg.clear();
        esegui(id);
        ASSERT_EQ(msg.count(), 1) << id;
        EXPECT_EQ(msg.last().text, "Compilare i dati di almeno una Agenzia.");
        EXPECT_EQ(msg.last().title, "Dati Agenzia Non compilati");
        EXPECT_EQ(msg.last().icon, vbInformation);
        EXPECT_EQ(msg.last().buttons, vbOKOnly);
    }
    // A code made only of blanks is refused like an empty one and ends up stored as "". The
    // agencies window is not reloaded by the refused commands.
    EXPECT_EQ(dich().CodAgenzia, "");
    EXPECT_EQ(dich().FormAttivo, "FAGENZIA");
    EXPECT_NE(f0->archivio("FAGENZIA"), nullptr); // still open
    EXPECT_EQ(veltest::caricamenti["FAGENZIA"], 1);
}

TEST_F(Dispatcher, ClickedArchiveButtonShowsOnlyWhatTheProgramPressed)
{
    esegui(801);
    // The user clicks 803 without an agency: refused, 801 stays pressed.
    f0->pulsanteArchivio(803)->trigger();
    EXPECT_EQ(msg.lastTitle(), "Dati Agenzia Non compilati");
    EXPECT_FALSE(f0->pulsanteArchivio(803)->isChecked());
    EXPECT_TRUE(f0->pulsanteArchivio(801)->isChecked());
    // Clicking the pressed button reloads it and leaves it pressed.
    f0->pulsanteArchivio(801)->trigger();
    eliminaRinviati();
    EXPECT_TRUE(f0->pulsanteArchivio(801)->isChecked());
    EXPECT_EQ(veltest::caricamenti["FAGENZIA"], 2);
    EXPECT_EQ(aperte(), 1);
}

TEST_F(Dispatcher, MenuEntriesReachTheDispatcher)
{
    esegui(801);
    azione("mnuFunzioni", 701)->trigger();
    EXPECT_EQ(veltest::registro, Righe{"FAGENZIA.NuovoRec"});
}

// ---- Routing through the archive in use -----------------------------------------

struct CasoInstradamento {
    const char *attivo;
    int id;
    const char *atteso; // "" for nothing
};

class Instradamento : public Dispatcher, public ::testing::WithParamInterface<CasoInstradamento> {};

TEST_P(Instradamento, ReachesOnlyTheWindowsThatOfferTheCommand)
{
    inUso(GetParam().attivo);
    esegui(GetParam().id);
    // An empty atteso means the command must reach no window at all.
    const Righe attesi = *GetParam().atteso ? Righe{GetParam().atteso} : Righe{};
    EXPECT_EQ(veltest::registro, attesi);
    EXPECT_EQ(msg.count(), 0);
}

// Command 700 reaches every archive except F4AUI. Command 714 reaches only F1OPERA and F4AUI.
// Command 703 opens FAllegati only from F1OPERA or F2ANALISTA. Command 903 goes to AzioniPopMnu
// only in F1OPERA, and 850 routes nowhere.
INSTANTIATE_TEST_SUITE_P(
    Comandi, Instradamento,
    ::testing::Values(CasoInstradamento{"FAGENZIA", 700, "FAGENZIA.Registra"},
                      CasoInstradamento{"F1OPERA", 700, "F1OPERA.Registra"},
                      CasoInstradamento{"F2ANALISTA", 700, "F2ANALISTA.Registra"},
                      CasoInstradamento{"F4AUI", 700, ""},
                      CasoInstradamento{"F2ANALISTA", 701, "F2ANALISTA.NuovoRec"},
                      CasoInstradamento{"F4AUI", 701, ""},
                      CasoInstradamento{"FAGENZIA", 702, "FAGENZIA.Elimina"},
                      CasoInstradamento{"F4AUI", 702, "F4AUI.Elimina"},
                      CasoInstradamento{"F1OPERA", 714, "F1OPERA.BRegAnn"},
                      CasoInstradamento{"F4AUI", 714, "F4AUI.BRegAnn"},
                      CasoInstradamento{"F2ANALISTA", 714, ""},
                      CasoInstradamento{"FAGENZIA", 714, ""},
                      CasoInstradamento{"F1OPERA", 703, "FAllegati"},
                      CasoInstradamento{"F2ANALISTA", 703, "FAllegati"},
                      CasoInstradamento{"FAGENZIA", 703, ""},
                      CasoInstradamento{"F4AUI", 703, ""},
                      CasoInstradamento{"F1OPERA", 903, "F1OPERA.AzioniPopMnu 903"},
                      CasoInstradamento{"F2ANALISTA", 903, ""},
                      CasoInstradamento{"F1OPERA", 850, ""}),
    [](const auto &info) { return std::string(info.param.attivo) + "_" + std::to_string(info.param.id); });

TEST_F(Dispatcher, CustomerDialogNameRoutesNothing)
{
    inUso("F1OPERA");
    // FormAttivo is forced to a dialog's name, so none of these ids matches an archive and the
    // F1OPERA window is left alone.
    dich().FormAttivo = "F9ANA";
    for (int id : {700, 701, 702, 703, 714, 901})
        esegui(id);
    EXPECT_EQ(veltest::registro, Righe{});
    EXPECT_EQ(aperte(), 1);
}

TEST_F(Dispatcher, AttachmentsStartWithoutACustomer)
{
    inUso("F1OPERA");
    dich().AllegatiCod = "000007";
    // Attachments opened from the dispatcher start with AllegatiCod cleared, whatever it held
    // before.
    esegui(703);
    EXPECT_EQ(dich().AllegatiCod, "");
}

TEST_F(Dispatcher, AWindowClosedByTheUserOpensAgainForItsCommand)
{
    inUso("F2ANALISTA");
    // Closing only hides the subwindow, and FormAttivo keeps its name. The next routed command
    // therefore loads the window a second time and then delivers to it.
    f0->mdiArea()->subWindowList().front()->close();
    eliminaRinviati();
    EXPECT_EQ(aperte(), 0);
    EXPECT_EQ(dich().FormAttivo, "F2ANALISTA");
    esegui(700);
    EXPECT_EQ(veltest::caricamenti["F2ANALISTA"], 2);
    EXPECT_EQ(veltest::registro, Righe{"F2ANALISTA.Registra"});
    EXPECT_EQ(aperte(), 1);
}

TEST_F(Dispatcher, AFailingCommandIsShownAndTheProgramGoesOn)
{
    inUso("F1OPERA");
    // Setting veltest::errore makes the next handler throw. The message joins FraseDatabase and
    // the error text with CRLF, and the log still shows that Registra was reached before the
    // failure.
    veltest::errore = "vincolo violato su OPERAZIONI";
    esegui(700);
    ASSERT_EQ(msg.count(), 1);
    EXPECT_EQ(msg.last().title, "Errore");
    EXPECT_EQ(msg.last().text, std::string(errori::FraseDatabase) + "\r\nvincolo violato su OPERAZIONI");
    EXPECT_EQ(msg.last().icon, vbCritical);

    veltest::errore.clear();
    esegui(701);
    EXPECT_EQ(veltest::registro, (Righe{"F1OPERA.Registra", "F1OPERA.NuovoRec"}));
    EXPECT_EQ(msg.count(), 1);
}

TEST_F(Dispatcher, AWindowThatFailsToLoadIsShown)
{
    // The factory throws while the archive is being built, so the error box appears and no
    // subwindow is left open.
    WindowRegistry::registerArchive("F4AUI", [](QWidget *) -> QWidget * {
        throw db::DbError("no such table: REGAUI");
    });
    dich().CodAgenzia = "01";
    esegui(804);
    ASSERT_EQ(msg.count(), 1);
    EXPECT_EQ(msg.last().title, "Errore");
    EXPECT_EQ(msg.last().text, std::string(errori::FraseDatabase) + "\r\nno such table: REGAUI");
    EXPECT_EQ(aperte(), 0);
}

// ---- Modal windows ----------------------------------------------------------------

TEST_F(Dispatcher, ModalWindowsOpenByTheirIds)
{
    dich().CodAgenzia = "01";
    // The ids map to windows as follows: 704 to FStampa, 810 to FTBRIS, 811 to FTABCOL, 814 to
    // FTBRIS2, 815 to FUTILE, and 721/722 to FSalva with S or R.
    for (int id : {704, 810, 811, 814, 815, 721, 722})
        esegui(id);
    EXPECT_EQ(veltest::registro,
              (Righe{"FStampa", "FTBRIS", "FTABCOL", "FTBRIS2", "FUTILE", "FSalva S", "FSalva R"}));
}

TEST_F(Dispatcher, BackupNeedsAnAgencyButRestoreDoesNot)
{
    // With no agency, 721 opens nothing and shows no message. In contrast, 722 opens FSalva with
    // R.
    esegui(721);
    EXPECT_EQ(veltest::registro, Righe{});
    EXPECT_EQ(msg.count(), 0);
    esegui(722);
    EXPECT_EQ(veltest::registro, Righe{"FSalva R"});
}

TEST_F(Dispatcher, WindowsNotRegisteredSaySoOnce)
{
    dich().CodAgenzia = "01";
    // Every command that opens a window, with that window missing.
    const std::pair<int, const char *> comandi[] = {
        {704, "FStampa"}, {712, "FVer"}, {721, "FSalva"}, {722, "FSalva"}, {810, "FTBRIS"},
        {811, "FTABCOL"}, {814, "FTBRIS2"}, {815, "FUTILE"}, {804, "F4AUI"}, {801, "FAGENZIA"},
    };
    // Each window is unregistered just before its command runs, so each command meets its own
    // missing window and must show exactly one information box.
    for (const auto &[id, nome] : comandi) {
        SCOPED_TRACE(id);
        WindowRegistry::unregister(nome);
        msg.clear();
        esegui(id);
        ASSERT_EQ(msg.count(), 1);
        EXPECT_EQ(msg.lastText(), "Questa funzione non è disponibile in questa versione del programma.");
        EXPECT_EQ(msg.last().icon, vbInformation);
    }
    EXPECT_EQ(veltest::registro, Righe{});
    EXPECT_EQ(aperte(), 0);
    // The attachments need an operations or customers window in use.
    inUso("F1OPERA");
    WindowRegistry::unregister("FAllegati");
    msg.clear();
    esegui(703);
    EXPECT_EQ(msg.count(), 1);
}

TEST_F(Dispatcher, EveryCommandOfTheProgramsWindowsOpensAWindow)
{
    // The program's own windows, not the fakes: none of the commands that
    // open a window finds it missing.
    WindowRegistry::clear();
    // The registry is emptied and then filled by RegistraFinestre alone. This proves the program
    // registers every window name it opens, including the dialogs opened from the areas.
    RegistraFinestre();
    for (const char *nome : {"FAGENZIA", "F1OPERA", "F2ANALISTA", "F4AUI"})
        EXPECT_TRUE(WindowRegistry::hasArchive(nome)) << nome;
    for (const char *nome : {"FStampa", "FVer", "FSalva", "FTBRIS", "FTABCOL", "FTBRIS2", "FUTILE", "FAllegati",
                             "F3STAMPA", "FFAS2", "F9ANA", "FANOMC", "FANOMO"})
        EXPECT_TRUE(WindowRegistry::hasDialog(nome)) << nome;
}

// ---- Search ------------------------------------------------------------------------

TEST_F(Dispatcher, SearchReloadsTheArchiveInUseWithTheText)
{
    inUso("F2ANALISTA");
    QComboBox *combo = f0->ComboCerca();
    f0->MostraBarre(true);
    // The keystrokes go to whichever widget has focus, so the window must be shown and active
    // before typing.
    f0->show();
    f0->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f0.get()));
    combo->setFocus();
    ASSERT_TRUE(combo->hasFocus());
    combo->lineEdit()->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), "ROSSI");
    ASSERT_EQ(combo->currentText(), "ROSSI");
    // Return is pressed only once: the reload runs once and the box gains one item. The item list
    // checked at the end of this test shows that only "[Elimina Filtro]" and "ROSSI" are present
    // at this point.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // once: one load, one item
    eliminaRinviati();
    EXPECT_EQ(veltest::caricamenti["F2ANALISTA"], 2);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(veltest::filtri.back(), "F2ANALISTA:ROSSI");
    EXPECT_TRUE(f0->pulsanteArchivio(803)->isChecked());
    EXPECT_EQ(aperte(), 1);

    // The register opens filtered by the same text, the operations not.
    esegui(804);
    EXPECT_EQ(veltest::filtri.back(), "F4AUI:ROSSI");
    esegui(802);
    EXPECT_EQ(veltest::filtri.back(), "F1OPERA:Cerca...  ");
    EXPECT_EQ(combo->currentText(), "Cerca...  ");

    // The same text again, then the box's own text: each adds an item.
    combo->setEditText("ROSSI");
    esegui(808);
    combo->setEditText("Cerca...  ");
    esegui(808);
    EXPECT_EQ(veltest::filtri.back(), "F1OPERA:Cerca...  ");
    std::vector<std::string> voci;
    for (int i = 0; i < combo->count(); ++i)
        voci.push_back(combo->itemText(i).toStdString());
    EXPECT_EQ(voci, (Righe{"[Elimina Filtro]", "ROSSI", "ROSSI", "Cerca...  "}));
}

TEST_F(Dispatcher, ChoosingRemoveFilterResetsTheBox)
{
    inUso("F4AUI");
    QComboBox *combo = f0->ComboCerca();
    combo->setEditText("MARIO");
    esegui(808);
    ASSERT_EQ(veltest::filtri.back(), "F4AUI:MARIO");
    combo->setCurrentIndex(0); // "[Elimina Filtro]" chosen in the list
    // The signal is emitted by hand because setCurrentIndex alone does not emit activated.
    // Choosing item 0 restores the placeholder and reloads without adding an item.
    combo->activated(0);
    eliminaRinviati();
    EXPECT_EQ(combo->currentText(), "Cerca...  ");
    EXPECT_EQ(veltest::filtri.back(), "F4AUI:Cerca...  ");
    EXPECT_EQ(combo->count(), 2); // "[Elimina Filtro]", "MARIO"
}

TEST_F(Dispatcher, SearchWithoutAnArchiveOpensNothing)
{
    f0->ComboCerca()->setEditText("X");
    // With no archive in use, 808 opens no window, yet the text still becomes a second item in the
    // box.
    esegui(808);
    EXPECT_EQ(aperte(), 0);
    EXPECT_EQ(f0->ComboCerca()->count(), 2);
}

// ---- Outside programs ---------------------------------------------------------------

TEST_F(Dispatcher, ManualOpensFromTheHelpFolder)
{
    // With no manual in home's help folder, a message is shown and nothing is launched. Once the
    // file exists, its path goes to the launcher with no new message.
    esegui(706);
    ASSERT_EQ(msg.count(), 1);
    EXPECT_NE(msg.lastText().find("La guida non è installata"), std::string::npos);
    EXPECT_TRUE(launcher.aperti.empty());

    scriviFile(home.percorso() / "help" / "VEL - Manuale.pdf", "%PDF");
    esegui(706);
    EXPECT_EQ(launcher.aperti, Righe{(home.percorso() / "help" / "VEL - Manuale.pdf").string()});
    EXPECT_EQ(msg.count(), 1);
}

TEST_F(Dispatcher, WebPagesAreToldApartByTheCaption)
{
    // Both menu entries share id 725 and are told apart only by caption. Called with no caption,
    // 725 opens neither page and shows nothing.
    impostazioni("UrlAggiornamenti=https://esempio.it/?app_aggiornamenti=aggiornamenti\r\n"
                 "UrlTutorial=https://esempio.it/v-e-l/tutorial-v-e-l/\r\n");
    azione("mnuAiuto", 725, "Sito DORV - Controllo Aggiornamenti")->trigger();
    azione("mnuAiuto", 725, "Sito DORV - Tutorial Video")->trigger();
    esegui(725); // no caption: neither page
    EXPECT_EQ(launcher.aperti, (Righe{"https://esempio.it/?app_aggiornamenti=aggiornamenti",
                                      "https://esempio.it/v-e-l/tutorial-v-e-l/"}));
    EXPECT_EQ(msg.count(), 0);
}

TEST_F(Dispatcher, UnconfiguredAddressesSaySo)
{
    // With no settings, each command reports the missing key by name and launches nothing.
    esegui(725, "Sito DORV - Tutorial Video");
    esegui(713);
    EXPECT_TRUE(launcher.aperti.empty());
    ASSERT_EQ(msg.count(), 2);
    EXPECT_NE(msg.boxes()[0].text.find("UrlTutorial"), std::string::npos);
    EXPECT_NE(msg.boxes()[1].text.find("MailAssistenza"), std::string::npos);
}

TEST_F(Dispatcher, SupportMailAndRemoteAssistance)
{
    impostazioni("MailAssistenza=assistenza@esempio.it\r\nUrlAssistenzaRemota=https://esempio.it/remota\r\n");
    esegui(713);
    ASSERT_EQ(launcher.aperti.size(), 1u);
    // The mailto address is followed by "?", and the subject RICHIESTA ASSISTENZA appears with its
    // space encoded as %20.
    EXPECT_EQ(launcher.aperti[0].rfind("mailto:assistenza@esempio.it?", 0), 0u) << launcher.aperti[0];
    EXPECT_NE(launcher.aperti[0].find("RICHIESTA%20ASSISTENZA"), std::string::npos) << launcher.aperti[0];

    // Command 727 asks for confirmation first. Answering vbNo launches nothing, and vbYes opens
    // the configured address.
    msg.answerNext(vbNo);
    esegui(727);
    EXPECT_EQ(launcher.aperti.size(), 1u);
    msg.answerNext(vbYes);
    esegui(727);
    EXPECT_EQ(launcher.aperti.back(), "https://esempio.it/remota");
    EXPECT_EQ(msg.lastTitle(), "Richiesta Conferma");
}

TEST_F(Dispatcher, AFailingPageOpenIsReported)
{
    impostazioni("UrlTutorial=https://esempio.it/t\r\n");
    // The launcher is made to report failure, and its message text is passed on inside the error
    // box.
    launcher.esito = {false, -1, "xdg-open non trovato"};
    esegui(725, "Sito DORV - Tutorial Video");
    ASSERT_EQ(msg.count(), 1);
    EXPECT_EQ(msg.last().title, "Errore");
    EXPECT_NE(msg.lastText().find("xdg-open non trovato"), std::string::npos);
}

TEST_F(Dispatcher, APageWhoseOpenerGivesUpLateIsReportedWhenItDoes)
{
    using namespace std::chrono_literals;
    impostazioni("UrlTutorial=https://esempio.it/t\r\n");
    veltest::ApritoreFinto tardi(veltest::ApritoreFinto::FallisceDopo, 4);
    // A real Launcher runs the fake opener. The checks show the command returns while the opener
    // is still running, and the failure is reported only once the opener ends.
    Launcher reale({tardi.programma(), "/nonexistent/xdg-mime", 300ms});
    Launcher::setInstance(&reale);
    esegui(725, "Sito DORV - Tutorial Video");
    const auto avvii = tardi.attendiAvvii(1);
    ASSERT_EQ(avvii.size(), 1u);
    EXPECT_TRUE(veltest::ApritoreFinto::inCorso(avvii[0].pid));
    EXPECT_EQ(msg.count(), 0) << msg.lastText();
    tardi.concludi();
    // The wait lasts up to 60000 ms for the late error. Afterwards no child process may be left as
    // a zombie, and the fixture's launcher is restored as the shared instance.
    ASSERT_TRUE(QTest::qWaitFor([&] { return msg.count() > 0; }, 60000));
    EXPECT_EQ(msg.last().title, "Errore");
    EXPECT_EQ(msg.lastText(), "Impossibile aprire https://esempio.it/t: apertura non riuscita");
    EXPECT_TRUE(veltest::nessunoZombie());
    Launcher::setInstance(&launcher);
}

// ---- What the windows of the areas ask of the main window ---------------------------

TEST_F(Dispatcher, AreasReachTheMainWindowThroughItsInterface)
{
    ASSERT_EQ(FinestraPrincipale::istanza(), f0.get());
    inUso("F1OPERA");
    // A pop-up bar's control goes through the dispatcher as the bars' do.
    QAction azione("Cerca in Descrizione");
    azione.setData(923);
    // An action from a pop-up bar carrying data 923 goes through the same dispatcher as the bar
    // actions, and reaches the archive in use.
    FinestraPrincipale::istanza()->ComandoScelto(&azione);
    EXPECT_EQ(veltest::registro, Righe{"F1OPERA.AzioniPopMnu 923"});

    // The search text, live, and no filter once the main window is gone.
    auto *archivio = dynamic_cast<ArchiveWindow *>(f0->archivio("F1OPERA"));
    ASSERT_NE(archivio, nullptr);
    f0->ComboCerca()->setEditText("ROSSI");
    // The archive reads the box text at call time, so it sees a change made after it was loaded.
    EXPECT_EQ(archivio->testoCercaArchivio(), "ROSSI");
    EXPECT_EQ(FinestraPrincipale::istanza()->testoRicerca(), "ROSSI");
    f0.reset();
    eliminaRinviati();
    // Once f0 is destroyed, istanza() returns null, and an archive created afterwards reports
    // NessunFiltro.
    EXPECT_EQ(FinestraPrincipale::istanza(), nullptr);
    veltest::FintoArchivio senzaPrincipale("F4AUI");
    EXPECT_EQ(senzaPrincipale.testoCercaArchivio(), ArchiveWindow::NessunFiltro);
}

TEST_F(Dispatcher, SwitchingArchiveFromAnAreaClosesTheOneInUse)
{
    inUso("FAGENZIA");
    const QAction *agenzie = f0->pulsanteArchivio(801);
    ASSERT_TRUE(agenzie->isChecked());
    // Switching from an area closes the archive in use and opens the named one as FormAttivo. It
    // leaves the toolbar buttons as they were.
    FinestraPrincipale::istanza()->passaAdArchivio("F1OPERA");
    eliminaRinviati();
    EXPECT_EQ(aperte(), 1);
    EXPECT_EQ(f0->archivio("FAGENZIA"), nullptr);
    EXPECT_NE(f0->archivio("F1OPERA"), nullptr);
    EXPECT_EQ(dich().FormAttivo, "F1OPERA");
    EXPECT_TRUE(agenzie->isChecked());   // the buttons stay as they were

    // A name with no window changes nothing.
    WindowRegistry::unregister("F2ANALISTA");
    // If the name has no registered window, the switch is dropped and the archive in use stays
    // open.
    FinestraPrincipale::istanza()->passaAdArchivio("F2ANALISTA");
    eliminaRinviati();
    EXPECT_NE(f0->archivio("F1OPERA"), nullptr);
    EXPECT_EQ(aperte(), 1);
}

} // namespace
