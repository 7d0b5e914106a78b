// The agencies window: list and detail, the current agency, the checks of
// a save, the template copy, the cascade delete and the town and tax-code
// boxes.
#include "agencies/fagenzia.h"
#include "common/cartelle_allegati.h"
#include "common/giornale_cartelle.h"
#include "common/cifra.h"
#include "fixture.h"
#include "support/blocco_altrui.h"
#include "support/principale_finta.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <fstream>

using namespace vel;
using veltest::AgenzieTest;

namespace {

// Each test gets its own copy of the database on top of the shared fixture state, so rows written
// by one test never reach the next.
class FAGENZIATest : public AgenzieTest {
protected:
    void SetUp() override
    {
        AgenzieTest::SetUp();
        // The database is opened before any FAGENZIA is built, because the tests read the list,
        // the detail and the current agency straight after construction.
        apriDatabase();
    }

    // Fills the detail of a new agency with valid data.
    static void compila(FAGENZIA &f, const std::string &codice, const std::string &nome)
    {
        // NuovoRec comes first so the detail is in new-record mode and Conferma inserts. It also
        // lets one window be refilled again and again, as the code checks below do.
        f.NuovoRec();
        f.tocod->setText(QString::fromStdString(codice));
        f.torag->setText(QString::fromStdString(nome));
        // Tax code, VAT number, town, postcode and province are fixed valid values, so the only
        // message a save can raise comes from the box a test empties.
        f.tocf->setText("RSSMRA80A01H501U");
        f.topiva->setText("01234567890");
        f.toloca->setText("ROMA");
        f.tocap->setText("00100");
        f.topr->setText("RM");
    }
};

// With AGENZIE empty, the window proposes code "01" in an enabled code box and leaves the program
// with no current agency. It shows no message.
TEST_F(FAGENZIATest, EmptyArchiveProposesANewAgencyAndNoneIsCurrent)
{
    FAGENZIA f;
    // Just building the window records it as the active form in the shared declarations.
    EXPECT_EQ(dich().FormAttivo, "FAGENZIA");
    EXPECT_EQ(f.windowTitle().toStdString(),
              "Release 2.7.53 - 25 Novembre 2021 Gestione completa AntiRiciclaggio per Immobiliari - LISTA AGENZIE");
    EXPECT_EQ(f.LVOpe->topLevelItemCount(), 0);
    EXPECT_EQ(f.tocod->text(), "01");
    EXPECT_TRUE(f.tocod->isEnabled());
    EXPECT_TRUE(f.torag->text().isEmpty());
    EXPECT_TRUE(f.nuovoRecord());
    EXPECT_EQ(dich().CodAgenzia, "");
    EXPECT_EQ(boxes.count(), 0);
}

// One Conferma writes the agency row and its full copy of the template. The new agency then
// becomes current, with name, town, class bounds and default marks read for it.
TEST_F(FAGENZIATest, FirstAgencyIsSavedWithTheTemplateAndBecomesCurrent)
{
    FAGENZIA f;
    compila(f, "01", "IMMOBILIARE ROSSI");
    EXPECT_TRUE(f.Conferma());
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    EXPECT_EQ(valore("SELECT ORAG FROM AGENZIE WHERE OCOD = '01'"), "IMMOBILIARE ROSSI");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TBRIS WHERE OCOD = '01'"), righeModello());
    EXPECT_EQ(f.LVOpe->topLevelItemCount(), 1);
    EXPECT_FALSE(f.tocod->isEnabled());
    EXPECT_EQ(dich().CodAgenzia, "01");
    EXPECT_EQ(dich().RagAgenzia, "IMMOBILIARE ROSSI");
    EXPECT_EQ(dich().LocalitaAgenzia, "ROMA");
    EXPECT_EQ(dich().SoglieClassi, (std::array<int, 6>{0, 30, 31, 40, 41, 99}));
    EXPECT_EQ(dich().DefIndiceB[1], "1");   // the template marks the second row of B1
}

// What the window shows of the agency in it: its code and name in the
// detail, the row highlighted (current and selected alike) and the current
// agency of the program with its bounds.
std::string mostrata(const FAGENZIA &f)
{
    // The current item and the selected items are read separately, so a row that is current but
    // not selected, or the other way round, shows up as a difference in the string.
    const QTreeWidgetItem *corrente = f.LVOpe->currentItem();
    const QList<QTreeWidgetItem *> selezionate = f.LVOpe->selectedItems();
    std::string s = f.tocod->text().toStdString() + " " + f.torag->text().toStdString() + " | riga " +
                    (corrente ? corrente->text(1).toStdString() : "nessuna") + " |";
    for (const QTreeWidgetItem *r : selezionate)
        s += " selezionata " + r->text(1).toStdString();
    // SoglieClassi[1] is the second class bound. It reads 30 for an agency without its own CR
    // rows, and 10 for an agency whose CR row C1 holds 10.
    s += " | corrente " + dich().CodAgenzia + " " + dich().RagAgenzia + " " + std::to_string(dich().SoglieClassi[1]);
    return s;
}

// After a save the agency saved stays shown, highlighted and current,
// whatever its place in the list: the one chosen in the list and changed,
// and a new one.
TEST_F(FAGENZIATest, TheAgencySavedStaysShownHighlightedAndCurrent)
{
    aggiungiAgenzia("01", "ALFA");
    aggiungiAgenzia("02", "ZETA CASE DELL'ÀNCORA S.R.L.");
    // Only agency 02 gets a CR C1 row, so its bound of 10 tells its state apart from ALFA's 30 in
    // every string below.
    db().execute("INSERT INTO TBRIS VALUES ('02', 'CR', 'C1', '', '10', '')");
    FAGENZIA f;
    // The window is sized and shown so the mouse clicks on the row and on the button reach a
    // visible widget.
    f.resize(1280, 800);
    f.show();
    // On opening, the first row by name is current and selected, and its agency is the program's
    // current one.
    ASSERT_EQ(mostrata(f), "01 ALFA | riga 01 | selezionata 01 | corrente 01 ALFA 30");

    veltest::clicSullaRiga(f.LVOpe, 1, "02");
    ASSERT_EQ(mostrata(f), "02 ZETA CASE DELL'ÀNCORA S.R.L. | riga 02 | selezionata 02 | corrente 02 ZETA CASE "
                           "DELL'ÀNCORA S.R.L. 10");
    // An apostrophe, an en dash and a euro sign are saved and compared byte for byte, so the text
    // must pass through the save unchanged.
    f.toindi->setText("VIA DELL'INDIPENDENZA 12/B – SCALA €");
    // The button is clicked instead of calling Conferma, so its connection to the save is
    // exercised as well.
    QTest::mouseClick(f.bRegistra1, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    EXPECT_EQ(valore("SELECT OINDI FROM AGENZIE WHERE OCOD = '02'"), "VIA DELL'INDIPENDENZA 12/B – SCALA €");
    EXPECT_EQ(mostrata(f), "02 ZETA CASE DELL'ÀNCORA S.R.L. | riga 02 | selezionata 02 | corrente 02 ZETA CASE "
                           "DELL'ÀNCORA S.R.L. 10");

    // A new agency, between the two by name.
    compila(f, "03", "MEDIA IMMOBILIARE FORLÌ");
    QTest::mouseClick(f.bRegistra1, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    // The list is sorted by name: ALFA, MEDIA IMMOBILIARE FORLÌ, ZETA. This puts the new code 03
    // between 01 and 02.
    EXPECT_EQ((colonna(f.LVOpe, "Codice")), (std::vector<std::string>{"01", "03", "02"}));
    EXPECT_EQ(mostrata(f), "03 MEDIA IMMOBILIARE FORLÌ | riga 03 | selezionata 03 | corrente 03 MEDIA "
                           "IMMOBILIARE FORLÌ 30");
}

// The arrow keys on the list move the agency shown, its row and the current
// agency together.
TEST_F(FAGENZIATest, TheArrowKeysMoveTheAgencyShownAndItsRowTogether)
{
    aggiungiAgenzia("01", "ALFA");
    aggiungiAgenzia("02", "BETA", "MILANO");
    aggiungiAgenzia("03", "GAMMA");
    db().execute("INSERT INTO TBRIS VALUES ('02', 'CR', 'C1', '', '10', '')");
    FAGENZIA f;
    f.resize(1280, 800);
    f.show();
    // The list takes focus so the key clicks below go to it and not to a box of the detail.
    f.LVOpe->setFocus(Qt::OtherFocusReason);
    // Each step is a key and the whole expected state after it. Down, Down, Up, Up walks
    // 01→02→03→02→01, and BETA shows its own bound of 10.
    const struct {
        Qt::Key tasto;
        const char *atteso;
    } passi[] = {
        {Qt::Key_Down, "02 BETA | riga 02 | selezionata 02 | corrente 02 BETA 10"},
        {Qt::Key_Down, "03 GAMMA | riga 03 | selezionata 03 | corrente 03 GAMMA 30"},
        {Qt::Key_Up, "02 BETA | riga 02 | selezionata 02 | corrente 02 BETA 10"},
        {Qt::Key_Up, "01 ALFA | riga 01 | selezionata 01 | corrente 01 ALFA 30"},
    };
    for (const auto &passo : passi) {
        QTest::keyClick(f.LVOpe, passo.tasto);
        EXPECT_EQ(mostrata(f), passo.atteso);
    }
    // Moving between agencies must never raise a message.
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
}

// Every empty required box stops the save with its own message, in order.
struct Obbligatorio {
    // casella is a widget object name looked up with findChild. messaggio is the exact text
    // expected, spaces included.
    const char *casella;
    const char *messaggio;
};

// The parameterized fixture runs the same test once for each required box.
class FAGENZIAControlli : public FAGENZIATest, public ::testing::WithParamInterface<Obbligatorio> {};

TEST_P(FAGENZIAControlli, AnEmptyBoxIsReportedAndNothingIsWritten)
{
    FAGENZIA f;
    compila(f, "01", "IMMOBILIARE ROSSI");
    // The lookup goes by object name, so renaming a box in the window fails here at the ASSERT
    // rather than passing silently.
    auto *box = f.findChild<QLineEdit *>(GetParam().casella);
    ASSERT_NE(box, nullptr);
    // Three spaces, not an empty string, so the check must trim the text before it judges it
    // empty.
    box->setText("   ");
    EXPECT_FALSE(f.Conferma());
    EXPECT_FALSE(f.controllato());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), GetParam().messaggio);
    EXPECT_EQ(boxes.lastTitle(), "Errore");
    // A refused save must not write the agency, must not copy any template row outside BASETAB,
    // and must not set a current agency.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM AGENZIE"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TBRIS WHERE OCOD <> 'BASETAB'"), 0);
    EXPECT_EQ(dich().CodAgenzia, "");
}

// The name generator adds the box's object name to each test name, e.g. the instance ending in
// tocod.
INSTANTIATE_TEST_SUITE_P(
    Caselle, FAGENZIAControlli,
    ::testing::Values(Obbligatorio{"tocod", "Codice Operatore non valido."},
                      Obbligatorio{"torag", "Ragione Sociale/Nome  Operatore non valido."},
                      Obbligatorio{"tocf", "Codice Fiscale Operatore non valido."},
                      Obbligatorio{"topiva", "Partita Iva Operatore non valida."},
                      Obbligatorio{"toloca", "Indicare la località"}),
    [](const auto &info) { return std::string(info.param.casella); });

// Codes that would name another folder, or the template, are refused; quotes
// and wildcards are only characters.
TEST_F(FAGENZIATest, CodesAreCheckedForPathsAndTheTemplate)
{
    FAGENZIA f;
    // boxes is cleared each round so lastText belongs to this code. The same window is refilled
    // each time through compila's NuovoRec.
    for (const char *cattivo : {"..", "A/B", "A\\B", "BASETAB"}) {
        boxes.clear();
        compila(f, cattivo, "NOME");
        EXPECT_FALSE(f.Conferma()) << cattivo;
        EXPECT_EQ(boxes.lastText(), "Codice Operatore non valido.") << cattivo;
    }
    EXPECT_EQ(conta("SELECT COUNT(*) FROM AGENZIE"), 0);

    boxes.clear();
    // The quote and the LIKE wildcards go through as plain characters. The test checks the stored
    // name, the full template count and the current code under that exact value.
    compila(f, "O'R%_", "L'AGENZIA");
    EXPECT_TRUE(f.Conferma()) << boxes.lastText();
    EXPECT_EQ(valore("SELECT ORAG FROM AGENZIE WHERE OCOD = ?", {"O'R%_"}), "L'AGENZIA");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TBRIS WHERE OCOD = ?", {"O'R%_"}), righeModello());
    EXPECT_EQ(dich().CodAgenzia, "O'R%_");
}

TEST_F(FAGENZIATest, ANewAgencyNeverOverwritesAnExistingOne)
{
    // An agency with code 01 already exists, so a new record under 01 must be refused and leave
    // that row's name as it was.
    aggiungiAgenzia("01", "ESISTENTE");
    FAGENZIA f;
    compila(f, "01", "NUOVA");
    EXPECT_FALSE(f.Conferma());
    EXPECT_EQ(boxes.lastText(), "Codice Operatore già presente.");
    EXPECT_EQ(valore("SELECT ORAG FROM AGENZIE WHERE OCOD = '01'"), "ESISTENTE");
    // The code box stays enabled after the refusal, so the user can type another code.
    EXPECT_TRUE(f.tocod->isEnabled());

    // The agency itself, shown from the list, is saved over its own row.
    boxes.clear();
    // Lista shows the agency chosen in the list, which takes the window out of new-record mode.
    // Conferma then updates row 01, and AGENZIE still holds one row.
    f.Lista();
    f.torag->setText("ESISTENTE MODIFICATA");
    EXPECT_TRUE(f.Conferma()) << boxes.lastText();
    EXPECT_EQ(valore("SELECT ORAG FROM AGENZIE WHERE OCOD = '01'"), "ESISTENTE MODIFICATA");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM AGENZIE"), 1);
}

TEST_F(FAGENZIATest, AFailedSaveSaysSoAndWritesNothing)
{
    FAGENZIA f;
    compila(f, "01", "IMMOBILIARE ROSSI");
    // The n-th statement is made to fail, with n counting up until a save goes through. If a save
    // runs k statements, every n from 1 to k fails, and the loop ends at n = k+1.
    int n = 1;
    for (;; ++n) {
        boxes.clear();
        db().failAtStatement(n);
        const bool salvato = f.Conferma();
        // The injected failure is switched off before the counts are read, so the checks
        // themselves cannot fail.
        db().failAtStatement(0);
        if (salvato)
            break;
        EXPECT_EQ(boxes.lastTitle(), "Errore") << n;
        EXPECT_EQ(conta("SELECT COUNT(*) FROM AGENZIE"), 0) << n;
        EXPECT_EQ(conta("SELECT COUNT(*) FROM TBRIS WHERE OCOD = '01'"), 0) << n;
        // The window must stay in new-record mode after a failure, so the next Conferma inserts
        // again instead of updating a row that was never written.
        EXPECT_TRUE(f.nuovoRecord()) << n;
        EXPECT_EQ(dich().CodAgenzia, "") << n;
    }
    // n > 3 means the save ran at least three statements, so the loop really failed several steps
    // and not only the first.
    EXPECT_GT(n, 3);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TBRIS WHERE OCOD = '01'"), righeModello());
}

// An agency with leftover rows gets its missing rows back on every save.
TEST_F(FAGENZIATest, SavingAgainRestoresMissingTemplateRows)
{
    FAGENZIA f;
    compila(f, "01", "IMMOBILIARE ROSSI");
    ASSERT_TRUE(f.Conferma());
    // The save fills in the deleted A1 and B5 rows from the template but leaves the edited A2 row
    // untouched. The count returns to the template's size and the text stays "CAMBIATA".
    db().execute("DELETE FROM TBRIS WHERE OCOD = '01' AND TRTIPO IN ('A1', 'B5')");
    db().execute("UPDATE TBRIS SET TRDES = 'CAMBIATA' WHERE OCOD = '01' AND TRTIPO = 'A2' AND TRCOD = '01'");
    ASSERT_TRUE(f.Conferma());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TBRIS WHERE OCOD = '01'"), righeModello());
    EXPECT_EQ(valore("SELECT TRDES FROM TBRIS WHERE OCOD = '01' AND TRTIPO = 'A2' AND TRCOD = '01'"), "CAMBIATA");
}

// ---- Deleting ---------------------------------------------------------------------------

class FAGENZIAElimina : public FAGENZIATest {
protected:
    // Parent folders are created first, because std::ofstream does not create directories.
    static void scriviFile(const std::filesystem::path &file, const std::string &testo)
    {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << testo;
    }
    void SetUp() override
    {
        FAGENZIATest::SetUp();
        aggiungiAgenzia("01", "ALFA");
        aggiungiAgenzia("02", "BETA");
        // Both agencies get a row in every archive table plus one risk row. A delete of 01 can
        // then be checked against 02 left untouched and against the risk row that stays.
        for (const char *a : {"01", "02"}) {
            aggiungiArchivio(a);
            db().execute("INSERT INTO TBRIS VALUES (?, 'A1', '01', 'X', '1', '')", {a});
        }
    }
};

TEST_F(FAGENZIAElimina, TwoConfirmationsThenTheAgencyAndItsArchivesGoTogether)
{
    FAGENZIA f;
    // The window opens with the first agency, 01 ALFA, as the current one.
    ASSERT_EQ(dich().CodAgenzia, "01");
    const auto altra = righeAgenzia("02");

    // No at either question changes nothing.
    boxes.answerNext(vbNo);
    f.Elimina();
    boxes.answerNext(vbYes).answerNext(vbNo);
    f.Elimina();
    EXPECT_EQ(righeAgenzia("01")["AGENZIE"], 1);
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.boxes()[0].text, "Confermi l'Eliminazione dell'operatore ALFA?");
    EXPECT_EQ(boxes.boxes()[0].title, "Richiesta conferma");
    // No is the default button, so pressing Enter on the question deletes nothing.
    EXPECT_EQ(boxes.boxes()[0].defaultResult(), vbNo);
    EXPECT_EQ(boxes.boxes()[2].text, "Con questa Eliminazione verranno cancellate TUTTE LE OPERAZIONI, TUTTE LE "
                                     "ANAGRAFICHE E TUTTO L'ARCHIVIO AUI.ALFA. Confermi?");

