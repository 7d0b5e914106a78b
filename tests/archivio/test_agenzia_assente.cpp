// Nothing is written under an agency that is not in the archive, on SQLite
// and on PostgreSQL, each workstation on a connection of its own. Every save
// under an agency another workstation deleted, or under an empty code,
// writes nothing and says why (AgenziaAssente). A save and the agency's
// delete at the same time never leave a row behind: either the save lands
// and the delete takes it with the agency, or the delete goes first and the
// save is refused.
#include "archivio/agenzia.h"
#include "archivio/anagrafica.h"
#include "archivio/collaboratori.h"
#include "archivio/operazione.h"
#include "archivio/registro.h"
#include "archivio/tabelle_rischio.h"
#include "common/agenzia_in_archivio.h"
#include "common/caricatbris.h"

#include "platform/db/db_fixture.h"
#include "support/database_motore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace veltest {
namespace {

namespace An = vel::Anagrafe;
namespace Ag = vel::Agenzie;
namespace Co = vel::Collaboratori;
namespace TR = vel::TabelleRischio;
namespace R = vel::RegistroAUI;
namespace O = vel::Operazioni;
using vel::db::Connection;

const std::string Agenzia = "IMMOBILIARE SANT'ANTONIO – CITTÀ DI FORLÌ";

class AgenziaAssenteTest : public SchemaDbTest {
protected:
    void SetUp() override
    {
        SchemaDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        altra = altraConnessione(folder + "/test.db", schema);
        db->execute("INSERT INTO AGENZIE (OCOD, ORAG, OCF, OPIVA, OLOCA, OPWD) VALUES ('01', ?, '01234567890', "
                    "'01234567890', 'FORLÌ', '')",
                    {Agenzia});
        db->execute("INSERT INTO TBRIS (OCOD, TRTIPO, TRCOD, TRDES, TRVAL, TRDEF) VALUES "
                    "('BASETAB', 'A1', '01', 'PERSONA FISICA', '1', 'Default')");
    }
    void TearDown() override
    {
        altra.reset();
        SchemaDbTest::TearDown();
    }

    // The other workstation's delete of the agency, as «Gestione Agenzie»
    // makes it; `intanto` runs inside it, once it holds the agency.
    bool eliminaDallAltra(const std::function<void()> &intanto = {})
    {
        const auto a = Ag::Carica(*altra, "01");
        return a && Ag::Elimina(*altra, *a, intanto).eliminata();
    }

    // Every row under the agency "01" or under an empty code.
    std::string sottoAgenzia()
    {
        std::string s;
        for (const char *t : {"AGENZIE", "ANAGRAFE", "OPERAZIONI", "REGAUI", "TBRIS", "PCOL", "VNDDOCFAS"}) {
            const auto n = altra->open(std::string("SELECT COUNT(*) FROM ") + t + " WHERE OCOD IN ('01', '')")
                               .field(0)
                               .toInt();
            if (n)
                s += std::string(t) + ":" + std::to_string(n) + " ";
        }
        return s;
    }

    // A new customer of the agency, saved.
    static An::EsitoRegistrazione nuovoCliente(Connection &c, const std::string &agenzia)
    {
        An::Anagrafica r = An::NuovaAnagrafica(1, "18/03/2021");
        r.ARAG = "ROSSI MARIA – PIÙ DI 1.000 €";
        An::OpzioniRegistrazione o;
        o.nuova = true;
        return An::Registra(c, agenzia, r, o);
    }

