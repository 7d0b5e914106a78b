// Printing while another user works on the same database, on SQLite and
// on PostgreSQL: an operation deleted (and its number or key taken by a new
// one) after the print dialog loaded it is never printed into the new
// operation's folder; a customer, signatory, proxy or owner changed or
// deleted while the dialog is open is never printed as it was, and the
// operations window and the dialog then show the archive as it stands; a
// second user's save of a customer's document list never silently
// overwrites the first user's ticks.
#include "operations/f1opera.h"
#include "operations/registrazione.h"
#include "printing/fixture.h"
#include "printing/ffas2.h"
#include "printing/lista_fascicolo.h"
#include "support/database_motore.h"
#include "support/digita.h"
#include "support/principale_finta.h"
#include "support/installati.h"
#include "platform/vbstring.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>
#include <functional>
#include <utility>

namespace veltest {
namespace {

enum class Motore { SQLite, PostgreSQL };

// What the other workstation does to the operation printed while the user
// has unsaved edits on it.
enum class Altro {
    Cambia,        // changes it: its description, purpose and a risk answer
    Procuratore,   // renames the proxy of the customer printed
    Sostituisce,   // deletes it and saves another with the same customer under its key
    Elimina,       // deletes it, another operation left in the list
};
// The table the other workstation then holds while the user reads the
// refusal (the archive busy past the usual wait).
enum class Tenuta { Nessuna, Operazioni, Anagrafe, Registro };

struct CasoModifiche {
    const char *nome;
    Altro altro;
    Tenuta tenuta;
    const char *ricerca;   // the main window's search text
    const char *codice;    // the party printed, with its declaration box
    int dichiarazione;
    const char *soggetto;  // typed into "Soggetto"
    const char *natura;    // typed into the dialog's "Natura Operazione" (nullptr: not typed)
};

class ConcorrenzaStampa : public StampaTest, public ::testing::WithParamInterface<Motore> {
protected:
    void SetUp() override
    {
        StampaTest::SetUp();
        if (GetParam() == Motore::PostgreSQL) {
            VEL_RICHIEDI_POSTGRES();
            vel::dich().Conn = nuovoDatabase(true, "stc", {}, schema_);
            seminaStampa(*vel::dich().Conn);
        }
    }
    void TearDown() override
    {
        stampa_.reset();
        operazioni_.reset();
        altro_.reset();
        eliminaSchema(vel::dich().Conn.get(), schema_);
        StampaTest::TearDown();
    }
    // A second user's connection to the same database.
    vel::db::Connection &altroUtente()
    {
        if (!altro_)
            altro_ = altraConnessione((home.percorso() / "VEL.db").string(), schema_);
        return *altro_;
    }
    // The other user deletes operation 1 and, when `sostituisci`, saves a new
    // operation under the same key and number.
    void eliminaOperazione(bool sostituisci)
    {
        auto &c = altroUtente();
        c.execute("DELETE FROM OPERAZIONI WHERE OCOD = '01' AND OPROG = 1");
        if (sostituisci)
            c.execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPDATA, OPDATAV, OPDES, OPNATURA, OPSCOPO, OPRB, "
                      "OPANN) VALUES ('01', 1, '2106401', '20210306', '06/03/2021', ?, 'Incarico', "
                      "'Esigenze aziendali', '|0|0|0|0|0|0|0|0', '0')",
                      {"Locazione negozio di Via Cavour 3 a Società Nuova Città S.r.l."});
    }
    // Operation 1 as the fixture has it.
    void seminaOperazione()
    {
        db().execute("DELETE FROM OPERAZIONI WHERE OCOD = '01' AND OPROG = 1");
        db().execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPDATA, OPDATAV, OPDES, OPNATURA, OPSCOPO, OPRB, "
                     "OPANN) VALUES ('01', 1, '2106401', '20210305', '05/03/2021', 'Vendita appartamento via Roma 12', "
                     "'Mandato', 'Esigenze di famiglia', '|0|0|0|0|0|0|0|0', '0')");
    }
    std::unique_ptr<vel::F3STAMPA> dialogoPronto()
    {
        auto d = dialogo("000001");
        for (auto *c : d->CK)
            c->setChecked(false);
        for (int i : {0, 1, 4, 5})
            d->CK[i]->setChecked(true);
        return d;
    }

    // The operations window showing operation 1, whose sellers are a
    // natural person, a company with its signatory and two owners, and a
    // natural person with a proxy; then the print dialog over it, as the
    // window opens it, for the seller `codice` with only the declaration
    // box `dichiarazione` ticked.
    vel::F3STAMPA &stampaSopraOperazioni(const std::string &codice, int dichiarazione)
    {
        apriOperazioni();
        return stampaSopra(codice, dichiarazione);
    }
    // The operations window showing operation 1 with those sellers and
    // buyers.
    vel::F1OPERA &apriOperazioni(const std::string &venditori = "|000001|000010|000003",
                                 const std::string &compratori = "")
    {
        stampa_.reset();
        operazioni_.reset();
        db().execute("UPDATE OPERAZIONI SET OPCDV = ?, OPCDV1D = '', OPCDC = ?, OPCDC1D = '' "
                     "WHERE OCOD = '01' AND OPROG = 1",
                     {venditori, compratori});
        vel::F1OPERA::RigaCorrente = 0;
        vel::dich().UltimoNumero = "2106401";
        operazioni_ = std::make_unique<vel::F1OPERA>();
        EXPECT_EQ(operazioni_->vOPNUM->text().toStdString(), "2106401");
        return *operazioni_;
    }
    // The print dialog over the operations window, as the window opens it,
    // for the party `codice` with only the box `dichiarazione` ticked.
    vel::F3STAMPA &stampaSopra(const std::string &codice, int dichiarazione)
    {
        vel::dich().AnaCod = codice;
        vel::dich().CodSoggetto = codice;
        stampa_ = std::make_unique<vel::F3STAMPA>(operazioni_.get(), operazioni_.get());
        for (auto *c : stampa_->CK)
            c->setChecked(false);
        EXPECT_TRUE(stampa_->CK[dichiarazione]->isEnabled());
        stampa_->CK[dichiarazione]->setChecked(true);
        return *stampa_;
    }
    // The agency's risk table `tipo` ("A1", "B5"...) with these answers, in
    // order, worth 1, 2, 3... points, the one at `predefinita` marked
    // "Default".
    void tabellaRischio(const std::string &tipo, const std::vector<std::string> &risposte, std::size_t predefinita)
    {
        db().execute("DELETE FROM TBRIS WHERE OCOD = '01' AND TRTIPO = ?", {tipo});
        for (std::size_t i = 0; i < risposte.size(); ++i)
            db().execute("INSERT INTO TBRIS (OCOD, TRTIPO, TRCOD, TRDES, TRVAL, TRDEF) VALUES ('01', ?, ?, ?, ?, ?)",
                         {tipo, "0" + std::to_string(i + 1), risposte[i], std::to_string(i + 1),
                          std::string(i == predefinita ? "Default" : "")});
    }
    // The names of the sellers the operations window shows.
    std::vector<std::string> venditori() const
    {
        std::vector<std::string> v;
        for (int i = 0; i < operazioni_->IGVEN->topLevelItemCount(); ++i)
            v.push_back(operazioni_->IGVEN->topLevelItem(i)->text(1).toStdString());
        return v;
    }

    // One case of EveryUnsavedEditStaysOnTheOperationItWasMadeOn.
    void modificheNonSalvate(const CasoModifiche &caso);

    std::string schema_;
    std::unique_ptr<vel::db::Connection> altro_;
    std::unique_ptr<vel::F1OPERA> operazioni_;
    std::unique_ptr<vel::F3STAMPA> stampa_;
};