    // With two Yes answers, agency 01's rows go from six tables. Its one risk row stays, 02 is
    // unchanged, and 02 becomes current and is shown.
    boxes.answerNext(vbYes).answerNext(vbYes);
    f.Elimina();
    const auto resto = righeAgenzia("01");
    for (const char *t : {"AGENZIE", "ANAGRAFE", "OPERAZIONI", "REGAUI", "PCOL", "VNDDOCFAS"})
        EXPECT_EQ(resto.at(t), 0) << t;
    // The risk tables stay for a later agency of the same code.
    EXPECT_EQ(resto.at("TBRIS"), 1);
    EXPECT_EQ(righeAgenzia("02"), altra);
    EXPECT_EQ(dich().CodAgenzia, "02");
    EXPECT_EQ(f.torag->text(), "BETA");
}

TEST_F(FAGENZIAElimina, TheAgencysFoldersGoApartWithItAndNeverReachAnotherAgencyOfItsCode)
{
    namespace fs = std::filesystem;
    const fs::path radice = dich().DirAllegati;
    // Two folders of agency 01 and one of agency 02 exist under the attachments root. Agency 02's
    // folder is the control that must stay in place.
    scriviFile(radice / "OP01A000001" / "carta d'identità.pdf", "ROSSI");
    scriviFile(radice / "OP01OP2107701" / "mandato.pdf", "MANDATO");
    scriviFile(radice / "OP02A000001" / "altra agenzia.pdf", "BETA");
    FAGENZIA f;
    boxes.clear();
    boxes.answerNext(vbYes).answerNext(vbYes);
    f.Elimina();
    ASSERT_EQ(righeAgenzia("01")["AGENZIE"], 0);

    // The destination folder is named from the deleted code and the fixed clock's date.
    const fs::path parte = radice / "ELIMINATE_01_20210318";
    // Three boxes appear: the two questions and the closing notice of where the documents went.
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.lastText(), "I documenti delle anagrafiche e delle operazioni dell'agenzia eliminata sono stati "
                                "spostati in " + parte.string() + ".");
    // The two questions carry their title; the news after them, which asks
    // nothing, the program's own.
    EXPECT_EQ(boxes.boxes()[1].title, "Richiesta conferma");
    EXPECT_EQ(boxes.lastTitle(), "VEL");
    EXPECT_FALSE(fs::exists(radice / "OP01A000001"));
    EXPECT_FALSE(fs::exists(radice / "OP01OP2107701"));
    EXPECT_TRUE(fs::exists(parte / "OP01A000001" / "carta d'identità.pdf"));
    EXPECT_TRUE(fs::exists(parte / "OP01OP2107701" / "mandato.pdf"));
    EXPECT_TRUE(fs::exists(radice / "OP02A000001" / "altra agenzia.pdf"));
    // Each folder says whose it was, for a restore to bring it back.
    const auto cliente = vel::LeggiContrassegno(fs::path((parte / "OP01A000001").string() + ".titolare"));
    ASSERT_TRUE(cliente);
    ASSERT_EQ(cliente->titolari.size(), 1u);
    EXPECT_EQ(cliente->titolari[0].codice, "000001");
    EXPECT_EQ(cliente->titolari[0].nome, "ROSSI");
    EXPECT_EQ(cliente->motivo, "Agenzia 01 ALFA eliminata.");
    // No folder journal is left once the move has finished.
    EXPECT_TRUE(vel::cartelle::GiornaliPresenti().empty());
}

