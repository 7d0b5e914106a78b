// The main window's command bars and the start page with the agency
// defaults it loads.
#include "mainwindow/agenzia_corrente.h"
#include "mainwindow/f0.h"
#include "mainwindow/f0ini.h"

#include "fixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>

#include <functional>
#include <string>

using namespace vel;
using veltest::MainWinTest;

namespace {

// A bar as text: one line per control, "id caption" with "| " before a
// control that begins a group.
std::vector<std::string> controlli(const QWidget *barra)
{
    // Rows follow the bar's action order; a separator yields no row of its own but marks the
    // control after it.
    std::vector<std::string> righe;
    // Set by a separator and cleared after the next control, so two separators in a row still mark
    // one control and a trailing separator marks nothing.
    bool gruppo = false;
    for (QAction *a : barra->actions()) {
        if (a->isSeparator()) {
            gruppo = true;
            continue;
        }
        // The id is the action's data read as an int (0 when the data holds no number); e.g. data
        // 721 and text "Crea" after a separator give "| 721 Crea".
        righe.push_back((gruppo ? "| " : "") + std::to_string(a->data().toInt()) + " " + a->text().toStdString());
        gruppo = false;
    }
    return righe;
}

// Searches the menu bar's descendants by object name and yields null when no menu has that name.
const QMenu *menu(const F0 &f0, const char *nome)
{
    return f0.menuBar()->findChild<QMenu *>(nome);
}

// No members of its own: each test opens the main window through apriF0 from MainWinTest.
class Barre : public MainWinTest {};

TEST_F(Barre, EveryControlWithItsIdCaptionAndGroup)
{
    F0 &f = apriF0();
    EXPECT_EQ(f.windowTitle(), "VEL");
    // Top-level menu titles are compared in order, so a reordered, missing or extra menu fails.
    std::vector<std::string> titoli;
    for (QAction *a : f.menuBar()->actions())
        titoli.push_back(a->text().toStdString());
    EXPECT_EQ(titoli, (std::vector<std::string>{"Funzioni", "Archivi", "Aiuto"}));

    // Captions are compared exactly, trailing blanks included, so "704 Stampa " keeps its final
    // space.
    EXPECT_EQ(controlli(menu(f, "mnuFunzioni")),
              (std::vector<std::string>{
                  "| 721 Crea Salvataggio Archivi (Backup)", "722 Ripristina Salvataggio",
                  "| 810 Tabelle Rischio - Valori", "814 Tabelle Rischio - Classi", "811 Tabella Collaboratori",
                  "| 700 Registra", "701 Aggiungi", "702 Elimina", "703 Allegati", "704 Stampa ",
                  "714 Visualizza/Nascondi voci Annullate o Rettificate", "| 815 Funzioni di Utilità"}));
    EXPECT_EQ(controlli(menu(f, "mnuArchivi")),
              (std::vector<std::string>{"801 Gestione completa Agenzie", "802 OPERAZIONI dell'Agenzia",
                                        "803 ANAGRAFICHE dell'Anenzia", "804 DATI DA CONSERVARE (ex ARCHIVIO AUI)"}));
    EXPECT_EQ(controlli(menu(f, "mnuAiuto")),
              (std::vector<std::string>{"706 Documentazione", "713 Richiesta Assistenza", "712 Versione",
                                        "725 Sito DORV - Controllo Aggiornamenti", "725 Sito DORV - Tutorial Video",
                                        "727 Assistenza Remota"}));
    // Bar 2 holds the four archive buttons, ids 801 to 804; the padding blanks around each caption
    // are part of the expected text.
    EXPECT_EQ(controlli(f.barra(2)),
              (std::vector<std::string>{"801     Gestione Agenzie    ", "802     OPERAZIONI dell'Agenzia   ",
                                        "803     ANAGRAFICHE dell'Agenzia   ",
                                        "804     DATI DA CONSERVARE (ex ARCHIVIO AUI)   "}));
    // The first row has no "| " because no separator comes before it; each later "| " stands for a
    // separator just before that control.
    EXPECT_EQ(controlli(f.barra(3)),
              (std::vector<std::string>{
                  "701 Aggiungi all'archivio in uso", "702 Elimina il dettaglio attivo dall'archivio in uso",
                  "700 Conferma i dati in elaborazione", "| 721 Crea Salvataggio Archivi (Backup)",
                  "722 Ripristina Salvataggio", "| 703 Visualizza gli allegati", "| 704 Stampa l'archivio in uso",
                  "714 Visualizza/Nascondi voci Annullate o Rettificate", "| 706 Documentazione", "712 Versione",
                  "713 Richiesta di Assistenza (email)", "727 Assistenza Remota"}));
    EXPECT_EQ(controlli(f.barra(4)), (std::vector<std::string>{"| 808 Cerca... "}));
}

TEST_F(Barre, ArchiveButtonsSizesAndSearchBox)
{
    F0 &f = apriF0();
    // barra returns a QWidget; qobject_cast gives null unless bars 2 and 3 really are toolbars,
    // and the ASSERT stops the test before iconSize is read.
    auto *archivi = qobject_cast<QToolBar *>(f.barra(2));
    auto *base = qobject_cast<QToolBar *>(f.barra(3));
    ASSERT_TRUE(archivi && base);
    EXPECT_EQ(archivi->iconSize(), QSize(32, 32));
    EXPECT_EQ(base->iconSize(), QSize(24, 24));
    // Every archive button must be checkable, released, carry the same tooltip and have a loaded
    // icon.
    for (int id = 801; id <= 804; ++id) {
        QAction *a = f.pulsanteArchivio(id);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->isCheckable());
        EXPECT_FALSE(a->isChecked()); // none starts pressed
        EXPECT_EQ(a->toolTip(), "Descrizine Agenzie");
        EXPECT_FALSE(a->icon().isNull());
    }
    // The search box starts editable, showing a placeholder as its current text, with a single
    // list item.
    QComboBox *combo = f.ComboCerca();
    EXPECT_EQ(combo->objectName(), "ComboCerca");
    EXPECT_TRUE(combo->isEditable());
    EXPECT_EQ(combo->currentText(), "Cerca...  ");
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->itemText(0), "[Elimina Filtro]");
    EXPECT_EQ(combo->toolTip(), "Cerca il testo indicato nella lista attiva..");
}

