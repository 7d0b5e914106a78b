/*
 * Builds a scratch installation for each test: `prepara` resets the shared declarations, points
 * the program folder at a new temporary folder with an `ALLEGATI` subfolder, and opens the target
 * database through `nuovoDatabase`. It then fills that database with fixed rows. `creaNuva` and
 * `creaVondema` write separate SQLite source files that the imports read. `TestUtilita` runs
 * `prepara` in `SetUp` and `chiudi` in `TearDown` for each engine parameter, and `db()`, `valore`
 * and `conta` work only between those two calls. `istantanea` turns the written tables into
 * ordered text so that a test can compare the target before and after an operation.
 */
#pragma once
// What the utilities tests share: a fresh shared state in a temporary
// program folder, scripted message boxes, a target database on SQLite or,
// when VEL_TEST_PG_CONNSTR is set, in a PostgreSQL schema of its own, and
// the sibling programs' databases built as SQLite files.
//
// Target: agency "01" (password "SEGRETA") with two customers, an
// operation and a register row that a Nuva import replaces; agency "02"
// with rows no import into "01" may touch; the risk-table template.
#include "common/dichiarazioni.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "support/cartella_temporanea.h"
#include "support/database_motore.h"
#include "utilities/importazioni.h"
#include "utilities/rinumera.h"
#include "utilities/sorgente.h"
#include "support/installati.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace veltest {

enum class Motore { SQLite, PostgreSQL };

inline std::string nomeMotore(Motore m)
{
    return m == Motore::SQLite ? "SQLite" : "PostgreSQL";
}

