// The attachments window: which folder it shows, the codes it refuses, and
// adding, removing and opening files with every failure reported.
#include "agencies/fallegati.h"
#include "common/agenzia_in_archivio.h"
#include "fixture.h"
#include "mainwindow/finestre.h"
#include "platform/dialoghi_file.h"
#include "support/apritore_finto.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <fstream>

using namespace vel;
using veltest::AgenzieTest;
namespace fs = std::filesystem;

namespace {

// Each test starts with the database open and agency 01 in the archive as the current one, so
// every expected folder name begins "OP01". The test also starts with the attachments root created
// and empty.
class FAllegatiTest : public AgenzieTest {
protected:
    void SetUp() override
    {
        AgenzieTest::SetUp();
        apriDatabase();
        aggiungiAgenzia("01", "ALFA");
        dich().CodAgenzia = "01";
        radice = dich().DirAllegati;
        fs::create_directories(radice);
    }
    // Creates the parent folders first, so a file can be written at any depth. With no text given,
    // the file holds "x".
    static void scrivi(const fs::path &file, const std::string &testo = "x")
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << testo;
    }
    // The destination for customer 000001. Building it does not create the folder; the tests check
    // when the window creates it.
    FAllegati::Destinazione cliente() { return {"Anagrafica 000001 ROSSI", radice / "OP01A000001"}; }
    std::vector<std::string> elenco(const FAllegati &f) { return colonna(f.LVAll, "Documento"); }

    // The operations and customer windows as the attachments window reads
    // them, their boxes ("F1OPERA.vOPNUM") given by `controlli`.
    struct Finestre : VistaOperazioni, VistaCliente {
        // A reference, so the window sees changes a test makes to the fixture's map after
        // construction. This depends on `controlli` being declared before `finestre`.
        const std::map<std::string, std::string> &controlli;
        explicit Finestre(const std::map<std::string, std::string> &c) : controlli(c) {}
        // A box that is not in the map reads as an empty string, so an empty map looks like a
        // window showing nothing.
        std::string leggi(const std::string &nome) const
        {
            const auto it = controlli.find(nome);
            return it == controlli.end() ? std::string() : it->second;
        }
        // Always returns an operation, even if all its fields are empty. The "NessunaOperazione"
        // case therefore depends on the empty number alone making the window refuse.
        std::optional<OperazioneMostrata> Mostrata() const override
        {
            return OperazioneMostrata{leggi("F1OPERA.vOPROG"), leggi("F1OPERA.vOPNUM"), leggi("F1OPERA.vOPDES")};
        }
        // These return empty strings only to meet the interfaces.
        std::string Natura() const override { return {}; }
        std::string Scopo() const override { return {}; }
        std::string TestoRischio(int) const override { return {}; }
        std::string PuntiMostrati(int) const override { return {}; }
        // The customer's code and name come from the customer window's boxes.
        std::string CodiceMostrato() const override { return leggi("F2ANALISTA.vACOD"); }
        std::string NomeMostrato() const override { return leggi("F2ANALISTA.varag"); }
    };

    // The attachments root from the settings. Each destination folder sits directly under it.
    fs::path radice;
    std::map<std::string, std::string> controlli;
    // Reads from the fixture's `controlli`, which is built before it.
    Finestre finestre{controlli};
    // Scripted file chooser: `rispondi` sets the path the next dialog returns. An empty path means
    // the user cancelled.
    dialoghiFile::SceltaFileScriptata scelte;
};

// ---- Which folder ---------------------------------------------------------------------------

struct Caso {
    const char *nome;
    // The window in use, read by `destinazione` when no preset code is set.
    const char *formAttivo;
    // The preset customer code. An empty string means no preset.
    const char *allegatiCod;
    std::map<std::string, std::string> controlli;
    const char *titolo;      // "" when refused
    const char *cartella;    // the folder, or the reason of the refusal
};