TEST_P(ConcorrenzaStampa, OperationDeletedWhileTheDialogIsOpenIsNotPrinted)
{
    const struct {
        const char *caso;
        bool sostituisci;
        const char *messaggio;
    } casi[] = {
        {"deleted", false,
         "L'operazione 2106401 non si trova più nell'archivio: un altro utente l'ha eliminata. Nessun documento "
         "stampato."},
        {"deleted and replaced", true,
         "L'operazione 2106401 è stata modificata nell'archivio da un altro utente. Nessun documento stampato: "
         "controllare i dati ora mostrati e ripetere la stampa."},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        boxes.clear();
        auto d = dialogoPronto();
        ASSERT_EQ(d->DesOpe->text().toStdString(), "Vendita appartamento via Roma 12");
        eliminaOperazione(c.sostituisci);
        QTest::mouseClick(d->cmdApri, Qt::LeftButton);
        EXPECT_NE(d->result(), QDialog::Accepted);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.lastTitle(), "Stampa Documenti");
        EXPECT_EQ(boxes.lastText(), c.messaggio);
        EXPECT_FALSE(fs::exists(cartellaOperazione()));
        EXPECT_TRUE(launcher.aperti.empty());
        seminaOperazione();
    }
}

TEST_P(ConcorrenzaStampa, OperationThatIsNoLongerTheOneShownIsNotPrinted)
{
    // The operations window showed the first operation; before the dialog
    // opened, another user replaced it under the same key and number.
    vista.mostrata = vel::OperazioneMostrata{"1", "2106401", "Vendita appartamento via Roma 12"};
    eliminaOperazione(true);
    auto d = dialogoPronto();
    QTest::mouseClick(d->cmdApri, Qt::LeftButton);
    EXPECT_NE(d->result(), QDialog::Accepted);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_NE(boxes.lastText().find("non è quella dell'archivio"), std::string::npos) << boxes.lastText();
    EXPECT_FALSE(fs::exists(cartellaOperazione()));

    // The window shows another key than the one printed.
    boxes.clear();
    vista.mostrata = vel::OperazioneMostrata{"2", "2106401",
                                             "Locazione negozio di Via Cavour 3 a Società Nuova Città S.r.l."};
    auto nuova = dialogoPronto();
    QTest::mouseClick(nuova->cmdApri, Qt::LeftButton);
    EXPECT_NE(nuova->result(), QDialog::Accepted);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_FALSE(fs::exists(cartellaOperazione()));

    // The window showing the operation as stored (its box upper-cased the
    // description): it prints, once the row is as the dialog loaded it (the
    // other user's change of the nature refuses the first press).
    boxes.clear();
    vista.mostrata = vel::OperazioneMostrata{"1", "2106401",
                                             " LOCAZIONE NEGOZIO DI VIA CAVOUR 3 A SOCIETÀ NUOVA CITTÀ S.R.L."};
    auto giusta = dialogoPronto();
    altroUtente().execute("UPDATE OPERAZIONI SET OPNATURA = 'Mandato' WHERE OCOD = '01' AND OPROG = 1");
    QTest::mouseClick(giusta->cmdApri, Qt::LeftButton);
    EXPECT_NE(giusta->result(), QDialog::Accepted);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_NE(boxes.lastText().find("è stata modificata nell'archivio"), std::string::npos) << boxes.lastText();
    EXPECT_FALSE(fs::exists(cartellaOperazione()));
    boxes.clear();
    QTest::mouseClick(giusta->cmdApri, Qt::LeftButton);
    EXPECT_EQ(giusta->result(), QDialog::Accepted);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    EXPECT_EQ(file(cartellaOperazione()).size(), 4u);
}

// The print dialog open over the operations window while the other user
// changes a record the documents print. The print button then writes
// nothing and names the record; the operations window and the dialog show
// the archive as it now stands, and pressing again prints that, in the
// document and in its file's name. The other user saving a record again
// without changing it refuses nothing.
TEST_P(ConcorrenzaStampa, ARecordChangedWhileTheDialogIsOpenIsNotPrintedAsItWas)
{
    const std::string sospeso = "Nessun documento stampato: controllare i dati ora mostrati e ripetere la stampa.";
    const std::string societa = "dell'anagrafica 000010 SOCIETÀ IMMOBILIARE NORD S.R.L.";
    const struct Caso {
        const char *caso;
        const char *codice;
        int dichiarazione;
        const char *cambio;
        std::string messaggio;   // "": nothing changed, the first press prints
        // What the operations window and the dialog then show: the sellers,
        // the description, the customer's name.
        std::vector<std::string> venditori;
        std::string descrizione, nomeCli;
        // The file the second press writes ("": none) and a text it prints.
        std::string documento, stampato;
    } casi[] = {
        {"saved again unchanged", "000001", 1,
         "UPDATE ANAGRAFE SET ARAG = ARAG, ACF = ACF WHERE OCOD = '01' AND ACOD IN ('000001', '000011')", "",
         {"ROSSI MARIO", "SOCIETÀ IMMOBILIARE NORD S.R.L.", "VERDI ANNA"}, "Vendita appartamento via Roma 12",
         "ROSSI MARIO", "VENDITAAPPARTAMENTOVIAROMA-DPF ROSSIMARIO.PDF", "ROSSI MARIO"},
        {"customer renamed", "000001", 1,
         "UPDATE ANAGRAFE SET ARAG = 'ROSSI MARIO GIUSEPPE' WHERE OCOD = '01' AND ACOD = '000001'",
         "L'anagrafica 000001 ROSSI MARIO è stata modificata nell'archivio da un altro utente. " + sospeso,
         {"ROSSI MARIO GIUSEPPE", "SOCIETÀ IMMOBILIARE NORD S.R.L.", "VERDI ANNA"},
         "Vendita appartamento via Roma 12", "ROSSI MARIO GIUSEPPE",
         "VENDITAAPPARTAMENTOVIAROMA-DPF ROSSIMARIOGIUSEPPE.PDF", "ROSSI MARIO GIUSEPPE"},
        {"signatory renamed", "000010", 2,
         "UPDATE ANAGRAFE SET ARAG = 'NERI PAOLA FRANCESCA' WHERE OCOD = '01' AND ACOD = '000011'",
         "Il firmatario 000011 NERI PAOLA " + societa + " è stato modificato nell'archivio da un altro utente. " +
             sospeso,
         {"ROSSI MARIO GIUSEPPE", "SOCIETÀ IMMOBILIARE NORD S.R.L.", "VERDI ANNA"},
         "Vendita appartamento via Roma 12", "SOCIETÀ IMMOBILIARE NORD S.R.L.",
         "VENDITAAPPARTAMENTOVIAROMA-DPG SOCIETIMMOBILIARENOR.PDF", "NERI PAOLA FRANCESCA"},
        {"second owner moved", "000010", 2,
         "UPDATE ANAGRAFE SET ARINDI = 'CORSO VITTORIO EMANUELE II 101' WHERE OCOD = '01' AND ACOD = '000013'",
         "Il secondo titolare effettivo 000013 VIOLA ELENA " + societa +
             " è stato modificato nell'archivio da un altro utente. " + sospeso,
         {"ROSSI MARIO GIUSEPPE", "SOCIETÀ IMMOBILIARE NORD S.R.L.", "VERDI ANNA"},
         "Vendita appartamento via Roma 12", "SOCIETÀ IMMOBILIARE NORD S.R.L.",
         "VENDITAAPPARTAMENTOVIAROMA-DPG SOCIETIMMOBILIARENOR.PDF", "CORSO VITTORIO EMANUELE II 101"},
        {"proxy renamed", "000003", 3,
         "UPDATE ANAGRAFE SET ARAG = 'BIANCHI LUCA ALBERTO' WHERE OCOD = '01' AND ACOD = '000002'",
         "Il procuratore 000002 BIANCHI LUCA dell'anagrafica 000003 VERDI ANNA è stato modificato nell'archivio da "
         "un altro utente. " +
             sospeso,
         {"ROSSI MARIO GIUSEPPE", "SOCIETÀ IMMOBILIARE NORD S.R.L.", "VERDI ANNA"},
         "Vendita appartamento via Roma 12", "VERDI ANNA", "VENDITAAPPARTAMENTOVIAROMA-DPFP VERDIANNA.PDF",
         "BIANCHI LUCA ALBERTO"},
        {"operation's description changed", "000001", 1,
         "UPDATE OPERAZIONI SET OPDES = 'Vendita attico via Roma 14' WHERE OCOD = '01' AND OPROG = 1",
         "L'operazione 2106401 è stata modificata nell'archivio da un altro utente. " + sospeso,
         {"ROSSI MARIO GIUSEPPE", "SOCIETÀ IMMOBILIARE NORD S.R.L.", "VERDI ANNA"}, "Vendita attico via Roma 14",
         "ROSSI MARIO GIUSEPPE", "VENDITAATTICOVIAROMA-DPF ROSSIMARIOGIUSEPPE.PDF", "Vendita attico via Roma 14"},
        {"customer deleted", "000001", 1, "DELETE FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000001'",
         "L'anagrafica 000001 ROSSI MARIO GIUSEPPE non si trova più nell'archivio: un altro utente l'ha eliminata. "
         "Nessun documento stampato.",
         {"SOCIETÀ IMMOBILIARE NORD S.R.L.", "VERDI ANNA"}, "Vendita attico via Roma 14", "", "", ""},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.caso);
        vel::F3STAMPA &d = stampaSopraOperazioni(c.codice, c.dichiarazione);
        const std::vector<std::string> prima = file(cartellaOperazione());
        boxes.clear();
        altroUtente().execute(c.cambio);
        QTest::mouseClick(d.cmdApri, Qt::LeftButton);
        if (!c.messaggio.empty()) {
            EXPECT_NE(d.result(), QDialog::Accepted);
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.lastTitle(), "Stampa Documenti");
            EXPECT_EQ(boxes.lastText(), c.messaggio);
            EXPECT_EQ(file(cartellaOperazione()), prima);

            // The archive as it now stands, behind the dialog and in it.
            EXPECT_EQ(venditori(), c.venditori);
            EXPECT_EQ(operazioni_->vOPDES->toPlainText().toStdString(), c.descrizione);
            ASSERT_TRUE(operazioni_->IGOPE->currentItem());
            EXPECT_EQ(operazioni_->IGOPE->currentItem()->text(3).toStdString(), c.descrizione);
            EXPECT_EQ(d.DesOpe->text().toStdString(), c.descrizione);
            if (!c.nomeCli.empty()) {
                EXPECT_EQ(d.NomeCli->text().toStdString(), c.nomeCli);
            }
            EXPECT_TRUE(d.CK[c.dichiarazione]->isChecked());

            boxes.clear();
            QTest::mouseClick(d.cmdApri, Qt::LeftButton);
        }
        if (c.documento.empty()) {
            EXPECT_NE(d.result(), QDialog::Accepted);
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.lastText(), "L'anagrafica del soggetto non si trova nell'archivio: nessun documento "
                                        "stampato.");
            EXPECT_EQ(file(cartellaOperazione()), prima);
            continue;
        }
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
        const fs::path pdf = cartellaOperazione() / c.documento;
        ASSERT_TRUE(fs::exists(pdf)) << ::testing::PrintToString(file(cartellaOperazione()));
        const std::string testo = pdftest::pdftotext(pdf.string());
        EXPECT_NE(testo.find(c.stampato), std::string::npos) << testo;
    }

    // A description typed in the window and not saved, with the archive
    // unchanged: refused as before, and left in the window for the user to
    // save.
    vel::F3STAMPA &d = stampaSopraOperazioni("000010", 2);
    operazioni_->show();
    QTest::mouseClick(operazioni_->vOPDES->viewport(), Qt::LeftButton);
    QTest::keyClick(operazioni_->vOPDES, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(operazioni_->vOPDES, " CON BOX");
    boxes.clear();
    QTest::mouseClick(d.cmdApri, Qt::LeftButton);
    EXPECT_NE(d.result(), QDialog::Accepted);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_NE(boxes.lastText().find("la descrizione è stata cambiata senza salvarla"), std::string::npos)
        << boxes.lastText();
    EXPECT_EQ(operazioni_->vOPDES->toPlainText().toStdString(), "Vendita attico via Roma 14 CON BOX");
    EXPECT_EQ(d.DesOpe->text().toStdString(), "Vendita attico via Roma 14");
}

