// The record dialog, the list window, the outside list check and the
// customer check list.
#include "fixture.h"

#include "archivio/anagrafica.h"

#include "customers/f9ana.h"
#include "customers/fanomc.h"
#include "customers/registra_clienti.h"
#include "mainwindow/finestre.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <fstream>

using vel::EditorAnagrafica;

namespace veltest {

namespace {
// Collects column 4 of each top-level row in list order, the column the tests compare with
// customer names.
std::vector<std::string> nomiInLista(const QTreeWidget *g)
{
    std::vector<std::string> v;
    for (int i = 0; i < g->topLevelItemCount(); ++i)
        v.push_back(g->topLevelItem(i)->text(4).toStdString());
    return v;
}
} // namespace

// ---- Record dialog ----------------------------------------------------------------

TEST_F(ClientiTest, DialogNewCustomerStoredAtOnceAndEscHandsNothingBack)
{
    // FormAttivo is set beforehand so that the dialog can be seen taking it over and handing it
    // back on Esc.
    auto &d = vel::dich();
    d.FormAttivo = "F1OPERA";
    d.DataOperazione = "10/03/2021";
    {
        // With no AnaCod set, the dialog opens a new customer: its row is written to ANAGRAFE at
        // once, under 000001 on this empty archive, and AnaCod names it.
        vel::F9ANA f;
        EXPECT_EQ(d.FormAttivo, "F9ANA");
        EXPECT_EQ(f.windowTitle().toStdString(), "Immissione Nuova Anagrafica - Codice 000001");
        EXPECT_EQ(conta("SELECT COUNT(*) FROM ANAGRAFE WHERE ACOD = '000001'"), 1);
        EXPECT_EQ(testo(f.editor()->vAIDT), "10/03/2021");
        EXPECT_EQ(d.AnaCod, "000001");
        // Esc goes to the name field, as a user's key would, and must reject the dialog and
        // restore the previous FormAttivo.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(f.editor()->varag, &esc);
        EXPECT_EQ(f.result(), QDialog::Rejected);
        EXPECT_EQ(d.FormAttivo, "F1OPERA");
    }
    // Once the dialog is gone, the code handed back is empty and the blank row is purged, so the
    // archive is empty again.
    EXPECT_EQ(d.AnaCod, "");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ANAGRAFE"), 0);
}

TEST_F(ClientiTest, DialogEnterSavesValidRecordAndStaysOnInvalidOne)
{
    auto &d = vel::dich();
    d.DataOperazione = "10/03/2021";
    vel::F9ANA f;
    QKeyEvent invio(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Enter on an empty form must stop at the name check, leaving the dialog open.
    QCoreApplication::sendEvent(f.editor()->vacf, &invio);
    EXPECT_EQ(boxes.lastText(), "Ragione Sociale/Nome Cognome non valido.");
    EXPECT_NE(f.result(), QDialog::Accepted);

    compila(*f.editor());
    QCoreApplication::sendEvent(f.editor()->vacf, &invio);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE ACOD = '000001'"), "ROSSI MARIA");
    // A complete record is stored with AERR set to N.
    EXPECT_EQ(valore("SELECT AERR FROM ANAGRAFE WHERE ACOD = '000001'"), "N");
    EXPECT_EQ(d.AnaCod, "000001");
    EXPECT_EQ(d.AnaRag, "ROSSI MARIA");
}

// The blank row of a new customer is purged by another user's customer list
// and its key given to that user's customer: the dialog's save leaves that
// customer alone and stores its own under a fresh code, saying so.
TEST_F(ClientiTest, DialogSaveNeverOverwritesTheCustomerThatTookItsBlankRow)
{
    auto &d = vel::dich();
    d.DataOperazione = "10/03/2021";
    vel::F9ANA f;
    ASSERT_EQ(testo(f.editor()->vACOD), "000001");
    // Another user's list purges the blank row and a new BIANCHI LUCA takes APROG 1 and code
    // 000001, the same key the dialog reserved.
    vel::Anagrafe::EliminaVuote(db(), "01");
    cliente("01", 1, "000001", "BIANCHI LUCA");

    compila(*f.editor());
    QKeyEvent invio(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(f.editor()->vacf, &invio);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // BIANCHI LUCA keeps his row; the dialog's customer moves to the next free code, 000002, and
    // the user is told under the title Nuova Anagrafica.
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE APROG = 1"), "BIANCHI LUCA");
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE ACOD = '000002'"), "ROSSI MARIA");
    EXPECT_EQ(boxes.lastTitle(), "Nuova Anagrafica");
    EXPECT_TRUE(boxes.anyContains("000002"));
    EXPECT_EQ(d.AnaCod, "000002");
    EXPECT_EQ(d.AnaRag, "ROSSI MARIA");
}

TEST_F(ClientiTest, DialogOpensOnNamedCustomerWithLayoutAndSizeRule)
{
    cliente("01", 4, "000004", "ACME SRL", "12345678901");
    // ATP PNF gives tab 2 the caption FIRMATARIO, enables tab 3, disables tab 1 and labels the
    // name field Ragione Sociale.
    db().execute("UPDATE ANAGRAFE SET ATP = 'PNF'");
    vel::dich().AnaCod = "000004";
    vel::F9ANA f;
    EXPECT_EQ(f.windowTitle().toStdString(), "DETTAGLIO ANAGRAFICA: ACME SRL");
    EditorAnagrafica *e = f.editor();
    EXPECT_EQ(e->AnaTab->tabText(2).toStdString(), "FIRMATARIO");
    EXPECT_TRUE(e->AnaTab->isTabEnabled(3));
    EXPECT_FALSE(e->AnaTab->isTabEnabled(1));
    EXPECT_EQ(e->LabTP->text().toStdString(), "Ragione Sociale");
    f.resize(500, 200);
    // A width below Larghezza is raised to it; when the width is already larger, the height of 900
    // is kept as given.
    f.Dimensiona();
    EXPECT_EQ(f.width(), vel::F9ANA::Larghezza);
    f.resize(vel::F9ANA::Larghezza + 100, 900);
    f.Dimensiona();
    EXPECT_EQ(f.height(), 900);

    // The hook replaces the table search and checks that ANAPO is the table asked for; the role
    // field ends up AMMINISTRATORE DELEGATO whatever it held before.
    vel::Funzioni::setCercaTabellaHook([](const std::string &t) {
        EXPECT_EQ(t, "ANAPO");
        return std::vector<std::string>{"000007", "BIANCHI"};
    });
    e->VAFIRLEGAME->setText("ALTRO");
    e->RFIR_Click();
    EXPECT_EQ(testo(e->VAFIRLEGAME), "AMMINISTRATORE DELEGATO");
}

TEST_F(ClientiTest, LookupNewCustomerButtonOpensDialogThroughRegistration)
{
    // The registry is cleared before and after, so only this registration is checked and none
    // leaks into other tests.
    vel::WindowRegistry::clear();
    vel::RegistraFinestreClienti();
    EXPECT_TRUE(vel::WindowRegistry::hasArchive("F2ANALISTA"));
    EXPECT_TRUE(vel::WindowRegistry::hasDialog("F9ANA"));
    EXPECT_TRUE(vel::WindowRegistry::hasDialog("FANOMC"));
    vel::WindowRegistry::clear();
}

// ---- List window -----------------------------------------------------------------------

TEST_F(ClientiTest, ListWindowPurgesBlanksAndListsOnlyItsAgency)
{
    // Rows 2 and 6 have no name and no fiscal code; only agency 01's blank row is purged, so 01
    // keeps 3 rows and 02 keeps its 2.
    cliente("01", 1, "000001", "ROSSI", "");
    cliente("01", 2, "000002", "", "");
    cliente("01", 3, "000003", "BIANCHI");
    cliente("01", 4, "000004", "ROSSINI");
    cliente("02", 5, "000005", "ROSSO ALTRA AGENZIA");
    cliente("02", 6, "000006", "", "");
    vel::F2ANALISTA w;
    EXPECT_EQ(vel::dich().FormAttivo, "F2ANALISTA");
    EXPECT_EQ(w.windowTitle().toStdString(), "Release 2.7.53 - 25 Novembre 2021 LISTA ANAGRAFICHE  Agenzia: AGENZIA 01");
    // The list is in name order, holds only agency 01, and its first row is loaded in the editor.
    EXPECT_EQ(nomiInLista(w.IGANA), (std::vector<std::string>{"BIANCHI", "ROSSI", "ROSSINI"}));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ANAGRAFE WHERE OCOD = '01'"), 3);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ANAGRAFE WHERE OCOD = '02'"), 2);
    EXPECT_TRUE(w.IGANA->isColumnHidden(0));
    EXPECT_TRUE(w.IGANA->isColumnHidden(1));
    EXPECT_EQ(testo(w.editor()->varag), "BIANCHI");

    // ROS matches names starting with it; percent and underscore match nothing, so they are taken
    // literally, and a quote or a text closing the condition breaks nothing and matches nothing.
    struct {
        const char *cerca;
        std::vector<std::string> nomi;
    } casi[] = {
        {"ROS", {"ROSSI", "ROSSINI"}},
        {"%", {}},
        {"'", {}},
        {"') OR (ARAG LIKE '", {}},
        {"_", {}},
    };
    for (const auto &c : casi) {
        // ricerca belongs to the fixture and is read by Lista, so it is set before each refresh.
        ricerca = c.cerca;
        w.Lista();
        EXPECT_EQ(nomiInLista(w.IGANA), c.nomi) << c.cerca;
    }
}

// On an empty agency the editor starts a new customer at 000001 dated with the fixture's operation
// date.
TEST_F(ClientiTest, ListWindowOnEmptyAgencyBeginsNewCustomerAndSavesIt)
{
    vel::F2ANALISTA w;
    EXPECT_EQ(w.IGANA->topLevelItemCount(), 0);
    EXPECT_EQ(testo(w.editor()->vACOD), "000001");
    EXPECT_EQ(testo(w.editor()->vAIDT), "18/03/2021");
    compila(*w.editor());
    w.Registra();
    ASSERT_EQ(w.IGANA->topLevelItemCount(), 1);
    // After saving, column 0 holds APROG 1 and CodSoggetto follows it.
    EXPECT_EQ(w.IGANA->currentItem()->text(0), "1");
    EXPECT_EQ(vel::dich().CodSoggetto, "1");
    EXPECT_EQ(w.IGANA->topLevelItem(0)->text(8).toStdString(), "  ");
}

// The panel's new customer and one made meanwhile in a nested dialog.
TEST_F(ClientiTest, PanelNewCustomerDoesNotOverwriteDialogCustomer)
{
    // PRIMO takes 000001, so the panel's new customer reserves 000002; the nested dialog is also
    // offered 000002 and saves it first.
    cliente("01", 1, "000001", "PRIMO");
    vel::F2ANALISTA w;
    w.NuovoRec();
    EXPECT_EQ(testo(w.editor()->vACOD), "000002");
    vel::dich().DataOperazione = "10/03/2021";
    {
        vel::F9ANA f(&w);
        EXPECT_EQ(testo(f.editor()->vACOD), "000002");
        compila(*f.editor());
        f.editor()->varag->setText("DAL DIALOGO");
        ASSERT_TRUE(f.Salva());
    }
    compila(*w.editor());
    w.editor()->varag->setText("DAL PANNELLO");
    w.Registra();
    // The panel's save finds 000002 taken and stores its customer under 000003, telling the user.
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE ACOD = '000002'"), "DAL DIALOGO");
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE ACOD = '000003'"), "DAL PANNELLO");
    EXPECT_TRUE(boxes.anyContains("000003"));
    EXPECT_EQ(testo(w.editor()->varag), "DAL PANNELLO");
}

// The list window's save of a customer another user's renumbering moved
// (saved under its new code, the user told, no second customer under the
// old code) or deleted meanwhile (nothing written back, the user told, the
// list shows the archive).
TEST_F(ClientiTest, ListWindowSaveFollowsARenumberedCustomerAndNeverRecreatesADeletedOne)
{
    for (const bool rinumerato : {true, false}) {
        SCOPED_TRACE(rinumerato ? "rinumerato" : "eliminato");
        // Each pass empties the table so both cases start from one new customer at 000001.
        db().execute("DELETE FROM ANAGRAFE");
        vel::F2ANALISTA w;
        w.show();
        compila(*w.editor());
        w.Registra();
        ASSERT_EQ(testo(w.editor()->vACOD), "000001");
        w.editor()->varindi->setText("VIA MILANO 2");
        if (rinumerato) {
            // Adding 136 moves APROG 1 to 137 and builds ACOD as 000 followed by 137, giving
            // 000137.
            db().execute("UPDATE ANAGRAFE SET APROG = APROG + 136, ACOD = '000' || CAST(APROG + 136 AS VARCHAR(6))");
        } else {
            // In the deleted case another customer, 000005, is the only row, so the list refresh
            // must show just that one.
            db().execute("DELETE FROM ANAGRAFE");
            cliente("01", 5, "000005", "ALTRO CLIENTE");
        }
        boxes.clear();
        // The save button is clicked, so the same path as a user's save is taken.
        QTest::mouseClick(w.editor()->bRegistra1[0], Qt::LeftButton);
        EXPECT_EQ(valore("SELECT COUNT(*) FROM ANAGRAFE WHERE ACOD = '000001'"), "0");
        EXPECT_EQ(valore("SELECT COUNT(*) FROM ANAGRAFE"), "1");
        if (rinumerato) {
            EXPECT_EQ(boxes.lastText(), "Il codice 000001 di questa anagrafica è stato cambiato nel frattempo da una "
                                        "rinumerazione: l'anagrafica viene registrata con il codice 000137.");
            EXPECT_EQ(valore("SELECT ARINDI FROM ANAGRAFE WHERE ACOD = '000137'"), "VIA MILANO 2");
            EXPECT_EQ(testo(w.editor()->vACOD), "000137");
        } else {
            EXPECT_EQ(boxes.lastText(), vel::Anagrafe::MessaggioAnagraficaSparita("000001", "ROSSI MARIA"));
            ASSERT_EQ(w.IGANA->topLevelItemCount(), 1);
            EXPECT_EQ(testo(w.editor()->vACOD), "000005");
        }
    }
}

// The question before a deletion, the refusal shown, and the list after.
TEST_F(ClientiTest, DeletionAsksFirstAndShowsTheRefusal)
{
    // The OPERAZIONI row names customer 000001 in OPCDC, which ties it to an operation and makes
    // its deletion refused.
    cliente("01", 1, "000001", "IN OPERAZIONE");
    cliente("01", 3, "000003", "LIBERO");
    db().execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPCDV, OPCDC, OPANN) VALUES ('01', 1, '2107701', '', '|000001', '1')");
    vel::F2ANALISTA w;
    // CodSoggetto points at customer 3 so that its deletion can be seen clearing it.
    vel::dich().CodSoggetto = "3";
    struct {
        const char *prog;
        int risposta;
        const char *rifiuto;
        long restano;
    } casi[] = {
        {"1", vel::vbYes, "L'anagrafica selezionata è collegata a OPERAZIONI. Cancellazione impossibile", 2},
        {"3", vel::vbNo, nullptr, 2},
        {"3", vel::vbYes, nullptr, 1},
    };
    for (const auto &c : casi) {
        // Each case loads the customer by APROG, and the loaded name is what the question must
        // quote.
        w.editor()->vAPROG->setText(c.prog);
        ASSERT_TRUE(w.Dettaglio());
        const std::string nome = testo(w.editor()->varag);
        boxes.clear();
        boxes.answerNext(c.risposta);
        w.Elimina();
        EXPECT_EQ(boxes.boxes()[0].text, "Confermi l'Eliminazione DEFINITIVA di \r\n" + nome + "?");
        EXPECT_EQ(boxes.boxes()[0].title, "Richiesta conferma");
        if (c.rifiuto) {
            ASSERT_EQ(boxes.count(), 2);
            EXPECT_EQ(boxes.lastText(), c.rifiuto);
            // A refusal asks nothing: the program's own title.
            EXPECT_EQ(boxes.lastTitle(), "VEL");
        } else {
            EXPECT_EQ(boxes.count(), 1);
        }
        EXPECT_EQ(conta("SELECT COUNT(*) FROM ANAGRAFE WHERE OCOD = '01'"), c.restano) << c.prog;
    }
    // Deleting customer 3 empties CodSoggetto and leaves only the customer tied to an operation in
    // the list.
    EXPECT_EQ(vel::dich().CodSoggetto, "");
    EXPECT_EQ(nomiInLista(w.IGANA), (std::vector<std::string>{"IN OPERAZIONE"}));
}