TEST_F(FAGENZIAElimina, AFailureAnywhereDeletesNothing)
{
    namespace fs = std::filesystem;
    const fs::path radice = dich().DirAllegati;
    scriviFile(radice / "OP01A000001" / "carta d'identità.pdf", "ROSSI");
    scriviFile(radice / "OP01OP2107701" / "mandato.pdf", "MANDATO");
    FAGENZIA f;
    const auto prima = righeAgenzia("01");
    int n = 1;
    // Both answers are queued again on each round, then the n-th statement is failed. The loop
    // ends at the first round where the agency row is gone.
    for (;; ++n) {
        boxes.clear();
        boxes.answerNext(vbYes).answerNext(vbYes);
        db().failAtStatement(n);
        f.Elimina();
        db().failAtStatement(0);
        if (righeAgenzia("01")["AGENZIE"] == 0)
            break;
        // Every failed round must leave all of agency 01's rows, both folders in place, an error
        // box, and 01 still current.
        EXPECT_EQ(righeAgenzia("01"), prima) << n;
        // The folders set apart came back with the rollback.
        EXPECT_TRUE(fs::exists(radice / "OP01A000001" / "carta d'identità.pdf")) << n;
        EXPECT_TRUE(fs::exists(radice / "OP01OP2107701" / "mandato.pdf")) << n;
        EXPECT_EQ(boxes.lastTitle(), "Errore") << n;
        EXPECT_EQ(dich().CodAgenzia, "01") << n;
    }
    // n ≥ 6 means the delete ran at least five statements before it went through.
    EXPECT_GE(n, 6);
}

