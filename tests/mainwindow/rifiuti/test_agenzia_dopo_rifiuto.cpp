// Two workstations on one archive, on SQLite and PostgreSQL, as their users
// meet it: the other workstation (a connection of its own) imports the
// agency from Nuva, then restores the backup it took before, while this
// workstation's main window shows the agency's customers. The user here
// edits a customer and saves it after each: the first save is refused
// because the customer is gone (the main window's "Registra"), the second
// because the customer was changed meanwhile (the panel's "Registra").
// After each refusal the main window's caption, the customers window's
// caption and the printed list of customers (its PDF read back) name the
// agency as the archive then holds it, never as this workstation read it
// before; the printed list does so even with nothing refused. A refusal in
// the record dialog renames the agency in the windows behind it.
#include "agencies/backup.h"
#include "archivio/anagrafica.h"
#include "common/caricatbris.h"
#include "common/dichiarazioni.h"
#include "customers/editor_anagrafica.h"
#include "customers/f2analista.h"
#include "customers/f9ana.h"
#include "mainwindow/agenzia_corrente.h"
#include "mainwindow/f0.h"
#include "mainwindow/finestre.h"
#include "operations/fixture.h"
#include "pdf/support/pdftools.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "printing/fstampa.h"
#include "startup/registro_finestre.h"
#include "support/cartella_temporanea.h"
#include "support/database_motore.h"
#include "support/due_postazioni.h"
#include "support/installati.h"
#include "support/liste.h"
#include "support/principale_in_prova.h"
#include "utilities/importazioni.h"
#include "utilities/sorgente.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>

namespace veltest {
namespace {

namespace fs = std::filesystem;

const std::string Agenzia = "IMMOBILIARE CITTÀ DI MONTEPULCIANO & FIGLI S.R.L.";
const std::string AgenziaNuva = "Agenzia Nuvola S.r.l.";
// In the archive before the import and after the restore; in the Nuva
// database too, with another address (the same customer in both programs).
const std::string Bertolini = "BERTOLINI IMMOBILIARE DELL'ÉGLISE S.A.";

class AgenziaDopoRifiuto : public ::testing::TestWithParam<Motore>, protected DuePostazioni {
protected:
    AgenziaDopoRifiuto() : DuePostazioni("vel-postazioni") {}

    void SetUp() override
    {
        if (GetParam() == Motore::PostgreSQL)
            VEL_RICHIEDI_POSTGRES();
        vel::db::Connection &c = creaArchivio(GetParam(), "postaz", Agenzia);
        clienteEstero(c, 1, "ANTONELLI MARCO & C. SOCIETÀ IN ACCOMANDITA", "CF000001", "RUE DE L'ÉGLISE 7");
        clienteEstero(c, 2, Bertolini, "CF000002", "AVENUE MONTEREY 12");
        clienteEstero(c, 3, "CARUSO ENRICO È FIGLI S.A.", "CF000003", "PLACE D'ARMES 3");
        creaNuva();

        vel::FStampa::Dialoghi risposte;
        risposte.stampa = [this](QWidget *, QPrinter &p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(QString::fromStdString(pdf().string()));
            p.setPageSize(QPageSize(QPageSize::A4));
            return true;
        };
        vel::FStampa::impostaDialoghi(std::move(risposte));

        apriPrincipale(Agenzia);
    }

    void TearDown() override
    {
        chiudi();
        vel::FStampa::impostaDialoghi({});
    }

