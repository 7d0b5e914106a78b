// Two workstations on one archive, on SQLite and PostgreSQL, as their users
// meet it. This workstation's customer list shows ROSSI MARIO, the last
// customer (000057). The other workstation (a connection of its own)
// deletes him and saves a new customer, BIANCHI ANNA, who is given the
// freed code 000057, and renames the agency. The user here presses the
// main window's "Elimina" and confirms the deletion of ROSSI MARIO:
// BIANCHI ANNA is not deleted, the user is told why, and the window shows
// the archive as it now stands, captions included. Deleting BIANCHI ANNA,
// now shown, then goes through.
#include "archivio/anagrafica.h"
#include "common/caricatbris.h"
#include "common/dichiarazioni.h"
#include "customers/editor_anagrafica.h"
#include "customers/f2analista.h"
#include "mainwindow/agenzia_corrente.h"
#include "mainwindow/f0.h"
#include "operations/fixture.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "startup/registro_finestre.h"
#include "support/cartella_temporanea.h"
#include "support/database_motore.h"
#include "support/installati.h"
#include "support/liste.h"
#include "support/due_postazioni.h"
#include "support/principale_in_prova.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace veltest {
namespace {

const std::string Agenzia = "IMMOBILIARE CITTÀ DI MONTEPULCIANO & FIGLI S.R.L.";
const std::string AgenziaRinominata = "MONTEPULCIANO CASE SOCIETÀ COOPERATIVA";

class EliminazioneDuePostazioni : public ::testing::TestWithParam<Motore>, protected DuePostazioni {
protected:
    EliminazioneDuePostazioni() : DuePostazioni("vel-elimina") {}

    void SetUp() override
    {
        if (GetParam() == Motore::PostgreSQL)
            VEL_RICHIEDI_POSTGRES();
        vel::db::Connection &c = creaArchivio(GetParam(), "elimina", Agenzia);
        clienteEstero(c, 56, "VERDI LUCA", "VRDLCU80A01H501U");
        clienteEstero(c, 57, "ROSSI MARIO", "RSSMRA80A01H501U");
        apriPrincipale(Agenzia);
    }

    void TearDown() override { chiudi(); }

    vel::F2ANALISTA *clienti() { return dynamic_cast<vel::F2ANALISTA *>(finestraArchivio("F2ANALISTA")); }

    // A button of the main window's toolbar "Base", clicked.
    void premiBase(int id)
    {
        auto *barra = f0->findChild<QToolBar *>("Base");
        ASSERT_NE(barra, nullptr);
        for (QAction *a : barra->actions()) {
            if (a->data().toInt() != id)
                continue;
            QWidget *pulsante = barra->widgetForAction(a);
            ASSERT_NE(pulsante, nullptr);
            QTest::mouseClick(pulsante, Qt::LeftButton);
            return;
        }
        FAIL() << "no button " << id;
    }

