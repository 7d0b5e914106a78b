// Two workstations on one archive, on SQLite and PostgreSQL: the second
// imports (its customers, operations and registrations replaced, the agency
// renamed) while the first shows a record in an archive window of its main
// window. The first user changes the record and presses its "Registra":
// the save is refused, the user told, and the first workstation then shows
// the archive as it now is, the agency's new name in the main window's
// caption included, not only the window's list.
#include "common/caricatbris.h"
#include "common/dichiarazioni.h"
#include "customers/editor_anagrafica.h"
#include "customers/f2analista.h"
#include "mainwindow/agenzia_corrente.h"
#include "mainwindow/f0.h"
#include "mainwindow/finestre.h"
#include "operations/f1opera.h"
#include "operations/f4aui.h"
#include "operations/fixture.h"
#include "operations/registrazione.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "startup/registro_finestre.h"
#include "support/cartella_temporanea.h"
#include "support/database_motore.h"
#include "support/due_postazioni.h"
#include "support/installati.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace veltest {
namespace {

const std::string Agenzia = "IMMOBILIARE CITTÀ DI MONTEPULCIANO & FIGLI S.R.L. €";
const std::string AgenziaImportata = "AGENZIA DELL'ALTRA POSTAZIONE SOCIETÀ COOPERATIVA";

// Realistic names: 120 characters, accents and the euro sign.
std::string lungo(const std::string &inizio)
{
    std::string s = inizio + " À È É Ì Ò Ù € L'ALTRA ";
    while (s.size() < 120)
        s += "X";
    return s;
}

class RifiutoArchivio : public ::testing::TestWithParam<Motore>, protected DuePostazioni {
protected:
    RifiutoArchivio() : DuePostazioni("vel-rifiuto") {}

    void SetUp() override
    {
        if (GetParam() == Motore::PostgreSQL)
            VEL_RICHIEDI_POSTGRES();
        vel::db::Connection &c = creaArchivio(GetParam(), "rifiuto", Agenzia);
        for (int i = 1; i <= 3; ++i)
            cliente(c, i, lungo("CLIENTE " + std::to_string(i)));
        operazione(c, 1, "2106401", lungo("VENDITA APPARTAMENTO"), "|000001", "|000002");
        registrazione(c, 7, "2106401", "|000001");
        apriPrincipale(Agenzia, false);
    }

    void TearDown() override { chiudi(); }

    static void cliente(vel::db::Connection &c, int prog, const std::string &rag)
    {
        clienteEstero(c, prog, rag, "CF" + vel::Anagrafe::CodiceDi(prog));
    }
    static void operazione(vel::db::Connection &c, int prog, const std::string &num, const std::string &des,
                           const std::string &cdv, const std::string &cdc)
    {
        c.execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPDATA, OPDATAV, OPDES, OPNATURA, OPSCOPO, OPRB, "
                  "OPANN, OPLOCAZ, OPCDV, OPCDC, OPCDV1D, OPCDC1D, OPAUI, OPAUIDATA) VALUES ('01', ?, ?, "
                  "'20210305', '05/03/2021', ?, 'Mandato', 'Esigenze di famiglia', '|0|0|0|0|0|0|0|0', '0', "
                  "'0', ?, ?, '', '', '0', '')",
                  {prog, num, des, cdv, cdc});
    }
    static void registrazione(vel::db::Connection &c, int prog, const std::string &num, const std::string &cdv)
    {
        c.execute("INSERT INTO REGAUI (OCOD, RPROG, RNUM, OPNUM, RDT, RDTV, RDTI, RDTIV, RCS, RCSD, RDIV, "
                  "RTIPOD, RCAU, RIMP, RIMPC, RTMP, RCDV, RCDC) VALUES ('01', ?, ?, ?, '20210305', "
                  "'05/03/2021', '20210305', '05/03/2021', '0', 'Mai modificata', '242', '0=Normale', "
                  "'8202 Contratto DEFINITIVO', 150000, 0, 'BONIFICO', ?, '|000002')",
                  {prog, num, num, cdv});
    }

    // The other workstation's import: the agency's rows replaced (the
    // operation and the registration under the same keys, the customers
    // under others), the agency renamed.
    void importaDallAltra()
    {
        vel::db::Connection &c = altra();
        vel::db::Transaction t(c);
        for (const char *tabella : {"ANAGRAFE", "OPERAZIONI", "REGAUI"})
            c.execute(std::string("DELETE FROM ") + tabella + " WHERE OCOD = '01'");
        for (int i = 11; i <= 13; ++i)
            cliente(c, i, lungo("IMPORTATO " + std::to_string(i)));
        operazione(c, 1, "2406401", lungo("OPERAZIONE IMPORTATA"), "|000013", "|000011");
        registrazione(c, 7, "2406401", "|000013");
        c.execute("UPDATE AGENZIE SET ORAG = ? WHERE OCOD = '01'", {AgenziaImportata});
        t.commit();
    }


};