    // The Nuva database: the agency under another name; customer 000001
    // someone else, 000002 the same company at another address; one
    // registration.
    void creaNuva()
    {
        auto c = vel::db::Connection::openSqlite(nuva().string(), true);
        c->executeScript(
            "CREATE TABLE OPE (OCOD TEXT, ORAG TEXT, OPIVA TEXT, OCF TEXT, OINDI TEXT, OCAP TEXT, OLOCA TEXT, "
            "OPR TEXT);"
            "CREATE TABLE ANAPO (OCOD TEXT, APROG INTEGER, ACOD TEXT, ACS TEXT, ACSD TEXT, ACSDT TEXT, ATI TEXT, "
            "ATP TEXT, ARAG TEXT, ACF TEXT, ASTATOE TEXT, ARLOCA TEXT, ARPR TEXT, ARINDI TEXT, ARCAP TEXT, "
            "AIDT TEXT, ANASDT TEXT, ANASLOCA TEXT, ADOCTP TEXT, ADOCNUM TEXT, ADOCDT TEXT, ADOCAUT TEXT, "
            "AATT TEXT, ASEX TEXT, VASTATOE TEXT, AERR TEXT);"
            "CREATE TABLE regpo (ocod TEXT, rprog INTEGER, rnum TEXT, rdt TEXT, rdti TEXT, rcsdt TEXT, rprd TEXT, "
            "rimp DOUBLE, rimpc DOUBLE, rdiv TEXT, rtmp TEXT, rcs TEXT, rcsd TEXT, rnote TEXT, rpra TEXT, "
            "rerr TEXT, racod1 TEXT, racod3 TEXT, vacod1 TEXT, vacod3 TEXT)");
        c->execute("INSERT INTO OPE VALUES ('01', ?, '01234567890', 'NVLAGN', 'VIA ROMA 1', '00100', 'ROMA', 'RM')",
                   {AgenziaNuva});
        for (const auto &[prog, rag, cf, indirizzo] :
             {std::tuple{1, "nuovo cliente portato da nuva s.a.", "NVL000001", "RUE DU FOSSÉ 1"},
              std::tuple{2, Bertolini.c_str(), "CF000002", "BOULEVARD ROYAL 40"}})
            c->execute("INSERT INTO ANAPO (OCOD, APROG, ACOD, ACS, ATI, ATP, ARAG, ACF, ASTATOE, VASTATOE, ARLOCA, "
                       "ARPR, ARINDI, AIDT) VALUES ('01', ?, ?, '0', '1', 'PNF', ?, ?, '100', 'LUSSEMBURGO', "
                       "'LUSSEMBURGO', 'EE', ?, '05/03/2021')",
                       {prog, vel::Anagrafe::CodiceDi(prog), std::string(rag), std::string(cf), std::string(indirizzo)});
        c->execute("INSERT INTO regpo (ocod, rprog, rnum, rdt, rdti, rprd, rimp, rimpc, rdiv, rcs, racod1, racod3, "
                   "vacod1, vacod3) VALUES ('01', 1, '2106401', '05/03/2021', '05/03/2021', 'A1', 150000, 0, "
                   "'EUR', '0', '000001', '000002', 'NUOVO', 'BERTOLINI')");
    }

    fs::path nuva() const { return home.percorso() / "nuva.db"; }
    fs::path backup() const { return home.percorso() / "SAVE_01.VEL"; }
    fs::path pdf() const { return home.percorso() / "Elenco anagrafiche.pdf"; }


    // What the other workstation does.
    void salvaDallAltra()
    {
        vel::Salvataggio::ScriviBackup(altra(), "01", backup(), vel::Salvataggio::SeparatoreNormale, false);
    }
    void importaDallAltra()
    {
        vel::utilita::ParametriImport p;
        p.agenzia = "01";
        p.rischioDefault = "|0|0|0|0|0|0|0|0";
        p.dataImport = "20210305";
        auto sorgente = vel::utilita::apriSorgente(nuva());
        const vel::utilita::EsitoImport e = vel::utilita::ImportaNuva(altra(), *sorgente, p);
        ASSERT_TRUE(e.ok()) << e.testo;
    }
    void ripristinaDallAltra()
    {
        std::string motivo;
        const auto h = vel::Salvataggio::LeggiIntestazione(backup(), &motivo);
        ASSERT_TRUE(h) << motivo;
        const vel::Salvataggio::EsitoRipristino e = vel::Salvataggio::Ripristina(altra(), backup(), *h);
        ASSERT_TRUE(e.ok) << e.causa;
    }

    vel::F2ANALISTA *clienti() { return dynamic_cast<vel::F2ANALISTA *>(finestraArchivio("F2ANALISTA")); }

    // A click on the customer's row of the list.
    static void scegli(vel::F2ANALISTA &w, const std::string &nome) { clicSullaRiga(w.IGANA, 4, nome); }

    // The address typed on: a click in its box, then the keys.
    static void cambiaIndirizzo(vel::EditorAnagrafica *e, const char *aggiunta)
    {
        e->AnaTab->setCurrentIndex(0);
        QTest::mouseClick(e->varindi, Qt::LeftButton);
        QTest::keyClick(e->varindi, Qt::Key_End);
        QTest::keyClicks(e->varindi, aggiunta);
    }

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
            ASSERT_TRUE(pulsante->isVisible());
            QTest::mouseClick(pulsante, Qt::LeftButton);
            return;
        }
        FAIL() << "no button " << id;
    }