// The print dialog open for a seller, or a buyer, whom another user then
// takes off the operation: the print button writes nothing and names the
// operation; the operations window shows the parties as they now are, and
// pressing again writes nothing either, naming the customer the operation
// no longer has.
TEST_P(ConcorrenzaStampa, ACustomerTakenOffTheOperationIsNotPrintedFor)
{
    const struct {
        const char *caso;
        const char *venditori, *compratori;
        const char *cambio;
    } casi[] = {
        {"seller", "|000001|000010|000003", "",
         "UPDATE OPERAZIONI SET OPCDV = '|000010|000003', OPCDV1D = 'SOCIETÀ IMMOBILIARE NORD S.R.L.' "
         "WHERE OCOD = '01' AND OPROG = 1"},
        {"buyer", "|000010", "|000003|000001",
         "UPDATE OPERAZIONI SET OPCDC = '|000003' WHERE OCOD = '01' AND OPROG = 1"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        apriOperazioni(c.venditori, c.compratori);
        vel::F3STAMPA &d = stampaSopra("000001", 1);
        d.CK[4]->setChecked(true);
        boxes.clear();
        altroUtente().execute(c.cambio);
        QTest::mouseClick(d.cmdApri, Qt::LeftButton);
        EXPECT_NE(d.result(), QDialog::Accepted);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.lastText(), "L'operazione 2106401 è stata modificata nell'archivio da un altro utente. "
                                    "Nessun documento stampato: controllare i dati ora mostrati e ripetere la "
                                    "stampa.");
        EXPECT_TRUE(file(cartellaOperazione()).empty());
        std::vector<std::string> parti = venditori();
        for (int i = 0; i < operazioni_->IGCOM->topLevelItemCount(); ++i)
            parti.push_back(operazioni_->IGCOM->topLevelItem(i)->text(1).toStdString());
        EXPECT_EQ(std::count(parti.begin(), parti.end(), "ROSSI MARIO"), 0);

        boxes.clear();
        QTest::mouseClick(d.cmdApri, Qt::LeftButton);
        EXPECT_NE(d.result(), QDialog::Accepted);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.lastText(), "L'anagrafica 000001 ROSSI MARIO non è più tra le parti dell'operazione "
                                    "2106401: un altro utente l'ha tolta. Nessun documento stampato.");
        EXPECT_TRUE(file(cartellaOperazione()).empty());
        EXPECT_TRUE(launcher.aperti.empty());
        seminaOperazione();
    }
}

