// Two workstations on one archive, on SQLite and PostgreSQL: the other
// workstation deletes the agency this one works on (its risk tables, then
// the agency with its archive, as «Gestione Agenzie» does). Whatever this
// workstation then saves under it (a new customer, a new operation, the
// class bounds, a risk table's row, a collaborator), in a window opened
// before or after the delete, writes nothing, neither under the agency nor
// under an empty code; the user is told once that the agency is gone, and
// no agency is current from then on: the captions name none, and what needs
// an agency says so and writes nothing. The next agency chosen works.
#include "agencies/fagenzia.h"
#include "archivio/agenzia.h"
#include "common/agenzia_in_archivio.h"
#include "common/dichiarazioni.h"
#include "customers/editor_anagrafica.h"
#include "customers/f2analista.h"
#include "mainwindow/f0.h"
#include "operations/f1opera.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "support/cliente_compilato.h"
#include "support/database_motore.h"
#include "support/digita.h"
#include "support/due_postazioni.h"
#include "support/installati.h"
#include "support/liste.h"
#include "support/principale_in_prova.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace veltest {
namespace {

const std::string Agenzia = "IMMOBILIARE SANT'ANTONIO DI PADOVA & FIGLI – CITTÀ DI FORLÌ S.R.L.";
const std::string Seconda = "AGENZIA ZETA DELL'ÉGLISE";
const std::string Eliminata = vel::MsgAgenziaEliminata("01");

class AgenziaEliminata : public ::testing::TestWithParam<Motore>, protected DuePostazioni {
protected:
    AgenziaEliminata() : DuePostazioni("vel-eliminata") {}

    void SetUp() override
    {
        if (GetParam() == Motore::PostgreSQL)
            VEL_RICHIEDI_POSTGRES();
        vel::db::Connection &c = creaArchivio(GetParam(), "eliminata", Agenzia);
        c.execute("INSERT INTO AGENZIE (OCOD, ORAG, OCF, OPIVA, OLOCA, OPWD) VALUES ('02', ?, '09876543210', "
                  "'09876543210', 'RIMINI', '')",
                  {Seconda});
        archivioDellAgenzia(c);
        apriPrincipale(Agenzia);
    }
    void TearDown() override { chiudi(); }

    // The agency "01" beyond its row: a customer, a collaborator, a risk
    // table and its class bounds.
    static void archivioDellAgenzia(vel::db::Connection &c)
    {
        clienteEstero(c, 1, "BERTOLINI IMMOBILIARE DELL'ÉGLISE S.A.", "CF000001");
        c.execute("INSERT INTO PCOL (OCOD, CCOD, CNOME, CCF, CDATA, CREV, CREVD) VALUES ('01', 'C01', "
                  "'VERDI LUCA', '', '01/02/2020', 'N', '')");
        for (const char *r : {"A1|01|PERSONA FISICA|1", "A1|02|SOCIETÀ DI CAPITALI|2", "CR|C0||0", "CR|C1||30",
                              "CR|C2||31", "CR|C3||40", "CR|C4||41", "CR|C5||99"}) {
            const QStringList v = QString(r).split('|');
            c.execute("INSERT INTO TBRIS (OCOD, TRTIPO, TRCOD, TRDES, TRVAL, TRDEF) VALUES ('01', ?, ?, ?, ?, '')",
                      {v[0].toStdString(), v[1].toStdString(), v[2].toStdString(), v[3].toStdString()});
        }
    }

    // What the other workstation does: the agency's risk tables, then the
    // agency with its archive.
    void eliminaDallAltra()
    {
        altra().execute("DELETE FROM TBRIS WHERE OCOD = '01'");
        const auto a = vel::Agenzie::Carica(altra(), "01");
        ASSERT_TRUE(a);
        ASSERT_TRUE(vel::Agenzie::Elimina(altra(), *a).eliminata());
    }

    // Every row of the archive under the agency "01" or under an empty code.
    std::string sottoAgenzia()
    {
        std::string s;
        for (const char *t : {"AGENZIE", "ANAGRAFE", "OPERAZIONI", "REGAUI", "TBRIS", "PCOL", "VNDDOCFAS"}) {
            const auto n = altra()
                               .open(std::string("SELECT COUNT(*) FROM ") + t + " WHERE OCOD IN ('01', '') OR OCOD IS NULL")
                               .field(0)
                               .toInt();
            if (n)
                s += std::string(t) + ":" + std::to_string(n) + " ";
        }
        return s;
    }

    // The caption the user reads: the main window's with the archive in use.
    std::string titolo() { return titoli(vel::dich().FormAttivo); }