// Another program holds the lock of the attachment folders and does not let
// go: after both confirmations the delete waits for it a while, then deletes
// nothing, moves no folder and says why in one box. Once the other program
// lets go, the same delete goes through.
TEST_F(FAGENZIAElimina, WhileAnotherProgramMovesTheFoldersNothingIsDeleted)
{
    namespace fs = std::filesystem;
    const fs::path radice = dich().DirAllegati;
    scriviFile(radice / "OP01A000001" / "carta d'identità.pdf", "ROSSI");
    FAGENZIA f;
    const auto prima = righeAgenzia("01");
    {
        // BloccoAltrui holds the attachment-folder lock file in the program folder. preso()
        // confirms it really holds it, or the test would prove nothing.
        veltest::BloccoAltrui altro(home.percorso() / "CartelleAllegati.lock");
        ASSERT_TRUE(altro.preso());
        boxes.clear();
        boxes.answerNext(vbYes).answerNext(vbYes);
        f.Elimina();
        // Three boxes appear: the two questions and one error. No row, folder or current agency
        // changes while the lock is held.
        ASSERT_EQ(boxes.count(), 3);
        EXPECT_EQ(boxes.lastText(), "Un'altra postazione sta spostando le cartelle degli allegati: non è stato "
                                    "modificato nulla, riprovare tra qualche istante.");
        EXPECT_EQ(boxes.lastTitle(), "Errore");
        EXPECT_EQ(righeAgenzia("01"), prima);
        EXPECT_EQ(dich().CodAgenzia, "01");
        EXPECT_TRUE(fs::exists(radice / "OP01A000001" / "carta d'identità.pdf"));
        EXPECT_TRUE(vel::cartelle::GiornaliPresenti().empty());
    }
    // The lock was released when its holder went out of scope, so the same two answers now delete
    // the agency and move its folder.
    boxes.clear();
    boxes.answerNext(vbYes).answerNext(vbYes);
    f.Elimina();
    EXPECT_EQ(righeAgenzia("01")["AGENZIE"], 0);
    EXPECT_FALSE(fs::exists(radice / "OP01A000001"));
}

