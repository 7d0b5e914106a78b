// The archive windows against rows replaced under them, on SQLite and
// PostgreSQL, driven with real clicks and keys: an import, a restore or
// another user replaces or removes the operation a window shows, then the
// user presses "Registra" (nothing written back, the user told, the window
// shows what the archive holds); the main window reopens its archive after
// an import or a restore; a click on an operation loads each party once; and
// Enter on a question whose "Sì" deletes answers "No".
#include "agencies/backup.h"
#include "agencies/fsalva.h"
#include "common/caricatbris.h"
#include "common/dichiarazioni.h"
#include "common/funzioni.h"
#include "common/listview.h"
#include "customers/f2analista.h"
#include "mainwindow/agenzia_corrente.h"
#include "mainwindow/f0.h"
#include "mainwindow/finestre.h"
#include "operations/f1opera.h"
#include "operations/f4aui.h"
#include "archivio/operazione.h"
#include "operations/registrazione.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "startup/registro_finestre.h"
#include "support/cartella_temporanea.h"
#include "fixture.h"
#include "support/database_motore.h"
#include "support/installati.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace veltest {
namespace {

enum class Motore { SQLite, PostgreSQL };

std::string nomeMotore(const ::testing::TestParamInfo<Motore> &info)
{
    return info.param == Motore::SQLite ? "SQLite" : "PostgreSQL";
}

// Realistic names: 120 characters, accents and the euro sign.
std::string lungo(const std::string &inizio)
{
    std::string s = inizio + " À È É Ì Ò Ù € ";
    while (s.size() < 120)
        s += "X";
    return s;
}

const std::string Agenzia = "IMMOBILIARE CITTÀ DI MONTEPULCIANO & FIGLI S.R.L. €";
const std::string AgenziaImportata = "AGENZIA IMPORTATA DA NUVA SOCIETÀ COOPERATIVA";

class ArchivioSostituitoTest : public ::testing::TestWithParam<Motore> {
protected:
    void SetUp() override
    {
        if (GetParam() == Motore::PostgreSQL)
            VEL_RICHIEDI_POSTGRES();
        vel::db::Connection &c = archivioSuMotore(home.percorso(), GetParam() == Motore::PostgreSQL, "sost",
                                                  (home.percorso() / "VEL.db").string(), schema_, Agenzia);
        auto &d = vel::dich();
        vel::CaricaTBRIS(c, "01");
        for (int i = 1; i <= 6; ++i)
            cliente(i, lungo("CLIENTE " + std::to_string(i)), i == 2 ? lungo("FIRMATARIO") : "");
        d.CodAgenzia = "01";
        d.RagAgenzia = Agenzia;
        vel::CaricaParametriAgenzia("01");
        // The operation the user opens: two buyers, one with a signatory.
        operazione(1, "2106401", lungo("VENDITA APPARTAMENTO"), "|000001", "|000002|000003");
    }

    void TearDown() override
    {
        finestra.reset();
        f0.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        vel::WindowRegistry::clear();
        chiudiArchivioSuMotore(schema_);
    }

    static vel::db::Connection &db() { return *vel::dich().Conn; }
    static long conta(const std::string &sql, const vel::db::Params &p = {})
    {
        return static_cast<long>(db().open(sql, p).field(0).toInt());
    }

