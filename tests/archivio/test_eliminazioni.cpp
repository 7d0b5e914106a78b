// Two workstations on one database, on SQLite and on PostgreSQL, each on a
// connection of its own: A loads a row, B changes it, deletes it, or
// deletes it and gives its key to another row (a new customer taking the
// freed code, an import, a restore), then A deletes (or annuls) the row it
// loaded. Only the row A saw goes: otherwise nothing of the archive changes
// (nor anything an agency's delete would take with it) and A is told why.
// An operation's delete also goes by the registration its question was
// asked on: a registration made, annulled or changed meanwhile stops it.
#include "archivio/agenzia.h"
#include "archivio/anagrafica.h"
#include "archivio/collaboratori.h"
#include "archivio/operazione.h"
#include "archivio/registro.h"
#include "archivio/tabelle_rischio.h"

#include "platform/db/db_fixture.h"
#include "support/database_motore.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace veltest {
namespace {

namespace An = vel::Anagrafe;
namespace Ag = vel::Agenzie;
namespace Co = vel::Collaboratori;
namespace TR = vel::TabelleRischio;
namespace R = vel::RegistroAUI;
namespace O = vel::Operazioni;
using vel::Caricamento::EsitoEliminazione;
using vel::db::Connection;

// What A's delete found, and what A is told.
struct Esito {
    // Kind of outcome, compared with the expected kind for each step.
    EsitoEliminazione::Tipo tipo;
    // The whole text A is shown, compared character for character.
    std::string messaggio;
};

class EliminazioniDueUtentiTest : public SchemaDbTest {
protected:
    void SetUp() override
    {
        SchemaDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Opened only after the base set-up went through, so B's connection never starts on a
        // skipped or failed fixture.
        altra = altraConnessione(folder + "/test.db", schema);
    }
    void TearDown() override
    {
        // B's connection is released before the base fixture's own teardown runs.
        altra.reset();
        SchemaDbTest::TearDown();
    }