class FAllegatiDestinazione : public FAllegatiTest, public ::testing::WithParamInterface<Caso> {};

// Passes `finestre` as both the operations view and the customer view. On a refusal, the reason
// must match the case's `cartella` text. Otherwise, the title and the folder under the root must
// both match.
TEST_P(FAllegatiDestinazione, TheFolderComesFromThePresetOrTheWindowInUse)
{
    const Caso &c = GetParam();
    dich().FormAttivo = c.formAttivo;
    dich().AllegatiCod = c.allegatiCod;
    dich().AllegatiNome = "ROSSI MARIO";
    controlli = c.controlli;
    std::string motivo;
    const auto d = FAllegati::destinazione(&finestre, &finestre, &motivo);
    // An empty expected title marks a case that must be refused.
    if (std::string(c.titolo).empty()) {
        EXPECT_FALSE(d.has_value());
        EXPECT_EQ(motivo, c.cartella);
        return;
    }
    ASSERT_TRUE(d.has_value()) << motivo;
    EXPECT_EQ(d->titolo, c.titolo);
    EXPECT_EQ(d->cartella, radice / c.cartella);
}

// The map has no "F1OPERA.vOPROG", so the operation's progressive reads empty. The expected title
// is "Operazione 2107701 VENDITA" and the folder is "OP01OP2107701".
const std::map<std::string, std::string> kOperazione{{"F1OPERA.vOPNUM", "2107701"}, {"F1OPERA.vOPDES", "VENDITA"}};
const std::map<std::string, std::string> kCliente{{"F2ANALISTA.vACOD", "000003"}, {"F2ANALISTA.varag", "BIANCHI"}};

// The preset beats the window in use: with F1OPERA active and preset 000001, the result is
// customer 000001 named by `AllegatiNome`. Codes containing "..", "/" or a backslash are refused,
// whether they come from a box or from the preset. An empty `FormAttivo` does not skip that check.
// The agencies window offers neither kind of record.
INSTANTIATE_TEST_SUITE_P(
    Casi, FAllegatiDestinazione,
    ::testing::Values(
        Caso{"Preset", "F1OPERA", "000001", kOperazione, "Anagrafica 000001 ROSSI MARIO", "OP01A000001"},
        Caso{"Operazione", "F1OPERA", "", kOperazione, "Operazione 2107701 VENDITA", "OP01OP2107701"},
        Caso{"ListaClienti", "F2ANALISTA", "", kCliente, "Anagrafica 000003 BIANCHI", "OP01A000003"},
        Caso{"NessunCliente", "F2ANALISTA", "", {}, "", "Nessuna anagrafica selezionata."},
        Caso{"NessunaOperazione", "F1OPERA", "", {}, "", "Nessuna operazione selezionata."},
        Caso{"Agenzie", "FAGENZIA", "", {}, "", "Nessuna operazione o anagrafica selezionata."},
        Caso{"Risalita", "F2ANALISTA", "", {{"F2ANALISTA.vACOD", ".."}}, "",
             "Codice non valido per la cartella degli allegati."},
        Caso{"Barra", "F1OPERA", "", {{"F1OPERA.vOPNUM", "../../etc"}}, "",
             "Codice non valido per la cartella degli allegati."},
        Caso{"Rovescia", "", "..\\x", {}, "", "Codice non valido per la cartella degli allegati."}),
    [](const auto &info) { return std::string(info.param.nome); });

// Even a refused opening uses up the preset: code and name are cleared, so the next opening does
// not pick them up again.
TEST_F(FAllegatiTest, ARefusalIsToldAndThePresetServesOneOpening)
{
    dich().FormAttivo = "F4AUI";
    dich().AllegatiCod = "../x";
    dich().AllegatiNome = "NOME";
    EXPECT_FALSE(FAllegati::Apri());
    EXPECT_EQ(boxes.lastText(), "Codice non valido per la cartella degli allegati.");
    EXPECT_EQ(boxes.lastTitle(), "Allegati");
    EXPECT_EQ(dich().AllegatiCod, "");
    EXPECT_EQ(dich().AllegatiNome, "");
    // The bad code "../x" must not have created a folder one level above the root.
    EXPECT_FALSE(fs::exists(home.percorso() / "x"));
}