// The user chose a risk answer, the nature and the purpose in the
// operations window without saving them, then opened the print dialog;
// another user changed the operation's description and another risk answer.
// The refused run shows the archive's changes in the window and keeps what
// the user typed; the second press prints the answers the user chose beside
// the other user's, with the nature and purpose of the first press.
TEST_P(ConcorrenzaStampa, WhatTheUserTypedInTheOperationIsKeptAfterARefusedRun)
{
    tabellaRischio("B2", {"Ordinaria", "Straordinaria"}, 0);
    tabellaRischio("B5", {"Coerente con l'attività", "Finalizzata all'investimento", "Non congrua"}, 0);
    vel::F1OPERA &f = apriOperazioni();
    f.resize(1280, 700);
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    ASSERT_EQ(f.rb[2]->currentIndex(), 0);
    f.rb[2]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.rb[2], Qt::Key_Down);
    ASSERT_EQ(f.rb[2]->currentText().toStdString(), "Straordinaria");
    ASSERT_EQ(f.LB[2]->text().toStdString(), "2");
    riscrivi(f.VOPNATURA->lineEdit(), "MEDIAZIONE IN ESCLUSIVA");
    riscrivi(f.vOPSCOPO->lineEdit(), "INVESTIMENTO FAMILIARE");
    vel::F3STAMPA &d = stampaSopra("000001", 1);
    d.CK[1]->setChecked(false);
    d.CK[4]->setChecked(true);
    ASSERT_EQ(d.OPNatura->text().toStdString(), "MEDIAZIONE IN ESCLUSIVA");

    altroUtente().execute("UPDATE OPERAZIONI SET OPDES = 'Vendita attico via Roma 14', OPRB = '|0|0|0|0|2|0|0|0' "
                          "WHERE OCOD = '01' AND OPROG = 1");
    boxes.clear();
    QTest::mouseClick(d.cmdApri, Qt::LeftButton);
    EXPECT_NE(d.result(), QDialog::Accepted);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_NE(boxes.lastText().find("è stata modificata nell'archivio"), std::string::npos) << boxes.lastText();
    EXPECT_TRUE(file(cartellaOperazione()).empty());
    // The window: the archive's description and answer, the user's choices.
    EXPECT_EQ(f.vOPDES->toPlainText().toStdString(), "Vendita attico via Roma 14");
    EXPECT_EQ(f.rb[5]->currentText().toStdString(), "Non congrua");
    EXPECT_EQ(f.rb[2]->currentText().toStdString(), "Straordinaria");
    EXPECT_EQ(f.LB[2]->text().toStdString(), "2");
    EXPECT_EQ(f.VOPNATURA->currentText().toStdString(), "MEDIAZIONE IN ESCLUSIVA");
    EXPECT_EQ(f.vOPSCOPO->currentText().toStdString(), "INVESTIMENTO FAMILIARE");

    boxes.clear();
    QTest::mouseClick(d.cmdApri, Qt::LeftButton);
    ASSERT_EQ(d.result(), QDialog::Accepted) << boxes.lastText();
    const fs::path sar = cartellaOperazione() / "VENDITAATTICOVIAROMA-SAR ROSSIMARIO.PDF";
    ASSERT_TRUE(fs::exists(sar)) << ::testing::PrintToString(file(cartellaOperazione()));
    verificaVoci(sar, {{1, 3.5f, 6.0f, "MEDIAZIONE IN ESCLUSIVA"},
                       {1, 3.5f, 6.5f, "INVESTIMENTO FAMILIARE"},
                       {1, 7.2f, 15.2f, "STRAORDINARIA"},
                       {1, 19.2f, 15.2f, "2"},
                       {1, 7.2f, 16.7f, "NON CONGRUA"},
                       {1, 19.2f, 16.7f, "3"}});
}

// The boxes as `boxes` answers and records them; `azione` runs once, while
// the first box whose text begins with `inizio` is shown: another
// workstation acting while the user reads it.
class MentreSiLegge : public vel::MessageService {
public:
    explicit MentreSiLegge(vel::ScriptedMessages &boxes) : boxes_(boxes) { vel::setMessageService(this); }
    ~MentreSiLegge() override { vel::setMessageService(&boxes_); }
    int show(const vel::MessageBoxRequest &richiesta) override
    {
        const int risposta = boxes_.show(richiesta);
        if (azione && richiesta.text.rfind(inizio, 0) == 0)
            std::exchange(azione, nullptr)();
        return risposta;
    }
    std::string inizio;
    std::function<void()> azione;

private:
    vel::ScriptedMessages &boxes_;
};