    static void cliente(int prog, const std::string &rag, const std::string &firmatario = "")
    {
        char codice[8];
        std::snprintf(codice, sizeof codice, "%06d", prog);
        db().execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG, ACF, ACDFIRD) VALUES ('01', ?, ?, ?, ?, ?)",
                     {prog, std::string(codice), rag, "CF" + std::string(codice), firmatario});
    }
    static void operazione(int prog, const std::string &num, const std::string &des, const std::string &cdv,
                           const std::string &cdc)
    {
        db().execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPDATA, OPDATAV, OPDES, OPNATURA, OPSCOPO, OPRB, "
                     "OPANN, OPLOCAZ, OPCDV, OPCDC, OPCDV1D, OPCDC1D, OPAUI, OPAUIDATA) VALUES ('01', ?, ?, "
                     "'20210305', '05/03/2021', ?, 'Mandato', 'Esigenze di famiglia', '|0|0|0|0|0|0|0|0', '0', "
                     "'0', ?, ?, '', '', '0', '')",
                     {prog, num, des, cdv, cdc});
    }

    // What a Nuva import leaves: the agency's customers, operations and
    // register rows replaced, the imported operation under the same key
    // with another number and parties, and the agency renamed.
    static void importa()
    {
        vel::db::Transaction t(db());
        for (const char *tabella : {"ANAGRAFE", "OPERAZIONI", "REGAUI"})
            db().execute(std::string("DELETE FROM ") + tabella + " WHERE OCOD = '01'");
        for (int i = 1; i <= 4; ++i)
            cliente(i, lungo("IMPORTATO " + std::to_string(i)));
        operazione(1, "2406401", lungo("OPERAZIONE IMPORTATA"), "|000004", "|000001");
        db().execute("UPDATE AGENZIE SET ORAG = ? WHERE OCOD = '01'", {AgenziaImportata});
        t.commit();
    }

    // The restore of `file` through its window over the main window: the
    // file chosen, "Sì" to the question.
    void ripristina(const std::filesystem::path &file)
    {
        vel::dich().ModoSalva = "R";
        vel::dialoghiFile::SceltaFileScriptata scelte(
            [&](const vel::FSalva::RichiestaFile &) { return file.string(); });
        {
            vel::FSalva ripristino(f0.get());
            boxes.answerNext(vel::vbYes);
            ripristino.Bconferma_Click();
            ripristino.Bconferma_Click();
        }
        EXPECT_TRUE(boxes.anyContains("Ripristino terminato")) << boxes.lastText();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    vel::F1OPERA &apriOperazioni()
    {
        finestra = std::make_unique<vel::F1OPERA>();
        finestra->resize(1280, 800);
        finestra->show();
        return *finestra;
    }

    // A press and its release on a row, as the system delivers them: the
    // release waits in the queue while the press is handled.
    static void clicSuRiga(QTreeWidget *lista, QTreeWidgetItem *riga)
    {
        const QPoint punto = lista->visualItemRect(riga).center();
        QWidget *vp = lista->viewport();
        QCoreApplication::postEvent(vp, new QMouseEvent(QEvent::MouseButtonRelease, punto, vp->mapToGlobal(punto),
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, punto);
        QCoreApplication::processEvents();
    }

    // The names in a party grid, signatories and owners included.
    static std::vector<std::string> nomi(const QTreeWidget *t)
    {
        std::vector<std::string> v;
        for (int i = 0; i < t->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *r = t->topLevelItem(i);
            v.push_back(r->text(1).toStdString());
            for (int k = 0; k < r->childCount(); ++k)
                v.push_back(r->child(k)->text(1).toStdString() + " " + r->child(k)->text(2).toStdString());
        }
        return v;
    }

    CartellaTemporanea home{"vel-sostituito"};
    vel::ScriptedMessages boxes;
    std::unique_ptr<vel::F1OPERA> finestra;
    std::unique_ptr<vel::F0> f0;
    std::string schema_;
};

// The window shows operation 2106401; the archive changes under it; the
// user presses "Registra". Nothing is written, the user is told why, and
// the window shows what the archive holds now.
TEST_P(ArchivioSostituitoTest, RegistraNeverWritesBackAnOperationReplacedUnderTheWindow)
{
    struct Caso {
        const char *nome;
        std::function<void()> cambia;
        std::string numeroMostrato;   // after the refusal
    } casi[] = {
        {"Importazione", [] { importa(); }, "2406401"},
        {"RipristinoSenzaLOperazione",
         [] {
             db().execute("DELETE FROM OPERAZIONI WHERE OCOD = '01'");
             operazione(7, "2106409", lungo("OPERAZIONE DEL BACKUP"), "|000005", "|000006");
         },
         "2106409"},
        {"AltroUtenteRinumeraLeParti",
         [] { db().execute("UPDATE OPERAZIONI SET OPCDC = '|000005|000006' WHERE OCOD = '01' AND OPROG = 1"); },
         "2106401"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        db().execute("DELETE FROM OPERAZIONI");
        operazione(1, "2106401", lungo("VENDITA APPARTAMENTO"), "|000001", "|000002|000003");
        vel::F1OPERA::RigaCorrente = 0;
        auto &f = apriOperazioni();
        ASSERT_EQ(f.vOPNUM->text().toStdString(), "2106401");
        c.cambia();
        const std::string prima = fotografia(db());
        f.vOPDES->setFocus();
        // A description the documents print whole: what refuses the save is
        // the archive alone.
        f.vOPDES->selectAll();
        QTest::keyClicks(f.vOPDES, "VENDITA APPARTAMENTO MODIFICATA");
        boxes.clear();
        QTest::mouseClick(f.bRegistra1, Qt::LeftButton);
        EXPECT_EQ(fotografia(db()), prima);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI WHERE OPNUM = '2106401' AND OPCDC = '|000002|000003'"), 0);
        ASSERT_GE(boxes.count(), 1);
        EXPECT_EQ(boxes.boxes().front().text, vel::Operazioni::MessaggioSostituita("2106401"));
        EXPECT_EQ(f.vOPNUM->text().toStdString(), c.numeroMostrato);
        // What is shown now is saved as it is.
        boxes.clear();
        QTest::mouseClick(f.bRegistra1, Qt::LeftButton);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
        finestra.reset();
    }
}

// Nor does the delete command remove or annul the operation that took the
// place of the one shown.
TEST_P(ArchivioSostituitoTest, DeleteNeverRemovesTheOperationThatReplacedTheOneShown)
{
    auto &f = apriOperazioni();
    ASSERT_EQ(f.vOPNUM->text().toStdString(), "2106401");
    importa();
    const std::string prima = fotografia(db());
    boxes.clear();
    boxes.answerNext(vel::vbYes);
    f.Elimina();
    EXPECT_EQ(fotografia(db()), prima);
    // Told in the delete's words: the user saved nothing.
    EXPECT_EQ(boxes.lastText(), vel::Operazioni::MessaggioEliminazioneSparita("2106401", false));
    EXPECT_EQ(f.vOPNUM->text().toStdString(), "2406401");
}

// The registration tab of an operation whose registration was replaced by
// an import is not written back either.
TEST_P(ArchivioSostituitoTest, RegistrationReplacedUnderTheTabIsNotWrittenBack)
{
    db().execute("UPDATE OPERAZIONI SET OPAUI = '1', OPAUIDATA = '20210305', OPAUIDATAV = '05/03/2021'");
    db().execute("INSERT INTO REGAUI (OCOD, RPROG, RNUM, OPNUM, RDT, RDTV, RDTI, RDTIV, RCS, RCSD, RDIV, RTIPOD, "
                 "RCAU, RIMP, RIMPC, RTMP, RCDV, RCDC) VALUES ('01', 7, '2106401', '2106401', '20210305', "
                 "'05/03/2021', '20210305', '05/03/2021', '0', 'Mai modificata', '242', '0=Normale', "
                 "'8202 Contratto DEFINITIVO', 150000, 0, 'BONIFICO', '|000001', '|000002|000003')");
    auto &f = apriOperazioni();
    f.ImpostaBottoni(3);
    ASSERT_EQ(f.reg->VRPROG->text().toStdString(), "7");
    // Another registration takes the row's place, as a restore would put it.
    db().execute("UPDATE REGAUI SET RNUM = '2106405', RCDV = '|000006' WHERE RPROG = 7");
    const std::string prima = fotografia(db());
    boxes.clear();
    QTest::mouseClick(f.reg->bregistraAUI, Qt::LeftButton);
    EXPECT_EQ(fotografia(db()), prima);
    EXPECT_TRUE(boxes.anyContains("non è più nell'archivio come era stata caricata")) << boxes.lastText();
}

// With the main window: an import (and a restore) closes the open archive
// windows and opens the one in use again, under the agency's present name,
// showing what the archive holds; "Registra" then writes only that.
TEST_P(ArchivioSostituitoTest, AfterAnImportOrARestoreTheOpenWindowShowsTheArchiveAsItIs)
{
    vel::RegistraFinestre();
    f0 = std::make_unique<vel::F0>();
    f0->resize(1280, 800);
    f0->show();
    auto &d = vel::dich();
    d.FormAttivo = "F1OPERA";
    ASSERT_TRUE(f0->ApriArchivio("F1OPERA"));
    auto *op = dynamic_cast<vel::F1OPERA *>(f0->archivio("F1OPERA"));
    ASSERT_TRUE(op);
    ASSERT_EQ(op->vOPNUM->text().toStdString(), "2106401");

    // The backup the restore will put back: the archive as it is now.
    const auto file = home.percorso() / "SAVE_01.VEL";
    vel::Salvataggio::ScriviBackup(db(), "01", file, vel::Salvataggio::SeparatoreNormale, false);

    importa();
    vel::ArchivioCambiato();   // what the utilities window calls after the import
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    op = dynamic_cast<vel::F1OPERA *>(f0->archivio("F1OPERA"));
    ASSERT_TRUE(op);
    EXPECT_EQ(d.RagAgenzia, AgenziaImportata);
    EXPECT_TRUE(op->windowTitle().toStdString().find(AgenziaImportata) != std::string::npos)
        << op->windowTitle().toStdString();
    EXPECT_EQ(op->vOPNUM->text().toStdString(), "2406401");
    boxes.clear();
    QTest::mouseClick(op->bRegistra1, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI WHERE OPNUM = '2106401'"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI"), 1);

    // The restore, through its window: the file chosen, "Sì" to the question.
    ripristina(file);
    op = dynamic_cast<vel::F1OPERA *>(f0->archivio("F1OPERA"));
    ASSERT_TRUE(op);
    EXPECT_EQ(d.RagAgenzia, Agenzia);
    EXPECT_TRUE(op->windowTitle().toStdString().find(Agenzia) != std::string::npos);
    EXPECT_EQ(op->vOPNUM->text().toStdString(), "2106401");
    boxes.clear();
    QTest::mouseClick(op->bRegistra1, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI WHERE OPNUM = '2406401'"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI WHERE OPNUM = '2106401' AND OPCDC = '|000002|000003'"), 1);
}