    // The main window's "Stampa l'archivio in uso", then the list window's
    // "Stampa" into a PDF file: the file's text.
    std::string stampaElenco()
    {
        fs::remove(pdf());
        const std::string aperta = conModale([this] { premiBase(704); }, [](QWidget *m) {
            auto *barra = m->findChild<QToolBar *>("CB");
            if (!barra)
                return;
            for (QAction *a : barra->actions())
                if (a->data().toInt() == 303)
                    QTest::mouseClick(barra->widgetForAction(a), Qt::LeftButton);
        });
        EXPECT_EQ(aperta, "FStampa");
        EXPECT_TRUE(fs::exists(pdf()));
        return pdftest::pdftotext(pdf().string());
    }

};

TEST_P(AgenziaDopoRifiuto, AfterEachRefusalTheCaptionsAndThePrintedListNameTheAgencyAsTheArchiveHoldsIt)
{
    auto &d = vel::dich();
    vel::F2ANALISTA *w = archivioScelto(*f0, 803, "F2ANALISTA") ? clienti() : nullptr;
    ASSERT_TRUE(w);
    ASSERT_EQ(w->editor()->varag->text().toStdString(), "ANTONELLI MARCO & C. SOCIETÀ IN ACCOMANDITA");
    ASSERT_NE(titoli("F2ANALISTA").find("Agenzia: " + Agenzia), std::string::npos) << titoli("F2ANALISTA");

    // The other workstation saves the agency, then imports it from Nuva:
    // customer 000001 is another one now, the agency renamed. The user here
    // saves with the main window's "Registra".
    salvaDallAltra();
    importaDallAltra();
    const std::string importato = fotografia(altra());

    cambiaIndirizzo(w->editor(), " INT. 4");
    boxes.clear();
    premiBase(700);   // "Conferma i dati in elaborazione"
    EXPECT_TRUE(boxes.anyContains("L'anagrafica 000001 ANTONELLI MARCO & C. SOCIETÀ IN ACCOMANDITA non è più "
                                  "nell'archivio"))
        << boxes.lastText();
    EXPECT_EQ(fotografia(altra()), importato);
    EXPECT_EQ(altra().open("SELECT ARINDI FROM ANAGRAFE WHERE OCOD = '01' AND APROG = 1").field(0).toText(),
              "RUE DU FOSSÉ 1");

    EXPECT_EQ(d.RagAgenzia, AgenziaNuva);
    std::string t = titoli("F2ANALISTA");
    EXPECT_NE(t.find("VEL - ["), std::string::npos) << t;
    EXPECT_NE(t.find("LISTA ANAGRAFICHE  Agenzia: " + AgenziaNuva + "] | "), std::string::npos) << t;
    EXPECT_EQ(t.find(Agenzia), std::string::npos) << t;
    std::string stampa = stampaElenco();
    EXPECT_NE(stampa.find("STAMPA ELENCO ANAGRAFICHE Agenzia " + AgenziaNuva), std::string::npos) << stampa;
    EXPECT_EQ(stampa.find(Agenzia), std::string::npos) << stampa;
    EXPECT_NE(stampa.find("NUOVO CLIENTE"), std::string::npos) << stampa;

    // The imported company, as the window now lists it; the other
    // workstation restores the backup it took before the import. The user
    // here saves with the panel's "Registra".
    w = clienti();
    ASSERT_TRUE(w);
    scegli(*w, Bertolini);
    ASSERT_EQ(w->editor()->varindi->text().toStdString(), "BOULEVARD ROYAL 40");
    ripristinaDallAltra();
    const std::string ripristinato = fotografia(altra());

    cambiaIndirizzo(w->editor(), " - 2° PIANO");
    QPushButton *registra = nullptr;
    for (QPushButton *b : w->editor()->bRegistra1)
        if (b && b->isVisible())
            registra = b;
    ASSERT_TRUE(registra);
    boxes.clear();
    QTest::mouseClick(registra, Qt::LeftButton);
    EXPECT_TRUE(boxes.anyContains("L'anagrafica 000002 " + Bertolini + " è stata modificata nel frattempo"))
        << boxes.lastText();
    EXPECT_EQ(fotografia(altra()), ripristinato);
    EXPECT_EQ(altra().open("SELECT ARINDI FROM ANAGRAFE WHERE OCOD = '01' AND APROG = 2").field(0).toText(),
              "AVENUE MONTEREY 12");

    EXPECT_EQ(d.RagAgenzia, Agenzia);
    t = titoli("F2ANALISTA");
    EXPECT_NE(t.find("LISTA ANAGRAFICHE  Agenzia: " + Agenzia + "] | "), std::string::npos) << t;
    EXPECT_EQ(t.find(AgenziaNuva), std::string::npos) << t;
    w = clienti();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->editor()->varindi->text().toStdString(), "AVENUE MONTEREY 12");
    stampa = stampaElenco();
    EXPECT_NE(stampa.find("STAMPA ELENCO ANAGRAFICHE Agenzia " + Agenzia), std::string::npos) << stampa;
    EXPECT_EQ(stampa.find(AgenziaNuva), std::string::npos) << stampa;
    EXPECT_NE(stampa.find("CARUSO ENRICO È FIGLI S.A."), std::string::npos) << stampa;
    EXPECT_EQ(stampa.find("NUOVO CLIENTE"), std::string::npos) << stampa;

    // Renamed by the other workstation with nothing refused here: the list
    // is still headed with the name it has when it is printed.
    const std::string rinominata = "AGENZIA RINOMINATA DALL'ALTRA POSTAZIONE";
    altra().execute("UPDATE AGENZIE SET ORAG = ? WHERE OCOD = '01'", {rinominata});
    stampa = stampaElenco();
    EXPECT_NE(stampa.find("STAMPA ELENCO ANAGRAFICHE Agenzia " + rinominata), std::string::npos) << stampa;
    EXPECT_EQ(stampa.find(Agenzia), std::string::npos) << stampa;
    // The file's author too, whatever a print run left behind before.
    const std::string info = pdftest::pdfinfo(pdf().string()).out;
    const std::size_t autore = info.find("\nAuthor:");
    ASSERT_NE(autore, std::string::npos) << info;
    EXPECT_NE(info.substr(autore, info.find('\n', autore + 1) - autore).find(rinominata), std::string::npos) << info;
}

