// Two workstations on one archive, on SQLite and PostgreSQL: the second
// imports (its customers, operations and registrations replaced, the agency
// renamed) while the first shows a record in an archive window of its main
// window. The first user changes the record and presses its "Registra":
// the save is refused, the user told, and the first workstation then shows
// the archive as it now is, the agency's new name in the main window's
// caption included, not only the window's list.
//
// A save, a delete, an annulment or a registration refused because the
// other workstation changed the row is told in one box, also when the other
// holds the archive while it shows or before: the windows say truthfully
// how they were left.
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
#include "support/digita.h"
#include "support/due_postazioni.h"
#include "support/installati.h"
#include "support/mentre_chiede.h"
#include "support/tabella_tenuta.h"

#include <QComboBox>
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

// The other workstation changes a column of the row shown; the user here
// changes the record and saves it (or deletes, annuls, registers it),
// answering "Sì" to every question. Nothing is written, and the refusal is
// the one box after the questions: while it shows the other workstation
// holds the table (the windows had already read the archive again and show
// the row as the other saved it), or, on PostgreSQL, it held the agencies
// before (the windows stay as they were and say so, nothing typed lost).
// Once the table is free, the other changes the row again and the same
// action is refused in one box, the row shown as it now stands.
struct CasoTenuto {
    const char *nome;
    const char *finestra;
    std::function<void(QWidget *)> prepara;   // before the other's change
    const char *modifica;                     // the other's change, its value bound
    std::function<void(QWidget *)> agisci;    // the user's change and its save or delete
    std::function<std::string(QWidget *)> mostrato;   // the changed column as the window shows it
    int domande;
    std::string originale;      // the column in the archive before the other's change
    std::string digitato;       // what the user typed over it ("": nothing)
    std::string rifiuto, rifiutoNonMostrato, titolo;
    const char *tabella;        // held while the refusal shows (on SQLite the file)
};

vel::F1OPERA &operazioni(QWidget *w) { return dynamic_cast<vel::F1OPERA &>(*w); }
vel::EditorAnagrafica &clienti(QWidget *w) { return *dynamic_cast<vel::F2ANALISTA &>(*w).editor(); }
vel::Registrazione &registro(QWidget *w) { return *dynamic_cast<vel::F4AUI &>(*w).editor(); }

void elimina(QWidget *w) { dynamic_cast<vel::ArchiveWindow &>(*w).Elimina(); }

// The registration tab of the operations window.
void schedaRegistrazione(QWidget *w)
{
    vel::F1OPERA &f = operazioni(w);
    if (f.TabCorrente() != 3)
        QTest::mouseClick(f.PB[3], Qt::LeftButton);
}