    // The agency with a customer, a collaborator, a risk answer, an
    // operation not registered (58, 2107702) and one registered (59,
    // 2107701) with its registration.
    void righeIniziali()
    {
        // Each table is emptied first, since every step of the test below calls this again and
        // must start from the same rows.
        for (const char *t : {"AGENZIE", "ANAGRAFE", "PCOL", "TBRIS", "REGAUI", "VNDDOCFAS", "OPERAZIONI"})
            db->execute(std::string("DELETE FROM ") + t);
        // The doubled quote is SQL's escape for a quote inside a literal.
        db->execute("INSERT INTO AGENZIE (OCOD, ORAG, OCF, OPIVA, OINDI, OCAP, OLOCA, OPR, OPWD) VALUES "
                    "('01', 'IMMOBILIARE SANT''ANTONIO – CITTÀ DI FORLÌ', '01234567890', '01234567890', "
                    "'VIA ROMA 1', '47121', 'FORLÌ', 'FC', '')");
        // Customer 56 is the seller the operations and the registration point at ('|000056'); 57
        // is the one the customer case deletes, with a document row under code 000057.
        cliente(*db, 56, "VERDI LUCA", "VRDLCU80A01H501U");
        cliente(*db, 57, "ROSSI MARIO", "RSSMRA80A01H501U");
        db->execute("INSERT INTO VNDDOCFAS (OCOD, ACOD, DOCFAS, DOCFUAGG) VALUES ('01', '000057', '1|0', '20210318')");
        db->execute("INSERT INTO PCOL (OCOD, CCOD, CNOME, CCF, CDATA, CREV, CREVD) VALUES "
                    "('01', '7', 'VERDI LUCA', 'VRDLCU80A01H501U', '02/01/2021', 'N', '')");
        db->execute("INSERT INTO TBRIS (OCOD, TRTIPO, TRCOD, TRDES, TRVAL, TRDEF) VALUES "
                    "('01', 'A2', '01', 'Commercio all''ingrosso', '2', 'Default')");
        // Registration 4 records number 2107701, the number of operation 59, which the UPDATE
        // below marks as registered (OPAUI '1').
        registrazione(*db, "2107701", "|000056");
        operazione(*db, 58, "2107702", "VENDITA APPARTAMENTO DELL'ARCIPRETE – 250.000 €");
        operazione(*db, 59, "2107701", "VENDITA VILLA CON GIARDINO");
        db->execute("UPDATE OPERAZIONI SET OPAUI = '1', OPAUIDATA = '20210318', OPAUIDATAV = '18/03/2021' "
                    "WHERE OPROG = 59");
    }
    // Inserts an operation of agency "01" with fixed fields; both the set-up and B's recreation
    // use it, so only number and description tell the rows apart.
    static void operazione(Connection &c, int prog, const std::string &numero, const std::string &descrizione)
    {
        c.execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPDATA, OPDATAV, OPDES, OPNATURA, OPSCOPO, OPRB, "
                  "OPANN, OPLOCAZ, OPCDV, OPCDC, OPCDV1D, OPCDC1D, OPAUI, OPAUIDATA) VALUES ('01', ?, ?, "
                  "'20210310', '10/03/2021', ?, 'Mandato', 'Esigenze di famiglia', '|0|0|0|0|0|0|0|0', '0', '0', "
                  "'|000056', '', 'VERDI LUCA', '', '0', '')",
                  {prog, numero, descrizione});
    }
    // ACOD is derived from the progressive with An::CodiceDi rather than written out.
    static void cliente(Connection &c, int prog, const std::string &nome, const std::string &cf)
    {
        c.execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ATP, ARAG, ACF, ARINDI, ARLOCA, ARPR) VALUES "
                  "('01', ?, ?, 'PF', ?, ?, 'VIA DEL CORSO 1', 'ROMA', 'RM')",
                  {prog, An::CodiceDi(prog), nome, cf});
    }
    // RPROG is always 4, so B's recreation puts its registration under the key A loaded; RNUM and
    // OPNUM both take the given number.
    static void registrazione(Connection &c, const std::string &numero, const std::string &venditori)
    {
        c.execute("INSERT INTO REGAUI (OCOD, RPROG, RNUM, OPNUM, RDT, RDTV, RDTI, RDTIV, RCS, RCSD, RDIV, RTIPOD, "
                  "RCAU, RIMP, RIMPC, RTMP, RCDV, RCDC) VALUES ('01', 4, ?, ?, '20210318', '18/03/2021', "
                  "'20210310', '10/03/2021', '0', 'Mai modificata', '242', '0=Normale', "
                  "'8202 Contratto DEFINITIVO', 150000, 0, 'BONIFICO', ?, '|000056')",
                  {numero, numero, venditori});
    }

    // Every row of the tables a delete touches.
    std::string archivio()
    {
        // Dumps every row of each table a delete can touch, fields joined with '|' and rows ended
        // by a newline, in a fixed ORDER BY, so two dumps are equal only when no such row changed.
        std::string s;
        for (const char *sql : {"SELECT * FROM AGENZIE ORDER BY OCOD", "SELECT * FROM ANAGRAFE ORDER BY OCOD, APROG",
                                "SELECT * FROM PCOL ORDER BY OCOD, CCOD",
                                "SELECT * FROM TBRIS ORDER BY OCOD, TRTIPO, TRCOD",
                                "SELECT * FROM REGAUI ORDER BY OCOD, RPROG", "SELECT * FROM VNDDOCFAS ORDER BY ACOD",
                                "SELECT * FROM OPERAZIONI ORDER BY OCOD, OPROG"}) {
            for (auto rs = db->open(sql); !rs.eof(); rs.moveNext()) {
                for (int i = 0; i < rs.fieldCount(); ++i)
                    s += rs.field(i).toText() + "|";
                s += "\n";
            }
        }
        return s;
    }
    // Reads the first field of the first row, for COUNT queries.
    long conta(const std::string &sql) { return static_cast<long>(db->open(sql).field(0).toInt()); }

    std::unique_ptr<Connection> altra;
};