// The record dialog, opened over the operations window, refuses a customer
// another workstation changed after renaming the agency: the windows behind
// it name the agency as it now is, and no window is closed under it.
TEST_P(AgenziaDopoRifiuto, ARefusalInTheRecordDialogNamesTheAgencyInTheWindowsBehindIt)
{
    auto &d = vel::dich();
    QWidget *operazioni = archivioScelto(*f0, 802, "F1OPERA");
    ASSERT_TRUE(operazioni);
    d.AnaCod = "000003";
    vel::F9ANA scheda(operazioni);
    scheda.show();
    vel::EditorAnagrafica *e = scheda.findChild<vel::EditorAnagrafica *>();
    ASSERT_TRUE(e);
    ASSERT_EQ(e->varag->text().toStdString(), "CARUSO ENRICO È FIGLI S.A.");

    const std::string rinominata = "AGENZIA RINOMINATA DALL'ALTRA POSTAZIONE";
    altra().execute("UPDATE AGENZIE SET ORAG = ? WHERE OCOD = '01'", {rinominata});
    altra().execute("UPDATE ANAGRAFE SET ARCAP = 'L-1212' WHERE OCOD = '01' AND APROG = 3");
    cambiaIndirizzo(e, " INT. 9");
    boxes.clear();
    QTest::keyClick(e->varindi, Qt::Key_Return);
    EXPECT_TRUE(boxes.anyContains("L'anagrafica 000003 CARUSO ENRICO È FIGLI S.A. è stata modificata nel frattempo"))
        << boxes.lastText();
    EXPECT_EQ(altra().open("SELECT ARINDI FROM ANAGRAFE WHERE OCOD = '01' AND APROG = 3").field(0).toText(),
              "PLACE D'ARMES 3");
    EXPECT_TRUE(scheda.isVisible());
    EXPECT_EQ(e->varcap->text().toStdString(), "L-1212");

    EXPECT_EQ(d.RagAgenzia, rinominata);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(f0->archivio("F1OPERA"), operazioni);
    EXPECT_NE(operazioni->windowTitle().toStdString().find("OPERAZIONI Agenzia: " + rinominata), std::string::npos)
        << operazioni->windowTitle().toStdString();
    EXPECT_NE(f0->windowTitle().toStdString().find(rinominata), std::string::npos)
        << f0->windowTitle().toStdString();
    scheda.reject();
}

INSTANTIATE_TEST_SUITE_P(Motori, AgenziaDopoRifiuto, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         [](const ::testing::TestParamInfo<Motore> &i) {
                             return i.param == Motore::SQLite ? "SQLite" : "PostgreSQL";
                         });

} // namespace
} // namespace veltest