// A program folder without an agency: the start page opens the agencies
// window; a restore brings an agency back. The agency becomes current and
// the main window shows its operations, under its name, as the start page
// would.
TEST_P(ArchivioSostituitoTest, ARestoreIntoAFolderWithoutAnAgencyShowsTheRestoredAgency)
{
    const auto file = home.percorso() / "SAVE_01.VEL";
    vel::Salvataggio::ScriviBackup(db(), "01", file, vel::Salvataggio::SeparatoreNormale, false);
    for (const char *tabella : {"OPERAZIONI", "ANAGRAFE", "TBRIS", "AGENZIE"})
        db().execute(std::string("DELETE FROM ") + tabella + " WHERE OCOD = '01'");
    vel::NessunaAgenziaCorrente();

    vel::RegistraFinestre();
    f0 = std::make_unique<vel::F0>();
    f0->resize(1280, 800);
    f0->show();
    f0->Entra();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(f0->archivio("FAGENZIA"));
    ASSERT_EQ(f0->archivio("F1OPERA"), nullptr);

    auto &d = vel::dich();
    ripristina(file);
    EXPECT_EQ(d.CodAgenzia, "01");
    EXPECT_EQ(d.RagAgenzia, Agenzia);
    auto *op = dynamic_cast<vel::F1OPERA *>(f0->archivio("F1OPERA"));
    ASSERT_TRUE(op) << f0->windowTitle().toStdString();
    EXPECT_TRUE(op->isVisible());
    EXPECT_NE(op->windowTitle().toStdString().find(Agenzia), std::string::npos) << op->windowTitle().toStdString();
    EXPECT_EQ(op->vOPNUM->text().toStdString(), "2106401");
    EXPECT_EQ(d.FormAttivo, "F1OPERA");
}