// ---- Start page -------------------------------------------------------------

class PaginaIniziale : public MainWinTest {
protected:
    void entra()
    {
        // An ASSERT in this helper ends only the helper, not the calling test, when the start page
        // is already gone.
        ASSERT_NE(f0->paginaIniziale(), nullptr);
        f0->paginaIniziale()->CMDENTRA()->click();
        // Called after the click so the checks that follow see the state eliminaRinviati leaves.
        eliminaRinviati();
    }
    // The pressed button of bar 2 (0 for none).
    int premuto() const
    {
        // Gives the one checked id, 0 when none is checked, and -1 once a second is found: with
        // 801 and 803 checked it holds 801 after the first hit, then -1, and a later hit keeps -1
        // because trovato is nonzero.
        int trovato = 0;
        for (int id = 801; id <= 804; ++id)
            if (f0->pulsanteArchivio(id)->isChecked())
                trovato = trovato ? -1 : id;
        return trovato;
    }
};

TEST_F(PaginaIniziale, ShowsTheEditionAndHidesEveryBar)
{
    // Before ENTRA is pressed: edition and release labels show, all four bars are hidden and no
    // archive window is open.
    F0 &f = apriF0();
    F0INI *pagina = f.paginaIniziale();
    ASSERT_NE(pagina, nullptr);
    EXPECT_EQ(pagina->windowTitle(), "GESTIONE COMPLETA NORMATIVA ANTIRICICLAGGIO PER AGENZIE IMMOBILIARI");
    EXPECT_EQ(pagina->findChild<QLabel *>("Versione")->text(), "Versione 1.0 - Monoutente");
    EXPECT_EQ(pagina->findChild<QLabel *>("Nrel")->text(), "Release 2.7.53 - 25 Novembre 2021");
    EXPECT_EQ(pagina->findChild<QLabel *>("Label9")->text(), "V.E.L.");
    EXPECT_EQ(pagina->CMDENTRA()->text(), "ENTRA");
    // Bars 1 to 4 are checked one by one; the streamed number names the bar that fails.
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(f.barra(n)->isHidden()) << "bar " << n;
    EXPECT_FALSE(f.barreVisibili());
    EXPECT_TRUE(f.mdiArea()->subWindowList().isEmpty());
}

