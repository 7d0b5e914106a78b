// Two users on one database, on SQLite and on PostgreSQL: each interleaving
// of two connections that could lose a saved customer, step by step; a
// save that waits for another user's allocation; and two processes released
// at the same instant, saving customers the ways the windows do.
#include "archivio/anagrafica.h"
#include "archivio/riga_caricata.h"
#include "common/errori.h"

#include "platform/db/db_fixture.h"
#include "support/due_processi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using vel::Anagrafe::Anagrafica;
namespace A = vel::Anagrafe;
using vel::db::Connection;

namespace veltest {

namespace {

// A user of one connection, doing what the customer windows do.
struct Utente {
    Connection &c;

    // The window's save: the record takes the key and row the save reports.
    A::EsitoRegistrazione salva(Anagrafica &r, bool nuova = false)
    {
        A::OpzioniRegistrazione o;
        o.nuova = nuova;
        const A::EsitoRegistrazione e = A::Registra(c, "01", r, o);
        if (e.ok) {
            r.APROG = e.APROG;
            r.ACOD = e.ACOD;
            r.riga = e.riga;
        }
        return e;
    }
    // The record dialog's new customer: its blank row is written at once.
    Anagrafica dialogoNuovo()
    {
        Anagrafica r = listaNuovo();
        EXPECT_TRUE(salva(r, true).ok);
        return r;
    }
    // The list window's new customer: the key is shown, nothing is written.
    Anagrafica listaNuovo() { return A::NuovaAnagrafica(A::NuovoProgressivo(c, "01"), "18/03/2021"); }
    // Opening the customer list purges the blank rows.
    void apreLista() { A::EliminaVuote(c, "01"); }
    Anagrafica carica(int prog) { return *A::CaricaPerProgressivo(c, "01", prog); }
    // The list window's delete of the customer it shows.
    A::EsitoEliminazione elimina(const std::string &codice)
    {
        return A::Elimina(c, "01", A::CaricaPerCodice(c, "01", codice)->riga);
    }
};

Anagrafica compilata(Anagrafica r, const std::string &nome)
{
    r.ARAG = nome;
    r.ACF = "CF " + nome;
    r.ARINDI = "VIA " + nome;
    return r;
}

} // namespace

class DueUtentiTest : public SchemaDbTest {
protected:
    void SetUp() override
    {
        SchemaDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->execute("INSERT INTO AGENZIE (OCOD, ORAG, OPWD) VALUES ('01', 'AGENZIA', '')");
    }
    // A second connection to the same database.
    std::unique_ptr<Connection> apriAltra()
    {
        if (postgres()) {
            auto c = Connection::openOdbc(pgConnectionString());
            c->execute("SET search_path TO " + schema);
            return c;
        }
        return Connection::openSqlite(folder + "/test.db");
    }

