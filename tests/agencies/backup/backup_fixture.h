#pragma once
// What the backup tests share: a fresh shared state, a temporary program
// folder, a fixed clock (25/11/2021 09:30:07), scripted message boxes, and a
// database with the program's tables on SQLite or, when VEL_TEST_PG_CONNSTR
// is set, in a PostgreSQL schema of its own. Agency "01" has rows in all
// seven tables; agency "02" has a few rows that no operation on "01" may
// touch.
#include "agencies/backup.h"
#include "common/dichiarazioni.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "support/cartella_temporanea.h"
#include "support/database_motore.h"
#include "support/installati.h"

#include <gtest/gtest.h>

#include <tuple>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace veltest {

enum class Motore { SQLite, PostgreSQL };

inline std::string leggiFile(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void scriviFile(const std::filesystem::path &p, const std::string &byte)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << byte;
}

// The lines of a file without their CR LF.
inline std::vector<std::string> righeDi(const std::string &byte)
{
    std::vector<std::string> r;
    std::size_t i = 0;
    while (i < byte.size()) {
        std::size_t f = byte.find("\r\n", i);
        if (f == std::string::npos)
            f = byte.size();
        r.push_back(byte.substr(i, f - i));
        i = f + 2;
    }
    return r;
}

// Every row of an agency, table by table, in key order; a Null reads as the
// restore gives it back (empty text, or 0 in a numeric column).
using Istantanea = std::map<std::string, std::vector<std::vector<std::string>>>;

class BackupBase {
protected:
    void preparaStato()
    {
        vel::resetDichiarazioni();
        cartella_.emplace("vel-backup");
        home_ = cartella_->percorso();
        vel::setProgramFolder(home_);
        vel::Clock::setFixed(2021, 11, 25, 9, 30, 7);
    }

    void apriDatabase(Motore m)
    {
        const bool pg = m == Motore::PostgreSQL;
        if (!pg)
            fileDb_ = (home_ / "VEL.db").string();
        vel::dich().Conn = nuovoDatabase(pg, "bk", fileDb_, schema_);
    }

    void chiudi()
    {
        eliminaSchema(vel::dich().Conn.get(), schema_);
        vel::resetDichiarazioni();
        vel::Clock::reset();
        vel::setProgramFolder({});
        cartella_.reset();
    }

    vel::db::Connection &db() { return *vel::dich().Conn; }