inline std::string leggiTesto(const std::filesystem::path &p)
{
    // The stream is binary and is copied whole, so a missing or unreadable file gives an empty
    // string rather than an error; a test comparing this against a name then simply sees a
    // mismatch.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every row of the tables an import or the renumbering writes, in key
// order, as text.
using Istantanea = std::map<std::string, std::vector<std::string>>;

// ---- Sibling databases ------------------------------------------------------------

// A Nuva database: agencies "01" and "02", customers of "01" with accented
// names and states 0, 1, 2 and none, register rows of three registrations
// stored out of order.
inline void creaNuva(const std::filesystem::path &file)
{
    auto c = vel::db::Connection::openSqlite(file.string(), true);
    c->executeScript(
        "CREATE TABLE OPE (OCOD TEXT, ORAG TEXT, OPIVA TEXT, OCF TEXT, OINDI TEXT, OCAP TEXT, OLOCA TEXT, OPR TEXT);"
        "CREATE TABLE ANAPO (OCOD TEXT, APROG INTEGER, ACOD TEXT, ACS TEXT, ACSD TEXT, ACSDT TEXT, ATI TEXT, "
        "ATP TEXT, ARAG TEXT, ACF TEXT, ASTATOE TEXT, ARLOCA TEXT, ARPR TEXT, ARINDI TEXT, ARCAP TEXT, AIDT TEXT, "
        "ANASDT TEXT, ANASLOCA TEXT, ADOCTP TEXT, ADOCNUM TEXT, ADOCDT TEXT, ADOCAUT TEXT, AATT TEXT, ASEX TEXT, "
        "VASTATOE TEXT, AERR TEXT);"
        "CREATE TABLE regpo (ocod TEXT, rprog INTEGER, rnum TEXT, rdt TEXT, rdti TEXT, rcsdt TEXT, rprd TEXT, "
        "rimp DOUBLE, rimpc DOUBLE, rdiv TEXT, rtmp TEXT, rcs TEXT, rcsd TEXT, rnote TEXT, rpra TEXT, rerr TEXT, "
        "racod1 TEXT, racod3 TEXT, vacod1 TEXT, vacod3 TEXT)");
    c->execute("INSERT INTO OPE VALUES ('01', 'Agenzia Nuvola S.r.l.', '01234567890', 'NVLAGN', 'VIA ROMA 1', "
               "'00100', 'ROMA', 'RM')");
    c->execute("INSERT INTO OPE VALUES ('02', 'Altra', '', '', '', '', '', '')");
    struct Cliente {
        const char *ocod;
        int aprog;
        const char *acod, *acs, *arag;
    };
    // Customer codes differ in length (`"000011"` against `"00001"`), and the entry with a null
    // `acs` is bound as a null `Value`. Agency `"02"` reuses code `000001`, so any row of `"02"`
    // touched by an import of `"01"` stands out.
    for (const Cliente &k : {Cliente{"01", 1, "000001", "0", "rossi àlvaro"},
                             Cliente{"01", 2, "000002", "1", "Società Perù s.r.l."},
                             Cliente{"01", 3, "000003", "2", "ESTINTO"},
                             Cliente{"01", 4, "000004", nullptr, "SENZA STATO"},
                             Cliente{"01", 11, "000011", "0", "UNDICI"},
                             Cliente{"01", 12, "00001", "0", "CODICE CORTO"},
                             Cliente{"02", 1, "000001", "0", "DELL'ALTRA"}})
        c->execute("INSERT INTO ANAPO (OCOD, APROG, ACOD, ACS, ARAG, ANASDT, ADOCDT, AIDT, ATP, ASEX) "
                   "VALUES (?, ?, ?, ?, ?, '05/03/1980', NULL, '01/02/2020', 'PF', 'M')",
                   {k.ocod, k.aprog, k.acod, k.acs ? vel::db::Value(k.acs) : vel::db::Value(), k.arag});
    struct Riga {
        int rprog;
        const char *rnum, *v, *c, *vn, *cn;
        double imp;
    };
    // Stored out of order: the import must group by RPROG and order by RNUM.
    for (const Riga &r : {Riga{2, "2406404", "000002", "000001", "società perù", "rossi àlvaro", 100000},
                          Riga{1, "2406403", "000001", "000002", "rossi", "perù", 3},
                          Riga{3, "2406406", "00001", nullptr, "corto", nullptr, 1},
                          Riga{1, "2406401", "000001", nullptr, "rossi àlvaro", nullptr, 1500.5},
                          Riga{3, "2406405", "000011", nullptr, "undici", nullptr, 2},
                          Riga{1, "2406402", "000002", "000002", "perù", "perù", 2}})
        c->execute("INSERT INTO regpo (ocod, rprog, rnum, rdt, rdti, rcsdt, rprd, rimp, rimpc, rdiv, rcs, racod1, "
                   "racod3, vacod1, vacod3) VALUES ('01', ?, ?, '05/03/2024', '06/03/2024', NULL, 'A1', ?, 0, "
                   "'EUR', '0', ?, ?, ?, ?)",
                   {r.rprog, r.rnum, r.imp, r.v, r.c ? vel::db::Value(r.c) : vel::db::Value(), r.vn,
                    r.cn ? vel::db::Value(r.cn) : vel::db::Value()});
}

// A Vondema database: agency "01" with customers, their due-diligence rows
// and their registrations.
inline void creaVondema(const std::filesystem::path &file)
{
    auto c = vel::db::Connection::openSqlite(file.string(), true);
    c->executeScript(
        "CREATE TABLE OPE (OCOD TEXT, ORAG TEXT, OPIVA TEXT, OCF TEXT, OINDI TEXT, OCAP TEXT, OLOCA TEXT, OPR TEXT);"
        "CREATE TABLE ANAPO (OCOD TEXT, APROG INTEGER, ACOD TEXT, ACS INTEGER, ATI TEXT, ATP TEXT, ARAG TEXT, "
        "ANASDT TEXT, ADOCDT TEXT, AIDT TEXT, ACSD TEXT, ACSDT TEXT, ACF TEXT, ASTATOE TEXT, ARLOCA TEXT, "
        "ARPR TEXT, ARINDI TEXT, ARCAP TEXT, ANASLOCA TEXT, ADOCTP TEXT, ADOCNUM TEXT, ADOCAUT TEXT, AATT TEXT, "
        "ASEX TEXT, VASTATOE TEXT, AERR TEXT);"
        "CREATE TABLE VNDANA (OCOD TEXT, APROG INTEGER, AVNDDAT TEXT, AVNDRA TEXT, AVNDLA TEXT);"
        "CREATE TABLE VNDREG (OCOD TEXT, APROG INTEGER, ACOD TEXT, ODAT TEXT, OCMB TEXT)");
    // Agency `"09"` is stored ahead of `"01"`, so code that takes the first `OPE` row instead of
    // looking up `"01"` gets the wrong agency.
    c->execute("INSERT INTO OPE VALUES ('09', 'PRIMA DEL FILE', '', '', '', '', '', '')");
    c->execute("INSERT INTO OPE VALUES ('01', 'Vondema & C. sas', '111', 'VNDCF', 'PIAZZA 2', '20100', 'MILANO', "
               "'MI')");
    struct Cliente {
        int aprog;
        const char *acod;
        int acs;
        const char *arag;
    };
    for (const Cliente &k : {Cliente{1, "000001", 0, "bianchi è"}, Cliente{2, "000002", 1, "Verdi S.p.A."},
                             Cliente{3, "T1", 0, "titolare uno"}, Cliente{4, "T2", 0, "titolare due"},
                             Cliente{5, "T3", 0, "titolare tre"}, Cliente{6, "F1", 0, "firmatario"},
                             Cliente{7, "000007", 2, "cessato"}})
        c->execute("INSERT INTO ANAPO (OCOD, APROG, ACOD, ACS, ATI, ATP, ARAG, ANASDT, ADOCDT, AIDT) "
                   "VALUES ('01', ?, ?, ?, '  X  ', 'PF', ?, '05/03/1980', '01/01/2020', NULL)",
                   {k.aprog, k.acod, k.acs, k.arag});
    // Pipe-separated lists with empty elements between pipes; the second row for customer 1 is
    // shorter and has nulls in the last two columns.
    c->execute("INSERT INTO VNDANA VALUES ('01', 2, '|T1||T2||T3||F1|LEGALE RAPPRESENTANTE|VISURA|CERT', "
               "'|1|-1||22', '|5|6')");
    c->execute("INSERT INTO VNDANA VALUES ('01', 1, '|T1', NULL, NULL)");  // a short list
    // Each customer has one registration whose `ODAT` starts with a pipe-led date and one whose
    // `ODAT` or `OCMB` is malformed or empty.
    c->execute("INSERT INTO VNDREG VALUES ('01', 1, '000001', '|05/03/2024|VENDITA VILLA', '|a|2|b|c|d|2')");
    c->execute("INSERT INTO VNDREG VALUES ('01', 1, '000001', '|05/03/2024|AFFITTO', 'xx')");
    c->execute("INSERT INTO VNDREG VALUES ('01', 2, '000002', '|06/03/2024', '|1|1')");
    c->execute("INSERT INTO VNDREG VALUES ('01', 2, '000002', '|x', '')");
}

// ---- Target database ----------------------------------------------------------------

class BaseUtilita {
protected:
    void prepara(Motore m)
    {
        // Order matters: the declarations are cleared first, then the program folder and
        // attachments folder exist before the connection is created. `schema_` is handed to
        // `nuovoDatabase` so that `chiudi` passes the same value to `eliminaSchema`.
        vel::resetDichiarazioni();
        cartella_.emplace("vel-utilita");
        home_ = cartella_->percorso();
        vel::setProgramFolder(home_);
        vel::dich().DirAllegati = (home_ / "ALLEGATI").string();
        std::filesystem::create_directories(home_ / "ALLEGATI");
        vel::dich().Conn = nuovoDatabase(m == Motore::PostgreSQL, "ut", (home_ / "VEL.db").string(), schema_);
        // `popola` goes through `db()`, which dereferences `dich().Conn`, so it can only run once
        // `Conn` has been assigned.
        popola();
    }

    void chiudi()
    {
        // `eliminaSchema` is given `dich().Conn`, so it runs while the declarations still hold the
        // connection. The temporary folder is released last, after the program folder no longer
        // names it.
        eliminaSchema(vel::dich().Conn.get(), schema_);
        vel::resetDichiarazioni();
        vel::setProgramFolder({});
        cartella_.reset();
    }

    // Dereferences `Conn` without a check, so it is valid only between `prepara` and `chiudi`.
    static vel::db::Connection &db() { return *vel::dich().Conn; }

    void popola()
    {
        auto &c = db();
        // Agency `"01"` starts with an old name and other fields that a Nuva import is expected to
        // replace; agency `"02"` holds only a name and a password.
        c.execute("INSERT INTO AGENZIE (OCOD, ORAG, OCF, OPIVA, OLOCA, OPWD) "
                  "VALUES ('01', 'VECCHIO NOME', 'X', 'Y', 'TORINO', 'SEGRETA')");
        c.execute("INSERT INTO AGENZIE (OCOD, ORAG, OPWD) VALUES ('02', 'SECONDA', 'ALTRA')");
        // Both agencies get identical keys (customers 1 and 2, operation 1, register row 1), so an
        // import scoped to `"01"` that writes into `"02"` changes the snapshot of `"02"`.
        for (const char *o : {"01", "02"}) {
            c.execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG) VALUES (?, 1, '000001', 'VECCHIO')", {o});
            c.execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG) VALUES (?, 2, '000009', 'VECCHIO DUE')", {o});
            // `OPCDV` and `RCDV` hold `|000001`, which ties the operation and the register row to
            // customer `000001`.
            c.execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPDATA, OPCDV) VALUES (?, 1, '2400101', "
                      "'20240101', '|000001')",
                      {o});
            c.execute("INSERT INTO REGAUI (OCOD, RPROG, RNUM, RIMP, RCDV) VALUES (?, 1, '2400101', 10, '|000001')",
                      {o});
        }
        // The risk-table template lives under `OCOD` `'BASETAB'` as 2 types × 2 codes = 4 rows,
        // and only the rows with code `"02"` carry `TRDEF` `'Default'`.
        for (const char *tipo : {"A1", "B1"})
            for (const char *cod : {"01", "02"})
                c.execute("INSERT INTO TBRIS (OCOD, TRTIPO, TRCOD, TRDES, TRVAL, TRDEF) "
                          "VALUES ('BASETAB', ?, ?, 'RISPOSTA', '1', ?)",
                          {tipo, cod, std::string(cod) == "02" ? "Default" : ""});
    }

    Istantanea istantanea()
    {
        // Each table is read in the order of its key columns, so two snapshots are comparable
        // whatever order the engine stores rows in.
        static const std::vector<std::pair<std::string, std::string>> tabelle = {
            {"AGENZIE", "OCOD"},          {"ANAGRAFE", "OCOD, APROG"},        {"OPERAZIONI", "OCOD, OPROG"},
            {"REGAUI", "OCOD, RPROG"},    {"VNDDOCFAS", "OCOD, ACOD"},        {"TBRIS", "OCOD, TRTIPO, TRCOD"}};
        Istantanea s;
        for (const auto &[tabella, chiave] : tabelle) {
            auto rs = db().open("SELECT * FROM " + tabella + " ORDER BY " + chiave);
            for (; !rs.eof(); rs.moveNext()) {
                std::string riga;
                // Every field is followed by `"|"`, so a row with fields `01` and `X` becomes
                // `"01|X|"`, and each table's rows keep the `ORDER BY` sequence.
                for (int i = 0; i < rs.fieldCount(); ++i)
                    riga += rs.field(i).toText() + "|";
                s[tabella].push_back(riga);
            }
        }
        return s;
    }

    // The first column of the first row, as text.
    static std::string valore(const std::string &sql, const vel::db::Params &p = {})
    {
        // Only the first column of the first row of the result is read; any further rows are
        // ignored.
        return db().open(sql, p).field(0).toText();
    }
    static long conta(const std::string &sql, const vel::db::Params &p = {})
    {
        // `toInt` is narrowed to `long`, which is how the tests compare `COUNT(*)` results.
        return static_cast<long>(db().open(sql, p).field(0).toInt());
    }

    std::filesystem::path file(const std::string &nome) const { return home_ / nome; }

    std::optional<CartellaTemporanea> cartella_;
    std::filesystem::path home_;
    std::string schema_;
};

