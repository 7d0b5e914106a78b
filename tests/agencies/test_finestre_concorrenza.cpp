// The agency's windows against another workstation on the same database
// (a second connection to the program's file), at 1280 x 800 and with real
// clicks and keys: the window shows a row, the other workstation changes or
// deletes it, the user edits another field and presses the save button.
// Nothing of the other's is undone or recreated, the user is told in one
// sentence, and the window shows the rows as they now stand; the edit made
// again is then saved.
#include "agencies/fagenzia.h"
#include "agencies/ftabcol.h"
#include "agencies/ftbris.h"
#include "agencies/ftbris2.h"
#include "common/agenzia_in_archivio.h"
#include "fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QDialog>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace vel;
using veltest::AgenzieTest;

namespace {

// Drives the agency, collaborator, risk-table and class-bound windows with QTest clicks and
// keystrokes while a second SQLite connection, altra, on the same VEL.db changes or deletes the
// row a window shows. Every test keeps one order: show the window, let altra write, retype a field
// with riscrivi, clear boxes, click save or delete, then check the single message, the archive
// through valore or conta, and the fields the window now shows. The same edit repeated afterwards
// must then pass without any message. Ragione holds apostrophes and an ampersand, so it is
// inserted as a bound parameter here while altra's SQL literals double the quote instead.
const std::string Ragione = "IMMOBILIARE SANT'ANTONIO DI PADOVA & FIGLI S.R.L. - CITTA' DI FORLI'";

// Each test starts with agency 01 both in the archive and in dich(), so the windows open on it,
// and with altra ready to act as the other workstation.
class FinestreDuePostazioniTest : public AgenzieTest {
protected:
    void SetUp() override
    {
        AgenzieTest::SetUp();
        apriDatabase();
        // The name goes in as a parameter, so its apostrophes need no escaping; the other literals
        // here double them ('FORLI''').
        db().execute("INSERT INTO AGENZIE (OCOD, ORAG, OCF, OPIVA, OINDI, OCAP, OLOCA, OPR, OPWD) VALUES "
                     "('01', ?, '01234567890', '01234567890', 'VIA ROMA 1', '47121', 'FORLI''', 'FC', '')",
                     {Ragione});
        // dich() must name the same row the INSERT wrote, or the windows would open on an agency
        // the archive does not have.
        dich().CodAgenzia = "01";
        dich().RagAgenzia = Ragione;
        // A separate connection to the file in the test's home directory; its writes reach the
        // windows only through the archive, never through the objects they hold.
        altra = db::Connection::openSqlite((home.percorso() / "VEL.db").string());
    }
    void TearDown() override
    {
        // Released before the base teardown, the reverse of the order in which SetUp opened the
        // two.
        altra.reset();
        AgenzieTest::TearDown();
    }

    // A box emptied with the keyboard (End, then Backspace over every
    // character) and the text typed.
    static void riscrivi(QLineEdit *casella, const char *testo)
    {
        // The click gives the box focus, so the keys that follow reach it as typed input.
        QTest::mouseClick(casella, Qt::LeftButton);
        // End puts the cursor after the last character, so each Backspace removes one; "01" takes
        // two.
        QTest::keyClick(casella, Qt::Key_End);
        // The length is read once, before deleting, so the loop count does not shrink while it
        // runs.
        for (qsizetype n = casella->text().size(); n > 0; --n)
            QTest::keyClick(casella, Qt::Key_Backspace);
        QTest::keyClicks(casella, testo);
    }
    template <class F>
    static void mostra(F &f)
    {
        // The size stated at the top of the file; showing the window is what lets QTest click its
        // widgets.
        f.resize(1280, 800);
        f.show();
    }