    // Agency "01" with customers, operations, register rows, document
    // lists, risk tables and collaborators; agency "02" beside it.
    void popola()
    {
        auto &c = db();
        c.execute("INSERT INTO AGENZIE (OCOD, ORAG, OCF, OPIVA, OINDI, OCAP, OLOCA, OPR, OPWD) "
                  "VALUES ('01', 'Rossi & Figli s.r.l.', 'RSSMRA80A01H501U', '01234567890', 'VIA ROMA 1', "
                  "'00100', 'ROMA', 'RM', 'ÉX£')");
        c.execute("INSERT INTO AGENZIE (OCOD, ORAG, OCF) VALUES ('02', 'ALTRA AGENZIA', 'X')");
        for (int i = 1; i <= 3; ++i) {
            const std::string acod = "00000" + std::to_string(i);
            c.execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG, ACF, ARLOCA, APEP, ACDTIT1, ACDTIT1D, ARA01) "
                      "VALUES ('01', ?, ?, ?, 'RSSMRA80A01H501U', 'SANT`ANGELO', ?, '', 'PERSONA € ÀÈ', '2')",
                      {i, acod, "CLIENTE " + std::to_string(i), i % 2});
            c.execute("INSERT INTO VNDDOCFAS (OCOD, ACOD, DOCFAS, DOCFUAGG) VALUES ('01', ?, '|1|3|', '')", {acod});
        }
        c.execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG) VALUES ('02', 1, '000001', 'ESTRANEO')");
        const double importi[] = {1500, 0, 1234.5, 0.07, 987654321.99};
        for (int i = 1; i <= 5; ++i) {
            const std::string num = "21329" + std::string(i < 10 ? "0" : "") + std::to_string(i);
            c.execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPDATA, OPNUM, OPDES, OPRB, OPANN, OPDATAV, RICOPE, OPLOCAZ) "
                      "VALUES ('01', ?, '25/11/2021', ?, ?, '000001|000002', 'N', '20211125', 'X', 'N')",
                      {i, num, "VENDITA " + std::to_string(i)});
            c.execute("INSERT INTO REGAUI (OCOD, RPROG, RNUM, RDT, RCAU, RIMP, RIMPC, RNOTE, RCS, OPNUM, RICAUI) "
                      "VALUES ('01', ?, ?, '25/11/2021', 'A1', ?, ?, 'NOTA', '0', ?, 'R')",
                      {i, num, importi[i - 1], i == 3 ? vel::db::Value() : vel::db::Value(importi[5 - i]), num});
        }
        c.execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM) VALUES ('02', 1, '2132901')");
        c.execute("INSERT INTO REGAUI (OCOD, RPROG, RNUM, RIMP) VALUES ('02', 1, '2132901', 10)");
        for (const char *cod : {"01", "02", "03"})
            c.execute("INSERT INTO TBRIS (OCOD, TRTIPO, TRCOD, TRDES, TRVAL, TRDEF) VALUES ('01', 'A1', ?, ?, '2', '')",
                      {cod, std::string("RISPOSTA ") + cod});
        c.execute("INSERT INTO TBRIS (OCOD, TRTIPO, TRCOD, TRDES, TRVAL) VALUES ('01', 'CR', 'C0', 'BASSO', '0')");
        c.execute("INSERT INTO TBRIS (OCOD, TRTIPO, TRCOD, TRDES) VALUES ('02', 'A1', '01', 'ALTRO')");
        c.execute("INSERT INTO PCOL (OCOD, CCOD, CNOME, CCF, CDATA, CREV, CREVD) "
                  "VALUES ('01', '1', 'BIANCHI', 'X', '01/01/2020', 'N', '')");
        c.execute("INSERT INTO PCOL (OCOD, CCOD, CNOME, CREV, CREVD) VALUES ('01', '2', 'VERDI', 'S', '01/06/2021')");
        c.execute("INSERT INTO PCOL (OCOD, CCOD, CNOME) VALUES ('02', '1', 'NERI')");
        vel::dich().CodAgenzia = "01";
        vel::dich().RagAgenzia = "Rossi & Figli s.r.l.";
    }

    Istantanea istantanea(const std::string &ocod)
    {
        static const std::map<std::string, std::string> chiavi = {
            {"AGENZIE", "OCOD"},         {"ANAGRAFE", "APROG"},  {"OPERAZIONI", "OPROG"}, {"REGAUI", "RPROG"},
            {"VNDDOCFAS", "ACOD"},       {"TBRIS", "TRTIPO, TRCOD"}, {"PCOL", "CCOD"}};
        static const std::set<std::string> numeriche = {"RIMP", "RIMPC", "APROG", "OPROG", "RPROG", "APEP"};
        Istantanea s;
        for (const auto &[tabella, chiave] : chiavi) {
            auto rs = db().open("SELECT * FROM " + tabella + " WHERE OCOD = ? ORDER BY " + chiave, {ocod});
            for (; !rs.eof(); rs.moveNext()) {
                std::vector<std::string> riga;
                for (int i = 0; i < rs.fieldCount(); ++i) {
                    const vel::db::Value v = rs.field(i);
                    std::string nome = rs.fieldName(i);
                    for (char &ch : nome)
                        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                    if (numeriche.count(nome))
                        riga.push_back(nome + "=" + std::to_string(v.toDouble()));
                    else
                        riga.push_back(nome + "=" + v.toText());
                }
                s[tabella].push_back(riga);
            }
        }
        return s;
    }

    std::optional<CartellaTemporanea> cartella_;
    std::filesystem::path home_;
    std::string fileDb_;
    std::string schema_;
};

// The values of a line of a backup with the usual separator, the table's
// name first.
inline std::vector<std::string> valoriRiga(const std::string &riga)
{
    std::vector<std::string> v;
    std::size_t inizio = 1;
    for (;;) {
        const std::size_t p = riga.find('\xA6', inizio);
        v.push_back(riga.substr(inizio, p == std::string::npos ? std::string::npos : p - inizio));
        if (p == std::string::npos)
            return v;
        inizio = p + 1;
    }
}

inline std::string nomeMotore(Motore m)
{
    return m == Motore::SQLite ? "SQLite" : "PostgreSQL";
}

inline bool saltaPostgres(Motore m)
{
    const char *s = std::getenv("VEL_TEST_PG_CONNSTR");
    return m == Motore::PostgreSQL && (!s || !*s);
}

// The tests that run on both engines: the engine is the parameter, or the
// first of a tuple of them; the archive holds the rows of popola() unless
// the fixture starts from an empty one (vuoto).
template <class Parametro>
class BackupSuMotore : public BackupBase, public ::testing::TestWithParam<Parametro> {
protected:
    explicit BackupSuMotore(bool vuoto = false) : vuoto_(vuoto) {}

    static Motore motore(Motore m) { return m; }
    template <class... Altri>
    static Motore motore(const std::tuple<Motore, Altri...> &p)
    {
        return std::get<0>(p);
    }

    void SetUp() override
    {
        const Motore m = motore(this->GetParam());
        if (saltaPostgres(m))
            VEL_MANCA("PostgreSQL: VEL_TEST_PG_CONNSTR not set (scripts/with-postgres.sh)");
        preparaStato();
        apriDatabase(m);
        if (!vuoto_)
            popola();
    }
    void TearDown() override { chiudi(); }

    std::filesystem::path file(const std::string &nome) const { return home_ / nome; }

private:
    bool vuoto_;
};

} // namespace veltest