    std::unique_ptr<Connection> altra;
};

// Each save under the agency the other workstation deleted, and under an
// empty code: refused with the code it was given, nothing written.
TEST_P(AgenziaAssenteTest, EverySaveUnderAMissingAgencyWritesNothing)
{
    ASSERT_TRUE(eliminaDallAltra());
    const struct {
        const char *nome;
        std::function<void(Connection &, const std::string &)> salva;
    } salvataggi[] = {
        {"customer", [](Connection &c, const std::string &ag) { nuovoCliente(c, ag); }},
        {"operation",
         [](Connection &c, const std::string &ag) {
             O::Operazione op;
             op.OPROG = 1;
             op.OPDATAV = "18/03/2021";
             op.OPNUM = "2107701";
             op.OPDES = "BOX AUTO – 25.000 €";
             op.OPRB = "|0|0|0|0|0|0|0|0";
             O::Salva(c, ag, op, true);
         }},
        {"registration",
         [](Connection &c, const std::string &ag) {
             R::DatiRegistrazione d;
             d.RPROG = 1;
             d.VDT = d.vdti = "18/03/2021";
             d.VNUM = d.vOPNUM = "2107701";
             d.vimp = "25.000,00";
             R::RegistraDaOperazione(c, ag, d, true, O::ChiaveOperazione::Progressivo(1));
         }},
        {"risk table row",
         [](Connection &c, const std::string &ag) {
             TR::Riga r;
             r.TRTIPO = "A1";
             r.TRCOD = "01";
             r.TRDES = "PERSONA FISICA – UE";
             r.TRVAL = "1";
             TR::Salva(c, ag, r, true);
         }},
        {"class bounds", [](Connection &c, const std::string &ag) { TR::SalvaSoglie(c, ag, {0, 30, 31, 40, 41, 99}, {}); }},
        {"collaborator",
         [](Connection &c, const std::string &ag) {
             Co::Collaboratore col;
             col.CCOD = "C01";
             col.CNOME = "VERDI LUCA";
             Co::Salva(c, ag, col, true);
         }},
        {"template copy", [](Connection &c, const std::string &ag) { vel::CaricaTBRIS(c, ag); }},
    };
    for (const auto &s : salvataggi) {
        for (const std::string agenzia : {"01", ""}) {
            SCOPED_TRACE(std::string(s.nome) + " under \"" + agenzia + "\"");
            try {
                s.salva(*db, agenzia);
                ADD_FAILURE() << "not refused";
            } catch (const vel::AgenziaAssente &e) {
                EXPECT_EQ(e.codice(), agenzia);
                EXPECT_EQ(e.what(), agenzia.empty() ? std::string(vel::MsgNessunaAgenzia) : vel::MsgAgenziaEliminata("01"));
            }
            EXPECT_FALSE(db->inTransaction());
            EXPECT_EQ(sottoAgenzia(), "");
        }
    }
}

// The save and the agency's delete at the same time, each of them first.
TEST_P(AgenziaAssenteTest, ASaveAndTheAgencysDeleteAtOnceLeaveNoRowBehind)
{
    // The delete holds the agency while this workstation saves: the save
    // waits for it, then finds the agency gone.
    {
        std::promise<void> tiene;
        std::future<bool> eliminata = std::async(std::launch::async, [&] {
            return eliminaDallAltra([&] {
                tiene.set_value();
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
            });
        });
        tiene.get_future().wait();
        EXPECT_THROW(nuovoCliente(*db, "01"), vel::AgenziaAssente);
        EXPECT_TRUE(eliminata.get());
        EXPECT_EQ(sottoAgenzia(), "");
    }

    // The save holds the agency while the other workstation deletes it: the
    // delete waits for the save, then takes the saved customer with it.
    db->execute("INSERT INTO AGENZIE (OCOD, ORAG, OPWD) VALUES ('01', ?, '')", {Agenzia});
    db->begin();
    const An::EsitoRegistrazione salvato = nuovoCliente(*db, "01");
    ASSERT_TRUE(salvato.ok) << salvato.errore;
    std::future<bool> eliminata = std::async(std::launch::async, [&] { return eliminaDallAltra(); });
    EXPECT_EQ(eliminata.wait_for(std::chrono::milliseconds(400)), std::future_status::timeout);
    db->commit();
    EXPECT_TRUE(eliminata.get());
    EXPECT_EQ(sottoAgenzia(), "");
}

INSTANTIATE_TEST_SUITE_P(Motori, AgenziaAssenteTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL), dbKindName);

} // namespace
} // namespace veltest