    std::unique_ptr<db::Connection> altra;
};

TEST_F(FinestreDuePostazioniTest, AgencyWindowNeverUndoesOrRecreatesTheOtherWorkstationsAgency)
{
    // A second agency gives the window a row to fall back on once 01 is deleted (checked at the
    // end).
    aggiungiAgenzia("02", "ZETA IMMOBILIARE");
    FAGENZIA f;
    mostra(f);
    // The window opens on the agency named in dich(), not on 02.
    ASSERT_EQ(f.tocod->text().toStdString(), "01");

    // Another address saved by the other workstation; a new name typed here.
    altra->execute("UPDATE AGENZIE SET OINDI = 'VIA DELL''INDIPENDENZA 12/B' WHERE OCOD = '01'");
    // The user edits the name, a field altra never touched: the save is still refused, because the
    // row differs from the one loaded.
    riscrivi(f.torag, "IMMOBILIARE SANT'ANTONIO IN LIQUIDAZIONE");
    // Cleared right before the click, so the count covers this save alone.
    boxes.clear();
    QTest::mouseClick(f.bRegistra1, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
    EXPECT_EQ(boxes.lastText(), "L'agenzia 01 è stata modificata nel frattempo da un'altra postazione: le modifiche "
                                "non sono state registrate e l'agenzia viene mostrata com'è ora nell'archivio.");
    // Neither side's edit is merged: the name is still the old one and only altra's address is
    // stored.
    EXPECT_EQ(valore("SELECT ORAG || '|' || OINDI FROM AGENZIE WHERE OCOD = '01'"),
              Ragione + "|VIA DELL'INDIPENDENZA 12/B");
    // The window has reloaded the row, dropping the typed name.
    EXPECT_EQ(f.toindi->text().toStdString(), "VIA DELL'INDIPENDENZA 12/B");
    EXPECT_EQ(f.torag->text().toStdString(), Ragione);

    // The same edit, now made on the row as reloaded, must be stored without a message.
    riscrivi(f.torag, "IMMOBILIARE SANT'ANTONIO IN LIQUIDAZIONE");
    boxes.clear();
    QTest::mouseClick(f.bRegistra1, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    // Both changes survive: the new name from here and the address from altra.
    EXPECT_EQ(valore("SELECT ORAG || '|' || OINDI FROM AGENZIE WHERE OCOD = '01'"),
              "IMMOBILIARE SANT'ANTONIO IN LIQUIDAZIONE|VIA DELL'INDIPENDENZA 12/B");

    // The agency shown deleted by the other workstation: never recreated.
    veltest::clicSullaRiga(f.LVOpe, 1, "01");
    // Back on 01 after the click in the list, so the deletion below hits the row shown.
    ASSERT_EQ(f.tocod->text().toStdString(), "01");
    // The row disappears under the window while its fields still hold the old values.
    altra->execute("DELETE FROM AGENZIE WHERE OCOD = '01'");
    riscrivi(f.toindi, "VIA NUOVA 2");
    boxes.clear();
    QTest::mouseClick(f.bRegistra1, Qt::LeftButton);
    // At least one message; only the first is checked, as more may follow the reload.
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.boxes().front().text, "L'agenzia 01 non è più nell'archivio: è stata eliminata nel frattempo da "
                                          "un'altra postazione. Le modifiche non sono state registrate.");
    // The save did not insert the missing agency again.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM AGENZIE WHERE OCOD = '01'"), 0);
    // With 01 gone the window moves to the remaining agency.
    EXPECT_EQ(f.tocod->text().toStdString(), "02");
}

TEST_F(FinestreDuePostazioniTest, CollaboratorsWindowNeverUndoesOrRecreatesTheOtherWorkstationsCollaborator)
{
    // Two collaborators, so after 7 is deleted the window has 8 to show.
    db().execute("INSERT INTO PCOL (OCOD, CCOD, CNOME, CCF, CDATA, CREV, CREVD) VALUES "
                 "('01', '7', 'VERDI LUCA', '', '02/01/2021', 'N', '')");
    db().execute("INSERT INTO PCOL (OCOD, CCOD, CNOME, CCF, CDATA, CREV, CREVD) VALUES "
                 "('01', '8', 'NERI ANNA', '', '02/01/2021', 'N', '')");
    FTABCOL f;
    mostra(f);
    // The window opens on the lowest code, 7.
    ASSERT_EQ(f.vCCOD->text().toStdString(), "7");
    // Joins name, CREV and CREVD so one comparison checks all three.
    const std::string riga = "SELECT CNOME || '|' || CREV || '|' || CREVD FROM PCOL WHERE OCOD = '01' AND CCOD = '7'";

    // The other workstation renamed the agency too (a restore, say).
    altra->execute("UPDATE PCOL SET CNOME = 'VERDI LUCA ANTONIO' WHERE CCOD = '7'");
    // The agency renamed together with the collaborator; the window is still on the old name until
    // the save.
    altra->execute("UPDATE AGENZIE SET ORAG = 'IMMOBILIARE SANT''ANTONIO IN LIQUIDAZIONE' WHERE OCOD = '01'");
    ASSERT_EQ(f.vrag->text().toStdString(), Ragione);
    // A revocation date is what makes CREV 'S' on save (see the FTABCOL tests).
    riscrivi(f.vCREVD, "31/12/2021");
    boxes.clear();
    QTest::mouseClick(f.Bconferma, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
    EXPECT_EQ(boxes.lastText(), "Il collaboratore 7 è stato modificato nel frattempo da un'altra postazione: le "
                                "modifiche non sono state registrate e il collaboratore viene mostrato com'è ora "
                                "nell'archivio.");
    // The conflict reload also refreshes the agency held in dich(), not just the window.
    EXPECT_EQ(dich().RagAgenzia, "IMMOBILIARE SANT'ANTONIO IN LIQUIDAZIONE");
    EXPECT_EQ(f.vrag->text().toStdString(), "IMMOBILIARE SANT'ANTONIO IN LIQUIDAZIONE");
    // The row is exactly as altra left it: CREV still 'N', no date.
    EXPECT_EQ(valore(riga), "VERDI LUCA ANTONIO|N|");
    EXPECT_EQ(f.vCCOD->text().toStdString(), "7");
    EXPECT_EQ(f.vCNOME->text().toStdString(), "VERDI LUCA ANTONIO");
    // The typed date was dropped by the reload.
    EXPECT_EQ(f.vCREVD->text().toStdString(), "");

    riscrivi(f.vCREVD, "31/12/2021");
    boxes.clear();
    QTest::mouseClick(f.Bconferma, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    // Second save on the fresh row: CREV derived as 'S' from the date.
    EXPECT_EQ(valore(riga), "VERDI LUCA ANTONIO|S|31/12/2021");

    // Deleted by the other workstation: never recreated.
    altra->execute("DELETE FROM PCOL WHERE CCOD = '7'");
    // Any field edited is enough; the row's absence is found on save.
    riscrivi(f.vCNOME, "VERDI L.");
    boxes.clear();
    QTest::mouseClick(f.Bconferma, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
    EXPECT_EQ(boxes.lastText(), "Il collaboratore 7 non è più nell'archivio: è stato eliminato nel frattempo da "
                                "un'altra postazione. Le modifiche non sono state registrate.");
    // No row recreated under code 7.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM PCOL WHERE CCOD = '7'"), 0);
    // The window falls back to the other collaborator.
    EXPECT_EQ(f.vCCOD->text().toStdString(), "8");
}

TEST_F(FinestreDuePostazioniTest, RiskTableWindowNeverUndoesTheOtherWorkstationsAnswer)
{
    // Columns in table order: agency, table, code, description, value, default flag.
    db().execute("INSERT INTO TBRIS VALUES ('01', 'A1', '01', 'PERSONA FISICA', '1', 'Default')");
    db().execute("INSERT INTO TBRIS VALUES ('01', 'A1', '02', 'SOCIETA'' DI CAPITALI', '3', '')");
    FTBRIS f;
    mostra(f);
    // The first code of table A1 is shown at opening.
    ASSERT_EQ(f.vPCOD->text().toStdString(), "01");
    const std::string riga = "SELECT TRDES || '|' || TRVAL || '|' || TRDEF FROM TBRIS WHERE OCOD = '01' AND "
                             "TRTIPO = 'A1' AND TRCOD = '01'";

    // altra changes the value while the user changes the description of the same element.
    altra->execute("UPDATE TBRIS SET TRVAL = '2' WHERE OCOD = '01' AND TRTIPO = 'A1' AND TRCOD = '01'");
    riscrivi(f.vPDES, "PERSONA FISICA RESIDENTE");
    boxes.clear();
    QTest::mouseClick(f.Bconferma, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
    EXPECT_EQ(boxes.lastText(), "L'elemento 01 della tabella A1 è stato modificato nel frattempo da un'altra "
                                "postazione: le modifiche non sono state registrate e l'elemento viene mostrato "
                                "com'è ora nell'archivio.");
    // Description unchanged, altra's value and the default flag kept.
    EXPECT_EQ(valore(riga), "PERSONA FISICA|2|Default");
    EXPECT_EQ(f.vPCOD->text().toStdString(), "01");
    EXPECT_EQ(f.vPDES->text().toStdString(), "PERSONA FISICA");
    // The value box now shows altra's 2, not the 1 read at opening.
    EXPECT_EQ(f.vPVAL->text().toStdString(), "2");

    riscrivi(f.vPDES, "PERSONA FISICA RESIDENTE");
    boxes.clear();
    QTest::mouseClick(f.Bconferma, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    // The retry stores the new description on top of altra's value.
    EXPECT_EQ(valore(riga), "PERSONA FISICA RESIDENTE|2|Default");
}

TEST_F(FinestreDuePostazioniTest, ClassBoundsWindowNeverUndoesTheOtherWorkstationsBounds)
{
    // Codes C0 to C5 hold the six bounds in order; vcr[i] edits the value of Ci.
    for (const auto &[codice, valore] : {std::pair{"C0", "0"}, {"C1", "30"}, {"C2", "31"}, {"C3", "40"},
                                         {"C4", "41"}, {"C5", "99"}})
        db().execute("INSERT INTO TBRIS VALUES ('01', 'CR', ?, '', ?, '')", {codice, valore});
    // The bounds in use match the rows, so any difference after the save comes from the reload.
    dich().SoglieClassi = {0, 30, 31, 40, 41, 99};
    FTBRIS2 f;
    mostra(f);
    ASSERT_EQ(f.vcr[3]->text().toStdString(), "40");

    // altra changes C3 and the user C1: the six bounds are checked as one set, so an edit of a
    // different bound still conflicts.
    altra->execute("UPDATE TBRIS SET TRVAL = '45' WHERE OCOD = '01' AND TRTIPO = 'CR' AND TRCOD = 'C3'");
    altra->execute("UPDATE AGENZIE SET ORAG = 'IMMOBILIARE SANT''ANTONIO IN LIQUIDAZIONE' WHERE OCOD = '01'");
    riscrivi(f.vcr[1], "25");
    boxes.clear();
    QTest::mouseClick(f.Bconferma, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
    EXPECT_EQ(boxes.lastText(), "Le classi di rischio sono state modificate nel frattempo da un'altra postazione: "
                                "le modifiche non sono state registrate e le classi vengono mostrate come sono ora "
                                "nell'archivio.");
    // C1 keeps 30 and C3 has altra's 45: nothing from here was written.
    EXPECT_EQ(valore("SELECT TRVAL FROM TBRIS WHERE OCOD = '01' AND TRTIPO = 'CR' AND TRCOD = 'C1'") + "|" +
                  valore("SELECT TRVAL FROM TBRIS WHERE OCOD = '01' AND TRTIPO = 'CR' AND TRCOD = 'C3'"),
              "30|45");
    EXPECT_EQ(f.vcr[1]->text().toStdString(), "30");
    EXPECT_EQ(f.vcr[3]->text().toStdString(), "45");
    // The agency read again with the archive: the bounds in use are those
    // the window shows, not the ones this workstation read before.
    EXPECT_EQ(dich().SoglieClassi, (std::array<int, 6>{0, 30, 31, 45, 41, 99}));
    // The agency name is reloaded together with the bounds.
    EXPECT_EQ(f.vrag->text().toStdString(), "IMMOBILIARE SANT'ANTONIO IN LIQUIDAZIONE");

    riscrivi(f.vcr[1], "25");
    boxes.clear();
    QTest::mouseClick(f.Bconferma, Qt::LeftButton);
    // Unlike the other windows, a successful save here shows a confirmation message.
    EXPECT_EQ(boxes.lastText(), "Tabella Classi di rischio aggiornata");
    EXPECT_EQ(valore("SELECT TRVAL FROM TBRIS WHERE OCOD = '01' AND TRTIPO = 'CR' AND TRCOD = 'C1'") + "|" +
                  valore("SELECT TRVAL FROM TBRIS WHERE OCOD = '01' AND TRTIPO = 'CR' AND TRCOD = 'C3'"),
              "25|45");
    // Only C1 changes; altra's 45 stays in the bounds in use.
    EXPECT_EQ(dich().SoglieClassi, (std::array<int, 6>{0, 25, 31, 45, 41, 99}));
}

// The delete button removes only the collaborator shown as it was loaded:
// one the other workstation changed meanwhile stays, the user is told, and
// the window shows it as it now stands (the agency's new name too); deleted
// again, as now shown, it goes.
TEST_F(FinestreDuePostazioniTest, CollaboratorsWindowDeletesOnlyTheCollaboratorShown)
{
    // Two rows, so after 7 goes the window moves on to 8.
    db().execute("INSERT INTO PCOL (OCOD, CCOD, CNOME, CCF, CDATA, CREV, CREVD) VALUES "
                 "('01', '7', 'VERDI LUCA', '', '02/01/2021', 'N', '')");
    db().execute("INSERT INTO PCOL (OCOD, CCOD, CNOME, CCF, CDATA, CREV, CREVD) VALUES "
                 "('01', '8', 'NERI ANNA', '', '02/01/2021', 'N', '')");
    FTABCOL f;
    mostra(f);
    // The name read at opening; the check on delete compares against it.
    ASSERT_EQ(f.vCNOME->text().toStdString(), "VERDI LUCA");

    // Deleted and its code given to another collaborator, the agency renamed.
    altra->execute("DELETE FROM PCOL WHERE CCOD = '7'");
    // Same agency and code, different content: matching the key alone would delete BIANCHI ANNA, a
    // collaborator the user never saw.
    altra->execute("INSERT INTO PCOL (OCOD, CCOD, CNOME, CCF, CDATA, CREV, CREVD) VALUES "
                   "('01', '7', 'BIANCHI ANNA', '', '01/03/2021', 'N', '')");
    altra->execute("UPDATE AGENZIE SET ORAG = 'IMMOBILIARE SANT''ANTONIO IN LIQUIDAZIONE' WHERE OCOD = '01'");
    boxes.clear();
    // Answers the confirmation question, so the delete proceeds to its check.
    boxes.answerNext(vbYes);
    QTest::mouseClick(f.BEliminaProf, Qt::LeftButton);
    // Two messages: the question, then the refusal.
    ASSERT_EQ(boxes.count(), 2) << boxes.lastText();
    EXPECT_EQ(boxes.boxes()[0].text, "Confermi l'Eliminazione del collaboratore: 7 - VERDI LUCA");
    EXPECT_EQ(boxes.boxes()[1].text, "Il collaboratore 7 è stato modificato nel frattempo da un'altra postazione: "
                                     "non è stato eliminato e il collaboratore viene mostrato com'è ora "
                                     "nell'archivio.");
    EXPECT_EQ(boxes.boxes()[1].title, "VEL");
    // Both rows of agency 01 remain.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM PCOL WHERE OCOD = '01'"), 2);
    EXPECT_EQ(f.vCCOD->text().toStdString(), "7");
    // The window now shows the collaborator that holds code 7.
    EXPECT_EQ(f.vCNOME->text().toStdString(), "BIANCHI ANNA");
    EXPECT_EQ(f.vrag->text().toStdString(), "IMMOBILIARE SANT'ANTONIO IN LIQUIDAZIONE");

    boxes.clear();
    boxes.answerNext(vbYes);
    // Deleted as now shown, the check passes.
    QTest::mouseClick(f.BEliminaProf, Qt::LeftButton);
    // Only the confirmation question this time.
    EXPECT_EQ(boxes.count(), 1) << boxes.lastText();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM PCOL WHERE OCOD = '01' AND CCOD = '7'"), 0);
    // After the deletion the window moves to the remaining collaborator.
    EXPECT_EQ(f.vCCOD->text().toStdString(), "8");
}

// The agency's table windows opened with no agency in use (another
// workstation deleted the one this workstation worked on): each says so
// once and shows nothing, not even rows an older program left under an
// empty code; its save says so and writes nothing.
TEST_F(FinestreDuePostazioniTest, TableWindowsOpenedWithNoAgencyReadAndWriteNothing)
{
    // Rows under an empty agency code; a window with no agency must not show or touch them.
    db().execute("INSERT INTO TBRIS (OCOD, TRTIPO, TRCOD, TRDES, TRVAL, TRDEF) VALUES ('', 'A1', '01', 'ORFANA', '1', "
                 "''), ('', 'CR', 'C1', '', '17', '')");
    // An orphan collaborator under the same empty code.
    db().execute("INSERT INTO PCOL (OCOD, CCOD, CNOME, CREV) VALUES ('', 'C9', 'ORFANO', 'N')");
    // No agency in use, as after another workstation deleted it.
    dich().CodAgenzia.clear();
    dich().RagAgenzia.clear();
    // Counts of TBRIS and PCOL rows with empty code as "n|m", compared before and after each save.
    const auto orfane = [this] {
        return valore("SELECT COUNT(*) || '|' || (SELECT COUNT(*) FROM PCOL WHERE OCOD = '') FROM TBRIS "
                      "WHERE OCOD = ''");
    };
    const std::string prima = orfane();
    // Each window comes with a factory and the object name of one box to type into; vcr(1) is the
    // object name of vcr[1].
    const struct {
        const char *nome;
        std::function<std::unique_ptr<QDialog>()> apri;
        const char *casella;
    } finestre[] = {
        {"FTBRIS", [] { return std::unique_ptr<QDialog>(new FTBRIS); }, "vPDES"},
        {"FTABCOL", [] { return std::unique_ptr<QDialog>(new FTABCOL); }, "vCNOME"},
        {"FTBRIS2", [] { return std::unique_ptr<QDialog>(new FTBRIS2); }, "vcr(1)"},
    };
    for (const auto &w : finestre) {
        SCOPED_TRACE(w.nome);
        boxes.clear();
        // A fresh window per case; the unique_ptr destroys it at the end of the iteration.
        const std::unique_ptr<QDialog> f = w.apri();
        mostra(*f);
        // The message on opening is shown once, not once per load.
        ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
        EXPECT_EQ(boxes.lastText(), MsgFinestraSenzaAgenzia);
        // Only windows that have a list named ListV are checked: empty, but with its columns still
        // set up.
        if (auto *lista = f->findChild<QTreeWidget *>("ListV")) {
            EXPECT_EQ(lista->topLevelItemCount(), 0);
            EXPECT_GT(lista->columnCount(), 1);
        }
        // Looked up by object name, since the loop only knows each window as a QDialog.
        auto *casella = f->findChild<QLineEdit *>(w.casella);
        ASSERT_TRUE(casella);
        EXPECT_EQ(casella->text().toStdString(), "");
        riscrivi(casella, "25");
        boxes.clear();
        // All three windows have a save button named Bconferma.
        QTest::mouseClick(f->findChild<QPushButton *>("Bconferma"), Qt::LeftButton);
        ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
        EXPECT_EQ(boxes.lastText(), MsgNessunaAgenzia);
        // The orphan rows were neither changed nor added to.
        EXPECT_EQ(orfane(), prima);
    }
}

} // namespace