TEST_F(PaginaIniziale, NoAgencyOpensTheAgenciesWindowWithDefaults)
{
    // A stale agency code is planted before opening, so the test shows that entering empties it
    // instead of keeping it.
    auto &d = dich();
    d.CodAgenzia = "ZZ"; // left behind by a schema upgrade
    apriF0();
    entra();
    EXPECT_EQ(f0->paginaIniziale(), nullptr);
    EXPECT_TRUE(f0->barreVisibili());
    // With no agency, entering presses the agencies button and makes FAGENZIA the active form.
    EXPECT_EQ(premuto(), 801);
    EXPECT_EQ(d.CodAgenzia, "");
    EXPECT_EQ(d.FormAttivo, "FAGENZIA");
    EXPECT_NE(f0->archivio("FAGENZIA"), nullptr);
    // The built-in defaults: with no risk rows the six class thresholds and the A and B defaults
    // keep these values; the later tests show CR rows replacing single entries (C1 sets index 1,
    // C3 sets index 3).
    EXPECT_EQ(d.SoglieClassi, (std::array<int, 6>{0, 30, 31, 40, 41, 99}));
    EXPECT_EQ(d.DefIndiceA[1], "0");
    EXPECT_EQ(d.DefValoreA[5], "1");
    EXPECT_EQ(d.DefIndiceB[8], "0");
    // No message box is shown on this path.
    EXPECT_EQ(msg.count(), 0);
    EXPECT_EQ(veltest::registro, std::vector<std::string>{}); // the utilities did not open
}

TEST_F(PaginaIniziale, OneAgencyBecomesCurrentAndTheOperationsOpen)
{
    // One agency with risk rows: the CR row C1 with 10 becomes SoglieClassi[1], and the two A1
    // rows, one marked Default, give the A defaults at index 1.
    agenzia("01", "AGENZIA UNO", "12345678901", "MILANO");
    rischio("01", "CR", "C1", "10");
    rischio("01", "A1", "01", "1");
    rischio("01", "A1", "02", "4", "Default");
    apriF0();
    entra();
    const auto &d = dich();
    EXPECT_EQ(d.CodAgenzia, "01");
    EXPECT_EQ(d.RagAgenzia, "AGENZIA UNO");
    EXPECT_EQ(d.PivaAgenzia, "12345678901");
    EXPECT_EQ(d.LocalitaAgenzia, "MILANO");
    EXPECT_EQ(d.SoglieClassi[1], 10);
    EXPECT_EQ(d.DefIndiceA[1], "1");
    EXPECT_EQ(d.DefValoreA[1], "4");
    // With exactly one agency, entering presses the operations button 802 and opens F1OPERA
    // instead of the agencies window.
    EXPECT_EQ(premuto(), 802);
    EXPECT_EQ(d.FormAttivo, "F1OPERA");
    EXPECT_NE(f0->archivio("F1OPERA"), nullptr);

    // The archives that need an agency are reachable now.
    f0->EseguiComando(803);
    // No box means command 803 was not refused; both the active form and the pressed button follow
    // it.
    EXPECT_EQ(msg.count(), 0);
    EXPECT_EQ(d.FormAttivo, "F2ANALISTA");
    EXPECT_EQ(premuto(), 803);
}

TEST_F(PaginaIniziale, TwoAgenciesLeaveNoneCurrent)
{
    // Two agencies: none is picked, so the agency fields stay empty and entering ends on the
    // agencies window as it does with none.
    agenzia("01", "UNO", "1", "MILANO");
    agenzia("02", "DUE", "2", "ROMA");
    apriF0();
    entra();
    EXPECT_EQ(dich().CodAgenzia, "");
    EXPECT_EQ(dich().LocalitaAgenzia, "");
    EXPECT_EQ(premuto(), 801);
    EXPECT_EQ(dich().FormAttivo, "FAGENZIA");
}

// One case of the sibling-folder test: the name becomes the test's suffix, file is written under
// Programmi, and utilita tells whether FUTILE must appear in registro.
struct CasoGemello {
    const char *nome;
    const char *file;     // relative to ProgramFiles; "" for none
    bool utilita;         // the utilities window is offered
};

// Parameterised over CasoGemello and reusing PaginaIniziale's entra and premuto.
class Gemello : public PaginaIniziale, public ::testing::WithParamInterface<CasoGemello> {};