// ---- The list -------------------------------------------------------------------------------

TEST_F(FAllegatiTest, ListsTheFilesOnly)
{
    {
        // Opened in an inner scope, so this window is gone before the files below are written.
        FAllegati f(cliente());
        EXPECT_TRUE(elenco(f).empty());
        EXPECT_EQ(f.Ltipo->text(), "Anagrafica 000001 ROSSI");
        // The label shows the folder path with a trailing separator.
        EXPECT_EQ(f.Label3->text().toStdString(), (radice / "OP01A000001" / "").string());
        // Opening does not make the folder.
        EXPECT_FALSE(fs::exists(radice / "OP01A000001"));
    }
    // Only regular files directly in the folder should be listed. The hidden ".nascosto" and
    // "sotto/c.pdf" in a subfolder should not.
    scrivi(radice / "OP01A000001" / "b.pdf");
    scrivi(radice / "OP01A000001" / "a documento.txt");
    scrivi(radice / "OP01A000001" / ".nascosto");
    scrivi(radice / "OP01A000001" / "sotto" / "c.pdf");
    FAllegati f(cliente());
    // Listed in name order: "a documento.txt" comes before "b.pdf".
    EXPECT_EQ(elenco(f), (std::vector<std::string>{"a documento.txt", "b.pdf"}));
}

// ---- Adding ---------------------------------------------------------------------------------

TEST_F(FAllegatiTest, AddingCopiesTheChosenFileIntoANewFolder)
{
    const fs::path sorgente = home.percorso() / "fuori" / "contratto.pdf";
    scrivi(sorgente, "contenuto");
    scelte.rispondi(sorgente.string());
    FAllegati f(cliente());

    // Answering No to the confirmation must not create the folder. The folder is created only for
    // a confirmed copy.
    boxes.answerNext(vbNo);
    f.command1_Click();
    EXPECT_EQ(boxes.lastText(), "Confermi la copia di " + sorgente.string() + "?");
    EXPECT_EQ(boxes.lastTitle(), "Conferma copia allegato");
    EXPECT_FALSE(fs::exists(radice / "OP01A000001"));

    boxes.answerNext(vbYes);
    f.command1_Click();
    EXPECT_EQ(elenco(f), (std::vector<std::string>{"contratto.pdf"}));
    // `>>` reads a single word, which is enough because "contenuto" has no spaces.
    std::ifstream copia(radice / "OP01A000001" / "contratto.pdf");
    std::string testo;
    copia >> testo;
    EXPECT_EQ(testo, "contenuto");

    // The same name again, from wherever: refused without a question.
    const fs::path altra = home.percorso() / "altrove" / "contratto.pdf";
    scrivi(altra, "diverso");
    scelte.rispondi(altra.string());
    boxes.clear();
    // Only the file name is compared, so a file from another folder clashes with the listed copy.
    // The clash is reported without asking for confirmation.
    f.command1_Click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), "Il documento scelto è già presente nella lista");
    EXPECT_EQ(boxes.lastTitle(), "Copia allegato");

    // Cancelling the file dialog does nothing at all.
    scelte.rispondi(std::string());
    // After cancelling, no box of any kind should appear.
    boxes.clear();
    f.command1_Click();
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(FAllegatiTest, AFailedCopyIsReported)
{
    FAllegati f(cliente());
    // The source vanished after it was chosen.
    scelte.rispondi((home.percorso() / "sparito.pdf").string());
    // The user confirms, and only then does the copy fail.
    boxes.answerNext(vbYes);
    f.command1_Click();
    EXPECT_EQ(boxes.lastTitle(), "Errore");
    EXPECT_TRUE(boxes.anyContains("Impossibile copiare"));
    EXPECT_TRUE(elenco(f).empty());

    // A failed copy must not leave behind a folder it created.
    EXPECT_FALSE(fs::exists(radice / "OP01A000001"));

    // The folder cannot be made: a file stands where it should be.
    scrivi(radice / "OP01A000002");
    // A regular file sits at this folder's path, so creating the folder fails.
    FAllegati g({"Anagrafica 000002", radice / "OP01A000002"});
    const fs::path sorgente = home.percorso() / "a.pdf";
    scrivi(sorgente);
    scelte.rispondi(sorgente.string());
    boxes.clear();
    boxes.answerNext(vbYes);
    g.command1_Click();
    EXPECT_EQ(boxes.lastTitle(), "Errore");
    EXPECT_TRUE(boxes.anyContains("Impossibile creare la cartella"));
}