TEST_F(FAGENZIAElimina, DeletingWhileANewAgencyIsTypedDeletesNothing)
{
    FAGENZIA f;
    // In new-record mode Elimina asks nothing, even with answers queued, and both agencies remain.
    f.NuovoRec();
    boxes.answerNext(vbYes).answerNext(vbYes);
    f.Elimina();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM AGENZIE"), 2);
}

TEST_F(FAGENZIAElimina, DeletingTheLastAgencyLeavesNoCurrentAgency)
{
    // Only agency 01 is left, so after its delete there is no agency to make current.
    db().execute("DELETE FROM AGENZIE WHERE OCOD = '02'");
    FAGENZIA f;
    boxes.answerNext(vbYes).answerNext(vbYes);
    f.Elimina();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM AGENZIE"), 0);
    EXPECT_EQ(dich().CodAgenzia, "");
    EXPECT_EQ(dich().RagAgenzia, "");
    EXPECT_EQ(dich().LocalitaAgenzia, "");
    // The window falls back to a new record proposing code "01", just as it does on an empty
    // archive.
    EXPECT_EQ(f.tocod->text(), "01");
    EXPECT_TRUE(f.torag->text().isEmpty());
    EXPECT_TRUE(f.nuovoRecord());
}

// ---- List events --------------------------------------------------------------------------