TEST_P(Gemello, UtilitiesOfferedOnlyForAFileInASiblingDatabaseFolder)
{
    const auto programmi = home.percorso() / "Programmi";
    // Both sibling folders get a Database folder, the second also an empty subfolder, so only the
    // case's file can make a difference.
    std::filesystem::create_directories(programmi / "NUVAV3" / "Database");
    std::filesystem::create_directories(programmi / "VONDEMA_TOLVE" / "Database" / "vuota");
    // An empty file string writes nothing, leaving the folders present but empty.
    if (*GetParam().file)
        scriviFile(programmi / GetParam().file);
    // ProgramFiles points the program at the test's Programmi folder; the setting line ends in
    // CRLF like the other settings.
    impostazioni("ProgramFiles=" + programmi.string() + "\r\n");
    apriF0();
    entra();
    // FUTILE is expected only when the case offers the utilities; in every case the bars show and
    // FAGENZIA stays active, so offering FUTILE does not change where entering ends.
    const std::vector<std::string> attesi =
        GetParam().utilita ? std::vector<std::string>{"FUTILE"} : std::vector<std::string>{};
    EXPECT_EQ(veltest::registro, attesi);
    EXPECT_TRUE(f0->barreVisibili());
    EXPECT_EQ(dich().FormAttivo, "FAGENZIA");
}