// For each kind of row: A loads it (the result deletes what A loaded); B
// changes it, deletes it, or deletes it and puts another row under its key.
TEST_P(EliminazioniDueUtentiTest, ADeleteRemovesOnlyTheRowTheUserSaw)
{
    // A works on the fixture's connection, B on the second one.
    Connection &a = *db, &b = *altra;
    using Elimina = std::function<Esito()>;
    // One kind of row: carica is A's load and hands back A's delete bound to what it loaded;
    // cambia, elimina and ricrea are B's steps; modificata, sparita and ricreata are the outcomes
    // expected after each; rimasta is counted after the unchanged case.
    struct Riga {
        const char *nome;
        std::function<Elimina()> carica;
        std::function<void()> cambia, elimina, ricrea;
        Esito modificata, sparita, ricreata;
        const char *rimasta;   // 0 once A's delete (or annulment) went through
    };
    // Keeps only the kind and the message of a delete's outcome.
    const auto come = [](const EsitoEliminazione &e) { return Esito{e.tipo, e.messaggio}; };
    using T = EsitoEliminazione::Tipo;

    // The same text is expected whether customer 57 was deleted or deleted and its code reused.
    const std::string rossiSparita = "L'anagrafica 000057 ROSSI MARIO non è più nell'archivio: è stata eliminata o "
                                     "sostituita nel frattempo (da un altro utente, da un'importazione o da un "
                                     "ripristino). Nessuna anagrafica è stata eliminata.";
    const std::string collaboratoreSparito = "Il collaboratore 7 non è più nell'archivio: è stato eliminato nel "
                                             "frattempo da un'altra postazione.";
    // Unlike the customer, collaborator 7 recreated under the same code is expected to read as
    // changed, not as gone; the risk row and the agency below behave the same way.
    const std::string collaboratoreModificato = "Il collaboratore 7 è stato modificato nel frattempo da un'altra "
                                                "postazione: non è stato eliminato e il collaboratore viene "
                                                "mostrato com'è ora nell'archivio.";
    const std::string rigaSparita = "L'elemento 01 della tabella A2 non è più nell'archivio: è stato eliminato nel "
                                    "frattempo da un'altra postazione.";
    const std::string rigaModificata = "L'elemento 01 della tabella A2 è stato modificato nel frattempo da un'altra "
                                       "postazione: non è stato eliminato e l'elemento viene mostrato com'è ora "
                                       "nell'archivio.";
    const std::string agenziaModificata = "L'agenzia 01 è stata modificata nel frattempo da un'altra postazione: "
                                          "non è stata eliminata e l'agenzia viene mostrata com'è ora nell'archivio.";
    const std::string registrazioneSostituita = "La registrazione 2107701 non è più nell'archivio come era stata "
                                                "caricata: è stata eliminata o sostituita nel frattempo (da un altro "
                                                "utente, da un'importazione o da un ripristino). Non è stata annullata.";
    // A loads the operation and is asked its question (delete, or annul
    // its registration); its answer deletes or annuls it.
    const auto operazioneCaricata = [&](int prog, bool manutenzione) {
        // The operation is loaded and its registration read now, when A's question is asked; both
        // are captured by value, so B's later steps cannot alter what A's delete checks against.
        return [&a, prog, manutenzione]() -> Elimina {
            const O::Operazione op = *O::Carica(a, "01", prog);
            const O::RegistrazioneVista vista = O::Registrazione(a, "01", prog, op.OPNUM);
            return [&a, op, vista, manutenzione] {
                // op.caricata carries what A loaded, vista the registration seen with the
                // question; manutenzione selects maintenance mode.
                const O::EsitoEliminazione e =
                    O::Elimina(a, "01", op.OPROG, op.OPNUM, manutenzione, "19/03/2021", op.caricata, vista);
                // An outcome that is neither done, replaced nor changed is unexpected and fails
                // the test with its error.
                if (!e.fatta && !e.sostituita && !e.modificata)
                    ADD_FAILURE() << e.errore;
                // A registration is annulled only by a delete that went through on an operation
                // seen as registered: never for 58 here, and for 59 only when the delete is done.
                EXPECT_EQ(e.annullata, e.fatta && vista.registrata);
                // Maps the operation's flags onto the shared kinds: done to Eliminata, replaced to
                // Sparita, anything else to Modificata.
                return Esito{e.fatta ? T::Eliminata : e.sostituita ? T::Sparita : T::Modificata, e.errore};
            };
        };
    };
    const auto eliminaOperazione = [&](int prog) {
        // B deletes the row with a bare statement, not through the operation's own delete.
        return [&b, prog] { b.execute("DELETE FROM OPERAZIONI WHERE OCOD = '01' AND OPROG = ?", {prog}); };
    };
    // Another operation under the key, as an import or a restore puts it.
    const auto altraOperazione = [&](int prog) {
        // Same progressive with a new number, 2107703, and a new description.
        return [&b, prog] { operazione(b, prog, "2107703", "LOCAZIONE NEGOZIO IN VIA EMILIA"); };
    };
    // Expected texts for operation 58, whose answer deletes it, and 59, whose answer annuls it
    // since it was loaded registered.
    const std::string nonEliminata = "L'operazione 2107702 è stata modificata nel frattempo da un'altra postazione: "
                                     "non è stata eliminata e l'operazione viene mostrata com'è ora nell'archivio.";
    const std::string eliminataSparita = "L'operazione 2107702 non è più nell'archivio come era stata caricata: è "
                                         "stata eliminata o sostituita nel frattempo (da un altro utente, da "
                                         "un'importazione o da un ripristino). Nessuna operazione è stata eliminata.";
    const std::string nonAnnullata = "L'operazione 2107701 è stata modificata nel frattempo da un'altra postazione: "
                                     "non è stata annullata e l'operazione viene mostrata com'è ora nell'archivio.";
    const std::string annullataSparita = "L'operazione 2107701 non è più nell'archivio come era stata caricata: è "
                                         "stata eliminata o sostituita nel frattempo (da un altro utente, da "
                                         "un'importazione o da un ripristino). Nessuna operazione è stata annullata.";
    // Each entry: name, A's load, B's change, delete and recreation, the three expected outcomes,
    // and the query that must give 0 after the unchanged case.
    const Riga righe[] = {
        {"Customer",
         [&]() -> Elimina {
             // Loaded by progressive 57; only its riga goes into the delete.
             const auto riga = An::CaricaPerProgressivo(a, "01", 57)->riga;
             return [&a, riga, come] { return come(An::Elimina(a, "01", riga)); };
         },
         [&] { b.execute("UPDATE ANAGRAFE SET ARINDI = 'VIA NAZIONALE 10' WHERE OCOD = '01' AND APROG = 57"); },
         [&] { b.execute("DELETE FROM ANAGRAFE WHERE OCOD = '01' AND APROG = 57"); },
         [&] {
             // B deletes the last customer, then saves a new one: it is
             // given the freed progressive and code.
             An::Anagrafica nuova = An::NuovaAnagrafica(An::NuovoProgressivo(b, "01"), "18/03/2021");
             nuova.ARAG = "BIANCHI ANNA";
             nuova.ACF = "BNCNNA85M41H501X";
             An::OpzioniRegistrazione o;
             o.nuova = true;
             const An::EsitoRegistrazione e = An::Registra(b, "01", nuova, o);
             ASSERT_TRUE(e.ok) << e.errore;
             // Progressive 57 was freed by B's delete and is the last, so the new customer gets
             // code 000057 again; a failed ASSERT here only leaves this lambda.
             ASSERT_EQ(e.ACOD, "000057");
         },
         {T::Modificata, "L'anagrafica 000057 ROSSI MARIO è stata modificata nel frattempo da un'altra postazione: "
                         "non è stata eliminata e l'anagrafica viene mostrata com'è ora nell'archivio."},
         {T::Sparita, rossiSparita},
         {T::Sparita, rossiSparita},
         "SELECT COUNT(*) FROM ANAGRAFE WHERE APROG = 57"},
        {"Collaborator",
         [&]() -> Elimina {
             // The optional is dereferenced: collaborator 7 is expected to exist after set-up.
             const Co::Collaboratore col = *Co::Carica(a, "01", "7");
             return [&a, col, come] { return come(Co::Elimina(a, "01", col)); };
         },
         [&] { b.execute("UPDATE PCOL SET CREVD = '31/12/2021', CREV = 'S' WHERE CCOD = '7'"); },
         [&] { b.execute("DELETE FROM PCOL WHERE CCOD = '7'"); },
         [&] {
             // Collaborator 7 again with another name, as an import or a restore could put it.
             b.execute("INSERT INTO PCOL (OCOD, CCOD, CNOME, CCF, CDATA, CREV, CREVD) VALUES "
                       "('01', '7', 'NERI ANNA', '', '01/03/2021', 'N', '')");
         },
         {T::Modificata, collaboratoreModificato},
         {T::Sparita, collaboratoreSparito},
         {T::Modificata, collaboratoreModificato},
         "SELECT COUNT(*) FROM PCOL"},
        {"RiskAnswer",
         [&]() -> Elimina {
             const TR::Riga riga = *TR::Carica(a, "01", "A2", "01");
             return [&a, riga, come] { return come(TR::Elimina(a, "01", riga)); };
         },
         [&] { b.execute("UPDATE TBRIS SET TRDEF = '' WHERE TRTIPO = 'A2' AND TRCOD = '01'"); },
         [&] { b.execute("DELETE FROM TBRIS WHERE TRTIPO = 'A2' AND TRCOD = '01'"); },
         [&] {
             // The same table and code with other text and value.
             b.execute("INSERT INTO TBRIS (OCOD, TRTIPO, TRCOD, TRDES, TRVAL, TRDEF) VALUES "
                       "('01', 'A2', '01', 'Attività professionale', '1', '')");
         },
         {T::Modificata, rigaModificata},
         {T::Sparita, rigaSparita},
         {T::Modificata, rigaModificata},
         "SELECT COUNT(*) FROM TBRIS"},
        {"Agency",
         [&]() -> Elimina {
             // The whole agency record is what the delete compares against.
             const Ag::Agenzia agenzia = *Ag::Carica(a, "01");
             return [&a, agenzia, come] { return come(Ag::Elimina(a, agenzia)); };
         },
         [&] { b.execute("UPDATE AGENZIE SET OINDI = 'VIA DELL''INDIPENDENZA 12/B' WHERE OCOD = '01'"); },
         [&] { b.execute("DELETE FROM AGENZIE WHERE OCOD = '01'"); },
         [&] {
             // The agency back under code 01 with other data; A's delete is expected to read it as
             // a change.
             b.execute("INSERT INTO AGENZIE (OCOD, ORAG, OCF, OPIVA, OINDI, OCAP, OLOCA, OPR, OPWD) VALUES "
                       "('01', 'AGENZIA RIPRISTINATA', '', '', '', '', 'CESENA', 'FC', '')");
         },
         {T::Modificata, agenziaModificata},
         {T::Sparita, "L'agenzia 01 non è più nell'archivio: è stata eliminata nel frattempo da un'altra "
                      "postazione. Nessun dato è stato eliminato."},
         {T::Modificata, agenziaModificata},
         "SELECT (SELECT COUNT(*) FROM AGENZIE) + (SELECT COUNT(*) FROM ANAGRAFE) + (SELECT COUNT(*) FROM PCOL) "
         "+ (SELECT COUNT(*) FROM REGAUI) + (SELECT COUNT(*) FROM VNDDOCFAS) + (SELECT COUNT(*) FROM OPERAZIONI)"},
        {"RegistrationAnnulled",
         [&]() -> Elimina {
             // Only the registration's loaded state is kept for A's annulment.
             const auto caricata = R::Carica(a, "01", 4)->dati.caricata;
             return [&a, caricata, come] { return come(R::Annulla(a, "01", 4, "19/03/2021", caricata)); };
         },
         [&] { b.execute("UPDATE REGAUI SET RIMP = 155000 WHERE RPROG = 4"); },
         [&] { b.execute("DELETE FROM REGAUI WHERE RPROG = 4"); },
         [&] { registrazione(b, "2107702", "|000057"); },
         {T::Modificata, "La registrazione 2107701 è stata modificata nel frattempo da un'altra postazione: non è "
                         "stata annullata e la registrazione viene mostrata com'è ora nell'archivio."},
         {T::Sparita, registrazioneSostituita},
         {T::Sparita, registrazioneSostituita},
         "SELECT COUNT(*) FROM REGAUI WHERE RCS <> '2'"},
        {"Operation", operazioneCaricata(58, false),
         [&] {
             // B's nature, purpose and risk answers, saved as its window saves them.
             O::Operazione ob = *O::Carica(b, "01", 58);
             // B changes nature, purpose and risk answers of 58 through the operation's own save,
             // not raw SQL.
             ob.OPNATURA = "Incarico";
             ob.OPSCOPO = "Esigenze aziendali";
             ob.OPRB = "|2|1|3|0|4|1|2|0";
             const O::EsitoSalvataggio e = O::Salva(b, "01", ob, false);
             ASSERT_TRUE(e.salvata) << e.errore;
         },
         eliminaOperazione(58), altraOperazione(58),
         {T::Modificata, nonEliminata}, {T::Sparita, eliminataSparita}, {T::Sparita, eliminataSparita},
         "SELECT COUNT(*) FROM OPERAZIONI WHERE OPROG = 58"},
        {"OperationRegisteredMeanwhile", operazioneCaricata(58, false),
         [&] {
             // B registers it from its registration tab.
             R::DatiRegistrazione r;
             // B takes the next registration progressive and ties the registration to operation 58
             // by its progressive; A's question was asked when 58 had none, so A's delete must
             // stop.
             r.RPROG = O::NuovoProgressivo(b, "01", O::Progressivo::Registro);
             r.VDT = "19/03/2021";
             r.vdti = "10/03/2021";
             r.VNUM = r.vOPNUM = "2107702";
             r.vdiv = "242";
             r.vtipod = "0=Normale";
             r.VCAU = "8202 Contratto DEFINITIVO";
             r.vimp = "250.000,00";
             r.vimpc = "0,00";
             r.vtmp = "BONIFICO";
             r.RCDV = "|000056";
             const R::EsitoSalvataggio e =
                 R::RegistraDaOperazione(b, "01", r, true, O::ChiaveOperazione::Progressivo(58));
             ASSERT_TRUE(e.salvata()) << e.errore;
         },
         eliminaOperazione(58), altraOperazione(58),
         {T::Modificata, nonEliminata}, {T::Sparita, eliminataSparita}, {T::Sparita, eliminataSparita},
         "SELECT COUNT(*) FROM OPERAZIONI WHERE OPROG = 58"},
        // A's question asked for the annulment of the registration.
        {"RegisteredOperation", operazioneCaricata(59, false),
         [&] {
             // B annuls the registration from the register window.
             const R::EsitoAnnullamento e = R::Annulla(b, "01", 4, "19/03/2021", R::Carica(b, "01", 4)->dati.caricata);
             // B annuls registration 4 before A answers its question about operation 59.
             ASSERT_TRUE(e.eliminata()) << e.messaggio;
         },
         eliminaOperazione(59), altraOperazione(59),
         {T::Modificata, nonAnnullata}, {T::Sparita, annullataSparita}, {T::Sparita, annullataSparita},
         // annulled: the registration and the operation
         "SELECT (SELECT COUNT(*) FROM REGAUI WHERE RCS <> '2') + 1 - "
         "(SELECT COUNT(*) FROM OPERAZIONI WHERE OPROG = 59 AND OPANN = '1')"},
        // In maintenance mode the annulment deletes the registration.
        {"RegisteredOperationInMaintenance", operazioneCaricata(59, true),
         [&] { b.execute("UPDATE REGAUI SET RIMP = 155000 WHERE RPROG = 4"); },
         eliminaOperazione(59), altraOperazione(59),
         {T::Modificata, nonAnnullata}, {T::Sparita, annullataSparita}, {T::Sparita, annullataSparita},
         "SELECT (SELECT COUNT(*) FROM REGAUI) + 1 - "
         "(SELECT COUNT(*) FROM OPERAZIONI WHERE OPROG = 59 AND OPANN = '1')"},
    };
    // Each kind of row is tried against each of B's four steps.
    for (const Riga &r : righe) {
        SCOPED_TRACE(r.nome);
        // B's steps; atteso points into the Riga's expected outcomes, null for the step where A's
        // delete must go through.
        const struct {
            const char *nome;
            std::function<void()> passoB;
            const Esito *atteso;   // none: deleted
        } passi[] = {
            {"Changed", r.cambia, &r.modificata},
            {"Gone", r.elimina, &r.sparita},
            {"GoneAndKeyGivenToAnother",
             [&] {
                 // B deletes first, then puts a new row under the freed key.
                 r.elimina();
                 r.ricrea();
             },
             &r.ricreata},
            {"Unchanged", [] {}, nullptr},
        };
        for (const auto &p : passi) {
            SCOPED_TRACE(p.nome);
            // The archive is reset for every step, since the step before may have deleted or
            // changed rows.
            righeIniziali();
            // A loads before B acts; the delete it returns runs only after B's step.
            const Elimina elimina = r.carica();
            p.passoB();
            // Snapshot after B's step: a refused delete must leave it exactly as is.
            const std::string dopoB = archivio();
            const Esito e = elimina();
            if (!p.atteso) {
                EXPECT_EQ(e.tipo, T::Eliminata) << e.messaggio;
                // The rimasta query gives 0 once A's action went through; for the registered
                // operation it is registrations not annulled (RCS not '2') plus 1 minus operation
                // 59 marked annulled: 1 + 1 − 0 = 2 before, 0 + 1 − 1 = 0 after.
                EXPECT_EQ(conta(r.rimasta), 0);
                continue;
            }
            EXPECT_EQ(e.tipo, p.atteso->tipo);
            EXPECT_EQ(e.messaggio, p.atteso->messaggio);
            // The refused delete changed no row of any table.
            EXPECT_EQ(archivio(), dopoB);
        }
    }
}

