// Two workstations on one database, on SQLite and on PostgreSQL, met through
// the real windows at 1280 x 800: this workstation's window shows a record,
// the other workstation (a connection of its own) changes and saves it, and
// the user here edits another field and presses the save button. Nothing is
// written over the other workstation's change, the user is told in one
// sentence, and the window shows the record as it now stands; the user's
// edit made again on it is then saved beside the other's. A delete asked
// while the other workstation registers the operation goes likewise.
#include "archivio/anagrafica.h"
#include "archivio/operazione.h"
#include "archivio/registro.h"
#include "archivio/riga_caricata.h"
#include "common/errori.h"
#include "common/codice_fiscale.h"
#include "common/dichiarazioni.h"
#include "customers/editor_anagrafica.h"
#include "customers/f2analista.h"
#include "customers/f9ana.h"
#include "mainwindow/agenzia_corrente.h"
#include "mainwindow/f0.h"
#include "operations/f1opera.h"
#include "operations/f4aui.h"
#include "operations/registrazione.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "support/cartella_temporanea.h"
#include "support/database_motore.h"
#include "support/installati.h"
#include "support/mentre_chiede.h"
#include "support/principale_finta.h"
#include "support/principale_in_prova.h"
#include "support/tabella_tenuta.h"
#include "fixture.h"
#include "istruzioni_contate.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace veltest {
namespace {

enum class Motore { SQLite, PostgreSQL };

std::string nomeMotore(const ::testing::TestParamInfo<Motore> &info)
{
    return info.param == Motore::SQLite ? "SQLite" : "PostgreSQL";
}

namespace O = vel::Operazioni;
namespace R = vel::RegistroAUI;
namespace A = vel::Anagrafe;

// A realistic long text: 120 characters, accents, apostrophes and the euro sign.
std::string lungo(const std::string &inizio)
{
    std::string s = inizio + " DELL'ARCIPRETE À È É Ì Ò Ù € ";
    while (s.size() < 120)
        s += "X";
    return s;
}

// The operation's description leaves room for what the user adds to it:
// the box takes no more than the 77 characters the documents print.
const std::string Descrizione = "VENDITA APPARTAMENTO DELL'ARCIPRETE À È É Ì Ò Ù €";

class DuePostazioniTest : public ::testing::TestWithParam<Motore> {
protected:
    void SetUp() override
    {
        if (GetParam() == Motore::PostgreSQL)
            VEL_RICHIEDI_POSTGRES();
        vel::db::Connection &c = archivioSuMotore(home.percorso(), GetParam() == Motore::PostgreSQL, "duep", file(),
                                                  schema_, lungo("IMMOBILIARE CITTÀ DI MONTEPULCIANO"));
        auto &d = vel::dich();
        // The operation's risk tables: five answers each.
        for (int t = 1; t <= 8; ++t)
            for (int r = 1; r <= 5; ++r)
                c.execute("INSERT INTO TBRIS (OCOD, TRTIPO, TRCOD, TRDES, TRVAL, TRDEF) VALUES ('01', ?, ?, ?, ?, ?)",
                          {"B" + std::to_string(t), "0" + std::to_string(r),
                           "Risposta " + std::to_string(r) + " all'aspetto B" + std::to_string(t), std::to_string(r),
                           r == 1 ? "Default" : ""});
        for (int i = 1; i <= 3; ++i)
            c.execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG, ACF) VALUES ('01', ?, ?, ?, ?)",
                      {i, "00000" + std::to_string(i), lungo("CLIENTE " + std::to_string(i)),
                       "CF" + std::to_string(i)});
        c.execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPDATA, OPDATAV, OPDES, OPNATURA, OPSCOPO, OPRB, "
                  "OPANN, OPLOCAZ, OPCDV, OPCDC, OPCDV1D, OPCDC1D, OPAUI, OPAUIDATA) VALUES ('01', 1, '2106401', "
                  "'20210305', '05/03/2021', ?, 'Mandato', 'Esigenze di famiglia', '|0|0|0|0|0|0|0|0', '0', '0', "
                  "'|000001', '|000002', '', '', '0', '')",
                  {Descrizione});
        d.CodAgenzia = "01";
        d.RagAgenzia = "IMMOBILIARE";
        vel::CaricaParametriAgenzia("01");
        principale.emplace([] { return vel::F0::TestoCerca.toStdString(); });
        altra_ = apriAltra();
    }

    void TearDown() override
    {
        operazioni.reset();
        registro.reset();
        clienti.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        altra_.reset();
        principale.reset();
        chiudiArchivioSuMotore(schema_);
    }

    std::string file() const { return (home.percorso() / "VEL.db").string(); }

    // The other workstation's connection.
    std::unique_ptr<vel::db::Connection> apriAltra() { return altraConnessione(file(), schema_); }

    static vel::db::Connection &db() { return *vel::dich().Conn; }
    vel::db::Connection &altra() { return *altra_; }
    static std::string valore(const std::string &sql, const vel::db::Params &p = {})
    {
        return db().open(sql, p).field(0).toText();
    }

    // The keys of a text typed one by one into the focused box (accents and
    // the euro sign as a keyboard gives them: a key with its text).
    static void digita(QWidget *casella, const QString &testo)
    {
        for (const QChar ch : testo) {
            if (ch.unicode() < 0x80)
                QTest::keyClick(casella, ch.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, casella, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
    // A click in a box, the cursor at its end, and the keys typed.
    static void scrivi(QWidget *casella, const QString &testo)
    {
        QTest::mouseClick(casella, Qt::LeftButton);
        QTest::keyClick(casella, Qt::Key_End, Qt::ControlModifier);
        digita(casella, testo);
    }
    // A box emptied with the keyboard (End, then Backspace over every
    // character) and the keys typed.
    static void riscrivi(QLineEdit *casella, const QString &testo)
    {
        QTest::mouseClick(casella, Qt::LeftButton);
        QTest::keyClick(casella, Qt::Key_End);
        for (qsizetype n = casella->text().size(); n > 0; --n)
            QTest::keyClick(casella, Qt::Key_Backspace);
        digita(casella, testo);
    }

    // A customer that passes every check (the only one of the agency);
    // its name.
    std::string clienteCompleto()
    {
        db().execute("DELETE FROM ANAGRAFE");
        A::Anagrafica r = A::NuovaAnagrafica(1, "18/03/2021");
        r.ARAG = lungo("ROSSI MARIA ANTONIETTA");
        const std::string cf = "RSSMRA80E52H501";
        r.ACF = cf + vel::codice_fiscale::CarattereControllo(cf);
        r.ARINDI = "VIA ROMA 1";
        r.ARLOCA = "MILANO";
        r.ARPR = "MI";
        r.ARCAP = "20100";
        r.ANASDT = "12/05/1980";
        r.ANASLOCA = "ROMA (RM)";
        r.ASEX = "F";
        r.ADOCNUM = "AB123";
        r.ADOCDT = "01/02/2015";
        r.ADOCAUT = "COMUNE DI MILANO";
        A::OpzioniRegistrazione o;
        o.nuova = true;
        EXPECT_TRUE(A::Registra(db(), "01", r, o).ok);
        return r.ARAG;
    }
    static std::string modificata(const std::string &nome)
    {
        return "L'anagrafica 000001 " + nome + " è stata modificata nel frattempo da un'altra postazione: le "
               "modifiche non sono state registrate e l'anagrafica viene mostrata com'è ora nell'archivio.";
    }

    CartellaTemporanea home{"vel-due-postazioni"};
    vel::ScriptedMessages boxes;
    std::optional<PrincipaleFinta> principale;
    std::unique_ptr<vel::F1OPERA> operazioni;
    std::unique_ptr<vel::F4AUI> registro;
    std::unique_ptr<vel::F2ANALISTA> clienti;
    std::string schema_;
    std::unique_ptr<vel::db::Connection> altra_;
};

// The operations window: the other workstation changes the nature, the
// purpose and the risk answers; the user here adds to the description.
TEST_P(DuePostazioniTest, OperationsWindowNeverUndoesTheOtherWorkstationsNatureAndRiskAnswers)
{
    operazioni = std::make_unique<vel::F1OPERA>();
    vel::F1OPERA &f = *operazioni;
    f.resize(1280, 800);
    f.show();
    ASSERT_EQ(f.vOPNUM->text().toStdString(), "2106401");
    ASSERT_EQ(f.IndiciRischio(), "|0|0|0|0|0|0|0|0");

    O::Operazione b = *O::Carica(altra(), "01", 1);
    b.OPNATURA = "Incarico";
    b.OPSCOPO = "Esigenze aziendali";
    b.OPRB = "|2|1|3|0|4|1|2|0";
    ASSERT_TRUE(O::Salva(altra(), "01", b, false).salvata);
    const std::string riga = "SELECT OPNATURA || '|' || OPSCOPO || '|' || OPRB || '|' || OPDES FROM OPERAZIONI "
                             "WHERE OPROG = 1";
    const std::string dopoB = valore(riga);

    scrivi(f.vOPDES, " – 1.250.000 €, ROGITO DALL'AVV. NOTAIO");
    boxes.clear();
    QTest::mouseClick(f.bRegistra1, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
    EXPECT_EQ(boxes.lastText(), "L'operazione 2106401 è stata modificata nel frattempo da un'altra postazione: le "
                                "modifiche non sono state registrate e l'operazione viene mostrata com'è ora "
                                "nell'archivio.");
    EXPECT_EQ(valore(riga), dopoB);
    // The window shows the operation as the other workstation saved it.
    EXPECT_EQ(f.vOPNUM->text().toStdString(), "2106401");
    EXPECT_EQ(f.vOPDES->toPlainText().toStdString(), Descrizione);
    EXPECT_EQ(f.VOPNATURA->currentText().trimmed().toStdString(), "Incarico");
    EXPECT_EQ(f.vOPSCOPO->currentText().trimmed().toStdString(), "Esigenze aziendali");
    EXPECT_EQ(f.IndiciRischio(), "|2|1|3|0|4|1|2|0");

    // The description added again is saved, beside the other's answers.
    scrivi(f.vOPDES, " – ROGITO");
    boxes.clear();
    QTest::mouseClick(f.bRegistra1, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    // (The window writes the nature and the purpose as its combos show them.)
    EXPECT_EQ(valore(riga), " Incarico| Esigenze aziendali||2|1|3|0|4|1|2|0|" + Descrizione + " – ROGITO");
}

// The operations window asks to delete an operation that is not
// registered; while the question is open the other workstation registers
// it. "Sì" then deletes nothing and annuls nothing: the user is told in the
// delete's words and the window shows the operation as registered. Asked
// again, the user annuls the registration.
TEST_P(DuePostazioniTest, OperationsWindowDeleteNeverAnnulsARegistrationMadeWhileItAsked)
{
    operazioni = std::make_unique<vel::F1OPERA>();
    vel::F1OPERA &f = *operazioni;
    f.resize(1280, 800);
    f.show();
    ASSERT_EQ(f.vOPNUM->text().toStdString(), "2106401");
    ASSERT_EQ(f.vOPAUIDATA->text().toStdString(), "");

    std::string registrata;
    MentreChiede mentre(boxes, O::DomandaElimina, [&] {
        // The other workstation's registration tab confirms it.
        R::DatiRegistrazione r;
        r.RPROG = O::NuovoProgressivo(altra(), "01", O::Progressivo::Registro);
        r.VDT = r.vdti = "05/03/2021";
        r.VNUM = r.vOPNUM = "2106401";
        r.vdiv = "242";
        r.vtipod = "0=Normale";
        r.VCAU = "8202 Contratto DEFINITIVO";
        r.vimp = "185.000,00";
        r.vimpc = "0,00";
        r.vtmp = "BONIFICO";
        r.vnote = "SALDO AL ROGITO, CAPARRA DI 1.000 € GIÀ VERSATA";
        r.RCDV = "|000001";
        r.RCDC = "|000002";
        const R::EsitoSalvataggio e =
            R::RegistraDaOperazione(altra(), "01", r, true, O::ChiaveOperazione::Progressivo(1));
        ASSERT_TRUE(e.salvata()) << e.errore;
        registrata = std::to_string(e.RPROG);
    });
    const std::string archivio = "SELECT (SELECT OPNUM || '|' || OPANN || '|' || OPAUI || '|' || OPAUIDATAV FROM "
                                 "OPERAZIONI WHERE OPROG = 1) || '|' || (SELECT RNUM || '|' || RCS FROM REGAUI)";
    boxes.clear();
    boxes.answerNext(vel::vbYes);
    f.Elimina();
    ASSERT_FALSE(registrata.empty());
    EXPECT_EQ(boxes.count(), 2) << boxes.lastText();
    EXPECT_EQ(boxes.boxes().front().text, O::DomandaElimina);
    EXPECT_EQ(boxes.lastText(), "L'operazione 2106401 è stata modificata nel frattempo da un'altra postazione: non "
                                "è stata eliminata e l'operazione viene mostrata com'è ora nell'archivio.");
    EXPECT_EQ(valore(archivio), "2106401|0|1|05/03/2021|2106401|0");
    // The window shows the operation with its registration.
    EXPECT_EQ(f.vOPNUM->text().toStdString(), "2106401");
    EXPECT_EQ(f.vOPDES->toPlainText().toStdString(), Descrizione);
    EXPECT_EQ(f.vOPAUIDATA->text().toStdString(), "05/03/2021");
    EXPECT_EQ(f.reg->VRPROG->text().toStdString(), registrata);
    EXPECT_EQ(f.reg->vimp->text().toStdString(), "185.000,00");

    // Asked again, the question is the annulment's, and "Sì" annuls.
    boxes.clear();
    boxes.answerNext(vel::vbYes);
    f.Elimina();
    ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
    EXPECT_EQ(boxes.lastText(), O::DomandaAnnulla);
    EXPECT_EQ(valore(archivio), "2106401|1|1|05/03/2021|2106401|2");
}

// A new operation begun here and never saved owns no row: when the other
// workstation's save took its key meanwhile, "Sì" to the delete removes
// nothing of the other's.
TEST_P(DuePostazioniTest, OperationsWindowDeleteOfAnOperationNeverSavedRemovesNothing)
{
    operazioni = std::make_unique<vel::F1OPERA>();
    vel::F1OPERA &f = *operazioni;
    f.resize(1280, 800);
    f.show();
    f.NuovoRec();
    const int chiave = f.vOPROG->text().toInt();
    ASSERT_GT(chiave, 1);

    O::Operazione b;
    b.OPROG = O::NuovoProgressivo(altra(), "01", O::Progressivo::Operazioni);
    ASSERT_EQ(b.OPROG, chiave);
    b.OPDATAV = "05/03/2021";
    b.OPNUM = O::NuovoNumero(altra(), "01", O::Numerazione::Operazioni, b.OPDATAV);
    b.OPDES = "LOCAZIONE NEGOZIO IN VIA DELL'INDIPENDENZA – 1.200 € AL MESE";
    b.OPRB = "|0|0|0|0|0|0|0|0";
    ASSERT_TRUE(O::Salva(altra(), "01", b, true).salvata);
    const std::string riga = "SELECT COUNT(*) || '|' || COALESCE(MAX(OPDES), '') FROM OPERAZIONI WHERE OPROG = ?";
    const std::string prima = valore(riga, {chiave});

    boxes.clear();
    boxes.answerNext(vel::vbYes);
    f.Elimina();
    EXPECT_EQ(valore(riga, {chiave}), prima);
    EXPECT_EQ(prima, "1|" + b.OPDES);
}

// The operations window while the other workstation keeps what it needs
// from being read or written past the usual wait.
// - Its save of the operation under way and never ending (its row held; on
//   SQLite, the database): the save button gives up after the busy timeout
//   with one box saying that the database is busy, nothing is written, and
//   the window keeps what the user typed. Once the other workstation
//   commits, the same click saves it.
// - The customers' table held (a schema upgrade or maintenance; on SQLite,
//   the database) while the user clicks another operation of the list, the
//   click sent through the running event loop: one box says the archive is
//   busy and nothing was lost, the program goes on and the window is as it
//   was, its row current, its parties and what the user typed there, and its
//   save writes them. A window opened meanwhile, which could read no
//   operation, saves nothing of what is typed in it and says why. Once the
//   table is free, the click shows the other operation.
TEST_P(DuePostazioniTest, OperationsWindowKeptWaitingTooLongSaysTheDatabaseIsBusyAndChangesNothing)
{
    // Another operation, of the day before: the list's second row.
    db().execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPDATA, OPDATAV, OPDES, OPNATURA, OPSCOPO, OPRB, "
                 "OPANN, OPLOCAZ, OPCDV, OPCDC, OPCDV1D, OPCDC1D, OPAUI, OPAUIDATA) VALUES ('01', 2, '2106301', "
                 "'20210304', '04/03/2021', 'LOCAZIONE NEGOZIO – 1.200 € AL MESE', 'Incarico', 'Esigenze aziendali', "
                 "'|0|0|0|0|0|0|0|0', '0', '1', '|000003', '', '', '', '0', '')");
    operazioni = std::make_unique<vel::F1OPERA>();
    vel::F1OPERA &f = *operazioni;
    f.resize(1280, 800);
    f.show();
    ASSERT_EQ(f.vOPNUM->text().toStdString(), "2106401");
    const std::string riga = "SELECT OPDES FROM OPERAZIONI WHERE OPROG = 1";

    altra().begin();
    altra().open("SELECT * FROM OPERAZIONI WHERE OCOD = '01' AND OPROG = 1" + vel::Caricamento::ClausolaBlocco(altra()));
    scrivi(f.vOPDES, " – ROGITO");
    boxes.clear();
    QTest::mouseClick(f.bRegistra1, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
    EXPECT_EQ(boxes.lastText().rfind(std::string(vel::errori::FraseDatabaseOccupato) + "\r\n", 0), 0u)
        << boxes.lastText();
    EXPECT_EQ(boxes.lastTitle(), "Errore");
    EXPECT_EQ(valore(riga), Descrizione);
    EXPECT_EQ(f.vOPDES->toPlainText().toStdString(), Descrizione + " – ROGITO");

    altra().commit();
    boxes.clear();
    QTest::mouseClick(f.bRegistra1, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    EXPECT_EQ(valore(riga), Descrizione + " – ROGITO");

    // What the user sees of the window, the list's current and selected
    // rows included.
    auto mostrato = [&f] {
        std::vector<std::string> v = {f.vOPROG->text().toStdString(), f.vOPNUM->text().toStdString(),
                                      f.vOPDATA->text().toStdString(), f.vOPDES->toPlainText().toStdString(),
                                      f.VOPNATURA->currentText().toStdString(), f.vOPLOCAZ->isChecked() ? "1" : "0",
                                      f.IndiciRischio(), f.reg->VNUM->text().toStdString(),
                                      std::to_string(vel::F1OPERA::RigaCorrente)};
        for (const QTreeWidget *g : {f.IGVEN, f.IGCOM, f.reg->IGVEN1, f.reg->IGCOM1})
            for (int i = 0; i < g->topLevelItemCount(); ++i)
                v.push_back(g->topLevelItem(i)->text(1).toStdString());
        const QTreeWidgetItem *corrente = f.IGOPE->currentItem();
        v.push_back(corrente ? corrente->text(1).toStdString() : "nessuna");
        for (const QTreeWidgetItem *r : f.IGOPE->selectedItems())
            v.push_back("selezionata " + r->text(1).toStdString());
        return v;
    };
    // A real click on the second row, sent while the event loop runs.
    auto clicSecondaRiga = [&f] {
        const QRect r = f.IGOPE->visualItemRect(f.IGOPE->topLevelItem(1));
        QEventLoop ciclo;
        QTimer::singleShot(0, &f, [&] {
            QTest::mouseClick(f.IGOPE->viewport(), Qt::LeftButton, {}, r.center());
            ciclo.quit();
        });
        ciclo.exec();
        QCoreApplication::processEvents();
    };
    scrivi(f.vOPDES, " CON BOX");
    const std::vector<std::string> prima = mostrato();
    ASSERT_EQ(prima.back(), "selezionata 2106401");
    ASSERT_EQ(prima[prima.size() - 2], "2106401");
    const std::string archivio = fotografia(db());
    if (GetParam() == Motore::PostgreSQL) {
        altra().begin();
        altra().execute("LOCK TABLE ANAGRAFE IN ACCESS EXCLUSIVE MODE");
    } else {
        altra().execute("BEGIN EXCLUSIVE");
    }
    boxes.clear();
    clicSecondaRiga();
    ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
    const std::string occupato = "L'archivio è occupato da un altro utente e non si è potuto leggere ";
    const std::string nienteCambiato = ": la finestra è rimasta come era e nulla di quanto scritto è andato perso. "
                                       "Riprovare tra qualche istante.\r\n";
    EXPECT_EQ(boxes.lastText().rfind(occupato + "l'operazione 2106301" + nienteCambiato, 0), 0u) << boxes.lastText();
    EXPECT_EQ(boxes.lastTitle(), "Operazioni");
    EXPECT_EQ(mostrato(), prima);

    // The window opened meanwhile shows no operation and says so, and how
    // to open it again; it claims nothing was kept. What the user types in
    // it is not saved over the archive, and its refusal says why.
    boxes.clear();
    vel::F1OPERA g;
    g.resize(1280, 800);
    g.show();
    ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
    EXPECT_EQ(boxes.lastText().rfind(occupato +
                                         (GetParam() == Motore::PostgreSQL ? "l'operazione 2106401"
                                                                           : "l'elenco delle operazioni") +
                                         ": la finestra è vuota. Riaprirla con «OPERAZIONI dell'Agenzia» tra "
                                         "qualche istante, quando l'archivio sarà libero.\r\n",
                                     0),
              0u)
        << boxes.lastText();
    EXPECT_EQ(g.vOPNUM->text().toStdString(), "");
    EXPECT_EQ(g.IGVEN->topLevelItemCount(), 0);
    // Empty, it looks as it does with no operation: the list's headings,
    // the print buttons' captions.
    EXPECT_EQ(g.IGOPE->topLevelItemCount(), 0);
    EXPECT_EQ(g.IGOPE->headerItem()->text(1).toStdString(), "Numero");
    EXPECT_EQ(g.cmdax[7]->text().toStdString(), " Stampa Documenti Adeguata Verifica  ");
    EXPECT_EQ(g.cmdax[8]->text().toStdString(), " Stampa Documenti Adeguata Verifica  ");
    scrivi(g.vOPDES, "NUOVA DESCRIZIONE");
    boxes.clear();
    QTest::mouseClick(g.bRegistra1, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
    EXPECT_EQ(boxes.lastText(), vel::F1OPERA::MessaggioNonAperta);
    EXPECT_EQ(boxes.lastTitle(), "Registra Operazione");
    if (GetParam() == Motore::PostgreSQL)
        altra().rollback();
    else
        altra().execute("ROLLBACK");
    EXPECT_EQ(fotografia(db()), archivio);
    EXPECT_EQ(mostrato(), prima);

    // Saved as the user left it, its parties whole.
    boxes.clear();
    QTest::mouseClick(f.bRegistra1, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    EXPECT_EQ(valore("SELECT OPDES || '|' || OPCDV || '|' || OPCDC FROM OPERAZIONI WHERE OPROG = 1"),
              Descrizione + " – ROGITO CON BOX||000001||000002");

    // The table free, the same click shows the other operation.
    clicSecondaRiga();
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    EXPECT_EQ(f.vOPNUM->text().toStdString(), "2106301");
    EXPECT_EQ(f.vOPDES->toPlainText().toStdString(), "LOCAZIONE NEGOZIO – 1.200 € AL MESE");
    EXPECT_TRUE(f.vOPLOCAZ->isChecked());
    ASSERT_EQ(f.IGVEN->topLevelItemCount(), 1);
    EXPECT_EQ(f.IGVEN->topLevelItem(0)->text(1).toStdString(), lungo("CLIENTE 3"));
    EXPECT_EQ(f.IGCOM->topLevelItemCount(), 0);
    EXPECT_EQ(f.reg->VNUM->text().toStdString(), "2106301");
    EXPECT_EQ(vel::F1OPERA::RigaCorrente, 2);
}

// What the operations window prepares is read before it shows, while the
// other workstation holds a table past the usual wait (on SQLite, the
// database); each case on a window of its own:
// - opened on a search that lists nothing while the risk tables are held:
//   the window says it is empty and how to open it again; once the tables
//   are free, "+" offers them and the new operation stores its default
//   answers, never an answer for a list that was never filled;
// - "+" while the operations are held: the operation shown and what the
//   user typed in it stay, told once; saved afterwards as typed;
// - « Nuova Registrazione» while the registrations are held: the tab and
//   what the user typed in it stay, told once; afterwards it proposes the
//   day's number.
TEST_P(DuePostazioniTest, ANewOperationAndANewRegistrationShowOnlyWhatTheyRead)
{
    const bool postgres = GetParam() == Motore::PostgreSQL;
    const std::string occupato = "L'archivio è occupato da un altro utente e non si sono potuti leggere ";
    const std::string rimasta = ": la finestra è rimasta come era e nulla di quanto scritto è andato perso. "
                                "Riprovare tra qualche istante.\r\n";
    TabellaTenuta tenuta(altra(), postgres);
    const auto finestra = [] {
        auto f = std::make_unique<vel::F1OPERA>();
        f->resize(1280, 800);
        f->show();
        return f;
    };

    const auto apertaSenzaTabelle = [&] {
        std::string cerca = "NEGOZIO IN AFFITTO";
        principale.emplace([&cerca] { return cerca; });
        tenuta.tieni("TBRIS");
        boxes.clear();
        auto f = finestra();
        tenuta.lascia();
        ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
        EXPECT_EQ(boxes.lastText().rfind(postgres ? occupato + "i dati per una nuova operazione: la finestra è vuota."
                                                  : std::string("L'archivio è occupato da un altro utente e non si è "
                                                                "potuto leggere l'elenco delle operazioni: la "
                                                                "finestra è vuota."),
                                         0),
                  0u)
            << boxes.lastText();
        EXPECT_EQ(f->vOPNUM->text().toStdString(), "");
        // Once the tables are free, "+" offers them.
        boxes.clear();
        f->NuovoRec();
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
        ASSERT_EQ(f->vOPNUM->text().toStdString(), "2106402");
        EXPECT_EQ(f->rb[1]->currentText().toStdString(), "Risposta 1 all'aspetto B1");
        EXPECT_EQ(f->LB[8]->text().toStdString(), "1");
        scrivi(f->vOPDES, "BOX AUTO – 25.000 €");
        QTest::mouseClick(f->bRegistra1, Qt::LeftButton);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
        EXPECT_EQ(valore("SELECT OPDES || '|' || OPRB FROM OPERAZIONI WHERE OPNUM = '2106402'"),
                  "BOX AUTO – 25.000 €||0|0|0|0|0|0|0|0");
        EXPECT_EQ(f->vOPNUM->text().toStdString(), "2106402");
        principale.emplace([] { return vel::F0::TestoCerca.toStdString(); });
    };

    const auto nuovaSenzaOperazioni = [&] {
        auto f = finestra();
        ASSERT_EQ(f->vOPNUM->text().toStdString(), "2106401");
        scrivi(f->vOPDES, " – CON CANTINA");
        tenuta.tieni("OPERAZIONI");
        boxes.clear();
        f->NuovoRec();
        tenuta.lascia();
        ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
        EXPECT_EQ(boxes.lastText().rfind(occupato + "i dati per una nuova operazione" + rimasta, 0), 0u)
            << boxes.lastText();
        EXPECT_EQ(f->vOPNUM->text().toStdString(), "2106401");
        EXPECT_EQ(f->vOPROG->text().toStdString(), "1");
        EXPECT_EQ(f->vOPDES->toPlainText().toStdString(), Descrizione + " – CON CANTINA");
        EXPECT_EQ(f->IGVEN->topLevelItemCount(), 1);
        boxes.clear();
        QTest::mouseClick(f->bRegistra1, Qt::LeftButton);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
        EXPECT_EQ(valore("SELECT OPDES || '|' || OPCDV FROM OPERAZIONI WHERE OPROG = 1"),
                  Descrizione + " – CON CANTINA||000001");
    };

    const auto nuovaRegistrazione = [&] {
        auto f = finestra();
        ASSERT_EQ(f->vOPNUM->text().toStdString(), "2106401");
        QTest::mouseClick(f->PB[3], Qt::LeftButton);
        ASSERT_EQ(f->TabCorrente(), 3);
        vel::Registrazione &r = *f->reg;
        scrivi(r.vnote, "CAPARRA DI 1.000 € GIÀ VERSATA");
        const std::string numero = r.VNUM->text().toStdString();
        const std::string chiave = r.VRPROG->text().toStdString();
        tenuta.tieni("REGAUI");
        boxes.clear();
        QTest::mouseClick(r.pbNuovaAUI, Qt::LeftButton);
        tenuta.lascia();
        ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
        EXPECT_EQ(boxes.lastText().rfind(occupato + "i dati per una nuova registrazione" + rimasta, 0), 0u)
            << boxes.lastText();
        EXPECT_EQ(r.VNUM->text().toStdString(), numero);
        EXPECT_EQ(r.VRPROG->text().toStdString(), chiave);
        EXPECT_EQ(r.vnote->text().toStdString(), "CAPARRA DI 1.000 € GIÀ VERSATA");
        // Free again: a new registration with the day's number.
        boxes.clear();
        QTest::mouseClick(r.pbNuovaAUI, Qt::LeftButton);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
        EXPECT_EQ(r.VNUM->text().toStdString(), "2106401");
        EXPECT_EQ(r.vnote->text().toStdString(), "");
    };

    {
        SCOPED_TRACE("\"+\" without the operations");
        nuovaSenzaOperazioni();
    }
    {
        SCOPED_TRACE("« Nuova Registrazione» without the registrations");
        nuovaRegistrazione();
    }
    {
        SCOPED_TRACE("opened without the risk tables");
        apertaSenzaTabelle();
    }
}

// The operations window opened from the main window, by the menu
// «OPERAZIONI dell'Agenzia» or by a search in the search box, while the
// other workstation holds the operations past the usual wait (on SQLite,
// the database): the first read that finds the archive busy is the last
// (on SQLite, where every read would wait, the program runs that one
// statement), and the window opens empty at once. One box says so and how
// to open it again; the list keeps its column titles, the print buttons
// their captions, the risk factors offer no answer it did not read, and a
// save is refused saying why.
TEST_P(DuePostazioniTest, OperationsWindowOpenedWhileTheArchiveIsHeldStopsReadingAtTheFirstWait)
{
    const bool postgres = GetParam() == Motore::PostgreSQL;
    std::optional<IstruzioniContate> istruzioni;
    if (!postgres)
        istruzioni.emplace(file());
    principale.reset();
    vel::RegistraFinestreOperazioni();
    auto f0 = std::make_unique<vel::F0>();
    f0->resize(1280, 800);
    f0->show();
    const std::string archivio = fotografia(db());
    TabellaTenuta tenuta(altra(), postgres);
    struct Strada {
        const char *nome;
        int comando;
        const char *cerca;
    };
    for (const Strada &s : {Strada{"menu", 802, nullptr}, Strada{"search box", 808, "APPARTAMENTO"}}) {
        SCOPED_TRACE(s.nome);
        vel::dich().FormAttivo = "F1OPERA";
        if (s.cerca)
            f0->ComboCerca()->setEditText(s.cerca);
        tenuta.tieni("OPERAZIONI");
        boxes.clear();
        if (istruzioni)
            istruzioni->azzera();
        f0->EseguiComando(s.comando);
        const int istruzioniEseguite = istruzioni ? istruzioni->tutte() : 1;
        tenuta.lascia();
        ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
        EXPECT_EQ(boxes.lastText().rfind("L'archivio è occupato da un altro utente e non si è potuto leggere "
                                         "l'elenco delle operazioni: la finestra è vuota. Riaprirla con «OPERAZIONI "
                                         "dell'Agenzia» tra qualche istante, quando l'archivio sarà libero.\r\n",
                                         0),
                  0u)
            << boxes.lastText();
        EXPECT_EQ(istruzioniEseguite, 1);
        auto *f = qobject_cast<vel::F1OPERA *>(f0->archivio("F1OPERA"));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->IGOPE->topLevelItemCount(), 0);
        std::vector<std::string> titoli;
        for (int c = 0; c < f->IGOPE->columnCount(); ++c)
            if (!f->IGOPE->isColumnHidden(c))
                titoli.push_back(f->IGOPE->headerItem()->text(c).toStdString());
        EXPECT_EQ(titoli, (std::vector<std::string>{"Numero", "Data", "Descrizione", "Venditore", "Compratore", "AUI",
                                                    "Registrazione"}));
        // So do the two party lists of «Dati da CONSERVARE (ex AUI)», as
        // they show with parties.
        for (const auto &[griglia, titolo] :
             {std::pair{f->reg->IGVEN1, "Venditori"}, std::pair{f->reg->IGCOM1, "Compratori"}}) {
            std::vector<std::string> mostrati;
            for (int c = 0; c < griglia->columnCount(); ++c)
                if (!griglia->isColumnHidden(c))
                    mostrati.push_back(griglia->headerItem()->text(c).toStdString());
            EXPECT_EQ(mostrati, std::vector<std::string>{titolo});
        }
        EXPECT_EQ(f->vOPNUM->text().toStdString(), "");
        EXPECT_EQ(f->IGVEN->topLevelItemCount(), 0);
        EXPECT_EQ(f->cmdax[7]->text().toStdString(), " Stampa Documenti Adeguata Verifica  ");
        EXPECT_EQ(f->cmdax[8]->text().toStdString(), " Stampa Documenti Adeguata Verifica  ");
        for (int i = 1; i <= 8; ++i) {
            EXPECT_EQ(f->rb[i]->count(), 0) << "B" << i;
            EXPECT_EQ(f->LB[i]->text().toStdString(), "") << "B" << i;
        }
        scrivi(f->vOPDES, "NUOVA DESCRIZIONE");
        boxes.clear();
        QTest::mouseClick(f->bRegistra1, Qt::LeftButton);
        ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
        EXPECT_EQ(boxes.lastText(), vel::F1OPERA::MessaggioNonAperta);
        EXPECT_EQ(boxes.lastTitle(), "Registra Operazione");
        EXPECT_EQ(fotografia(db()), archivio);
    }
    chiudiTutto(f0);
}

// A registration confirmed in «Dati da CONSERVARE (ex AUI)», the operation
// read again after it failing as the confirmation shows: the other
// workstation takes the operations (on SQLite, the database), or the
// archive fails otherwise. One box says so, naming the operation just
// registered, read again from the archive; the registration is written.
TEST_P(DuePostazioniTest, OperationsWindowSaysOnceItCouldNotReadAgainTheOperationJustRegistered)
{
    const bool postgres = GetParam() == Motore::PostgreSQL;
    for (const bool occupato : {true, false}) {
        SCOPED_TRACE(occupato ? "busy" : "failed");
        db().execute("DELETE FROM REGAUI");
        db().execute("UPDATE OPERAZIONI SET OPAUI = '0', OPAUIDATA = '', OPAUIDATAV = ''");
        operazioni = std::make_unique<vel::F1OPERA>();
        vel::F1OPERA &f = *operazioni;
        f.resize(1280, 800);
        f.show();
        ASSERT_EQ(f.vOPNUM->text().toStdString(), "2106401");
        QTest::mouseClick(f.PB[3], Qt::LeftButton);
        ASSERT_EQ(f.TabCorrente(), 3);
        vel::Registrazione &r = *f.reg;
        QTest::mouseClick(r.vimp, Qt::LeftButton);
        QTest::keyClick(r.vimp, Qt::Key_A, Qt::ControlModifier);
        digita(r.vimp, "185.000,00");
        scrivi(r.vtmp, "BONIFICO");
        TabellaTenuta tenuta(altra(), postgres);
        MentreChiede mentre(boxes, R::Confermata, [&] {
            if (occupato)
                tenuta.tieni("OPERAZIONI");
            else
                db().failAtStatement(1);
        });
        boxes.clear();
        QTest::mouseClick(r.bregistraAUI, Qt::LeftButton);
        tenuta.lascia();
        db().failAtStatement(0);
        ASSERT_EQ(boxes.count(), 2) << boxes.lastText();
        EXPECT_EQ(boxes.boxes().front().text, R::Confermata);
        if (occupato)
            EXPECT_EQ(boxes.lastText().rfind("L'archivio è occupato da un altro utente e non si è potuto leggere di "
                                             "nuovo l'operazione 2106401 appena registrata: la finestra è rimasta "
                                             "come era e nulla di quanto scritto è andato perso. Riprovare tra "
                                             "qualche istante.\r\n",
                                             0),
                      0u)
                << boxes.lastText();
        else
            EXPECT_EQ(boxes.lastText(), "Non si è potuto leggere di nuovo dall'archivio l'operazione 2106401 appena "
                                        "registrata: la finestra è rimasta come era e nulla di quanto scritto è "
                                        "andato perso.\r\nErrore simulato del database (prova).");
        EXPECT_EQ(boxes.lastTitle(), "Registra Operazione");
        EXPECT_EQ(valore("SELECT OPAUI || '|' || (SELECT COUNT(*) FROM REGAUI) FROM OPERAZIONI WHERE OPROG = 1"),
                  "1|1");
        operazioni.reset();
    }
}

// The register window: the other workstation changes the amount (in
// maintenance, in place); the user here adds the notes and confirms.
TEST_P(DuePostazioniTest, RegisterWindowNeverUndoesTheOtherWorkstationsAmount)
{
    db().execute("UPDATE OPERAZIONI SET OPAUI = '1', OPAUIDATA = '20210305', OPAUIDATAV = '05/03/2021'");
    db().execute("INSERT INTO REGAUI (OCOD, RPROG, RNUM, OPNUM, RDT, RDTV, RDTI, RDTIV, RCS, RCSD, RCSDT, RDIV, "
                 "RTIPOD, RCAU, RIMP, RIMPC, RTMP, RNOTE, RPRA, RCDV, RCDC, RCDV1D, RCDC1D) VALUES ('01', 7, "
                 "'2106401', '2106401', '20210305', '05/03/2021', '20210305', '05/03/2021', '0', 'Mai modificata', "
                 "'', '242', '0=Normale', '8202 Contratto DEFINITIVO', 10, 0, 'BONIFICO', '', '', '|000001', "
                 "'|000002', '', '')");
    registro = std::make_unique<vel::F4AUI>();
    vel::F4AUI &f = *registro;
    f.resize(1280, 800);
    f.show();
    vel::Registrazione &r = *f.editor();
    ASSERT_EQ(r.VRPROG->text().toStdString(), "7");
    ASSERT_EQ(r.vimp->text().toStdString(), "10,00");

    R::DatiRegistrazione b = R::Carica(altra(), "01", 7)->dati;
    b.vimp = "20,00";
    ASSERT_TRUE(R::RegistraDaRegistro(altra(), "01", b, true, "18/03/2021").salvata());
    const std::string righe = "SELECT RPROG || '|' || CAST(RIMP AS INTEGER) || '|' || RNOTE || '|' || RCS FROM REGAUI "
                              "ORDER BY RPROG";
    const std::string dopoB = valore(righe);
    ASSERT_EQ(dopoB, "7|20|" "|0");

    scrivi(r.vnote, "SALDO AL ROGITO, CAPARRA DI 1.000 € GIÀ VERSATA");
    boxes.clear();
    QTest::mouseClick(r.bregistraAUI, Qt::LeftButton);
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.boxes().front().text, "La registrazione 2106401 è stata modificata nel frattempo da un'altra "
                                          "postazione: le modifiche non sono state registrate e la registrazione "
                                          "viene mostrata com'è ora nell'archivio.");
    EXPECT_FALSE(boxes.anyContains("Registrazione AUI confermata"));
    EXPECT_EQ(valore(righe), dopoB);
    EXPECT_EQ(valore("SELECT COUNT(*) FROM REGAUI"), "1");
    // The register shows the row as the other workstation left it.
    EXPECT_EQ(r.VRPROG->text().toStdString(), "7");
    EXPECT_EQ(r.vimp->text().toStdString(), "20,00");
    EXPECT_EQ(r.vnote->text().toStdString(), "");

    // The notes typed again are confirmed on the amount as it is.
    scrivi(r.vnote, "SALDO AL ROGITO");
    boxes.clear();
    QTest::mouseClick(r.bregistraAUI, Qt::LeftButton);
    EXPECT_EQ(boxes.lastText(), "Registrazione AUI confermata");
    EXPECT_EQ(valore(righe), "7|20|SALDO AL ROGITO|0");
}

// The customer list window: the other workstation changes the address; the
// user here changes the postcode.
TEST_P(DuePostazioniTest, CustomerListWindowNeverUndoesTheOtherWorkstationsAddress)
{
    const std::string nome = clienteCompleto();
    clienti = std::make_unique<vel::F2ANALISTA>();
    vel::F2ANALISTA &f = *clienti;
    f.resize(1280, 800);
    f.show();
    vel::EditorAnagrafica &e = *f.editor();
    ASSERT_EQ(e.vACOD->text().toStdString(), "000001");
    ASSERT_EQ(e.varindi->text().toStdString(), "VIA ROMA 1");

    A::Anagrafica b = *A::CaricaPerProgressivo(altra(), "01", 1);
    b.ARINDI = "VIA DELL'INDIPENDENZA 12/B";
    ASSERT_TRUE(A::Registra(altra(), "01", b).ok);
    const std::string riga = "SELECT ARINDI || '|' || ARCAP FROM ANAGRAFE WHERE APROG = 1";

    riscrivi(e.varcap, "20121");
    boxes.clear();
    QTest::mouseClick(e.bRegistra1[0], Qt::LeftButton);
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.boxes().front().text, modificata(nome));
    EXPECT_EQ(valore(riga), "VIA DELL'INDIPENDENZA 12/B|20100");
    // The panel shows the customer as the other workstation saved it.
    EXPECT_EQ(e.vACOD->text().toStdString(), "000001");
    EXPECT_EQ(e.varindi->text().toStdString(), "VIA DELL'INDIPENDENZA 12/B");
    EXPECT_EQ(e.varcap->text().toStdString(), "20100");

    // The postcode typed again is saved beside the new address.
    riscrivi(e.varcap, "20121");
    boxes.clear();
    QTest::mouseClick(e.bRegistra1[0], Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    EXPECT_EQ(valore(riga), "VIA DELL'INDIPENDENZA 12/B|20121");
}

// The customer record dialog, opened on the customer: Enter after the
// other workstation's save keeps the dialog open on the customer as it now
// stands; Enter again saves and closes it.
TEST_P(DuePostazioniTest, CustomerDialogNeverUndoesTheOtherWorkstationsAddress)
{
    const std::string nome = clienteCompleto();
    vel::dich().AnaCod = "000001";
    vel::F9ANA f;
    f.show();
    vel::EditorAnagrafica &e = *f.editor();
    ASSERT_EQ(e.varindi->text().toStdString(), "VIA ROMA 1");

    A::Anagrafica b = *A::CaricaPerCodice(altra(), "01", "000001");
    b.ARINDI = "VIA DELL'INDIPENDENZA 12/B";
    ASSERT_TRUE(A::Registra(altra(), "01", b).ok);
    const std::string riga = "SELECT ARINDI || '|' || ARCAP FROM ANAGRAFE WHERE APROG = 1";

    riscrivi(e.varcap, "20121");
    boxes.clear();
    QTest::keyClick(e.varcap, Qt::Key_Return);
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.boxes().front().text, modificata(nome));
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(valore(riga), "VIA DELL'INDIPENDENZA 12/B|20100");
    EXPECT_EQ(e.varindi->text().toStdString(), "VIA DELL'INDIPENDENZA 12/B");
    EXPECT_EQ(e.varcap->text().toStdString(), "20100");

    riscrivi(e.varcap, "20121");
    QTest::keyClick(e.varcap, Qt::Key_Return);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(valore(riga), "VIA DELL'INDIPENDENZA 12/B|20121");
}

INSTANTIATE_TEST_SUITE_P(Motori, DuePostazioniTest, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         nomeMotore);

} // namespace
} // namespace veltest