// Cases: no file, a database file in each sibling folder (upper- and lower-case extension), and a
// dot-named file that alone is not enough.
INSTANTIATE_TEST_SUITE_P(Cartelle, Gemello,
                         ::testing::Values(CasoGemello{"Empty", "", false},
                                           CasoGemello{"FirstSibling", "NUVAV3/Database/DATI.MDB", true},
                                           CasoGemello{"SecondSibling", "VONDEMA_TOLVE/Database/x.mdb", true},
                                           CasoGemello{"HiddenFileOnly", "NUVAV3/Database/.lock", false}),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST_F(PaginaIniziale, AnAgencyImportedByTheUtilitiesIsLoadedAndTheOperationsOpen)
{
    scriviFile(home.percorso() / "Programmi" / "NUVAV3" / "Database" / "DATI.MDB");
    impostazioni("ProgramFiles=" + (home.percorso() / "Programmi").string() + "\r\n");
    // The registered FUTILE writes agency 05 with one CR row and sets CodAgenzia, so entering must
    // load that agency once FUTILE returns.
    WindowRegistry::registerDialog("FUTILE", [this](QWidget *) {
        agenzia("05", "IMPORTATA", "555", "TORINO");
        rischio("05", "CR", "C3", "33");
        dich().CodAgenzia = "05";
    });
    apriF0();
    entra();
    const auto &d = dich();
    EXPECT_EQ(d.CodAgenzia, "05");
    EXPECT_EQ(d.RagAgenzia, "IMPORTATA");
    // Only CR C3 with 33 was written, so index 3 moves from 40 to 33 and the rest keep the
    // no-agency defaults.
    EXPECT_EQ(d.SoglieClassi, (std::array<int, 6>{0, 30, 31, 33, 41, 99}));
    EXPECT_EQ(premuto(), 802);
    EXPECT_EQ(d.FormAttivo, "F1OPERA");
}

TEST_F(PaginaIniziale, UtilitiesClosedWithoutImportStillLoadTheDefaults)
{
    scriviFile(home.percorso() / "Programmi" / "NUVAV3" / "Database" / "DATI.MDB");
    impostazioni("ProgramFiles=" + (home.percorso() / "Programmi").string() + "\r\n");
    apriF0();
    entra();
    // FUTILE is offered and recorded, but with nothing imported the no-agency defaults load and
    // button 801 is pressed.
    EXPECT_EQ(veltest::registro, std::vector<std::string>{"FUTILE"});
    EXPECT_EQ(dich().SoglieClassi, (std::array<int, 6>{0, 30, 31, 40, 41, 99}));
    EXPECT_EQ(dich().DefIndiceB[1], "0");
    EXPECT_EQ(premuto(), 801);
}

// A read of the archive that fails while the defaults load (the agency
// list, the agency, or any of its risk tables): one box says what could not
// be read and that nothing changed; the start page stays with every bar
// hidden, and the shared state keeps what it held (no agency half made
// current). The next press of "ENTRA" reads it all and goes on.
TEST_F(PaginaIniziale, DatabaseFailureIsToldAndTheNextPressTriesAgain)
{
    // The name mixes an apostrophe, accented letters and the euro sign, so the successful read
    // must bring them back unchanged.
    agenzia("01", "AGENZIA DELL'ARCIPRETE À È € SAN GIOVANNI", "12345678901", "MILANO");
    rischio("01", "CR", "C1", "10");
    rischio("01", "A1", "01", "1");
    rischio("01", "A1", "02", "4", "Default");
    rischio("01", "B8", "01", "1");
    rischio("01", "B8", "02", "3", "Default");
    apriF0();
    auto &d = dich();
    bool entrato = false;
    int falliti = 0;
    // Makes statement n fail on each press, n from 1 up to 39, until a press gets through; each
    // failed press must leave the planted state as it was.
    for (int n = 1; n < 40 && !entrato; ++n) {
        SCOPED_TRACE(n);
        d.CodAgenzia = "ZZ"; // left behind by a schema upgrade
        // Marker values no load would write, so any partial load on a failed press shows up in the
        // checks below.
        d.SoglieClassi = {1, 2, 3, 4, 5, 6};
        d.DefIndiceB[8] = "x";
        msg.clear();
        // Arms a failure at the n-th statement; failAtStatement(0) right after disarms it so the
        // checks and the next press read normally.
        d.Conn->failAtStatement(n);
        entra();
        d.Conn->failAtStatement(0);
        // The start page gone means this press succeeded.
        if (f0->paginaIniziale() == nullptr) {
            entrato = true;
            break;
        }
        ++falliti;
        ASSERT_EQ(msg.count(), 1);
        EXPECT_EQ(msg.last().title, "VEL");
        // rfind(prefix, 0) == 0 checks that the text starts with the prefix: a failure at
        // statement 1 is reported as the agency list, any later one as agency 01.
        EXPECT_EQ(msg.last().text.rfind(n == 1 ? "Non si è potuto leggere dall'archivio l'elenco delle agenzie: la "
                                               : "Non si è potuto leggere dall'archivio l'agenzia 01: la ",
                                        0),
                  0u)
            << msg.last().text;
        EXPECT_EQ(d.CodAgenzia, "ZZ");
        EXPECT_EQ(d.RagAgenzia, "");
        EXPECT_EQ(d.SoglieClassi, (std::array<int, 6>{1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(d.DefIndiceB[8], "x");
        EXPECT_FALSE(f0->barreVisibili());
        // No archive button is pressed while the start page stays.
        EXPECT_EQ(premuto(), 0);
    }
    // Some n below 40 must have got through.
    ASSERT_TRUE(entrato);
    EXPECT_GE(falliti, 3); // the list, the agency and its risk tables
    // msg was cleared before the successful press, so 0 means that press showed no box.
    EXPECT_EQ(msg.count(), 0);
    EXPECT_EQ(d.CodAgenzia, "01");
    EXPECT_EQ(d.RagAgenzia, "AGENZIA DELL'ARCIPRETE À È € SAN GIOVANNI");
    EXPECT_EQ(d.SoglieClassi[1], 10);
    EXPECT_EQ(d.DefIndiceA[1], "1");
    EXPECT_EQ(d.DefIndiceB[8], "1");
    EXPECT_TRUE(f0->barreVisibili());
    EXPECT_EQ(premuto(), 802);
    EXPECT_EQ(d.FormAttivo, "F1OPERA");
}

TEST_F(PaginaIniziale, WithoutTheAgenciesWindowOnlyTheBarsAppear)
{
    // FAGENZIA is unregistered after opening: entering still shows the bars and presses 801, but
    // opens no window and shows no box.
    apriF0();
    WindowRegistry::unregister("FAGENZIA");
    entra();
    EXPECT_TRUE(f0->barreVisibili());
    EXPECT_EQ(premuto(), 801);
    EXPECT_TRUE(f0->mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(msg.count(), 0);
}

// A save, a delete, an annulment or a registration refused because the
// archive changed under its window: the agency is read again, then the
// window's list, then the window in use is opened again. What a read that
// failed would tell is held back, and the user is told once: the refusal
// as shown, or as not shown followed by how the windows were left.
// Questions still reach the user when they are asked.
class DopoRifiuto : public MainWinTest {};

TEST_F(DopoRifiuto, TheUserIsToldOnceHowTheWindowsWereLeft)
{
    // A Busy error for the list-read and empty-open cases; its text ends their expected box.
    const db::DbError occupato("database is locked", db::DbError::Kind::Busy);
    const Rifiuto rifiuto{"L'anagrafica 000001 è stata modificata: viene mostrata com'è ora.",
                          "L'anagrafica 000001 è stata modificata.", vbExclamation, "Registra Anagrafica"};
    // The not-shown refusal text plus one blank, to which each failing case appends how the
    // windows were left.
    const std::string nonMostrato = rifiuto.nonMostrato + " ";
    // Each case: prima arms a failure before the refusal, ricarica runs when the window's list is
    // read again, domande counts the boxes ricarica raises before the final one.
    struct Caso {
        const char *nome;
        std::function<void()> prima;      // before the refusal
        std::function<void()> ricarica;   // the window's list read again
        int domande;
        std::string atteso;               // the box after the questions
        bool riaperta;                    // the window in use opened again
    } casi[] = {
        {"ReadAgain", [] {}, [] {}, 0, rifiuto.mostrato, true},
        {"AQuestionIsAsked", [] {}, [] { MsgBox("Continuare?", vbYesNo + vbQuestion); }, 1, rifiuto.mostrato, true},
        {"AgencyNotRead", [] { dich().Conn->failAtStatement(1); }, [] { ADD_FAILURE() << "list read"; }, 0,
         nonMostrato + "Non si è potuto leggere di nuovo l'archivio: la finestra è rimasta come era e nulla di quanto "
                       "scritto è andato perso.\r\nErrore simulato del database (prova).",
         false},
        {"ListNotRead", [] {},
         [&] { LetturaNonRiuscita(occupato, "l'elenco delle anagrafiche", "Anagrafiche"); }, 0,
         nonMostrato + "L'archivio è occupato da un altro utente e non si è potuto leggere l'elenco delle "
                       "anagrafiche: la finestra è rimasta come era e nulla di quanto scritto è andato perso. "
                       "Riprovare tra qualche istante.\r\ndatabase is locked",
         false},
        {"OpenedEmpty",
         [&] {
             // Replaces the F2ANALISTA factory so the reopening reports an empty open yet still
             // returns a window: riaperta is true while the box says the window is empty.
             WindowRegistry::registerArchive("F2ANALISTA", [&](QWidget *) {
                 AperturaVuota(occupato, "l'elenco delle anagrafiche", "ANAGRAFICHE dell'Agenzia", "Anagrafiche");
                 return new veltest::FintoArchivio("F2ANALISTA");
             });
         },
         [] {}, 0,
         nonMostrato + "L'archivio è occupato da un altro utente e non si è potuto leggere l'elenco delle "
                       "anagrafiche: la finestra è vuota. Riaprirla con «ANAGRAFICHE dell'Agenzia» tra qualche "
                       "istante, quando l'archivio sarà libero.\r\ndatabase is locked",
         true},
    };
    agenzia("01", "AGENZIA UNO");
    // Agency 01 is made current before the main window opens; the ASSERT stops the test if it
    // cannot be.
    ASSERT_TRUE(RendiAgenziaCorrente("01"));
    apriF0();
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Each case opens F2ANALISTA afresh as the active form and records its load count, so the
        // count afterwards shows whether it was reopened.
        dich().FormAttivo = "F2ANALISTA";
        ASSERT_TRUE(f0->ApriArchivio("F2ANALISTA"));
        const int caricamenti = veltest::caricamenti["F2ANALISTA"];
        caso.prima();
        msg.clear();
        ArchivioCambiatoDopoRifiuto(rifiuto, caso.ricarica);
        // Disarms any failure prima armed, so it cannot reach the next case.
        dich().Conn->failAtStatement(0);
        // One box per question plus the single final box; the first box is the question when there
        // is one, otherwise the final box itself.
        EXPECT_EQ(msg.count(), caso.domande + 1) << msg.lastText();
        if (msg.count() == caso.domande + 1) {
            EXPECT_EQ(msg.boxes().front().text, caso.domande ? "Continuare?" : caso.atteso);
            EXPECT_EQ(msg.lastText(), caso.atteso);
            EXPECT_EQ(msg.lastTitle(), "Registra Anagrafica");
        }
        // Loads grow by exactly one when the window in use was reopened and stay the same
        // otherwise.
        EXPECT_EQ(veltest::caricamenti["F2ANALISTA"], caricamenti + (caso.riaperta ? 1 : 0));
        // The archive is closed and eliminaRinviati called so the next case starts with no window
        // open.
        f0->ChiudiArchivio();
        eliminaRinviati();
    }
}

} // namespace