// ---- Outside list check ------------------------------------------------------------------

class ControlloListaTest : public ClientiTest {
protected:
    void SetUp() override
    {
        ClientiTest::SetUp();
        // The stub program is placed under the home folder at VORN/vorn and empties or creates the
        // file named by its third argument, so a result file exists after a run.
        stub = home.percorso() / "VORN" / "vorn";
        std::filesystem::create_directories(stub.parent_path());
        std::ofstream(stub) << "#!/bin/sh\n: > \"$3\"\n";
        // Full owner permissions make the script executable.
        std::filesystem::permissions(stub, std::filesystem::perms::owner_all);
    }
    std::filesystem::path stub;
};

TEST_F(ControlloListaTest, RunsProgramWithArgumentVectorAndOpensResult)
{
    vel::dich().LocalitaAgenzia = "";
    EditorAnagrafica e(EditorAnagrafica::Modo::Pannello);
    e.vACOD->setText("000001");
    e.varag->setText("ROSSI MARIO ");
    e.ControlloLista();
    const auto cartella = std::filesystem::path(vel::dich().DirAllegati) / "OP01A000001";
    const auto file = cartella / "VERIFICA_ROSSI MARIO.PDF";
    ASSERT_EQ(launcher.eseguiti.size(), 1u);
    // Arguments are the program, agency code, name as typed, result path, V, and agency name
    // joined to the empty locality; the file name drops the name's trailing space.
    EXPECT_EQ(launcher.eseguiti[0],
              (std::vector<std::string>{stub.string(), "01", "ROSSI MARIO ", file.string(), "V", "AGENZIA 01 - "}));
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(launcher.aperti, std::vector<std::string>{file.string()});
}