// A record never read from the archive names no row: nothing is deleted,
// whatever holds its key.
TEST_P(EliminazioniDueUtentiTest, NothingLoadedDeletesNothing)
{
    // The records below are built by hand and carry no loaded state, unlike those returned by
    // Carica.
    righeIniziali();
    const std::string prima = archivio();
    Co::Collaboratore col;
    col.CCOD = "7";
    TR::Riga riga;
    riga.TRTIPO = "A2";
    riga.TRCOD = "01";
    Ag::Agenzia agenzia;
    agenzia.OCOD = "01";
    // An::Elimina's outcome is converted to EsitoEliminazione to share the list; the customer gets
    // an empty riga and the annulment no loaded registration (nullopt).
    for (const EsitoEliminazione &e : {Co::Elimina(*db, "01", col), TR::Elimina(*db, "01", riga),
                                       Ag::Elimina(*db, agenzia), EsitoEliminazione(An::Elimina(*db, "01", {})),
                                       R::Annulla(*db, "01", 4, "19/03/2021", std::nullopt)}) {
        // Nothing loaded is a kind of its own and is not reported as a refusal.
        EXPECT_EQ(e.tipo, EsitoEliminazione::Tipo::NienteCaricato);
        EXPECT_FALSE(e.rifiutata());
    }
    EXPECT_EQ(archivio(), prima);
}

// Runs every test once on SQLite and once on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Motori, EliminazioniDueUtentiTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         dbKindName);

} // namespace
} // namespace veltest
