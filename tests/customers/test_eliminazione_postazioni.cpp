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
#include "support/tabella_tenuta.h"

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

// A customer other customers name (signatory, proxy, beneficial owner) may
// be deleted, but the question names them and how, and defaults to No.
TEST_P(EliminazioneDuePostazioni, TheQuestionNamesTheCustomersThatNameTheOneDeleted)
{
    {
        vel::db::Connection &b = altra();
        clienteEstero(b, 58, "SOCIETÀ DELL'ÉTOILE € IMMOBILIARE S.R.L.", "01234567890");
        clienteEstero(b, 59, "D'ANGELO NICCOLÒ", "DNGNCL80A01H501X");
        clienteEstero(b, 60, "ÉCOLE SAINT-JÉRÔME SÀRL", "09876543210");
        b.execute("UPDATE ANAGRAFE SET ACDFIR = '000057', ACDFIRD = 'ROSSI MARIO' WHERE APROG = 58");
        b.execute("UPDATE ANAGRAFE SET ATP = 'PF', ACDFIR = '000057', ACDFIRD = 'ROSSI MARIO', "
                  "ACDTIT2 = '000057', ACDTIT2D = 'ROSSI MARIO' WHERE APROG = 59");
        b.execute("UPDATE ANAGRAFE SET ACDTIT3 = '000057', ACDTIT3D = 'ROSSI MARIO', ACDTIT1 = '000058' "
                  "WHERE APROG = 60");
    }
    vel::F2ANALISTA *w = archivioScelto(*f0, 803, "F2ANALISTA") ? clienti() : nullptr;
    ASSERT_TRUE(w);
    const std::string rossi = "Confermi l'Eliminazione DEFINITIVA di \r\nROSSI MARIO?\r\n\r\n"
                              "Questa anagrafica è indicata in:\r\n"
                              "000058 SOCIETÀ DELL'ÉTOILE € IMMOBILIARE S.R.L.: firmatario\r\n"
                              "000059 D'ANGELO NICCOLÒ: procuratore\r\n"
                              "000059 D'ANGELO NICCOLÒ: titolare effettivo 2\r\n"
                              "000060 ÉCOLE SAINT-JÉRÔME SÀRL: titolare effettivo 3\r\n"
                              "Dopo l'eliminazione andrà scelta di nuovo un'altra anagrafica in quel ruolo.";
    const struct {
        const char *nome;
        int risposta;
        std::string domanda;
        const char *restano;
    } casi[] = {
        {"ROSSI MARIO", vel::vbNo, rossi, "5"},
        {"SOCIETÀ DELL'ÉTOILE € IMMOBILIARE S.R.L.", vel::vbNo,
         "Confermi l'Eliminazione DEFINITIVA di \r\nSOCIETÀ DELL'ÉTOILE € IMMOBILIARE S.R.L.?\r\n\r\n"
         "Questa anagrafica è indicata in:\r\n000060 ÉCOLE SAINT-JÉRÔME SÀRL: titolare effettivo 1\r\n"
         "Dopo l'eliminazione andrà scelta di nuovo un'altra anagrafica in quel ruolo.",
         "5"},
        {"ROSSI MARIO", vel::vbYes, rossi, "4"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        clicSullaRiga(clienti()->IGANA, 4, c.nome);
        ASSERT_EQ(clienti()->editor()->varag->text().toStdString(), c.nome);
        boxes.clear();
        boxes.answerNext(c.risposta);
        premiBase(702);
        ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
        EXPECT_EQ(boxes.boxes()[0].text, c.domanda);
        EXPECT_EQ(boxes.boxes()[0].title, "Richiesta conferma");
        EXPECT_EQ(boxes.boxes()[0].buttons, vel::vbYesNo);
        EXPECT_EQ(boxes.boxes()[0].defaultButton, 1);   // No
        EXPECT_EQ(altroValore("SELECT COUNT(*) FROM ANAGRAFE WHERE OCOD = '01'"), c.restano);
    }
    // The customers that named him keep what they named.
    EXPECT_EQ(altroValore("SELECT ACDFIR FROM ANAGRAFE WHERE APROG = 58"), "000057");
}

// When the customers that name the one shown cannot be read, the user is
// told and nothing is asked or deleted.
TEST_P(EliminazioneDuePostazioni, AReadThatFailsBeforeTheQuestionDeletesNothing)
{
    vel::F2ANALISTA *w = archivioScelto(*f0, 803, "F2ANALISTA") ? clienti() : nullptr;
    ASSERT_TRUE(w);
    clicSullaRiga(w->IGANA, 4, "ROSSI MARIO");
    ASSERT_EQ(w->editor()->varag->text().toStdString(), "ROSSI MARIO");
    {
        TabellaTenuta tenuta(altra(), GetParam() == Motore::PostgreSQL);
        tenuta.tieni("ANAGRAFE");
        boxes.clear();
        boxes.answerNext(vel::vbYes);
        premiBase(702);
    }
    ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
    EXPECT_EQ(boxes.boxes()[0].text.rfind("L'archivio è occupato da un altro utente e non si sono potute leggere "
                                          "le anagrafiche che indicano l'anagrafica 000057: ",
                                          0),
              0u)
        << boxes.lastText();
    EXPECT_EQ(boxes.boxes()[0].title, "Elimina Anagrafica");
    EXPECT_EQ(altroValore("SELECT COUNT(*) FROM ANAGRAFE WHERE OCOD = '01'"), "2");
    EXPECT_EQ(clienti()->editor()->varag->text().toStdString(), "ROSSI MARIO");
}

INSTANTIATE_TEST_SUITE_P(Motori, EliminazioneDuePostazioni, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         [](const ::testing::TestParamInfo<Motore> &i) {
                             return i.param == Motore::SQLite ? "SQLite" : "PostgreSQL";
                         });

} // namespace
} // namespace veltest
