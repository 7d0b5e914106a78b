// Two users of one agency's tables on one database, on SQLite and on
// PostgreSQL, each on a connection of its own: the agency, a collaborator, an
// answer of a risk table and the bounds of the risk classes. A loads a row,
// B changes or deletes it (or adds one under the same code), then A saves
// the copy it loaded: nothing of B's is undone or recreated, A is told why,
// and once reloaded A's change is saved.
#include "archivio/agenzia.h"
#include "archivio/collaboratori.h"
#include "archivio/tabelle_rischio.h"

#include "platform/db/db_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace veltest {
namespace {

namespace Ag = vel::Agenzie;
namespace Co = vel::Collaboratori;
namespace TR = vel::TabelleRischio;
using vel::db::Connection;

class TabelleDueUtentiTest : public SchemaDbTest {
protected:
    void SetUp() override
    {
        SchemaDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        altra = apriAltra();
    }
    void TearDown() override
    {
        altra.reset();
        SchemaDbTest::TearDown();
    }

    // B's connection to the same database.
    std::unique_ptr<Connection> apriAltra()
    {
        if (postgres()) {
            auto c = Connection::openOdbc(pgConnectionString());
            c->execute("SET search_path TO " + schema);
            return c;
        }
        return Connection::openSqlite(folder + "/test.db");
    }

    // Every column of the agency's rows of the table, in key order.
    std::string righe(const std::string &tabella, const std::string &ordine)
    {
        std::string s;
        for (auto rs = db->open("SELECT * FROM " + tabella + " WHERE OCOD = '01' ORDER BY " + ordine); !rs.eof();
             rs.moveNext()) {
            for (int i = 0; i < rs.fieldCount(); ++i)
                s += rs.field(i).toText() + "|";
            s += "\n";
        }
        return s;
    }