// The same, for tests that are not fixtures of their own.
class BaseUtilitaPubblica : public BaseUtilita {
public:
    // Always uses SQLite, since these callers have no engine parameter.
    void apri() { prepara(Motore::SQLite); }
    Istantanea foto() { return istantanea(); }
    using BaseUtilita::chiudi;
};

// A parametrised test on both engines; without a PostgreSQL server its cases
// fail under ./test.sh and skip elsewhere (support/installati.h).
class TestUtilita : public BaseUtilita, public ::testing::TestWithParam<Motore> {
protected:
    void SetUp() override
    {
        // The PostgreSQL case needs `VEL_TEST_PG_CONNSTR` in the environment; without it,
        // `VEL_MANCA` is called before any database is prepared.
        if (GetParam() == Motore::PostgreSQL && !std::getenv("VEL_TEST_PG_CONNSTR"))
            VEL_MANCA("PostgreSQL: VEL_TEST_PG_CONNSTR not set (scripts/with-postgres.sh)");
        prepara(GetParam());
    }
    // `chiudi` drops the schema and the temporary folder that `SetUp` created.
    void TearDown() override { chiudi(); }

    vel::utilita::ParametriImport parametri(const std::string &agenzia = "01")
    {
        vel::utilita::ParametriImport p;
        p.agenzia = agenzia;
        // A fixed default risk string passed to every import unless a test overrides it.
        p.rischioDefault = "|0|1|0|0|0|0|0|0";
        // Slots 1 to 5 get index `"9"` and value `"7"`; slot 0 is left as `ParametriImport`
        // constructs it.
        for (std::size_t i = 1; i <= 5; ++i) {
            p.defIndiceA[i] = "9";
            p.defValoreA[i] = "7";
        }
        return p;
    }
};

} // namespace veltest