// The agency deleted by another workstation while the window was open: the
// file goes into no folder of it, the user is told once that the agency is
// gone, and none is current from then on.
TEST_F(FAllegatiTest, NothingIsCopiedUnderAnAgencyNoLongerInTheArchive)
{
    const fs::path sorgente = home.percorso() / "fuori" / "contratto.pdf";
    scrivi(sorgente, "contenuto");
    scelte.rispondi(sorgente.string());
    FAllegati f(cliente());
    // The agency's row is deleted after the window has opened. This simulates another workstation
    // deleting it.
    db().execute("DELETE FROM AGENZIE WHERE OCOD = '01'");
    boxes.answerNext(vbYes);
    f.command1_Click();
    // Exactly two boxes: the copy confirmation and the notice that the agency is gone. No copy
    // error follows.
    ASSERT_EQ(boxes.count(), 2) << boxes.lastText();
    EXPECT_EQ(boxes.lastText(), MsgAgenziaEliminata("01"));
    EXPECT_FALSE(fs::exists(radice / "OP01A000001"));
    EXPECT_TRUE(elenco(f).empty());
    // No agency is current afterwards, so later actions cannot write under the deleted one.
    EXPECT_EQ(dich().CodAgenzia, "");
}

// ---- Removing -------------------------------------------------------------------------------

TEST_F(FAllegatiTest, RemovingAsksAndDeletesTheSelectedFile)
{
    scrivi(radice / "OP01A000001" / "a.pdf");
    scrivi(radice / "OP01A000001" / "b.pdf");
    FAllegati f(cliente());
    // Without a selected row, the window neither asks nor deletes.
    f.command2_Click();   // no row selected: nothing happens
    EXPECT_EQ(boxes.count(), 0);

    // Row 1 is "b.pdf", because rows are in name order.
    f.LVAll->setCurrentItem(f.LVAll->topLevelItem(1));
    boxes.answerNext(vbNo);
    f.command2_Click();
    EXPECT_EQ(boxes.lastText(), "Confermi la cancellazione dalla lista ALLEGATI del file: b.pdf");
    EXPECT_TRUE(fs::exists(radice / "OP01A000001" / "b.pdf"));

    f.LVAll->setCurrentItem(f.LVAll->topLevelItem(1));
    boxes.answerNext(vbYes);
    f.command2_Click();
    EXPECT_FALSE(fs::exists(radice / "OP01A000001" / "b.pdf"));
    EXPECT_EQ(elenco(f), (std::vector<std::string>{"a.pdf"}));

    // A file gone meanwhile is simply no longer listed.
    f.LVAll->setCurrentItem(f.LVAll->topLevelItem(0));
    // The file is deleted outside the window after the row was selected.
    fs::remove(radice / "OP01A000001" / "a.pdf");
    boxes.clear();
    boxes.answerNext(vbYes);
    f.command2_Click();
    // The only box is the confirmation. A file already gone raises no error; the list is refreshed
    // without it.
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(elenco(f).empty());
}