TEST_P(RifiutoArchivio, ARefusalWhileTheOtherWorkstationHoldsTheArchiveIsToldInOneBox)
{
    namespace A = vel::Anagrafe;
    namespace O = vel::Operazioni;
    namespace R = vel::RegistroAUI;
    const auto nessuna = [](QWidget *) {};
    const auto indirizzo = [](QWidget *w) { return clienti(w).varindi->text().toStdString(); };
    const auto natura = [](QWidget *w) { return operazioni(w).VOPNATURA->currentText().trimmed().toStdString(); };
    const auto descrizione = [](QWidget *w) { return operazioni(w).vOPDES->toPlainText().toStdString(); };
    const auto pagamentoRegistro = [](QWidget *w) { return registro(w).vtmp->text().toStdString(); };
    const char *cambiaIndirizzo = "UPDATE ANAGRAFE SET ARINDI = ? WHERE OCOD = '01' AND APROG = 1";
    const char *cambiaNatura = "UPDATE OPERAZIONI SET OPNATURA = ? WHERE OCOD = '01' AND OPROG = 1";
    // The description names the operation: changed, it is another one.
    const char *cambiaDescrizione = "UPDATE OPERAZIONI SET OPDES = ? WHERE OCOD = '01' AND OPROG = 1";
    const char *cambiaPagamento = "UPDATE REGAUI SET RTMP = ? WHERE OCOD = '01' AND RPROG = 7";
    const std::string cliente = lungo("CLIENTE 1");
    const CasoTenuto casi[] = {
        {"CustomerSave", "F2ANALISTA", nessuna, cambiaIndirizzo,
         [](QWidget *w) {
             vel::EditorAnagrafica &e = clienti(w);
             QTest::mouseClick(e.varindi, Qt::LeftButton);
             QTest::keyClick(e.varindi, Qt::Key_End);
             QTest::keyClicks(e.varindi, " INT. 4");
             QTest::mouseClick(e.bRegistra1[0], Qt::LeftButton);
         },
         indirizzo, 0, "RUE DE L'ÉGLISE 7", "RUE DE L'ÉGLISE 7 INT. 4",
         A::MessaggioAnagraficaModificata("000001", cliente),
         A::MessaggioAnagraficaModificata("000001", cliente, false), "Registra Anagrafica", "ANAGRAFE"},
        {"CustomerDelete", "F2ANALISTA", nessuna, cambiaIndirizzo, elimina, indirizzo, 1, "RUE DE L'ÉGLISE 7", "",
         A::MessaggioEliminazioneModificata("000001", cliente),
         A::MessaggioEliminazioneModificata("000001", cliente, false), "VEL", "ANAGRAFE"},
        {"OperationSave", "F1OPERA", nessuna, cambiaNatura,
         [](QWidget *w) {
             vel::F1OPERA &f = operazioni(w);
             riscrivi(f.VOPNATURA->lineEdit(), "Mandato in esclusiva – più agenzie");
             QTest::mouseClick(f.bRegistra1, Qt::LeftButton);
         },
         natura, 0, "Mandato", "Mandato in esclusiva – più agenzie", O::MessaggioModificata("2106401"),
         O::MessaggioModificata("2106401", false), "Registra Operazione", "OPERAZIONI"},
        {"OperationAnnulment", "F1OPERA", nessuna, cambiaNatura, elimina, natura, 1, "Mandato", "",
         O::MessaggioEliminazioneModificata("2106401", true),
         O::MessaggioEliminazioneModificata("2106401", true, false), "VEL", "OPERAZIONI"},
        {"RegistrationFromTheOperation", "F1OPERA", schedaRegistrazione, cambiaDescrizione,
         [](QWidget *w) {
             vel::Registrazione &r = *operazioni(w).reg;
             riscrivi(r.vimp, "185.000,00");
             riscrivi(r.vtmp, "ASSEGNO N. 4711 – ÉGLISE €");
             QTest::mouseClick(r.bregistraAUI, Qt::LeftButton);
         },
         descrizione, 0, lungo("VENDITA APPARTAMENTO"), "", O::MessaggioSostituita("2106401"),
         O::MessaggioSostituita("2106401"), R::TitoloConferma, "OPERAZIONI"},
        {"RegisterConfirmation", "F4AUI", nessuna, cambiaPagamento,
         [](QWidget *w) {
             vel::Registrazione &r = registro(w);
             riscrivi(r.vtmp, "ASSEGNO N. 4711 – ÉGLISE €");
             QTest::mouseClick(r.bregistraAUI, Qt::LeftButton);
         },
         pagamentoRegistro, 0, "BONIFICO", "ASSEGNO N. 4711 – ÉGLISE €", R::MsgRigaModificata("2106401"),
         R::MsgRigaModificata("2106401", false), R::TitoloConferma, "REGAUI"},
        {"RegisterAnnulment", "F4AUI", nessuna, cambiaPagamento, elimina, pagamentoRegistro, 1, "BONIFICO", "",
         R::MsgAnnullamentoModificata("2106401"), R::MsgAnnullamentoModificata("2106401", false), "VEL", "REGAUI"},
    };
    const bool postgres = GetParam() == Motore::PostgreSQL;
    auto &d = vel::dich();
    for (const CasoTenuto &caso : casi) {
        for (const bool prima : {false, true}) {
            if (prima && !postgres)
                continue;   // the file held: the action itself waits, and fails in one box
            SCOPED_TRACE(std::string(caso.nome) + (prima ? " HeldBeforeTheAction" : " HeldWhileTheRefusalShows"));
            d.FormAttivo = caso.finestra;
            ASSERT_TRUE(f0->ApriArchivio(caso.finestra));
            QWidget *w = finestraArchivio(caso.finestra);
            ASSERT_TRUE(w);
            caso.prepara(w);
            ASSERT_EQ(caso.mostrato(w), caso.originale);
            altra().execute(caso.modifica, {std::string("VALORE DELL'ALTRA POSTAZIONE È €")});
            const std::string archivio = fotografia(altra());
            TabellaTenuta tenuta(altra(), postgres);
            boxes.clear();
            for (int i = 0; i < caso.domande; ++i)
                boxes.answerNext(vel::vbYes);
            // Before the action, the risk tables: reading the agency again needs
            // them, the action does not (it needs the agency's row itself).
            RifiutoConTenuta(boxes, tenuta, prima, "TBRIS", caso.tabella, caso.rifiuto, [&] { caso.agisci(w); });
            EXPECT_EQ(fotografia(altra()), archivio);
            EXPECT_EQ(boxes.count(), caso.domande + 1) << boxes.lastText();
            if (boxes.count() == caso.domande + 1) {
                EXPECT_EQ(boxes.lastTitle(), caso.titolo);
                if (prima) {
                    EXPECT_EQ(boxes.lastText().rfind(caso.rifiutoNonMostrato + " " + NonRilettoOccupato, 0), 0u)
                        << boxes.lastText();
                    EXPECT_EQ(boxes.lastText().find("com'è ora"), std::string::npos) << boxes.lastText();
                } else {
                    EXPECT_EQ(boxes.lastText(), caso.rifiuto);
                }
            }
            if (prima) {
                // The window as the user left it.
                const bool stessa = finestraArchivio(caso.finestra) == w;
                EXPECT_TRUE(stessa);
                if (stessa) {
                    EXPECT_EQ(caso.mostrato(w), caso.digitato.empty() ? caso.originale : caso.digitato);
                }
            } else {
                w = finestraArchivio(caso.finestra);
                ASSERT_TRUE(w);
                EXPECT_EQ(caso.mostrato(w), "VALORE DELL'ALTRA POSTAZIONE È €");
            }

            // The table free, the window reads the archive again.
            w = finestraArchivio(caso.finestra);
            ASSERT_TRUE(w);
            caso.prepara(w);
            altra().execute(caso.modifica, {std::string("SECONDO VALORE DELL'ALTRA")});
            const std::string dopo = fotografia(altra());
            boxes.clear();
            for (int i = 0; i < caso.domande; ++i)
                boxes.answerNext(vel::vbYes);
            caso.agisci(w);
            EXPECT_EQ(fotografia(altra()), dopo);
            EXPECT_EQ(boxes.count(), caso.domande + 1) << boxes.lastText();
            EXPECT_EQ(boxes.lastText(), caso.rifiuto);
            w = finestraArchivio(caso.finestra);
            ASSERT_TRUE(w);
            EXPECT_EQ(caso.mostrato(w), "SECONDO VALORE DELL'ALTRA");

            f0->ChiudiArchivio();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            altra().execute(caso.modifica, {caso.originale});
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Motori, RifiutoArchivio, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         [](const ::testing::TestParamInfo<Motore> &i) {
                             return i.param == Motore::SQLite ? "SQLite" : "PostgreSQL";
                         });

} // namespace
} // namespace veltest