// One case of the net test below: its own archive, windows and other
// workstation, so that a case that fails stops only itself.
void ConcorrenzaStampa::modificheNonSalvate(const CasoModifiche &caso)
{
    const bool postgres = GetParam() == Motore::PostgreSQL;
    std::string ricerca = caso.ricerca;
    PrincipaleFinta principale([&ricerca] { return ricerca; });
    MentreSiLegge mentre(boxes);
    auto &altro = altroUtente();
    // The other workstation lets go of what it holds, however the case ends.
    struct Rilascia {
        vel::db::Connection &c;
        bool postgres;
        ~Rilascia()
        {
            try {
                if (postgres && c.inTransaction())
                    c.rollback();
                else if (!postgres)
                    c.execute("ROLLBACK");
            } catch (...) {
            }
        }
    } rilascia{altro, postgres};
    auto libera = [&] {
        if (postgres)
            altro.rollback();
        else
            altro.execute("ROLLBACK");
    };
    auto rifilato = [](const QString &t) { return t.trimmed().toStdString(); };
    const std::string sospeso = "Nessun documento stampato: controllare i dati ora mostrati e ripetere la stampa.";
    const std::string modificata = "L'operazione 2106401 è stata modificata nell'archivio da un altro utente. " + sospeso;
    const std::string procuratore = "Il procuratore 000002 BIANCHI LUCA dell'anagrafica 000003 VERDI ANNA è stato "
                                    "modificato nell'archivio da un altro utente. " + sospeso;
    const std::string persa = "L'operazione 2106401 non è più nell'archivio come era stata caricata: è stata "
                              "eliminata o sostituita nel frattempo da un altro utente. Le modifiche non salvate "
                              "sono andate perse: non sono state riportate su nessuna operazione.";
    const bool tenuta = caso.tenuta != Tenuta::Nessuna;
    const std::string sellers = "|000001|000010|000003";
    tabellaRischio("B2", {"Ordinaria", "Straordinaria"}, 0);
    tabellaRischio("B5", {"Coerente con l'attività", "Finalizzata all'investimento", "Non congrua"}, 0);
    seminaOperazione();
    db().execute("DELETE FROM REGAUI");
    db().execute("DELETE FROM OPERAZIONI WHERE OCOD = '01' AND OPROG > 2");
    db().execute("UPDATE OPERAZIONI SET OPSCOPO = 'Esigenze di famiglia' WHERE OCOD = '01' AND OPROG = 2");
    db().execute("UPDATE ANAGRAFE SET ARAG = 'BIANCHI LUCA' WHERE OCOD = '01' AND ACOD = '000002'");
    for (const char *cartella : {"2106401", "2106402", "2106498"})
        fs::remove_all(cartellaOperazione(cartella));
    if (tenuta) {
        // Registered: 250.000,00 by bank transfer.
        db().execute("UPDATE OPERAZIONI SET OPAUI = '1', OPAUIDATA = '20210310', OPAUIDATAV = '10/03/2021' "
                     "WHERE OCOD = '01' AND OPROG = 1");
        db().execute("INSERT INTO REGAUI (OCOD, RPROG, RNUM, OPNUM, RDT, RDTV, RDTI, RDTIV, RCS, RCSD, RCSDT, "
                     "RDIV, RTIPOD, RCAU, RIMP, RIMPC, RTMP, RNOTE, RPRA, RCDV, RCDC, RCDV1D, RCDC1D) VALUES "
                     "('01', 7, '2106401', '2106401', '20210310', '10/03/2021', '20210305', '05/03/2021', '0', "
                     "'Mai modificata', '', '242', '0=Normale', '8202 Contratto DEFINITIVO', 250000, 0, "
                     "'BONIFICO', '', '', '|000001|000010|000003', '', '', '')");
        // The day's other numbers, taken by operations the search does
        // not list.
        for (int n = 3; n <= 99; ++n)
            db().execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPDATA, OPDATAV, OPDES, OPNATURA, OPSCOPO, "
                         "OPRB, OPANN) VALUES ('01', ?, ?, '20210305', '05/03/2021', ?, 'Incarico', "
                         "'Esigenze aziendali', '|0|0|0|0|0|0|0|0', '0')",
                         {n, (n < 10 ? "210640" : "21064") + std::to_string(n), "Box auto n. " + std::to_string(n)});
    }
    launcher.aperti.clear();
    vel::F1OPERA &f = apriOperazioni(sellers);
    f.resize(1280, 800);
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // A risk answer, saved on the way to the registration tab.
    QTest::mouseClick(f.PB[2], Qt::LeftButton);
    ASSERT_EQ(f.TabCorrente(), 2);
    f.rb[2]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.rb[2], Qt::Key_Down);
    QTest::mouseClick(f.PB[3], Qt::LeftButton);
    ASSERT_EQ(f.TabCorrente(), 3);
    if (tenuta) {
        ASSERT_EQ(f.reg->vimp->text().toStdString(), "250.000,00");
    }
    // The registration: amount, means of payment, note.
    riscrivi(f.reg->vimp, "1500");
    riscrivi(f.reg->vtmp, "BONIFICO BANCARIO");
    riscrivi(f.reg->vnote, "SALDO AL ROGITO");
    // The header: the nature and the lease.
    QTest::mouseClick(f.PB[1], Qt::LeftButton);
    ASSERT_EQ(f.TabCorrente(), 1);
    riscrivi(f.VOPNATURA->lineEdit(), "MEDIAZIONE IN ESCLUSIVA");
    QTest::mouseClick(f.vOPLOCAZ, Qt::LeftButton, {}, QPoint(8, f.vOPLOCAZ->height() / 2));
    ASSERT_TRUE(f.vOPLOCAZ->isChecked());
    auto registrazioneMostrata = [&f] {
        return std::vector<std::string>{f.reg->vimp->text().toStdString(), f.reg->vtmp->text().toStdString(),
                                        f.reg->vnote->text().toStdString()};
    };
    const std::vector<std::string> registrazione = registrazioneMostrata();
    ASSERT_EQ(registrazione[0], "1.500,00");

    // The dialog's own boxes, which name the files. The privacy notice
    // signs too.
    vel::F3STAMPA &d = stampaSopra(caso.codice, caso.dichiarazione);
    d.CK[4]->setChecked(true);
    d.CK[5]->setChecked(tenuta);
    d.show();
    riscrivi(d.DesOpe, "ATTICO CON TERRAZZA");
    riscrivi(d.NomeCli, caso.soggetto);
    ASSERT_EQ(d.OPNatura->text().toStdString(), "MEDIAZIONE IN ESCLUSIVA");
    if (caso.natura)
        riscrivi(d.OPNatura, caso.natura);

    switch (caso.altro) {
    case Altro::Cambia:
        altro.execute("UPDATE OPERAZIONI SET OPDES = 'Vendita appartamento via Milano 3', "
                      "OPSCOPO = 'Esigenze aziendali', OPRB = '|0|1|0|0|2|0|0|0' WHERE OCOD = '01' AND OPROG = 1");
        break;
    case Altro::Procuratore:
        altro.execute("UPDATE ANAGRAFE SET ARAG = 'BIANCHI LUCA ANTONIO' WHERE OCOD = '01' AND ACOD = '000002'");
        break;
    case Altro::Sostituisce:
        altro.execute("DELETE FROM OPERAZIONI WHERE OCOD = '01' AND OPROG = 1");
        altro.execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPDATA, OPDATAV, OPDES, OPNATURA, OPSCOPO, "
                      "OPRB, OPLOCAZ, OPANN, OPCDV, OPCDV1D, OPCDC, OPCDC1D) VALUES ('01', 1, '2106498', "
                      "'20210306', '06/03/2021', 'Locazione negozio via Roma 3', 'Incarico', 'Esigenze aziendali', "
                      "'|0|0|0|0|0|0|0|0', '0', '0', '|000001', 'ROSSI MARIO', '', '')");
        break;
    case Altro::Elimina:
        altro.execute("DELETE FROM OPERAZIONI WHERE OCOD = '01' AND OPROG = 1");
        altro.execute("UPDATE OPERAZIONI SET OPSCOPO = 'Esigenze aziendali' WHERE OCOD = '01' AND OPROG = 2");
        break;
    }
    // While the user reads the refusal, the other workstation holds a table
    // (a restore, an import, a schema upgrade, a long write); on SQLite,
    // the database.
    const std::string rifiuto = caso.altro == Altro::Procuratore ? procuratore : modificata;
    if (tenuta) {
        mentre.inizio = rifiuto;
        mentre.azione = [&altro, postgres, t = caso.tenuta] {
            if (!postgres) {
                altro.execute("BEGIN EXCLUSIVE");
                return;
            }
            altro.begin();
            altro.execute(std::string("LOCK TABLE ") +
                          (t == Tenuta::Operazioni ? "OPERAZIONI" : t == Tenuta::Anagrafe ? "ANAGRAFE" : "REGAUI") +
                          " IN ACCESS EXCLUSIVE MODE");
        };
    }
    boxes.clear();
    QTest::mouseClick(d.cmdApri, Qt::LeftButton);
    EXPECT_NE(d.result(), QDialog::Accepted);
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.boxes().front().text,
              caso.altro == Altro::Elimina ? "L'operazione 2106401 non si trova più nell'archivio: un altro utente "
                                             "l'ha eliminata. Nessun documento stampato."
                                           : rifiuto);
    EXPECT_TRUE(file(cartellaOperazione()).empty());
    // Nothing was saved (read once the other workstation lets go).
    auto nienteSalvato = [this] {
        EXPECT_EQ(conta("SELECT COUNT(*) FROM REGAUI WHERE RIMP = 1500"), 0);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI WHERE OPNATURA = 'MEDIAZIONE IN ESCLUSIVA'"), 0);
    };
    if (!tenuta)
        nienteSalvato();

    if (caso.altro == Altro::Sostituisce) {
        // The new operation as the archive holds it, none of the edits, in
        // the dialog and in the window, whether or not the search lists it
        // (its row current when it does, no row when it does not).
        const bool elencata = vel::vb::Trim(caso.ricerca) == "ROMA";
        ASSERT_EQ(boxes.count(), 3) << boxes.lastText();
        EXPECT_EQ(boxes.boxes()[1].text, persa);
        EXPECT_EQ(boxes.boxes()[2].text, "Quanto scritto in questa finestra per l'operazione 2106401 non è stato "
                                         "riportato: l'operazione non è più nell'archivio come era stata "
                                         "caricata.");
        EXPECT_EQ(f.vOPNUM->text().toStdString(), "2106498");
        EXPECT_EQ(f.vOPDES->toPlainText().toStdString(), "Locazione negozio via Roma 3");
        EXPECT_EQ(rifilato(f.VOPNATURA->currentText()), "Incarico");
        EXPECT_FALSE(f.vOPLOCAZ->isChecked());
        EXPECT_EQ(f.rb[2]->currentIndex(), 0);
        EXPECT_EQ(registrazioneMostrata(), (std::vector<std::string>{"0,00", "", ""}));
        ASSERT_EQ(f.IGVEN->topLevelItemCount(), 1);
        EXPECT_EQ(f.IGVEN->topLevelItem(0)->text(1).toStdString(), "ROSSI MARIO");
        EXPECT_EQ(f.IGOPE->topLevelItemCount(), elencata ? 1 : 0);
        EXPECT_EQ(f.IGOPE->currentItem() != nullptr, elencata);
        EXPECT_EQ(d.vDTSTA->text().toStdString(), "06/03/2021");
        EXPECT_EQ(d.DesOpe->text().toStdString(), "Locazione negozio via Roma 3");
        EXPECT_EQ(d.NomeCli->text().toStdString(), "ROSSI MARIO");
        EXPECT_EQ(rifilato(d.OPNatura->text()), "Incarico");
        EXPECT_EQ(rifilato(d.OPScopo->text()), "Esigenze aziendali");
        boxes.clear();
        QTest::mouseClick(d.cmdApri, Qt::LeftButton);
        EXPECT_FALSE(fs::exists(cartellaOperazione()));
        // Printing again prints what both windows now show, into the new
        // operation's folder.
        ASSERT_EQ(d.result(), QDialog::Accepted) << boxes.lastText();
        EXPECT_EQ(file(cartellaOperazione("2106498")),
                  (std::vector<std::string>{"LOCAZIONENEGOZIOVIAROMA-DPF ROSSIMARIO.PDF",
                                            "LOCAZIONENEGOZIOVIAROMA-SAR ROSSIMARIO.PDF"}));
        EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI WHERE OCOD = '01' AND OPROG = 1 AND OPNUM = '2106498' "
                        "AND OPNATURA = 'Incarico' AND OPLOCAZ = '0' AND OPRB = '|0|0|0|0|0|0|0|0'"),
                  1);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM REGAUI"), 0);
        return;
    }
    if (caso.altro == Altro::Elimina) {
        // The window on the operation left; the dialog on the deleted one,
        // with the nature and purpose shown for it.
        ASSERT_EQ(boxes.count(), 2) << boxes.lastText();
        EXPECT_EQ(boxes.boxes()[1].text, persa);
        EXPECT_EQ(f.vOPNUM->text().toStdString(), "2106402");
        EXPECT_EQ(rifilato(f.VOPNATURA->currentText()), "Mandato");
        EXPECT_EQ(rifilato(f.vOPSCOPO->currentText()), "Esigenze aziendali");
        EXPECT_EQ(d.DesOpe->text().toStdString(), "ATTICO CON TERRAZZA");
        EXPECT_EQ(d.NomeCli->text().toStdString(), "MARIO ROSSI");
        EXPECT_EQ(d.OPNatura->text().toStdString(), "MEDIAZIONE IN ESCLUSIVA");
        EXPECT_EQ(rifilato(d.OPScopo->text()), "Esigenze di famiglia");
        boxes.clear();
        QTest::mouseClick(d.cmdApri, Qt::LeftButton);
        EXPECT_NE(d.result(), QDialog::Accepted);
        ASSERT_GE(boxes.count(), 1);
        EXPECT_EQ(boxes.boxes().front().text,
                  "L'operazione da stampare non si trova nell'archivio: nessun documento stampato.");
        EXPECT_FALSE(fs::exists(cartellaOperazione()));
        EXPECT_FALSE(fs::exists(cartellaOperazione("2106402")));
        EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI WHERE OCOD = '01' AND OPROG = 2 AND OPNATURA = 'Mandato'"),
                  1);
        EXPECT_TRUE(launcher.aperti.empty());
        return;
    }

    // Both windows: the user's edits over the operation's description,
    // purpose and fifth risk answer as given, on the tab given; the parties
    // whole; the dialog's own boxes as typed, its nature and purpose as the
    // window shows them.
    auto conLeModifiche = [&](const std::string &descrizione, const std::string &scopo, const std::string &rischio5,
                              int scheda, bool elencata) {
        EXPECT_EQ(f.vOPNUM->text().toStdString(), "2106401");
        EXPECT_EQ(f.vOPDATA->text().toStdString(), "05/03/2021");
        EXPECT_EQ(f.vOPDES->toPlainText().toStdString(), descrizione);
        EXPECT_EQ(rifilato(f.VOPNATURA->currentText()), "MEDIAZIONE IN ESCLUSIVA");
        EXPECT_EQ(rifilato(f.vOPSCOPO->currentText()), scopo);
        EXPECT_TRUE(f.vOPLOCAZ->isChecked());
        EXPECT_EQ(f.rb[2]->currentText().toStdString(), "Straordinaria");
        EXPECT_EQ(f.rb[5]->currentText().toStdString(), rischio5);
        EXPECT_EQ(f.TabCorrente(), scheda);
        EXPECT_EQ(registrazioneMostrata(), registrazione);
        EXPECT_EQ(venditori(), (std::vector<std::string>{"ROSSI MARIO", "SOCIETÀ IMMOBILIARE NORD S.R.L.", "VERDI ANNA"}));
        EXPECT_EQ(f.reg->IGVEN1->topLevelItemCount(), 3);
        // Its row current while the search lists it.
        const QTreeWidgetItem *riga = f.IGOPE->currentItem();
        EXPECT_EQ(riga ? riga->text(1).toStdString() : "", elencata ? "2106401" : "");
        EXPECT_EQ(d.DesOpe->text().toStdString(), "ATTICO CON TERRAZZA");
        EXPECT_EQ(d.NomeCli->text().toStdString(), caso.soggetto);
        EXPECT_EQ(rifilato(d.OPNatura->text()), "MEDIAZIONE IN ESCLUSIVA");
        EXPECT_EQ(rifilato(d.OPScopo->text()), scopo);
    };
    const std::string partiSalvate = "SELECT OPCDV FROM OPERAZIONI WHERE OCOD = '01' AND OPROG = 1";

    // The table held through the refresh: one box, and every box of both
    // windows as the user left it.
    ASSERT_EQ(boxes.count(), 2) << boxes.lastText();
    EXPECT_EQ(boxes.boxes()[1].text.rfind(
                  "L'archivio è occupato da un altro utente e non si è potuto leggere di nuovo: le finestre sono "
                  "rimaste come erano e nulla di quanto scritto è andato perso. Premere di nuovo «Crea "
                  "Documenti» per riprovare.\r\n",
                  0),
              0u)
        << boxes.boxes()[1].text;
    conLeModifiche("Vendita appartamento via Roma 12", "Esigenze di famiglia", "Coerente con l'attività", 1, true);
    libera();
    nienteSalvato();
    EXPECT_EQ(valore(partiSalvate), sellers);

    const bool procura = caso.altro == Altro::Procuratore;
    if (procura) {
        // The operation itself unchanged: choosing a tab saves it, the
        // parties the user never removed with it.
        boxes.clear();
        QTest::mouseClick(f.PB[2], Qt::LeftButton);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
        EXPECT_EQ(f.TabCorrente(), 2);
        EXPECT_EQ(valore(partiSalvate), sellers);
        EXPECT_EQ(vel::vb::Trim(valore("SELECT OPNATURA FROM OPERAZIONI WHERE OCOD = '01' AND OPROG = 1")),
                  "MEDIAZIONE IN ESCLUSIVA");
        conLeModifiche("Vendita appartamento via Roma 12", "Esigenze di famiglia", "Coerente con l'attività", 2, true);
    }

    // The next press tries again: the operation shown again, though the
    // search no longer lists it, with no new operation on the way; the
    // user's edits over the archive's values.
    const std::string descrizione = procura ? "Vendita appartamento via Roma 12" : "Vendita appartamento via Milano 3";
    const std::string scopo = procura ? "Esigenze di famiglia" : "Esigenze aziendali";
    const std::string rischio5 = procura ? "Coerente con l'attività" : "Non congrua";
    boxes.clear();
    QTest::mouseClick(d.cmdApri, Qt::LeftButton);
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(boxes.count(), 1) << boxes.lastText();
    // (The operation this workstation saved is not the one the dialog read.)
    EXPECT_EQ(boxes.lastText(), modificata);
    conLeModifiche(descrizione, scopo, rischio5, procura ? 2 : 1, procura);

    boxes.clear();
    QTest::mouseClick(d.cmdApri, Qt::LeftButton);
    ASSERT_EQ(d.result(), QDialog::Accepted) << boxes.lastText();
    EXPECT_EQ(file(cartellaOperazione()), (std::vector<std::string>{"ATTICOCONTERRAZZA-DPFP ANNAVERDI.PDF",
                                                                     "ATTICOCONTERRAZZA-IP ANNAVERDI.PDF",
                                                                     "ATTICOCONTERRAZZA-SAR ANNAVERDI.PDF"}));
    // The nature as typed; once saved, as the window shows it, with its
    // leading blank.
    verificaVoci(cartellaOperazione() / "ATTICOCONTERRAZZA-SAR ANNAVERDI.PDF",
                 {{1, 3.5f, 5.5f, descrizione},
                  {1, 3.5f, 6.0f, procura ? " MEDIAZIONE IN ESCLUSIVA" : "MEDIAZIONE IN ESCLUSIVA"},
                  {1, 7.2f, 15.2f, "STRAORDINARIA"},
                  {1, 7.2f, 16.7f, vel::vb::UCase(rischio5)}});
    // The proxy signs for the customer as the record names her, on the
    // declaration and three times on the notice.
    const std::string firma = std::string(procura ? "BIANCHI LUCA ANTONIO" : "BIANCHI LUCA") + " (per VERDI ANNA)";
    verificaVoci(cartellaOperazione() / "ATTICOCONTERRAZZA-DPFP ANNAVERDI.PDF", {{1, 12.0f, 27.0f, firma}});
    verificaVoci(cartellaOperazione() / "ATTICOCONTERRAZZA-IP ANNAVERDI.PDF",
                 {{2, 13.0f, 20.65f, firma}, {2, 13.0f, 24.2f, firma}, {2, 13.0f, 27.9f, firma}});
    for (const char *documento : {"ATTICOCONTERRAZZA-DPFP ANNAVERDI.PDF", "ATTICOCONTERRAZZA-IP ANNAVERDI.PDF"}) {
        const std::string testo = pdftest::pdftotext((cartellaOperazione() / documento).string());
        EXPECT_EQ(testo.find("ANNA VERDI"), std::string::npos) << documento << testo;
    }
    // The purpose as the window shows it, its leading blank included.
    for (const char *documento : {"ATTICOCONTERRAZZA-SAR ANNAVERDI.PDF", "ATTICOCONTERRAZZA-DPFP ANNAVERDI.PDF"}) {
        const std::string testo = vel::vb::UCase(pdftest::pdftotext((cartellaOperazione() / documento).string()));
        EXPECT_NE(testo.find("MEDIAZIONE IN ESCLUSIVA"), std::string::npos) << documento << testo;
        EXPECT_NE(testo.find(vel::vb::UCase(scopo)), std::string::npos) << documento << testo;
        // The purpose the archive held before the user's edit is not printed.
        if (scopo != "Esigenze di famiglia") {
            EXPECT_EQ(testo.find("ESIGENZE DI FAMIGLIA"), std::string::npos) << documento << testo;
        }
    }
    // Printing saves nothing: the edits are still the user's to save.
    EXPECT_EQ(vel::vb::Trim(valore("SELECT OPNATURA FROM OPERAZIONI WHERE OCOD = '01' AND OPROG = 1")),
              procura ? "MEDIAZIONE IN ESCLUSIVA" : "Mandato");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM REGAUI WHERE RPROG = 7 AND RIMP = 250000 AND RTMP = 'BONIFICO'"), 1);

    // The registration tab, opened now, saves the operation and shows what
    // the user typed in it; so does coming back to it. The parties are
    // stored as they were.
    boxes.clear();
    for (int scheda : {3, 2, 3}) {
        QTest::mouseClick(f.PB[scheda], Qt::LeftButton);
        ASSERT_EQ(f.TabCorrente(), scheda);
        EXPECT_EQ(registrazioneMostrata(), registrazione);
    }
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    EXPECT_EQ(vel::vb::Trim(valore("SELECT OPNATURA FROM OPERAZIONI WHERE OCOD = '01' AND OPROG = 1")),
              "MEDIAZIONE IN ESCLUSIVA");
    EXPECT_EQ(valore(partiSalvate), sellers);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM REGAUI WHERE RPROG = 7 AND RIMP = 250000 AND RTMP = 'BONIFICO'"), 1);
}