    void nonPiuCorrente()
    {
        EXPECT_EQ(vel::dich().CodAgenzia, "");
        EXPECT_EQ(vel::dich().RagAgenzia, "");
        EXPECT_EQ(titolo().find(Agenzia), std::string::npos) << titolo();
    }

    // A customer typed into the panel of the customers window: its name
    // and street typed key by key.
    static void compila(vel::EditorAnagrafica &e, const QString &nome)
    {
        compilaCliente(e);
        riscrivi(e.varag, nome);
        riscrivi(e.varindi, "VIA DELL'INDIPENDENZA 12/B");
    }
};

// The saves of the windows of the agency, each in a window opened before
// the delete or after it: one box, nothing written, no agency current.
TEST_P(AgenziaEliminata, ASaveUnderTheDeletedAgencyWritesNothingAndIsToldOnce)
{
    struct Caso {
        const char *nome;
        // What the user does here; `elimina` is the other workstation's
        // delete, run where the case puts it. The boxes are counted from
        // the save on.
        std::function<void(const std::function<void()> &elimina)> fai;
    };
    const std::string Cliente = "ROSSI MARIA – CITTÀ DI FORLÌ";
    const Caso casi[] = {
        {"a new customer in the customers window",
         [&](const std::function<void()> &elimina) {
             auto *w = dynamic_cast<vel::F2ANALISTA *>(archivioScelto(*f0, 803, "F2ANALISTA"));
             ASSERT_TRUE(w);
             elimina();
             f0->EseguiComando(701);
             ASSERT_EQ(boxes.count(), 0) << boxes.lastText();
             compila(*w->editor(), QString::fromStdString(Cliente));
             f0->EseguiComando(700);
         }},
        {"a new operation", [&](const std::function<void()> &elimina) {
             auto *f = dynamic_cast<vel::F1OPERA *>(archivioScelto(*f0, 802, "F1OPERA"));
             ASSERT_TRUE(f);
             elimina();
             f0->EseguiComando(701);
             ASSERT_EQ(boxes.count(), 0) << boxes.lastText();
             digita(f->vOPDES, "BOX AUTO – 25.000 €");
             QTest::mouseClick(f->bRegistra1, Qt::LeftButton);
         }},
        {"the class bounds opened after the delete", [&](const std::function<void()> &elimina) {
             elimina();
             const std::string aperta = conModale([&] { f0->EseguiComando(814); }, [&](QWidget *m) {
                 QTest::mouseClick(m->findChild<QPushButton *>("Bconferma"), Qt::LeftButton);
             });
             EXPECT_EQ(aperta, "FTBRIS2");
         }},
        {"the class bounds open across the delete", [&](const std::function<void()> &elimina) {
             conModale([&] { f0->EseguiComando(814); }, [&](QWidget *m) {
                 elimina();
                 riscrivi(m->findChild<QLineEdit *>("vcr(1)"), "28");
                 QTest::mouseClick(m->findChild<QPushButton *>("Bconferma"), Qt::LeftButton);
                 EXPECT_EQ(m->findChild<QLineEdit *>("vrag")->text().toStdString(), "");
             });
         }},
        {"a risk table's row, then a new one", [&](const std::function<void()> &elimina) {
             conModale([&] { f0->EseguiComando(810); }, [&](QWidget *m) {
                 elimina();
                 riscrivi(m->findChild<QLineEdit *>("vPDES"), "PERSONA FISICA – UE");
                 QTest::mouseClick(m->findChild<QPushButton *>("Bconferma"), Qt::LeftButton);
                 ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
                 EXPECT_EQ(boxes.lastText(), Eliminata);
                 // The window names the agency no more.
                 EXPECT_EQ(m->findChild<QLineEdit *>("vsocod")->text().toStdString(), "");
                 EXPECT_EQ(m->findChild<QLineEdit *>("vrag")->text().toStdString(), "");
                 // «Aggiungi», then the save: no agency, nothing read or written.
                 QTest::mouseClick(m->findChild<QPushButton *>("Baggiungi"), Qt::LeftButton);
                 EXPECT_EQ(boxes.lastText(), vel::MsgSceltaAgenzia);
                 riscrivi(m->findChild<QLineEdit *>("vPDES"), "NUOVA RIGA");
                 QTest::mouseClick(m->findChild<QPushButton *>("Bconferma"), Qt::LeftButton);
                 EXPECT_EQ(boxes.count(), 3) << boxes.lastText();
                 EXPECT_EQ(boxes.lastText(), vel::MsgNessunaAgenzia);
             });
         }},
        {"a collaborator, then a new one", [&](const std::function<void()> &elimina) {
             conModale([&] { f0->EseguiComando(811); }, [&](QWidget *m) {
                 elimina();
                 riscrivi(m->findChild<QLineEdit *>("vCNOME"), "VERDI LUCA ANTONIO");
                 QTest::mouseClick(m->findChild<QPushButton *>("Bconferma"), Qt::LeftButton);
                 ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
                 EXPECT_EQ(boxes.lastText(), Eliminata);
                 // The window names the agency no more.
                 EXPECT_EQ(m->findChild<QLineEdit *>("vsocod")->text().toStdString(), "");
                 EXPECT_EQ(m->findChild<QLineEdit *>("vrag")->text().toStdString(), "");
                 QTest::mouseClick(m->findChild<QPushButton *>("Baggiungi"), Qt::LeftButton);
                 EXPECT_EQ(boxes.lastText(), vel::MsgSceltaAgenzia);
                 riscrivi(m->findChild<QLineEdit *>("vCCOD"), "C02");
                 riscrivi(m->findChild<QLineEdit *>("vCNOME"), "BIANCHI ANNA");
                 QTest::mouseClick(m->findChild<QPushButton *>("Bconferma"), Qt::LeftButton);
                 EXPECT_EQ(boxes.count(), 3) << boxes.lastText();
                 EXPECT_EQ(boxes.lastText(), vel::MsgNessunaAgenzia);
             });
         }},
    };
    for (const Caso &caso : casi) {
        SCOPED_TRACE(caso.nome);
        // The agency "01" as it was, current here, the operations window shown.
        if (altra().open("SELECT COUNT(*) FROM AGENZIE WHERE OCOD = '01'").field(0).toInt() == 0) {
            altra().execute("INSERT INTO AGENZIE (OCOD, ORAG, OCF, OPIVA, OLOCA, OPWD) VALUES ('01', ?, "
                            "'01234567890', '01234567890', 'ROMA', '')",
                            {Agenzia});
            archivioDellAgenzia(altra());
        }
        ASSERT_TRUE(vel::RendiAgenziaCorrente("01"));
        ASSERT_TRUE(archivioScelto(*f0, 802, "F1OPERA"));
        ASSERT_NE(titolo().find(Agenzia), std::string::npos) << titolo();
        boxes.clear();
        std::string dopo;
        caso.fai([&] {
            eliminaDallAltra();
            dopo = sottoAgenzia();
        });
        ASSERT_EQ(dopo, "");
        // One box for the save; the cases that go on count their own.
        ASSERT_GE(boxes.count(), 1);
        EXPECT_EQ(boxes.boxes().front().text, Eliminata);
        if (boxes.count() == 1)
            EXPECT_EQ(boxes.lastTitle(), "VEL");
        EXPECT_EQ(sottoAgenzia(), "");
        nonPiuCorrente();
    }

    // What needs an agency says so and writes nothing: the archives of one,
    // the tables of one.
    for (const int comando : {802, 810, 811, 814}) {
        SCOPED_TRACE(comando);
        boxes.clear();
        f0->EseguiComando(comando);
        EXPECT_EQ(boxes.count(), 1) << boxes.lastText();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_EQ(sottoAgenzia(), "");

    // The next agency chosen in «Gestione Agenzie» works.
    auto *agenzie = dynamic_cast<vel::FAGENZIA *>(archivioScelto(*f0, 801, "FAGENZIA"));
    ASSERT_TRUE(agenzie);
    clicSullaRiga(agenzie->LVOpe, 2, Seconda);
    ASSERT_EQ(vel::dich().CodAgenzia, "02");
    auto *clienti = dynamic_cast<vel::F2ANALISTA *>(archivioScelto(*f0, 803, "F2ANALISTA"));
    ASSERT_TRUE(clienti);
    boxes.clear();
    f0->EseguiComando(701);
    compila(*clienti->editor(), QString::fromStdString(Cliente));
    f0->EseguiComando(700);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    EXPECT_EQ(altra().open("SELECT COUNT(*) FROM ANAGRAFE WHERE OCOD = '02' AND ARAG = ?", {Cliente}).field(0).toInt(),
              1);
    EXPECT_NE(titolo().find("LISTA ANAGRAFICHE  Agenzia: " + Seconda), std::string::npos) << titolo();
    EXPECT_EQ(sottoAgenzia(), "");
}

INSTANTIATE_TEST_SUITE_P(Motori, AgenziaEliminata, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         [](const ::testing::TestParamInfo<Motore> &i) {
                             return i.param == Motore::SQLite ? "SQLite" : "PostgreSQL";
                         });

} // namespace
} // namespace veltest