// A click on an operation of the list shows each buyer, seller and
// signatory once, whichever row was current before.
TEST_P(ArchivioSostituitoTest, AClickOnAnOperationShowsEachPartyOnce)
{
    operazione(2, "2106402", lungo("LOCAZIONE NEGOZIO"), "|000004", "|000005|000006|000002");
    auto &f = apriOperazioni();
    ASSERT_EQ(f.IGOPE->topLevelItemCount(), 2);
    const std::vector<std::string> compratori1 = {lungo("CLIENTE 2"), "Firmatario " + lungo("FIRMATARIO"),
                                                 lungo("CLIENTE 3")};
    const std::vector<std::string> compratori2 = {lungo("CLIENTE 5"), lungo("CLIENTE 6"), lungo("CLIENTE 2"),
                                                 "Firmatario " + lungo("FIRMATARIO")};
    // The list opens on the highest number, 2106402; click the other row,
    // then back, then the current row again.
    for (int riga : {1, 0, 0, 1}) {
        SCOPED_TRACE(riga);
        clicSuRiga(f.IGOPE, f.IGOPE->topLevelItem(riga));
        const bool seconda = f.IGOPE->topLevelItem(riga)->text(1) == "2106402";
        EXPECT_EQ(nomi(f.IGCOM), seconda ? compratori2 : compratori1);
        EXPECT_EQ(nomi(f.IGVEN), std::vector<std::string>{lungo(seconda ? "CLIENTE 4" : "CLIENTE 1")});
    }
}