// The main window's search text lists the operation. The user typed into
// the registration tab and the header of the operations window and into the
// print dialog's own boxes, without saving; another user then
// - changed the operation (its description no longer found by the search,
//   its purpose, a risk answer) and held the operations table, or (on
//   PostgreSQL) the registrations' table, while the user read the refusal:
//   the windows change nothing and say so once; the next press shows the
//   operation again with every edit over the archive's values, never
//   preparing a new operation on the way (the day's 99 numbers are taken);
//   the third prints them, the proxy's signature lines naming the customer
//   as the record does; the registration tab opened afterwards, which saves
//   the operation, still shows what was typed in it, and the parties stay;
// - (on PostgreSQL) renamed the proxy of the customer printed and held the
//   customers' table: the windows change nothing and say so once, the
//   parties stay in the window and, when a tab is chosen, in the archive;
//   the next press shows the new name, the third prints it;
// - deleted it and gave its key to another operation with the same
//   customer: that one takes none of the edits, the dialog's "Soggetto" and
//   "Natura Operazione" included, the user is told, and printing again names
//   its files with the archive's values, in its own folder; when the search
//   lists neither, both windows still show the new operation, its nature
//   and purpose among them, and print it;
// - deleted it with another operation left in the list: the window moves
//   there, the dialog keeps the deleted operation's nature and purpose, and
//   nothing is printed.
TEST_P(ConcorrenzaStampa, EveryUnsavedEditStaysOnTheOperationItWasMadeOn)
{
    const CasoModifiche casi[] = {
        {"changed, the operations table held", Altro::Cambia, Tenuta::Operazioni, "ROMA", "000003", 3, "ANNA VERDI",
         nullptr},
        {"changed, the registrations' table held", Altro::Cambia, Tenuta::Registro, "ROMA", "000003", 3,
         "ANNA VERDI", nullptr},
        {"the proxy renamed, the customers' table held", Altro::Procuratore, Tenuta::Anagrafe, "ROMA", "000003", 3,
         "ANNA VERDI", nullptr},
        {"deleted, its key given to another", Altro::Sostituisce, Tenuta::Nessuna, "ROMA", "000001", 1,
         "MARIO ROSSI", nullptr},
        {"deleted, its key given to another the search does not list", Altro::Sostituisce, Tenuta::Nessuna,
         "ROMA 12", "000001", 1, "MARIO ROSSI", "MEDIAZIONE IN ESCLUSIVA CON PATTO"},
        {"deleted, another listed", Altro::Elimina, Tenuta::Nessuna, "VIA", "000001", 1, "MARIO ROSSI", nullptr},
    };
    for (const CasoModifiche &caso : casi) {
        // A table alone can be held on the server only.
        if (GetParam() == Motore::SQLite && (caso.tenuta == Tenuta::Anagrafe || caso.tenuta == Tenuta::Registro))
            continue;
        SCOPED_TRACE(caso.nome);
        modificheNonSalvate(caso);
    }
}