TEST_F(FAGENZIATest, ChoosingAnAgencyMakesItCurrentWithItsBounds)
{
    aggiungiAgenzia("01", "ALFA");
    aggiungiAgenzia("02", "BETA", "MILANO");
    db().execute("INSERT INTO TBRIS VALUES ('02', 'CR', 'C1', '', '10', '')");
    db().execute("INSERT INTO TBRIS VALUES ('02', 'B2', '01', 'X', '1', '')");
    // B2's default mark is on its second row, so DefIndiceB[2] reads "1". In the same way, the
    // template's second row of B1 gives DefIndiceB[1] = "1".
    db().execute("INSERT INTO TBRIS VALUES ('02', 'B2', '02', 'Y', '2', 'Default')");
    FAGENZIA f;
    // Row 1 is made current and the click handler is called directly, so the test depends on the
    // handler and not on mouse geometry.
    f.LVOpe->setCurrentItem(f.LVOpe->topLevelItem(1));
    f.LVOpe_Click();
    EXPECT_EQ(dich().CodAgenzia, "02");
    EXPECT_EQ(dich().LocalitaAgenzia, "MILANO");
    EXPECT_EQ(dich().SoglieClassi[1], 10);
    EXPECT_EQ(dich().DefIndiceB[2], "1");
    EXPECT_FALSE(f.tocod->isEnabled());

    // PrincipaleFinta records each archive the double click opens.
    veltest::PrincipaleFinta principale;
    f.LVOpe_DblClick();
    // Posted and pending events are processed before counting, in case the opening is queued.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const int aperture = static_cast<int>(principale.archivi.size());
    EXPECT_EQ(aperture, 1);
}