// Enter on a question whose "Sì" deletes data answers "No": the real box,
// a real key.
TEST_P(ArchivioSostituitoTest, EnterOnADeletingQuestionDeletesNothing)
{
    db().execute("INSERT INTO REGAUI (OCOD, RPROG, RNUM, OPNUM, RDT, RDTV, RDTI, RDTIV, RCS, RCSD, RDIV, RTIPOD, "
                 "RCAU, RIMP, RIMPC, RTMP, RCDV, RCDC) VALUES ('01', 7, '2106401', '2106401', '20210305', "
                 "'05/03/2021', '20210305', '05/03/2021', '0', 'Mai modificata', '242', '0=Normale', "
                 "'8202 Contratto DEFINITIVO', 150000, 0, 'BONIFICO', '|000001', '|000002|000003')");
    std::unique_ptr<QWidget> altra;
    struct Caso {
        const char *nome;
        std::function<void()> chiede;
    } casi[] = {
        {"EliminaOperazione", [&] { apriOperazioni().Elimina(); }},
        {"TogliCompratore",
         [&] {
             auto &f = apriOperazioni();
             f.IGCOM->setCurrentItem(f.IGCOM->topLevelItem(0));
             QTest::mouseClick(f.cmdax[6], Qt::LeftButton);
         }},
        {"AnnullaRegistrazione",
         [&] {
             auto *r = new vel::F4AUI;
             altra.reset(r);
             r->Elimina();
         }},
        {"EliminaAnagrafica",
         [&] {
             auto *a = new vel::F2ANALISTA;
             altra.reset(a);
             a->Elimina();
         }},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const std::string prima = fotografia(db());
        const long clienti = conta("SELECT COUNT(*) FROM ANAGRAFE");
        vel::setMessageService(nullptr);
        QString domanda;
        bool vista = false;
        std::function<void()> premi = [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) {
                QTimer::singleShot(10, premi);
                return;
            }
            vista = true;
            domanda = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        };
        QTimer::singleShot(0, premi);
        c.chiede();
        EXPECT_TRUE(vista);
        EXPECT_TRUE(domanda.startsWith("Confermi") || domanda.startsWith("Per questa")) << domanda.toStdString();
        EXPECT_EQ(fotografia(db()), prima);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM ANAGRAFE"), clienti);
        finestra.reset();
        altra.reset();
        boxes.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Motori, ArchivioSostituitoTest, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         nomeMotore);

} // namespace
} // namespace veltest