    std::string altroValore(const std::string &sql) { return altra().open(sql).field(0).toText(); }

};

TEST_P(EliminazioneDuePostazioni, TheDeleteRemovesOnlyTheCustomerTheUserSaw)
{
    vel::F2ANALISTA *w = archivioScelto(*f0, 803, "F2ANALISTA") ? clienti() : nullptr;
    ASSERT_TRUE(w);
    clicSullaRiga(w->IGANA, 4, "ROSSI MARIO");
    ASSERT_EQ(w->editor()->vACOD->text().toStdString(), "000057");
    ASSERT_EQ(w->editor()->varag->text().toStdString(), "ROSSI MARIO");

    // The other workstation deletes ROSSI MARIO as its own list shows him,
    // then saves a new customer: the freed code is hers.
    {
        vel::db::Connection &b = altra();
        ASSERT_TRUE(vel::Anagrafe::Elimina(b, "01", vel::Anagrafe::CaricaPerProgressivo(b, "01", 57)->riga)
                        .eliminata());
        vel::Anagrafe::Anagrafica nuova =
            vel::Anagrafe::NuovaAnagrafica(vel::Anagrafe::NuovoProgressivo(b, "01"), "18/03/2021");
        nuova.ARAG = "BIANCHI ANNA";
        nuova.ACF = "BNCNNA85M41H501X";
        vel::Anagrafe::OpzioniRegistrazione o;
        o.nuova = true;
        const vel::Anagrafe::EsitoRegistrazione e = vel::Anagrafe::Registra(b, "01", nuova, o);
        ASSERT_TRUE(e.ok) << e.errore;
        ASSERT_EQ(e.ACOD, "000057");
        b.execute("UPDATE AGENZIE SET ORAG = ? WHERE OCOD = '01'", {AgenziaRinominata});
    }
    const std::string primaDellaEliminazione = fotografia(altra());

    boxes.clear();
    boxes.answerNext(vel::vbYes);
    premiBase(702);   // "Elimina il dettaglio attivo dall'archivio in uso"
    ASSERT_EQ(boxes.count(), 2) << boxes.lastText();
    EXPECT_EQ(boxes.boxes()[0].text, "Confermi l'Eliminazione DEFINITIVA di \r\nROSSI MARIO?");
    EXPECT_EQ(boxes.boxes()[0].title, "Richiesta conferma");
    EXPECT_EQ(boxes.boxes()[1].text, "L'anagrafica 000057 ROSSI MARIO non è più nell'archivio: è stata eliminata o "
                                     "sostituita nel frattempo (da un altro utente, da un'importazione o da un "
                                     "ripristino). Nessuna anagrafica è stata eliminata.");
    EXPECT_EQ(boxes.boxes()[1].title, "VEL");
    EXPECT_EQ(boxes.boxes()[1].icon, vel::vbExclamation);

    // BIANCHI ANNA is intact, and shown as the archive holds her.
    EXPECT_EQ(altroValore("SELECT ACOD || '|' || ARAG FROM ANAGRAFE WHERE OCOD = '01' AND APROG = 57"),
              "000057|BIANCHI ANNA");
    EXPECT_EQ(fotografia(altra()), primaDellaEliminazione);
    w = clienti();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->editor()->vACOD->text().toStdString(), "000057");
    EXPECT_EQ(w->editor()->varag->text().toStdString(), "BIANCHI ANNA");
    ASSERT_TRUE(w->IGANA->currentItem());
    EXPECT_EQ(w->IGANA->currentItem()->text(4).toStdString(), "BIANCHI ANNA");
    EXPECT_EQ(w->IGANA->topLevelItemCount(), 2);
    const std::string t = titoli("F2ANALISTA");
    EXPECT_NE(t.find("Agenzia: " + AgenziaRinominata), std::string::npos) << t;
    EXPECT_EQ(t.find(Agenzia), std::string::npos) << t;

    // The customer shown, as loaded, is deleted.
    boxes.clear();
    boxes.answerNext(vel::vbYes);
    premiBase(702);
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, "Confermi l'Eliminazione DEFINITIVA di \r\nBIANCHI ANNA?");
    EXPECT_EQ(boxes.count(), 1) << boxes.lastText();
    EXPECT_EQ(altroValore("SELECT COUNT(*) FROM ANAGRAFE WHERE OCOD = '01' AND APROG = 57"), "0");
    EXPECT_EQ(altroValore("SELECT COUNT(*) FROM ANAGRAFE WHERE OCOD = '01'"), "1");
    EXPECT_EQ(clienti()->editor()->varag->text().toStdString(), "VERDI LUCA");
}

INSTANTIATE_TEST_SUITE_P(Motori, EliminazioneDuePostazioni, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         [](const ::testing::TestParamInfo<Motore> &i) {
                             return i.param == Motore::SQLite ? "SQLite" : "PostgreSQL";
                         });

} // namespace
} // namespace veltest