TEST_F(FAGENZIATest, EnterAnywhereSaves)
{
    FAGENZIA f;
    compila(f, "01", "IMMOBILIARE ROSSI");
    // Return in the town box saves the filled record, which leaves exactly one agency row.
    QTest::keyClick(f.toloca, Qt::Key_Return);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM AGENZIE"), 1);
}

// ---- Town, tax code, password ---------------------------------------------------------------

TEST_F(FAGENZIATest, TypingATownProposesItsCompletion)
{
    FAGENZIA f;
    // Typing "mil" with the cursor after it completes to "MILANO" in upper case and fills the
    // postcode and province. Only "ANO", from position 3, is selected, so further typing replaces
    // the completion.
    f.toloca->setText("mil");
    f.toloca->setCursorPosition(3);
    f.toloca_KeyUp(Qt::Key_L);
    EXPECT_EQ(f.toloca->text(), "MILANO");
    EXPECT_EQ(f.tocap->text(), "20100");
    EXPECT_EQ(f.topr->text(), "MI");
    EXPECT_EQ(f.toloca->selectionStart(), 3);
    EXPECT_EQ(f.toloca->selectedText(), "ANO");

    // A wildcard typed is a character like any other: no town matches it.
    f.toloca->setText("%");
    f.toloca->setCursorPosition(1);
    // The province is cleared first, so a filled province would show that "%" had matched a town.
    f.topr->clear();
    f.toloca_KeyUp(Qt::Key_A);
    EXPECT_EQ(f.toloca->text(), "%");
    EXPECT_TRUE(f.topr->text().isEmpty());
}