TEST_F(ControlloListaTest, NameCannotShiftArgumentsOrLeaveFolder)
{
    EditorAnagrafica e(EditorAnagrafica::Modo::Pannello);
    e.vACOD->setText("000001");
    // Comma, quote, parent-folder steps and an option-like word must stay one argument, leaving
    // exactly six.
    e.varag->setText("A,B ../../../x\" --opzione");
    e.ControlloLista();
    ASSERT_EQ(launcher.eseguiti.size(), 1u);
    ASSERT_EQ(launcher.eseguiti[0].size(), 6u);
    EXPECT_EQ(launcher.eseguiti[0][2], "A,B ../../../x\" --opzione");
    const std::filesystem::path risultato = launcher.eseguiti[0][3];
    EXPECT_EQ(risultato.parent_path(), std::filesystem::path(vel::dich().DirAllegati) / "OP01A000001");
    EXPECT_TRUE(std::filesystem::exists(risultato));

    // A code that climbs out of the attachments folder stops the run: no second execution is
    // recorded.
    e.vACOD->setText("../..");
    e.ControlloLista();
    EXPECT_EQ(launcher.eseguiti.size(), 1u);
}

TEST_F(ControlloListaTest, EmptyNameAndMissingProgramAreReported)
{
    EditorAnagrafica e(EditorAnagrafica::Modo::Pannello);
    e.vACOD->setText("000001");
    // Starting on tab 2 shows that the empty-name message brings the user back to tab 0.
    e.AnaTab->setCurrentIndex(2);
    e.ControlloLista();
    EXPECT_EQ(boxes.lastText(), "Selezionare una anagrafica da controllare");
    EXPECT_EQ(e.AnaTab->currentIndex(), 0);

    // Without the program the user is told it is not installed and nothing runs, though the
    // attachment folder is already created.
    std::filesystem::remove(stub);
    e.varag->setText("ROSSI");
    e.ControlloLista();
    EXPECT_TRUE(boxes.anyContains("non è installato"));
    EXPECT_TRUE(launcher.eseguiti.empty());
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(vel::dich().DirAllegati) / "OP01A000001"));
}