    // APROG -> "ACOD|ARAG" of agency "01".
    std::map<int, std::string> clienti()
    {
        std::map<int, std::string> m;
        for (auto rs = db->open("SELECT APROG, ACOD, ARAG FROM ANAGRAFE WHERE OCOD = '01' ORDER BY APROG");
             !rs.eof(); rs.moveNext())
            m[static_cast<int>(rs.field("APROG").toInt())] = rs.field("ACOD").toText() + "|" + rs.field("ARAG").toText();
        return m;
    }
};

// Each interleaving: what user a and user b do, in order, and the customers
// left in the table. Every save reported done must be there with its data.
TEST_P(DueUtentiTest, NoInterleavingLosesASavedCustomer)
{
    auto altra = apriAltra();
    Utente a{*db}, b{*altra};
    struct Caso {
        const char *nome;
        std::function<void()> passi;
        std::map<int, std::string> attesi;
    } casi[] = {
        {"BlankRowPurgedAndKeyReusedByAnotherCustomer",
         [&] {
             Anagrafica ra = a.dialogoNuovo();
             b.apreLista();
             Anagrafica rb = compilata(b.dialogoNuovo(), "BIANCHI");
             ASSERT_EQ(*rb.APROG, 1);
             ASSERT_TRUE(b.salva(rb).ok);
             const A::EsitoRegistrazione e = a.salva(ra = compilata(ra, "ROSSI"));
             ASSERT_TRUE(e.ok) << e.errore;
             EXPECT_TRUE(e.chiaveCambiata);
             EXPECT_EQ(A::MessaggioChiaveCambiata(e),
                       "Il codice 000001 è stato assegnato nel frattempo a un'altra anagrafica: "
                       "questa anagrafica viene registrata con il codice 000002.");
         },
         {{1, "000001|BIANCHI"}, {2, "000002|ROSSI"}}},
        {"BlankRowPurgedAndKeyReusedByAnotherBlankRow",
         [&] {
             Anagrafica ra = a.dialogoNuovo();
             b.apreLista();
             Anagrafica rb = b.dialogoNuovo();
             // a blank row holds nobody's data: the first to save takes it,
             // the other finds it filled in and moves to a fresh key
             A::EsitoRegistrazione e = a.salva(ra = compilata(ra, "ROSSI"));
             ASSERT_TRUE(e.ok) << e.errore;
             EXPECT_FALSE(e.chiaveCambiata);
             e = b.salva(rb = compilata(rb, "BIANCHI"));
             ASSERT_TRUE(e.ok) << e.errore;
             EXPECT_TRUE(e.chiaveCambiata);
         },
         {{1, "000001|ROSSI"}, {2, "000002|BIANCHI"}}},
        {"BlankRowPurgedAndKeyStillFree",
         [&] {
             Anagrafica ra = a.dialogoNuovo();
             b.apreLista();
             const A::EsitoRegistrazione e = a.salva(ra = compilata(ra, "ROSSI"));
             ASSERT_TRUE(e.ok) << e.errore;
             EXPECT_FALSE(e.chiaveCambiata);
         },
         {{1, "000001|ROSSI"}}},
        {"BothBeginWithTheSameNextKey",
         [&] {
             Anagrafica ra = compilata(a.listaNuovo(), "ROSSI");
             Anagrafica rb = compilata(b.listaNuovo(), "BIANCHI");
             ASSERT_EQ(ra.ACOD, rb.ACOD);
             ASSERT_TRUE(b.salva(rb, true).ok);
             const A::EsitoRegistrazione e = a.salva(ra, true);
             ASSERT_TRUE(e.ok) << e.errore;
             EXPECT_TRUE(e.chiaveCambiata);
         },
         {{1, "000001|BIANCHI"}, {2, "000002|ROSSI"}}},
        // a customer another user deleted is never written back: the save
        // is refused and says why, whether its key was reused or not
        {"CustomerDeletedAndKeyReused",
         [&] {
             Anagrafica nuovo = compilata(a.listaNuovo(), "ROSSI");
             ASSERT_TRUE(a.salva(nuovo, true).ok);
             Anagrafica ra = a.carica(1);
             ASSERT_TRUE(b.elimina("000001").eliminata());
             Anagrafica rb = compilata(b.listaNuovo(), "VERDI");
             ASSERT_TRUE(b.salva(rb, true).ok);
             ra.ARLOCA = "TORINO";
             const A::EsitoRegistrazione e = a.salva(ra);
             EXPECT_FALSE(e.ok);
             EXPECT_EQ(e.errore, A::MessaggioAnagraficaSparita("000001", "ROSSI"));
         },
         {{1, "000001|VERDI"}}},
        {"CustomerDeletedAndKeyStillFree",
         [&] {
             Anagrafica nuovo = compilata(a.listaNuovo(), "ROSSI");
             ASSERT_TRUE(a.salva(nuovo, true).ok);
             Anagrafica ra = a.carica(1);
             ASSERT_TRUE(b.elimina("000001").eliminata());
             const A::EsitoRegistrazione e = a.salva(ra);
             EXPECT_FALSE(e.ok);
             EXPECT_EQ(e.errore,
                       "L'anagrafica 000001 ROSSI non è più nell'archivio: è stata eliminata o sostituita nel "
                       "frattempo (da un altro utente, da un'importazione o da un ripristino). Le modifiche non "
                       "sono state registrate.");
         },
         {}},
        // another user's renumbering moved the customer being edited: the
        // save goes into its row under the new code and says so, and no
        // second customer appears under the old one
        {"CustomerRenumberedMeanwhile",
         [&] {
             for (const char *nome : {"ROSSI", "BIANCHI", "VERDI"}) {
                 Anagrafica r = compilata(a.listaNuovo(), nome);
                 ASSERT_TRUE(a.salva(r, true).ok);
             }
             Anagrafica ra = a.carica(3);
             ASSERT_EQ(ra.ACOD, "000003");
             altra->execute("UPDATE ANAGRAFE SET APROG = APROG + 136, ACOD = '000' || CAST(APROG + 136 AS VARCHAR(6))");
             ra.ARLOCA = "TORINO";
             const A::EsitoRegistrazione e = a.salva(ra);
             ASSERT_TRUE(e.ok) << e.errore;
             EXPECT_EQ(e.APROG, 139);
             EXPECT_EQ(e.ACOD, "000139");
             EXPECT_TRUE(e.rinumerata);
             EXPECT_EQ(A::MessaggioChiaveCambiata(e),
                       "Il codice 000003 di questa anagrafica è stato cambiato nel frattempo da una rinumerazione: "
                       "l'anagrafica viene registrata con il codice 000139.");
             EXPECT_EQ(a.carica(139).ARLOCA, "TORINO");
             // the record now follows its new row
             ra.ARINDI = "VIA ROMA 1";
             const A::EsitoRegistrazione ancora = a.salva(ra);
             ASSERT_TRUE(ancora.ok) << ancora.errore;
             EXPECT_FALSE(ancora.chiaveCambiata);
             EXPECT_EQ(ancora.APROG, 139);
         },
         {{137, "000137|ROSSI"}, {138, "000138|BIANCHI"}, {139, "000139|VERDI"}}},
        // both edit the same customer: still one customer, and the second
        // save, made on a stale copy, is refused until reloaded
        {"SameCustomerEditedByBoth",
         [&] {
             Anagrafica nuovo = compilata(a.listaNuovo(), "ROSSI");
             ASSERT_TRUE(a.salva(nuovo, true).ok);
             Anagrafica ra = a.carica(1), rb = b.carica(1);
             rb.ARAG = "ROSSI MARIA";
             ASSERT_TRUE(b.salva(rb).ok);
             ra.ARINDI = "VIA NUOVA";
             A::EsitoRegistrazione e = a.salva(ra);
             EXPECT_FALSE(e.ok);
             EXPECT_TRUE(e.modificata);
             ra = a.carica(1);
             ra.ARINDI = "VIA NUOVA";
             e = a.salva(ra);
             ASSERT_TRUE(e.ok) << e.errore;
             EXPECT_EQ(e.APROG, 1);
             EXPECT_FALSE(e.chiaveCambiata);
             EXPECT_EQ(a.carica(1).ARINDI, "VIA NUOVA");
         },
         {{1, "000001|ROSSI MARIA"}}},
        // a renumbering moved the customer and another user changed it in
        // its new row: the save follows it there but writes nothing, and
        // names the row as it now stands
        {"CustomerRenumberedAndChangedMeanwhile",
         [&] {
             Anagrafica nuovo = compilata(a.listaNuovo(), "ROSSI");
             ASSERT_TRUE(a.salva(nuovo, true).ok);
             Anagrafica ra = a.carica(1);
             altra->execute("UPDATE ANAGRAFE SET APROG = 7, ACOD = '000007'");
             Anagrafica rb = b.carica(7);
             rb.ARLOCA = "TORINO";
             ASSERT_TRUE(b.salva(rb).ok);
             ra.ARINDI = "VIA NUOVA";
             const A::EsitoRegistrazione e = a.salva(ra);
             EXPECT_FALSE(e.ok);
             EXPECT_TRUE(e.modificata);
             EXPECT_EQ(e.APROG, 7);
             EXPECT_EQ(e.ACOD, "000007");
             EXPECT_EQ(a.carica(7).ARINDI, "VIA ROSSI");
         },
         {{7, "000007|ROSSI"}}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        db->execute("DELETE FROM ANAGRAFE");
        c.passi();
        EXPECT_EQ(clienti(), c.attesi);
    }
}

// A and B load one customer; B changes one part of it and saves; A changes
// another part on the copy it loaded. A's save is refused with its message
// and writes nothing: B's change stays. Reloaded, A's change is saved beside
// B's.
TEST_P(DueUtentiTest, AStaleCopyNeverUndoesAnotherUsersSave)
{
    auto altra = apriAltra();
    Utente a{*db}, b{*altra};
    const std::string nome = "ROSSI MARIA ANTONIETTA IN D'ALESSANDRO VEDOVA DELL'ARCIPRETE È DI SANT'ELPIDIO A MARE "
                             "(CLIENTE DAL 1998, 1.200 € DI PROVVIGIONI)";
    struct Caso {
        const char *nome;
        std::function<void(Anagrafica &)> cambiaB, cambiaA;
        std::function<std::string(const Anagrafica &)> leggi; // what both changes left
        std::string atteso;
    } casi[] = {
        {"AddressAgainstTheDocument",
         [](Anagrafica &r) { r.ARINDI = "VIA DELL'INDIPENDENZA 12/B"; },
         [](Anagrafica &r) { r.ADOCNUM = "AX 1234567"; },
         [](const Anagrafica &r) { return r.ARINDI + "|" + r.ADOCNUM; }, "VIA DELL'INDIPENDENZA 12/B|AX 1234567"},
        {"RiskAnswersAgainstTheAddress",
         [](Anagrafica &r) {
             r.ARA[2] = "Attività a rischio";
             r.ARAV[2] = "4";
         },
         [](Anagrafica &r) { r.ARINDI = "CORSO ITALIA 1"; },
         [](const Anagrafica &r) { return r.ARA[2] + "|" + r.ARAV[2] + "|" + r.ARINDI; },
         "Attività a rischio|4|CORSO ITALIA 1"},
        {"OwnerAgainstThePoliticalExposure",
         [](Anagrafica &r) {
             r.ACDTIT[1] = "000009";
             r.ACDTITD[1] = "BIANCHI LUCA";
         },
         [](Anagrafica &r) {
             r.APEP = 1;
             r.APEPOF = "Sindaco";
         },
         [](const Anagrafica &r) { return r.ACDTITD[1] + "|" + std::to_string(r.APEP) + "|" + r.APEPOF; },
         "BIANCHI LUCA|1|Sindaco"},
        {"NameAgainstTheTown",
         [&](Anagrafica &r) { r.ARAG = nome + " SRL"; },
         [](Anagrafica &r) { r.ARLOCA = "FORLÌ"; },
         [](const Anagrafica &r) { return r.ARAG.substr(r.ARAG.size() - 4) + "|" + r.ARLOCA; }, " SRL|FORLÌ"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        db->execute("DELETE FROM ANAGRAFE");
        Anagrafica nuovo = compilata(a.listaNuovo(), nome);
        ASSERT_TRUE(a.salva(nuovo, true).ok);
        Anagrafica ra = a.carica(1), rb = b.carica(1);
        c.cambiaB(rb);
        ASSERT_TRUE(b.salva(rb).ok);
        const Anagrafica dopoB = a.carica(1);
        c.cambiaA(ra);
        A::EsitoRegistrazione e = a.salva(ra);
        EXPECT_FALSE(e.ok);
        EXPECT_TRUE(e.modificata);
        EXPECT_FALSE(e.sparita);
        EXPECT_EQ(e.APROG, 1);
        EXPECT_EQ(e.ACOD, "000001");
        EXPECT_EQ(e.errore, "L'anagrafica 000001 " + nome + " è stata modificata nel frattempo da un'altra "
                            "postazione: le modifiche non sono state registrate e l'anagrafica viene mostrata "
                            "com'è ora nell'archivio.");
        EXPECT_EQ(c.leggi(a.carica(1)), c.leggi(dopoB));
        // The customer as it now stands, changed again, is saved.
        ra = a.carica(1);
        c.cambiaA(ra);
        e = a.salva(ra);
        ASSERT_TRUE(e.ok) << e.errore;
        EXPECT_EQ(c.leggi(a.carica(1)), c.atteso);
        // The copy a save leaves is the row as written: the next save passes.
        c.cambiaA(ra);
        EXPECT_TRUE(a.salva(ra).ok);
    }
}

// A save that begins while another user holds the agency's allocation waits
// for it, then takes the next key instead of failing or doubling it.
TEST_P(DueUtentiTest, SaveWaitsForAnotherUsersAllocation)
{
    auto altra = apriAltra();
    A::EsitoRegistrazione esito;
    std::atomic<bool> finito{false};
    {
        vel::db::Transaction t(*db);
        db->lockAllocation("ANAGRAFE", "01");
        db->execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG) VALUES ('01', 1, '000001', 'PRIMO')");
        std::thread altroUtente([&] {
            Anagrafica r = compilata(A::NuovaAnagrafica(1, "18/03/2021"), "SECONDO");
            A::OpzioniRegistrazione o;
            o.nuova = true;
            esito = A::Registra(*altra, "01", r, o);
            finito = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(finito) << "the save did not wait for the allocation in progress";
        t.commit();
        altroUtente.join();
    }
    ASSERT_TRUE(esito.ok) << esito.errore;
    EXPECT_EQ(esito.APROG, 2);
    EXPECT_TRUE(esito.chiaveCambiata);
    EXPECT_EQ(clienti(), (std::map<int, std::string>{{1, "000001|PRIMO"}, {2, "000002|SECONDO"}}));
}

// Another workstation holds the customer's row in a transaction it does not
// end (on SQLite: the database). A save here, and a delete, give up after the
// busy timeout: the user reads that the database is busy, and nothing is
// written. Once the other workstation commits, the same save goes through.
TEST_P(DueUtentiTest, ARowHeldByAnotherUserKeepsTheSaveWaitingOnlyAWhile)
{
    auto altra = apriAltra();
    Utente a{*db};
    Anagrafica nuovo = compilata(a.listaNuovo(), "ROSSI");
    ASSERT_TRUE(a.salva(nuovo, true).ok);
    const auto prima = clienti();
    const std::string riga = "SELECT ARINDI FROM ANAGRAFE WHERE OCOD = '01' AND APROG = 1";
    Anagrafica ra = a.carica(1);
    ra.ARINDI = "VIA NUOVA";
    const std::string occupato = std::string(vel::errori::FraseDatabaseOccupato) + "\r\n";

    altra->begin();
    altra->open("SELECT * FROM ANAGRAFE WHERE OCOD = '01' AND APROG = 1" + vel::Caricamento::ClausolaBlocco(*altra));
    const A::EsitoRegistrazione e = a.salva(ra);
    EXPECT_FALSE(e.ok);
    EXPECT_FALSE(e.modificata);
    EXPECT_EQ(e.errore.rfind(occupato, 0), 0u) << e.errore;
    try {
        A::Elimina(*db, "01", ra.riga);
        ADD_FAILURE() << "deleted while another user holds the customer";
    } catch (const vel::db::DbError &x) {
        EXPECT_EQ(vel::errori::testo(x).rfind(occupato, 0), 0u) << vel::errori::testo(x);
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(clienti(), prima);
    EXPECT_EQ(db->open(riga).field(0).toText(), "VIA ROSSI");

    altra->commit();
    const A::EsitoRegistrazione dopo = a.salva(ra);
    ASSERT_TRUE(dopo.ok) << dopo.errore;
    EXPECT_EQ(db->open(riga).field(0).toText(), "VIA NUOVA");
}

// Two programs released at the same instant, each saving 40 customers the
// ways the windows do (blank rows, purges, keys shown in advance): every save
// reported done is in the table under its key with its own data.
TEST_P(DueUtentiTest, TwoProcessesSavingAtOnceLoseNothing)
{
    constexpr int kPerProcesso = 40;
    const std::string cartella = folder.empty() ? "/tmp" : folder;
    const std::string rilascio = cartella + "/via-" + std::to_string(getpid()) + "-" + schema;
    const std::string database = postgres() ? "pg" : folder + "/test.db";
    std::vector<UscitaProcesso> uscite;
    ASSERT_NO_FATAL_FAILURE(dueProcessiInsieme(VEL_SALVA_CLIENTI, database, schema.empty() ? "-" : schema,
                                               kPerProcesso, rilascio, uscite));

    std::map<int, std::string> riportati; // APROG -> "ACOD|name" of every save reported done
    int fatti = 0;
    for (const UscitaProcesso &p : uscite) {
        for (const std::string &riga : p.righe) {
            if (riga.rfind("OK ", 0) != 0) {
                ADD_FAILURE() << p.tag << ": " << riga;
                continue;
            }
            std::istringstream s(riga.substr(3));
            int prog = 0;
            std::string codice, nome;
            s >> prog >> codice;
            std::getline(s >> std::ws, nome);
            EXPECT_TRUE(riportati.emplace(prog, codice + "|" + nome).second) << "key " << prog << " reported twice";
            ++fatti;
        }
    }
    EXPECT_EQ(fatti, 2 * kPerProcesso);

    std::map<int, std::string> salvati;
    std::set<std::string> codici;
    for (const auto &[prog, riga] : clienti()) {
        if (riga.size() > 7) // blank rows of the record dialog carry no name
            salvati[prog] = riga;
        EXPECT_TRUE(codici.insert(riga.substr(0, 6)).second) << "code taken twice: " << riga;
    }
    EXPECT_EQ(salvati, riportati);
}

INSTANTIATE_TEST_SUITE_P(Motori, DueUtentiTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL), dbKindName);

} // namespace veltest