TEST_F(FAGENZIATest, LeavingTheTownChecksIt)
{
    FAGENZIA f;
    f.toloca->setText("roma");
    // A known town typed in lower case passes without a message and fills its province.
    f.toloca_LostFocus();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(f.topr->text(), "RM");

    f.toloca->setText("NESSUNA CITTA");
    // A real focus-out event with Tab as its reason goes through the widget's event handling, not
    // through the handler directly.
    QFocusEvent uscita(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(f.toloca, &uscita);
    EXPECT_EQ(boxes.lastText(), "Comune non valido.");

    // Leaving for a message box is no leave.
    boxes.clear();
    // A focus loss to another window, such as a message box, triggers no check, so the error box
    // cannot raise itself again.
    QFocusEvent finestra(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(f.toloca, &finestra);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(FAGENZIATest, TownLookUpFillsPostcodeTownAndProvince)
{
    // The hook replaces the lookup dialog and checks that the table asked for is COMUN. Fields 0
    // to 2 of its row go to postcode, town and province.
    Funzioni::setCercaTabellaHook([](const std::string &tabella) {
        EXPECT_EQ(tabella, "COMUN");
        return std::vector<std::string>{"00100", "ROMA", "RM", "058091"};
    });
    FAGENZIA f;
    f.rtoloca_Click();
    EXPECT_EQ(f.tocap->text(), "00100");
    EXPECT_EQ(f.toloca->text(), "ROMA");
    EXPECT_EQ(f.topr->text(), "RM");
}

TEST_F(FAGENZIATest, LeavingTheTaxCodeChecksIt)
{
    FAGENZIA f;
    f.topiva->clear();
    // The 11-digit value is trimmed and, with the VAT box empty, copied into it. The 16-character
    // code is rejected with its message.
    f.tocf->setText(" 01234567890 ");
    f.tocf_LostFocus();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(f.tocf->text(), "01234567890");
    EXPECT_EQ(f.topiva->text(), "01234567890");

    f.tocf->setText("RSSMRA80A01H501X");
    f.tocf_LostFocus();
    EXPECT_EQ(boxes.lastText(), "Codice Fiscale errato");
}

// The hidden operator password passes through a save in its stored form.
TEST_F(FAGENZIATest, TheStoredPasswordSurvivesASave)
{
    // The stored password is the value scrambled with the key from the settings. A save must write
    // back exactly that stored form.
    const int chiave = settingInt(Setting::ChiavePasswordOperatore);
    const std::string scritta = Funzioni::Cifra("SEGRETO99", Funzioni::ModoScrivi, chiave);
    aggiungiAgenzia("01", "ALFA");
    db().execute("UPDATE AGENZIE SET OPWD = ? WHERE OCOD = '01'", {scritta});
    aggiungiAgenzia("02", "BETA");
    // Not in the scrambled form of the key: kept as it is.
    db().execute("UPDATE AGENZIE SET OPWD = ? WHERE OCOD = '02'", {std::string("\x01\x02")});
    FAGENZIA f;
    // The password box is in password mode and is not visible in the window, yet its value still
    // passes through each save.
    EXPECT_EQ(f.topwd->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(f.topwd->isVisibleTo(&f));
    ASSERT_TRUE(f.Conferma());
    EXPECT_EQ(valore("SELECT OPWD FROM AGENZIE WHERE OCOD = '01'"), scritta);
    f.LVOpe->setCurrentItem(f.LVOpe->topLevelItem(1));
    f.LVOpe_Click();
    ASSERT_EQ(dich().CodAgenzia, "02");
    ASSERT_TRUE(f.Conferma());
    EXPECT_EQ(valore("SELECT OPWD FROM AGENZIE WHERE OCOD = '02'"), "\x01\x02");
}

} // namespace