// ---- Customer check list -------------------------------------------------------------------

TEST_F(ClientiTest, CustomerCheckListShowsFixedTextsAndForgetsTicks)
{
    vel::FANOMC f;
    EXPECT_EQ(f.windowTitle().toStdString(), "Check List INDICATORI DI ANOMALIA (Cliente)");
    // Check is indexed from 1 here, matching the numbers in the texts.
    EXPECT_EQ(f.Check[1]->text().toStdString(),
              "1. Il cliente fornisce informazioni palesemente inesatte, incomplete ovvero false ");
    EXPECT_EQ(f.Check[7]->text().toStdString(),
              "7. Il cliente opera in Stati diversi dai paesi terzi con regime equivalente");
    EXPECT_TRUE(f.Text1->toPlainText().startsWith("    Australia\n"));
    EXPECT_TRUE(f.Text2->toPlainText().endsWith("    Saba \n"));
    EXPECT_EQ(f.NomeCli->text(), "");
    f.show();
    EXPECT_FALSE(f.CmdHelp->isVisible());
    // A tick made and then the window closed must not show up in a new check list.
    f.Check[3]->setChecked(true);
    f.CmdChiudi_Click();
    vel::FANOMC g;
    EXPECT_FALSE(g.Check[3]->isChecked());
}

} // namespace veltest
