#pragma once
// What the record tests share: a database with the program's tables on
// SQLite or, when VEL_TEST_PG_CONNSTR is set, in a PostgreSQL schema of its
// own; agencies "AG1" and "AG2", three customers of AG1 (and one of AG2
// under a code AG1 also uses), the currency "242" and a fixed clock
// (18/03/2021). The shared state has no connection and names the other
// agency: the records take the connection and the agency as arguments and
// must not reach for them there.
#include "common/dichiarazioni.h"
#include "archivio/operazione.h"
#include "archivio/registro.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "support/database_motore.h"
#include "support/installati.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace veltest {

enum class Motore { SQLite, PostgreSQL };

inline std::string nomeMotore(const ::testing::TestParamInfo<Motore> &info)
{
    return info.param == Motore::SQLite ? "SQLite" : "PostgreSQL";
}

class RecordTest : public ::testing::TestWithParam<Motore> {
protected:
    static constexpr const char *AG = "AG1";

    void SetUp() override
    {
        vel::resetDichiarazioni();
        vel::dich().CodAgenzia = "AG2";
        vel::Clock::setFixed(2021, 3, 18, 10, 0, 0);
        if (GetParam() == Motore::PostgreSQL) {
            VEL_RICHIEDI_POSTGRES();
        } else {
            char modello[] = "/tmp/vel-records-XXXXXX";
            cartella_ = mkdtemp(modello);
        }
        conn_ = nuovoDatabase(GetParam() == Motore::PostgreSQL, "op", cartella_ + "/VEL.db", schema_);
        auto &c = *conn_;
        c.execute("INSERT INTO AGENZIE (OCOD, ORAG) VALUES ('AG1', 'AGENZIA UNO')");
        c.execute("INSERT INTO AGENZIE (OCOD, ORAG) VALUES ('AG2', 'AGENZIA DUE')");
        c.execute("INSERT INTO TABELLE (TIPO, COD, DES) VALUES ('DIV', '242', 'EURO')");
        auto cliente = [&](const char *ocod, int prog, const char *acod, const char *rag, const char *fir,
                           const char *tit1) {
            c.execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG, ACDFIRD, ACDTIT1D) VALUES (?, ?, ?, ?, ?, ?)",
                      {ocod, prog, acod, rag, fir, tit1});
        };
        cliente("AG1", 1, "000001", "ROSSI MARIO", "", "");
        cliente("AG1", 2, "000002", "BIANCHI SRL", "VERDI LUCA", "NERI ANNA");
        cliente("AG1", 3, "000003", "GIALLI PAOLO", "", "");
        cliente("AG2", 1, "000001", "ESTRANEO", "", "");
    }

    void TearDown() override
    {
        if (conn_)
            conn_->failAtStatement(0);
        eliminaSchema(conn_.get(), schema_);
        conn_.reset();
        if (!cartella_.empty())
            std::filesystem::remove_all(cartella_);
        vel::Clock::reset();
        vel::resetDichiarazioni();
    }

    vel::db::Connection &db() { return *conn_; }

    // Another user's connection to the same database.
    std::unique_ptr<vel::db::Connection> apriAltra() { return altraConnessione(cartella_ + "/VEL.db", schema_); }
    // How another program opens it: the SQLite file, or "pg" with the schema.
    std::string databaseProcesso() const { return schema_.empty() ? cartella_ + "/VEL.db" : "pg"; }
    std::string schemaProcesso() const { return schema_.empty() ? "-" : schema_; }
    std::string cartellaLavoro() const { return cartella_.empty() ? "/tmp" : cartella_; }

    long conta(const std::string &sql, const vel::db::Params &p = {})
    {
        return static_cast<long>(db().open(sql, p).field(0).toInt());
    }
    std::string valore(const std::string &sql, const vel::db::Params &p = {})
    {
        return db().open(sql, p).field(0).toText();
    }
    double numero(const std::string &sql, const vel::db::Params &p = {})
    {
        return db().open(sql, p).field(0).toDouble();
    }

    // An operation of AG1 written straight into the archive.
    void operazione(int prog, const std::string &num, const std::string &datav, const std::string &des,
                    const std::string &cdv = "", const std::string &cdc = "", const std::string &ann = "0",
                    const std::string &aui = "0")
    {
        const std::string data = datav.size() == 10 ? datav.substr(6, 4) + datav.substr(3, 2) + datav.substr(0, 2) : "";
        db().execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPDATA, OPDATAV, OPDES, OPNATURA, OPSCOPO, OPRB, "
                     "OPANN, OPLOCAZ, OPCDV, OPCDC, OPAUI, OPAUIDATA) VALUES ('AG1', ?, ?, ?, ?, ?, 'Mandato', "
                     "'Esigenze di famiglia', '|0|0|0|0|0|0|0|0', ?, '0', ?, ?, ?, '')",
                     {prog, num, data, datav, des, ann, cdv, cdc, aui});
    }

    // A register row written straight into the archive (operation 2107701
    // of 10/03/2021, registered on 18/03/2021).
    void riga(int rprog, const std::string &rnum, const std::string &rcs, double imp = 1000,
              const std::string &opnum = "2107701", const std::string &ocod = "AG1")
    {
        static const char *stati[] = {"Mai modificata", "Sostitutiva", "Annullata", "Sostituita per rettifica"};
        db().execute("INSERT INTO REGAUI (OCOD, RPROG, RNUM, OPNUM, RDT, RDTV, RDTI, RDTIV, RDIV, RTIPOD, RCAU, RIMP, "
                     "RIMPC, RTMP, RNOTE, RPRA, RCS, RCSD, RCSDT, RCDV, RCDC, RCDV1D, RCDC1D) VALUES "
                     "(?, ?, ?, ?, '20210318', '18/03/2021', '20210310', '10/03/2021', '242', '0=Normale', "
                     "'8202 Contratto DEFINITIVO', ?, 0, 'BONIFICO', '', '', ?, ?, '', '|000001', '|000002', "
                     "'ROSSI MARIO', 'BIANCHI SRL')",
                     {ocod, rprog, rnum, opnum, imp, rcs, stati[rcs[0] - '0']});
    }

    // Every register and operation row, for before/after comparisons.
    std::string fotografia() { return veltest::fotografia(db()); }

private:
    std::unique_ptr<vel::db::Connection> conn_;
    std::string schema_;
    std::string cartella_;
};

#define VEL_MOTORI(Suite)                                                                                         \
    INSTANTIATE_TEST_SUITE_P(Motori, Suite, ::testing::Values(Motore::SQLite, Motore::PostgreSQL), nomeMotore)

} // namespace veltest
