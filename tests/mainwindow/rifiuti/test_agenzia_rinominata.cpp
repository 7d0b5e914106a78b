// Two workstations on one archive, on SQLite and PostgreSQL: the other
// workstation renames the agency while this one shows an archive window.
// Whatever window this workstation then opens or brings forward (another
// archive, a search, a modal window, the main window activated again)
// names the agency as the archive now holds it, in its caption and in the
// main window's, with nothing refused and nothing said. A print run
// refused because the operation is gone reads the whole agency again.
#include "common/caricatbris.h"
#include "common/dichiarazioni.h"
#include "mainwindow/agenzia_corrente.h"
#include "mainwindow/f0.h"
#include "mainwindow/finestre.h"
#include "operations/f1opera.h"
#include "operations/fixture.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "printing/f3stampa.h"
#include "startup/registro_finestre.h"
#include "support/cartella_temporanea.h"
#include "support/database_motore.h"
#include "support/installati.h"
#include "support/due_postazioni.h"
#include "support/principale_in_prova.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace veltest {
namespace {

const std::string Agenzia = "IMMOBILIARE CITTÀ DI MONTEPULCIANO & FIGLI S.R.L.";

class AgenziaRinominata : public ::testing::TestWithParam<Motore>, protected DuePostazioni {
protected:
    AgenziaRinominata() : DuePostazioni("vel-rinomina") {}

    void SetUp() override
    {
        if (GetParam() == Motore::PostgreSQL)
            VEL_RICHIEDI_POSTGRES();
        vel::db::Connection &c = creaArchivio(GetParam(), "rinomina", Agenzia);
        for (int i = 1; i <= 2; ++i)
            clienteEstero(c, i, "CLIENTE " + std::to_string(i), "CF00000" + std::to_string(i));
        c.execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPDATA, OPDATAV, OPDES, OPNATURA, OPSCOPO, OPRB, "
                  "OPANN, OPLOCAZ, OPCDV, OPCDC, OPCDV1D, OPCDC1D, OPAUI, OPAUIDATA) VALUES ('01', 1, '2106401', "
                  "'20210305', '05/03/2021', 'VENDITA APPARTAMENTO', 'Mandato', 'Esigenze di famiglia', "
                  "'|0|0|0|0|0|0|0|0', '0', '0', '|000001', '|000002', '', '', '0', '')");
        apriPrincipale(Agenzia);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f0.get()));
    }

    void TearDown() override { chiudi(); }

    void rinominaDallAltra(const std::string &nome)
    {
        altra().execute("UPDATE AGENZIE SET ORAG = ? WHERE OCOD = '01'", {nome});
    }

    // The main window's caption, then the archive window's in use.
    std::string titoli() { return DuePostazioni::titoli(vel::dich().FormAttivo); }

    // A button of one of the main window's toolbars, clicked.
    void premi(const char *barra, int id)
    {
        auto *b = f0->findChild<QToolBar *>(barra);
        ASSERT_NE(b, nullptr);
        for (QAction *a : b->actions()) {
            if (a->data().toInt() != id)
                continue;
            QWidget *pulsante = b->widgetForAction(a);
            ASSERT_NE(pulsante, nullptr);
            QTest::mouseClick(pulsante, Qt::LeftButton);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return;
        }
        FAIL() << "no button " << id << " in " << barra;
    }

    // A command of a menu of the main window chosen.
    void scegli(const char *menu, int id)
    {
        auto *m = f0->findChild<QMenu *>(menu);
        ASSERT_NE(m, nullptr);
        for (QAction *a : m->actions())
            if (a->data().toInt() == id) {
                a->trigger();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return;
            }
        FAIL() << "no command " << id << " in " << menu;
    }

};