TEST_F(FAllegatiTest, AFailedRemovalIsReported)
{
    scrivi(radice / "OP01A000001" / "a.pdf");
    FAllegati f(cliente());
    f.LVAll->setCurrentItem(f.LVAll->topLevelItem(0));
    // Something the file system will not remove now stands under that name.
    fs::remove(radice / "OP01A000001" / "a.pdf");
    // A non-empty folder now has the file's name. Removing that name fails, which triggers the
    // error.
    scrivi(radice / "OP01A000001" / "a.pdf" / "dentro");
    boxes.answerNext(vbYes);
    f.command2_Click();
    EXPECT_EQ(boxes.lastTitle(), "Errore");
    EXPECT_TRUE(boxes.anyContains("Impossibile cancellare a.pdf"));
}

// ---- Opening --------------------------------------------------------------------------------

TEST_F(FAllegatiTest, TheFolderAndTheFilesOpenThroughTheLauncher)
{
    FAllegati f(cliente());
    // The folder is created before the fixture's launcher is asked to open it. The launcher
    // records each path it opens in `aperti`.
    f.command4_Click();
    EXPECT_TRUE(fs::is_directory(radice / "OP01A000001"));
    ASSERT_EQ(launcher.aperti.size(), 1u);
    EXPECT_EQ(launcher.aperti[0], (radice / "OP01A000001").string());
    EXPECT_EQ(boxes.count(), 0);

    scrivi(radice / "OP01A000001" / "a.pdf");
    // Reloads the list so the file written outside the window shows up.
    f.Riempi();
    f.LVAll_DblClick();   // no row selected
    EXPECT_EQ(launcher.aperti.size(), 1u);
    f.LVAll->setCurrentItem(f.LVAll->topLevelItem(0));
    f.LVAll_DblClick();
    ASSERT_EQ(launcher.aperti.size(), 2u);
    EXPECT_EQ(launcher.aperti[1], (radice / "OP01A000001" / "a.pdf").string());
}

TEST_F(FAllegatiTest, AFailedOpenIsReported)
{
    scrivi(radice / "OP01A000001" / "a.pdf");
    FAllegati f(cliente());
    // A launch that could not start. The program named in the launcher's detail appears in the
    // message in brackets.
    launcher.esito = LaunchResult{false, -1, "programma non trovato: xdg-open"};
    f.command4_Click();
    EXPECT_EQ(boxes.lastTitle(), "Errore");
    EXPECT_EQ(boxes.lastText(), "Non è stato possibile aprire la cartella " + (radice / "OP01A000001").string() +
                                    ": sul computer manca il programma di apertura dei file (xdg-open).");

    // The same plain sentence the printing uses, never a bare exit code.
    boxes.clear();
    // A launch that started but exited with 3. The user gets a plain sentence instead of the
    // number.
    launcher.esito = LaunchResult{true, 3, {}};
    f.LVAll->setCurrentItem(f.LVAll->topLevelItem(0));
    f.LVAll_DblClick();
    EXPECT_EQ(boxes.lastTitle(), "Errore");
    EXPECT_EQ(boxes.lastText(),
              "Non è stato possibile aprire a.pdf: sul computer non è installato un programma per questo tipo di file.");
}

TEST_F(FAllegatiTest, TheOpenFolderButtonShowsOnlyWhereAProgramOpensFolders)
{
    for (const bool apreCartelle : {false, true}) {
        SCOPED_TRACE(apreCartelle);
        launcher.aperti.clear();
        launcher.apreCartelle = apreCartelle;
        FAllegati f(cliente());
        // The window must be shown, or `isVisible` would be false for every widget.
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        // The open-folder button is visible only when the launcher reports it can open folders.
        EXPECT_EQ(f.command4->isVisible(), apreCartelle);
        // The folder is named in the window either way.
        EXPECT_TRUE(f.Label3->isVisible());
        EXPECT_EQ(f.Label3->toolTip().toStdString(), (radice / "OP01A000001" / "").string());
        if (apreCartelle) {
            QTest::mouseClick(f.command4, Qt::LeftButton);
            EXPECT_EQ(launcher.aperti, std::vector<std::string>{(radice / "OP01A000001").string()});
        }
    }
}