// A description stored with a line break in another form than the box
// gives it (CR LF, a lone CR, a line or paragraph separator, as an older
// version, SQL or a restored backup leave it) is the description the
// window shows: the print run prints it, on two lines.
TEST_P(ConcorrenzaStampa, ADescriptionStoredWithAnotherLineBreakIsTheOneTheWindowShows)
{
    for (const char *aCapo : {"\r\n", "\r", "\u2028", "\u2029"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(aCapo)));
        fs::remove_all(cartellaOperazione());
        db().execute("UPDATE OPERAZIONI SET OPDES = ? WHERE OCOD = '01' AND OPROG = 1",
                     {std::string("Vendita appartamento") + aCapo + "via Roma 12"});
        apriOperazioni();
        vel::F3STAMPA &d = stampaSopra("000001", 1);
        boxes.clear();
        QTest::mouseClick(d.cmdApri, Qt::LeftButton);
        ASSERT_EQ(d.result(), QDialog::Accepted) << boxes.lastText();
        const std::string dpf =
            pdftest::pdftotext((cartellaOperazione() / "VENDITAAPPARTAMENTOVIAROMA-DPF ROSSIMARIO.PDF").string());
        EXPECT_NE(dpf.find("Vendita appartamento"), std::string::npos) << dpf;
        EXPECT_NE(dpf.find("via Roma 12"), std::string::npos) << dpf;
    }
}