// Every way this workstation opens or brings a window forward, after the
// other workstation renamed the agency.
TEST_P(AgenziaRinominata, EveryWindowOpenedOrBroughtForwardNamesTheAgencyAsTheArchiveHoldsIt)
{
    ASSERT_TRUE(archivioScelto(*f0, 802, "F1OPERA"));
    ASSERT_NE(titoli().find("OPERAZIONI Agenzia: " + Agenzia), std::string::npos) << titoli();

    QWidget altroProgramma;
    struct Caso {
        const char *come;
        const char *finestra;   // the archive window in use afterwards
        // What the user does; `nome` is the agency's name in the archive
        // by then (renamed by the other workstation before or meanwhile).
        std::function<void(const std::string &nome)> fai;
    } casi[] = {
        {"customers button", "F2ANALISTA",
         [&](const std::string &nome) {
             rinominaDallAltra(nome);
             premi("Archivi", 803);
         }},
        {"register button", "F4AUI",
         [&](const std::string &nome) {
             rinominaDallAltra(nome);
             premi("Archivi", 804);
         }},
        {"operations button", "F1OPERA",
         [&](const std::string &nome) {
             rinominaDallAltra(nome);
             premi("Archivi", 802);
         }},
        {"search", "F1OPERA",
         [&](const std::string &nome) {
             rinominaDallAltra(nome);
             QLineEdit *cerca = f0->ComboCerca()->lineEdit();
             QTest::mouseClick(cerca, Qt::LeftButton);
             cerca->selectAll();
             QTest::keyClicks(cerca, "VENDITA");
             QTest::keyClick(cerca, Qt::Key_Return);
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         }},
        {"a modal window opened, renamed meanwhile", "F1OPERA",
         [&](const std::string &nome) {
             rinominaDallAltra(nome + " (PRIMA)");
             std::string mostrata;
             const std::string aperta = conModale([&] { scegli("mnuFunzioni", 811); }, [&](QWidget *m) {
                 if (auto *vrag = m->findChild<QLineEdit *>("vrag"))
                     mostrata = vrag->text().toStdString();
                 // Renamed again while the window is open: the windows
                 // behind it are shown again under the newer name.
                 rinominaDallAltra(nome);
             });
             EXPECT_EQ(aperta, "FTABCOL");
             EXPECT_EQ(mostrata, nome + " (PRIMA)");
         }},
        {"the main window activated again", "F1OPERA",
         [&](const std::string &nome) {
             altroProgramma.show();
             altroProgramma.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&altroProgramma));
             rinominaDallAltra(nome);
             f0->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(f0.get()));
             altroProgramma.hide();
         }},
    };
    int n = 0;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.come);
        const std::string nome = "AGENZIA RINOMINATA N. " + std::to_string(++n) + " DALL'ALTRA POSTAZIONE";
        boxes.clear();
        c.fai(nome);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
        EXPECT_EQ(vel::dich().FormAttivo, c.finestra);
        EXPECT_EQ(vel::dich().RagAgenzia, nome);
        const std::string t = titoli();
        EXPECT_NE(t.find("VEL - ["), std::string::npos) << t;
        EXPECT_NE(t.find("Agenzia: " + nome + "] | "), std::string::npos) << t;
        EXPECT_NE(t.rfind("Agenzia: " + nome), t.find("Agenzia: " + nome)) << t;
        EXPECT_EQ(t.find("(PRIMA)"), std::string::npos) << t;
    }
}

// The print dialog over the operations window: while it is open the other
// workstation renames the agency, changes its risk classes and deletes the
// operation. The print is refused, and the refusal reads the whole agency
// again (its classes too), naming it in the windows behind the dialog.
TEST_P(AgenziaRinominata, APrintRunRefusedBecauseTheOperationIsGoneReadsTheAgencyAgain)
{
    auto *operazioni = dynamic_cast<vel::F1OPERA *>(archivioScelto(*f0, 802, "F1OPERA"));
    ASSERT_TRUE(operazioni);
    ASSERT_EQ(operazioni->IGVEN->topLevelItemCount(), 1);
    ASSERT_NE(vel::dich().SoglieClassi[1], 17);
    const std::string nome = "AGENZIA RINOMINATA MENTRE SI STAMPA";
    std::string dopoIlRifiuto;
    const std::string aperta = conModale([&] { QTest::mouseClick(operazioni->cmdax[7], Qt::LeftButton); },
                                         [&](QWidget *m) {
                                             auto *stampa = dynamic_cast<vel::F3STAMPA *>(m);
                                             ASSERT_TRUE(stampa);
                                             rinominaDallAltra(nome);
                                             altra().execute("DELETE FROM TBRIS WHERE OCOD = '01' AND TRTIPO = "
                                                             "'CR' AND TRCOD = 'C1'");
                                             altra().execute("INSERT INTO TBRIS (OCOD, TRTIPO, TRCOD, TRDES, TRVAL, "
                                                             "TRDEF) VALUES ('01', 'CR', 'C1', 'BASSO', '17', '')");
                                             altra().execute("DELETE FROM OPERAZIONI WHERE OCOD = '01'");
                                             boxes.clear();
                                             QTest::mouseClick(stampa->cmdApri, Qt::LeftButton);
                                             EXPECT_TRUE(stampa->isVisible());
                                             dopoIlRifiuto = titoli();
                                         });
    EXPECT_EQ(aperta, "F3STAMPA");
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastTitle(), "Stampa Documenti");
    EXPECT_EQ(boxes.lastText(), "L'operazione 2106401 non si trova più nell'archivio: un altro utente l'ha eliminata. "
                                "Nessun documento stampato.");
    EXPECT_NE(dopoIlRifiuto.find("OPERAZIONI Agenzia: " + nome + "] | "), std::string::npos) << dopoIlRifiuto;
    EXPECT_EQ(dopoIlRifiuto.find(Agenzia), std::string::npos) << dopoIlRifiuto;
    EXPECT_EQ(vel::dich().RagAgenzia, nome);
    EXPECT_EQ(vel::dich().SoglieClassi[1], 17);
}

INSTANTIATE_TEST_SUITE_P(Motori, AgenziaRinominata, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         [](const ::testing::TestParamInfo<Motore> &i) {
                             return i.param == Motore::SQLite ? "SQLite" : "PostgreSQL";
                         });

} // namespace
} // namespace veltest