TEST_F(FAllegatiTest, ADoubleClickNeverWaitsOnTheViewer)
{
    using namespace std::chrono_literals;
    scrivi(radice / "OP01A000001" / "Visura camerale Società.pdf");
    veltest::ApritoreFinto viewer(veltest::ApritoreFinto::Resta);
    // A real launcher running the fake opener. The opener started here stays running, so any wait
    // on it would block the double click.
    Launcher reale({viewer.programma(), "/nonexistent/xdg-mime", 1500ms});
    Launcher::setInstance(&reale);
    FAllegati f(cliente());
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QTimer timer;
    int giri = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++giri; });
    // A 20 ms timer counts its ticks while the clicks are sent. More than five ticks means the
    // event loop kept running through the double click.
    timer.start(20);
    auto doppioClic = [&f] {
        QTreeWidgetItem *riga = f.LVAll->topLevelItem(0);
        const QRect r = f.LVAll->visualItemRect(riga);
        // Clicks go to the viewport at the row's centre. The first click selects the row, then
        // comes the double click.
        QTest::mouseClick(f.LVAll->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(f.LVAll->viewport(), Qt::LeftButton, {}, r.center());
    };
    doppioClic();
    timer.stop();
    // Waits for one start of the fake opener and checks it got the full path, including spaces and
    // the accented letter.
    const auto avvii = viewer.attendiAvvii(1);
    ASSERT_EQ(avvii.size(), 1u);
    EXPECT_EQ(avvii[0].bersaglio, (radice / "OP01A000001" / "Visura camerale Società.pdf").string());
    EXPECT_TRUE(veltest::ApritoreFinto::inCorso(avvii[0].pid));
    EXPECT_GT(giri, 5);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    viewer.terminaTutti();

    // An opener that fails is still told: at once, or when it gives up
    // after the window was given back.
    const std::string nonAperto = "Non è stato possibile aprire Visura camerale Società.pdf: il programma di "
                                  "apertura non è riuscito a completare l'operazione.";
    // An opener that fails at once: the failure must be reported by the time the double click
    // returns.
    veltest::ApritoreFinto fallisce(veltest::ApritoreFinto::Fallisce, 4);
    Launcher rifiuta({fallisce.programma(), "/nonexistent/xdg-mime", 1500ms});
    Launcher::setInstance(&rifiuta);
    doppioClic();
    EXPECT_EQ(boxes.lastText(), nonAperto);

    boxes.clear();
    veltest::ApritoreFinto tardi(veltest::ApritoreFinto::FallisceDopo, 4);
    // The 300 ms limit is reached while the opener is still running, so the window is given back
    // with no box. The failure is reported later, when the opener finishes.
    Launcher rinuncia({tardi.programma(), "/nonexistent/xdg-mime", 300ms});
    Launcher::setInstance(&rinuncia);
    doppioClic();
    const auto tentativi = tardi.attendiAvvii(1);
    ASSERT_EQ(tentativi.size(), 1u);
    EXPECT_TRUE(veltest::ApritoreFinto::inCorso(tentativi[0].pid));
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    // Lets the opener finish with its failure. The test then waits up to 60 s for the late
    // message.
    tardi.concludi();
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.count() > 0; }, 60000));
    EXPECT_EQ(boxes.lastTitle(), "Errore");
    EXPECT_EQ(boxes.lastText(), nonAperto);
    // Every opener process started by the test must have been collected after it exited.
    EXPECT_TRUE(veltest::nessunoZombie());
}

} // namespace