TEST_P(RifiutoArchivio, ARefusedSaveShowsTheArchiveAndTheAgencyAsTheyNowAre)
{
    struct Caso {
        const char *finestra;
        // The user changes what the window shows and presses "Registra".
        std::function<void(QWidget *)> registra;
        const char *motivo;   // what the user is told
    } casi[] = {
        {"F1OPERA",
         [](QWidget *w) {
             auto *f = dynamic_cast<vel::F1OPERA *>(w);
             ASSERT_TRUE(f);
             ASSERT_EQ(f->vOPNUM->text().toStdString(), "2106401");
             QTest::mouseClick(f->vOPDES->viewport(), Qt::LeftButton);
             // A description the documents print whole: what refuses the
             // save is the archive alone.
             f->vOPDES->selectAll();
             QTest::keyClicks(f->vOPDES, "VENDITA APPARTAMENTO MODIFICATA");
             QTest::mouseClick(f->bRegistra1, Qt::LeftButton);
         },
         "non è più nell'archivio"},
        {"F2ANALISTA",
         [](QWidget *w) {
             auto *f = dynamic_cast<vel::F2ANALISTA *>(w);
             ASSERT_TRUE(f);
             vel::EditorAnagrafica *e = f->editor();
             ASSERT_EQ(e->varag->text().toStdString(), lungo("CLIENTE 1"));
             QTest::mouseClick(e->varag, Qt::LeftButton);
             QTest::keyClicks(e->varag, " BIS");
             // The "Registra" of the page shown.
             QPushButton *registra = nullptr;
             for (QPushButton *b : e->bRegistra1)
                 if (b && b->isVisible())
                     registra = b;
             ASSERT_TRUE(registra);
             QTest::mouseClick(registra, Qt::LeftButton);
         },
         "non è più nell'archivio"},
        {"F4AUI",
         [](QWidget *w) {
             auto *f = dynamic_cast<vel::F4AUI *>(w);
             ASSERT_TRUE(f);
             vel::Registrazione *r = f->editor();
             ASSERT_EQ(r->VRPROG->text().toStdString(), "7");
             QTest::mouseClick(r->vtmp, Qt::LeftButton);
             r->vtmp->selectAll();
             QTest::keyClicks(r->vtmp, "ASSEGNO CIRCOLARE");
             QTest::mouseClick(r->bregistraAUI, Qt::LeftButton);
         },
         "non è più nell'archivio"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.finestra);
        auto &d = vel::dich();
        d.FormAttivo = c.finestra;
        ASSERT_TRUE(f0->ApriArchivio(c.finestra));
        QWidget *w = finestraArchivio(c.finestra);
        ASSERT_TRUE(w);
        ASSERT_NE(titoli(c.finestra).find(Agenzia), std::string::npos) << titoli(c.finestra);

        importaDallAltra();
        const std::string prima = fotografia(altra());
        boxes.clear();
        c.registra(w);
        EXPECT_TRUE(boxes.anyContains(c.motivo)) << boxes.lastText();
        EXPECT_EQ(fotografia(altra()), prima);

        EXPECT_EQ(d.RagAgenzia, AgenziaImportata);
        const std::string t = titoli(c.finestra);
        EXPECT_NE(t.find(AgenziaImportata), std::string::npos) << t;
        EXPECT_EQ(t.find(Agenzia), std::string::npos) << t;

        // Back to the first workstation's archive for the next window.
        f0->ChiudiArchivio();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        vel::db::Connection &a = altra();
        a.execute("UPDATE AGENZIE SET ORAG = ? WHERE OCOD = '01'", {Agenzia});
        d.RagAgenzia = Agenzia;
        for (const char *tabella : {"ANAGRAFE", "OPERAZIONI", "REGAUI"})
            a.execute(std::string("DELETE FROM ") + tabella + " WHERE OCOD = '01'");
        for (int i = 1; i <= 3; ++i)
            cliente(a, i, lungo("CLIENTE " + std::to_string(i)));
        operazione(a, 1, "2106401", lungo("VENDITA APPARTAMENTO"), "|000001", "|000002");
        registrazione(a, 7, "2106401", "|000001");
    }
}

INSTANTIATE_TEST_SUITE_P(Motori, RifiutoArchivio, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         [](const ::testing::TestParamInfo<Motore> &i) {
                             return i.param == Motore::SQLite ? "SQLite" : "PostgreSQL";
                         });

} // namespace
} // namespace veltest