// A customer without risk answers of its own prints the agency's default
// answers as the archive holds them when printing: another user marks
// another answer as the default of the first aspect and gives the default
// of the second other points while the dialog is open.
TEST_P(ConcorrenzaStampa, TheAgencysDefaultAnswersAreReadWhenPrinting)
{
    db().execute("UPDATE ANAGRAFE SET ARA01 = '', ARA01V = '' WHERE OCOD = '01' AND ACOD = '000001'");
    tabellaRischio("A1", {"Persona fisica", "Ditta individuale", "Società di persone"}, 0);
    tabellaRischio("A2", {"Italia", "Paesi UE"}, 0);
    auto d = dialogoPronto();
    for (auto *c : d->CK)
        c->setChecked(false);
    d->CK[4]->setChecked(true);
    auto &altro = altroUtente();
    altro.execute("UPDATE TBRIS SET TRDEF = '' WHERE OCOD = '01' AND TRTIPO = 'A1'");
    altro.execute("UPDATE TBRIS SET TRDEF = 'Default', TRVAL = '7' WHERE OCOD = '01' AND TRTIPO = 'A1' AND TRCOD = '03'");
    // The default of the second aspect (its first row), its points changed.
    altro.execute("UPDATE TBRIS SET TRVAL = '4' WHERE OCOD = '01' AND TRTIPO = 'A2' AND TRCOD = '01'");
    QTest::mouseClick(d->cmdApri, Qt::LeftButton);
    ASSERT_EQ(d->result(), QDialog::Accepted) << boxes.lastText();
    verificaVoci(cartellaOperazione() / "VENDITAAPPARTAMENTOVIAROMA-SAR ROSSIMARIO.PDF",
                 {{1, 7.2f, 10.0f, "SOCIETÀ DI PERSONE"},
                  {1, 19.2f, 10.0f, "7"},
                  {1, 7.2f, 10.5f, "ITALIA"},
                  {1, 19.2f, 10.5f, "4"}});
}

TEST_P(ConcorrenzaStampa, SecondUserSaveOfTheDocumentListNeverOverwritesTheFirst)
{
    vel::dich().CodSoggetto = "000001";
    auto clic = [](QCheckBox *c) { QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(8, c->height() / 2)); };
    auto docfas = [&] {
        return valore("SELECT DOCFAS FROM VNDDOCFAS WHERE OCOD = '01' AND ACOD = '000001'");
    };
    // Both users open the list of a customer who has none yet.
    vel::FFAS2 primo("ROSSI MARIO", nullptr), secondo("ROSSI MARIO", nullptr);
    primo.show();
    secondo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&secondo));
    clic(secondo.DF[3]);
    QTest::mouseClick(secondo.command3, Qt::LeftButton);
    EXPECT_EQ(secondo.result(), QDialog::Accepted);
    EXPECT_EQ(docfas(), "0|0|0|1|0|0|0|0|0|0|0|0|0");

    // The first user's save is refused and shows what the other saved.
    clic(primo.DF[0]);
    QTest::mouseClick(primo.command3, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), vel::MessaggioListaCambiata);
    EXPECT_TRUE(primo.isVisible());
    EXPECT_FALSE(primo.DF[0]->isChecked());
    EXPECT_TRUE(primo.DF[3]->isChecked());
    EXPECT_EQ(docfas(), "0|0|0|1|0|0|0|0|0|0|0|0|0");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM VNDDOCFAS"), 1);

    // Ticked again over what is now stored, it is saved.
    clic(primo.DF[0]);
    QTest::mouseClick(primo.command3, Qt::LeftButton);
    EXPECT_EQ(primo.result(), QDialog::Accepted);
    EXPECT_EQ(docfas(), "1|0|0|1|0|0|0|0|0|0|0|0|0");

    // An existing row changed by the other user (the date alone counts)
    // while this user prints: nothing printed, the list reloaded.
    boxes.clear();
    vel::FFAS2 terzo("ROSSI MARIO", nullptr);
    terzo.show();
    altroUtente().execute("UPDATE VNDDOCFAS SET DOCFUAGG = '06/03/2021' WHERE OCOD = '01' AND ACOD = '000001'");
    clic(terzo.DF[12]);
    QTest::mouseClick(terzo.cmdstampa, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), vel::MessaggioListaCambiata);
    EXPECT_EQ(terzo.UFAGG->text().toStdString(), "06/03/2021");
    EXPECT_FALSE(terzo.DF[12]->isChecked());
    EXPECT_TRUE(launcher.aperti.empty());
    EXPECT_EQ(docfas(), "1|0|0|1|0|0|0|0|0|0|0|0|0");
}

// The other user renames the agency after this user's print dialog, then
// the document list, loaded it (as this workstation read it at start
// "IMMOBILIARE CENTRO STORICO"): every file written is headed with the
// agency's present name and has it as author, creator and producer. The
// document list refused because the other user changed it reads the agency
// again too.
TEST_P(ConcorrenzaStampa, EveryFileWrittenNamesTheAgencyAsTheArchiveHoldsItWhenPrinting)
{
    const std::string prima = "IMMOBILIARE CENTRO STORICO";
    const std::string rinominata = "AGENZIA DELL'ALTRO UTENTE SOCIETÀ COOPERATIVA";
    auto d = dialogoPronto();
    altroUtente().execute("UPDATE AGENZIE SET ORAG = ? WHERE OCOD = '01'", {rinominata});
    QTest::mouseClick(d->cmdApri, Qt::LeftButton);
    ASSERT_EQ(d->result(), QDialog::Accepted) << boxes.lastText();
    const std::vector<std::string> scritti = file(cartellaOperazione());
    ASSERT_EQ(scritti.size(), 4u);
    bool dichiarazione = false;
    for (const std::string &nome : scritti) {
        SCOPED_TRACE(nome);
        const fs::path pdf = cartellaOperazione() / nome;
        for (const char *p : {"Author", "Creator", "Producer"})
            EXPECT_EQ(pdftest::pdfinfoEntry(pdf.string(), p), rinominata) << p;
        const std::string testo = pdftest::pdftotext(pdf.string());
        EXPECT_EQ(testo.find(prima), std::string::npos);
        if (nome.find("-DPF ") != std::string::npos) {
            dichiarazione = true;
            EXPECT_NE(testo.find(rinominata), std::string::npos) << testo;
        }
    }
    EXPECT_TRUE(dichiarazione);

    // The customer's document list, renamed again once it is open.
    const std::string ancora = "AGENZIA RINOMINATA DI NUOVO S.R.L.";
    vel::dich().CodSoggetto = "000001";
    vel::FFAS2 lista("ROSSI MARIO", nullptr);
    lista.show();
    altroUtente().execute("UPDATE AGENZIE SET ORAG = ? WHERE OCOD = '01'", {ancora});
    boxes.clear();
    QTest::mouseClick(lista.cmdstampa, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 0) << boxes.lastText();
    const fs::path pdf = vel::CartellaListaFascicolo("01", "000001") / vel::NomeFileListaFascicolo("ROSSI MARIO");
    ASSERT_TRUE(fs::exists(pdf));
    for (const char *p : {"Author", "Creator", "Producer"})
        EXPECT_EQ(pdftest::pdfinfoEntry(pdf.string(), p), ancora) << p;
    const std::string testo = pdftest::pdftotext(pdf.string());
    EXPECT_NE(testo.find(ancora), std::string::npos) << testo;
    EXPECT_EQ(testo.find(rinominata), std::string::npos) << testo;
    EXPECT_EQ(testo.find(prima), std::string::npos) << testo;

    // Its save refused because the other user changed it meanwhile: the
    // agency is read again, under the name the other user gave it last.
    const std::string ultima = "AGENZIA RINOMINATA PER LA TERZA VOLTA";
    vel::FFAS2 rifiutata("ROSSI MARIO", nullptr);
    rifiutata.show();
    altroUtente().execute("UPDATE VNDDOCFAS SET DOCFUAGG = '06/03/2021' WHERE OCOD = '01' AND ACOD = '000001'");
    altroUtente().execute("UPDATE AGENZIE SET ORAG = ? WHERE OCOD = '01'", {ultima});
    boxes.clear();
    QTest::mouseClick(rifiutata.command3, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), vel::MessaggioListaCambiata);
    EXPECT_EQ(vel::dich().RagAgenzia, ultima);
}

INSTANTIATE_TEST_SUITE_P(Motori, ConcorrenzaStampa, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         [](const ::testing::TestParamInfo<Motore> &i) {
                             return i.param == Motore::SQLite ? "SQLite" : "PostgreSQL";
                         });

} // namespace
} // namespace veltest