    std::unique_ptr<Connection> altra;
};

const std::string Ragione = "IMMOBILIARE SANT'ANTONIO DI PADOVA & FIGLI S.R.L. – CITTÀ DI FORLÌ, 1.000 € DI CAPITALE";

// What A is told, by what each save returned: "" when it saved.
struct Esito {
    std::string tipo, messaggio;
};

// One outcome for agencies, collaborators and risk rows alike.
Esito come(const vel::Caricamento::EsitoRiga &e, bool codiceCambiato = false)
{
    using T = vel::Caricamento::EsitoRiga::Tipo;
    const char *t = e.tipo == T::Salvata ? (codiceCambiato ? "CodiceCambiato" : "")
        : e.tipo == T::CodicePresente ? "CodicePresente"
        : e.tipo == T::TabellaPiena ? "TabellaPiena"
        : e.tipo == T::Sparita ? "Sparita" : "Modificata";
    return {t, e.messaggio};
}

Esito comeAgenzia(const Ag::EsitoSalvataggio &e) { return come(e); }
Esito comeCollaboratore(const Co::EsitoSalvataggio &e) { return come(e); }
Esito comeRigaRischio(const TR::EsitoSalvataggio &e) { return come(e, e.codiceCambiato); }

void righeIniziali(Connection &c)
{
    for (const char *t : {"AGENZIE", "PCOL", "TBRIS"})
        c.execute(std::string("DELETE FROM ") + t);
    c.execute("INSERT INTO AGENZIE (OCOD, ORAG, OCF, OPIVA, OINDI, OCAP, OLOCA, OPR, OPWD) VALUES "
              "('01', ?, '01234567890', '01234567890', 'VIA ROMA 1', '47121', 'FORLÌ', 'FC', '')",
              {Ragione});
    c.execute("INSERT INTO PCOL (OCOD, CCOD, CNOME, CCF, CDATA, CREV, CREVD) VALUES "
              "('01', '7', 'VERDI LUCA', 'VRDLCU80A01H501U', '02/01/2021', 'N', '')");
    c.execute("INSERT INTO TBRIS (OCOD, TRTIPO, TRCOD, TRDES, TRVAL, TRDEF) VALUES "
              "('01', 'A2', '01', 'Commercio all''ingrosso', '2', 'Default')");
}

// Each case: A loads, B does its step, A changes its copy and saves. A's
// refused save leaves every row as B left it; after a reload (where there
// is something to reload) A's change is saved.
TEST_P(TabelleDueUtentiTest, AStaleCopyNeverUndoesOrRecreatesAnotherUsersRow)
{
    Connection &a = *db, &b = *altra;
    // A's copies.
    Ag::Agenzia pa;
    Co::Collaboratore ca;
    TR::Riga ra;
    const auto caricaAgenzia = [&] { pa = *Ag::Carica(a, "01"); };
    const auto caricaCollaboratore = [&] { ca = *Co::Carica(a, "01", "7"); };
    const auto caricaRiga = [&] { ra = *TR::Carica(a, "01", "A2", "01"); };
    const auto nulla = [] {};

    const std::string agenziaModificata = "L'agenzia 01 è stata modificata nel frattempo da un'altra postazione: "
                                          "le modifiche non sono state registrate e l'agenzia viene mostrata com'è "
                                          "ora nell'archivio.";
    const std::string collaboratoreModificato = "Il collaboratore 7 è stato modificato nel frattempo da un'altra "
                                                "postazione: le modifiche non sono state registrate e il "
                                                "collaboratore viene mostrato com'è ora nell'archivio.";
    const std::string rigaModificata = "L'elemento 01 della tabella A2 è stato modificato nel frattempo da "
                                       "un'altra postazione: le modifiche non sono state registrate e l'elemento "
                                       "viene mostrato com'è ora nell'archivio.";
    struct Caso {
        const char *nome;
        std::function<void()> carica, passoB;
        std::function<Esito()> salvaA;
        Esito atteso;
        bool ricaricabile; // A's save goes through once A has reloaded
    };
    const Caso casi[] = {
        {"AgencyAddressAgainstItsName", caricaAgenzia,
         [&] {
             Ag::Agenzia pb = *Ag::Carica(b, "01");
             pb.OINDI = "VIA DELL'INDIPENDENZA 12/B";
             ASSERT_EQ(comeAgenzia(Ag::Salva(b, pb, false)).tipo, "");
         },
         [&] {
             pa.ORAG = Ragione + " IN LIQUIDAZIONE";
             return comeAgenzia(Ag::Salva(a, pa, false));
         },
         {"Modificata", agenziaModificata}, true},
        {"AgencyPasswordAgainstItsTown", caricaAgenzia,
         [&] { b.execute("UPDATE AGENZIE SET OPWD = 'X1Y2Z3'"); },
         [&] {
             pa.OLOCA = "CESENA";
             return comeAgenzia(Ag::Salva(a, pa, false));
         },
         {"Modificata", agenziaModificata}, true},
        {"AgencyDeletedMeanwhile", caricaAgenzia,
         [&] { b.execute("DELETE FROM AGENZIE WHERE OCOD = '01'"); },
         [&] {
             pa.OINDI = "VIA NUOVA 2";
             return comeAgenzia(Ag::Salva(a, pa, false));
         },
         {"Sparita", "L'agenzia 01 non è più nell'archivio: è stata eliminata nel frattempo da un'altra "
                     "postazione. Le modifiche non sono state registrate."},
         false},
        {"AgencyAddedTwiceUnderOneCode", nulla,
         [&] {
             Ag::Agenzia nuova;
             nuova.OCOD = "02";
             nuova.ORAG = "AGENZIA DI B";
             ASSERT_EQ(comeAgenzia(Ag::Salva(b, nuova, true)).tipo, "");
         },
         [&] {
             Ag::Agenzia nuova;
             nuova.OCOD = "02";
             nuova.ORAG = "AGENZIA DI A";
             return comeAgenzia(Ag::Salva(a, nuova, true));
         },
         {"CodicePresente", "Codice Operatore già presente."}, false},
        {"CollaboratorNameAgainstItsRevocation", caricaCollaboratore,
         [&] {
             Co::Collaboratore cb = *Co::Carica(b, "01", "7");
             cb.CNOME = "VERDI LUCA ANTONIO";
             ASSERT_EQ(comeCollaboratore(Co::Salva(b, "01", cb, false)).tipo, "");
         },
         [&] {
             ca.CREVD = "31/12/2021";
             return comeCollaboratore(Co::Salva(a, "01", ca, false));
         },
         {"Modificata", collaboratoreModificato}, true},
        {"CollaboratorDeletedMeanwhile", caricaCollaboratore,
         [&] { b.execute("DELETE FROM PCOL WHERE OCOD = '01' AND CCOD = '7'"); },
         [&] {
             ca.CNOME = "VERDI L.";
             return comeCollaboratore(Co::Salva(a, "01", ca, false));
         },
         {"Sparita", "Il collaboratore 7 non è più nell'archivio: è stato eliminato nel frattempo da un'altra "
                     "postazione. Le modifiche non sono state registrate."},
         false},
        {"CollaboratorAddedTwiceUnderOneCode", nulla,
         [&] {
             Co::Collaboratore nuovo;
             nuovo.CCOD = "8";
             nuovo.CNOME = "DI B";
             ASSERT_EQ(comeCollaboratore(Co::Salva(b, "01", nuovo, true)).tipo, "");
         },
         [&] {
             Co::Collaboratore nuovo;
             nuovo.CCOD = "8";
             nuovo.CNOME = "DI A";
             return comeCollaboratore(Co::Salva(a, "01", nuovo, true));
         },
         {"CodicePresente", "Codice Collaboratore già presente."}, false},
        {"RiskAnswerIndexAgainstItsText", caricaRiga,
         [&] {
             TR::Riga rb = *TR::Carica(b, "01", "A2", "01");
             rb.TRVAL = "4";
             ASSERT_EQ(comeRigaRischio(TR::Salva(b, "01", rb, false)).tipo, "");
         },
         [&] {
             ra.TRDES = "Commercio all'ingrosso di preziosi";
             return comeRigaRischio(TR::Salva(a, "01", ra, false));
         },
         {"Modificata", rigaModificata}, true},
        {"RiskAnswerDefaultMarkAgainstItsIndex", caricaRiga,
         [&] {
             TR::Riga rb = *TR::Carica(b, "01", "A2", "01");
             rb.TRDEF = "";
             ASSERT_EQ(comeRigaRischio(TR::Salva(b, "01", rb, false)).tipo, "");
         },
         [&] {
             ra.TRVAL = "5";
             return comeRigaRischio(TR::Salva(a, "01", ra, false));
         },
         {"Modificata", rigaModificata}, true},
        {"RiskAnswerDeletedMeanwhile", caricaRiga,
         [&] { b.execute("DELETE FROM TBRIS WHERE OCOD = '01' AND TRTIPO = 'A2' AND TRCOD = '01'"); },
         [&] {
             ra.TRVAL = "5";
             return comeRigaRischio(TR::Salva(a, "01", ra, false));
         },
         {"Sparita", "L'elemento 01 della tabella A2 non è più nell'archivio: è stato eliminato nel frattempo da "
                     "un'altra postazione. Le modifiche non sono state registrate."},
         false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        righeIniziali(a);
        c.carica();
        c.passoB();
        const std::string dopoB = righe("AGENZIE", "OCOD") + righe("PCOL", "CCOD") + righe("TBRIS", "TRTIPO, TRCOD");
        const Esito e = c.salvaA();
        EXPECT_EQ(e.tipo, c.atteso.tipo);
        EXPECT_EQ(e.messaggio, c.atteso.messaggio);
        EXPECT_EQ(righe("AGENZIE", "OCOD") + righe("PCOL", "CCOD") + righe("TBRIS", "TRTIPO, TRCOD"), dopoB);
        if (c.ricaricabile) {
            c.carica();
            EXPECT_EQ(c.salvaA().tipo, "");
            EXPECT_NE(righe("AGENZIE", "OCOD") + righe("PCOL", "CCOD") + righe("TBRIS", "TRTIPO, TRCOD"), dopoB);
        }
    }
}

// A new agency or collaborator saved while another user's transaction is
// adding one under the same code waits for it, then is refused as a code
// already taken, however the engine tells it (the row read, or the key's
// unique index refusing the second insert).
TEST_P(TabelleDueUtentiTest, ANewCodeAddedMeanwhileIsTakenNotOverwritten)
{
    righeIniziali(*db);
    struct Caso {
        const char *nome;
        const char *insertB;
        std::function<Esito()> salvaA;
        std::string messaggio, rigaB;
    } casi[] = {
        {"Agency", "INSERT INTO AGENZIE (OCOD, ORAG) VALUES ('02', 'AGENZIA DI B')",
         [&] {
             Ag::Agenzia nuova;
             nuova.OCOD = "02";
             nuova.ORAG = "AGENZIA DI A";
             return comeAgenzia(Ag::Salva(*db, nuova, true));
         },
         "Codice Operatore già presente.", "AGENZIA DI B"},
        {"Collaborator", "INSERT INTO PCOL (OCOD, CCOD, CNOME) VALUES ('01', '9', 'DI B')",
         [&] {
             Co::Collaboratore nuovo;
             nuovo.CCOD = "9";
             nuovo.CNOME = "DI A";
             return comeCollaboratore(Co::Salva(*db, "01", nuovo, true));
         },
         "Codice Collaboratore già presente.", "DI B"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        Esito esito;
        std::atomic<bool> finito{false};
        {
            vel::db::Transaction t(*altra);
            altra->execute(c.insertB);
            std::thread utenteA([&] {
                esito = c.salvaA();
                finito = true;
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_FALSE(finito) << "the save did not wait for the insert in progress";
            t.commit();
            utenteA.join();
        }
        EXPECT_EQ(esito.tipo, "CodicePresente");
        EXPECT_EQ(esito.messaggio, c.messaggio);
    }
    EXPECT_EQ(Ag::Carica(*db, "02")->ORAG, "AGENZIA DI B");
    EXPECT_EQ(Co::Carica(*db, "01", "9")->CNOME, "DI B");
}

// Two users add a row of one risk table at once under the same next code:
// the second takes the code after it, and says so.
TEST_P(TabelleDueUtentiTest, ARiskAnswerAddedTwiceUnderOneCodeTakesTheNextOne)
{
    righeIniziali(*db);
    TR::Riga nuova;
    nuova.TRTIPO = "A2";
    nuova.TRCOD = *TR::ProssimoCodice(*db, "01", "A2");
    ASSERT_EQ(nuova.TRCOD, "02");
    nuova.TRDES = "DI B";
    ASSERT_EQ(comeRigaRischio(TR::Salva(*altra, "01", nuova, true)).tipo, "");
    nuova.TRDES = "DI A";
    const TR::EsitoSalvataggio e = TR::Salva(*db, "01", nuova, true);
    EXPECT_TRUE(e.codiceCambiato);
    EXPECT_EQ(e.TRCOD, "03");
    EXPECT_EQ(e.messaggio, "Il codice 02 è già presente nella tabella: l'elemento viene registrato con il codice 03.");
    EXPECT_EQ(TR::Carica(*db, "01", "A2", "02")->TRDES, "DI B");
    EXPECT_EQ(TR::Carica(*db, "01", "A2", "03")->TRDES, "DI A");
}

// The six bounds are saved together: a bound another user changed, or rows
// another user added where the window found none, stop the whole save.
TEST_P(TabelleDueUtentiTest, StaleClassBoundsAreNeverWritten)
{
    righeIniziali(*db);
    const std::array<int, TR::NumeroSoglie> base = {0, 30, 31, 40, 41, 99};
    // No rows yet: both load the defaults; B saves first.
    TR::Soglie sa = TR::CaricaSoglie(*db, "01"), sb = TR::CaricaSoglie(*altra, "01");
    ASSERT_FALSE(sa.valori[0]);
    std::array<int, TR::NumeroSoglie> vb = base;
    vb[3] = 45;
    const auto scritteB = TR::SalvaSoglie(*altra, "01", vb, sb);
    ASSERT_TRUE(scritteB);
    std::array<int, TR::NumeroSoglie> va = base;
    va[1] = 25;
    EXPECT_FALSE(TR::SalvaSoglie(*db, "01", va, sa));
    // One bound changed by B, A's copy loaded before.
    sa = TR::CaricaSoglie(*db, "01");
    vb[5] = 90;
    ASSERT_TRUE(TR::SalvaSoglie(*altra, "01", vb, *scritteB));
    EXPECT_FALSE(TR::SalvaSoglie(*db, "01", va, sa));
    std::vector<std::string> soglie;
    for (auto rs = db->open("SELECT TRVAL FROM TBRIS WHERE OCOD = '01' AND TRTIPO = 'CR' ORDER BY TRCOD"); !rs.eof();
         rs.moveNext())
        soglie.push_back(rs.field(0).toText());
    EXPECT_EQ(soglie, (std::vector<std::string>{"0", "30", "31", "45", "41", "90"}));
    // Reloaded, A's bounds go in; the rows as written are A's next copy.
    sa = TR::CaricaSoglie(*db, "01");
    const auto scritteA = TR::SalvaSoglie(*db, "01", va, sa);
    ASSERT_TRUE(scritteA);
    EXPECT_TRUE(TR::SalvaSoglie(*db, "01", va, *scritteA));
    EXPECT_EQ(*TR::CaricaSoglie(*db, "01").valori[1], "25");
}

INSTANTIATE_TEST_SUITE_P(Motori, TabelleDueUtentiTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         dbKindName);

} // namespace
} // namespace veltest
