// Schema upgrades on a database as older releases left it: columns added in
// their fixed order, date copies and search texts filled, markers written
// once, nothing changed on a second run, and an upgrade whose statement
// fails leaves the database exactly as it was and no marker.
// Runs on SQLite, and on PostgreSQL when VEL_TEST_PG_CONNSTR is set.
#include "fixture.h"
#include "support/database_motore.h"

#include "common/dichiarazioni.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/messagebox.h"
#include "startup/aggiornamenti.h"
#include "support/installati.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <tuple>

using namespace vel;
using startup::EsitoAggiornamento;

namespace {

// Customers of two agencies; 000003 exists only in agency B2.
void inserisciDati(db::Connection &c)
{
    // The rows mix surrounding blanks, nulls, empty strings and repeated customer codes, so the
    // tests below can show how each is treated; for example, " ROSSI MARIO " and " VERDI ANNA"
    // come back trimmed in the search texts.
    const char *cli = "INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG, ACDFIRD, ACDTIT1D, ACDTIT2D, ACDTIT3D) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
    c.execute(cli, {"A1", 1, "000001", " ROSSI MARIO ", nullptr, nullptr, nullptr, nullptr});
    c.execute(cli, {"A1", 2, "000002", "IMMOBILIARE SRL", "BIANCHI LUCA", " VERDI ANNA", "", "NERI PIO"});
    c.execute(cli, {"B2", 3, "000003", "ESPOSITO GINA", nullptr, nullptr, nullptr, nullptr});

    const char *op = "INSERT INTO OPERAZIONI (OCOD, OPROG, OPDATA, OPNUM, OPNATURA, OPSCOPO, OPDES, OPCDV, OPCDC, "
                     "OPAUIDATA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // OPCDV and OPCDC hold customer codes, each led by '|'; for this A1 row, 000001 and 000002 are
    // found in A1, while 000003 exists only under B2.
    c.execute(op, {"A1", 1, "20210315", "2107401", " V ", "ABIT ", " Vendita  ", "|000001", "|000002|000003",
                   "20210316"});
    // Null date, empty scope, a lone "|" seller list and the same buyer twice: the expected RICOPE
    // "2107402LROSSI MARIOROSSI MARIO" counts the repeated customer twice.
    c.execute(op, {"A1", 2, nullptr, "2107402", "L", "", nullptr, "|", "|000001|000001", ""});
    c.execute(op, {"B2", 1, "20201231", "2036501", "V", "X", "Box", "|000003", nullptr, nullptr});

    const char *reg = "INSERT INTO REGAUI (OCOD, RPROG, RNUM, RDT, RDTI, RCAU, RIMP, RTMP, RPRA, RCDV, RCDC, RCS) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // The amounts are stored as numbers; the expected search texts show 1234.5 as "1234,5" and
    // 150000.0 as "150000".
    c.execute(reg, {"A1", 1, "2107501", "20210316", "20210315", " AA ", 1234.5, "B", " 7 ", "|000001", "|000002",
                    "0"});
    // Only blanks, empty strings and nulls besides RNUM and RCAU, plus a customer from another
    // agency, so RICAUI for this row is just "2107502BB".
    c.execute(reg, {"A1", 2, "2107502", nullptr, "  ", "BB", nullptr, nullptr, "", "", "|000003", "2"});
    c.execute(reg, {"B2", 1, "2036502", "20201231", "20201230", "CC", 150000.0, "A", "9", "|000003", "|", "0"});
}

// One database engine the upgrades run on.
class Motore {
public:
    // Each engine builds a fresh database per crea call; the fixture owns one engine per test
    // case.
    virtual ~Motore() = default;
    // A fresh database made from the schema file (data inserted when asked).
    virtual std::unique_ptr<db::Connection> crea(const std::string &schemaFile, bool conDati) = 0;
};

class MotoreSqlite : public Motore {
public:
    std::unique_ptr<db::Connection> crea(const std::string &schemaFile, bool conDati) override
    {
        // The file is removed first, so that a second apri in the same test (as in
        // IndexesFollowTheListsOrder) starts from the schema alone and not from the earlier
        // database.
        std::filesystem::remove(prog_.file("VEL.db"));
        auto c = veltest::nuovoDatabase(prog_.file("VEL.db"), schemaFile);
        if (conDati)
            inserisciDati(*c);
        return c;
    }

private:
    // Held as a member, so the program folder and its environment variables stay in place for as
    // long as the engine, which is the whole test case.
    veltest::CartellaProgramma prog_;
};

// Each database in a schema of its own, dropped at the end: the cases of
// both engines run side by side, each in a process of its own.
class MotorePostgres : public Motore {
public:
    explicit MotorePostgres(std::string connStr) : connStr_(std::move(connStr)) {}
    // Every schema that crea made is dropped over a new connection; any failure during this
    // clean-up is swallowed, so the destructor never throws.
    ~MotorePostgres() override
    {
        if (schemi_.empty())
            return;
        try {
            auto c = db::Connection::openOdbc(connStr_);
            for (const std::string &s : schemi_)
                veltest::eliminaSchema(c.get(), s);
        } catch (...) {
        }
    }
    std::unique_ptr<db::Connection> crea(const std::string &schemaFile, bool conDati) override
    {
        std::string schema;
        // The name of the new schema comes back in `schema` and is remembered, so that the
        // destructor can drop it.
        auto c = veltest::nuovoDatabase(true, "agg", "", schema, schemaFile);
        schemi_.push_back(schema);
        if (conDati) {
            db::Transaction t(*c); // one commit instead of one per statement
            inserisciDati(*c);
            t.commit();
        }
        return c;
    }

private:
    std::string connStr_;
    std::vector<std::string> schemi_;
};

// Both engines are always listed, so that the test list CTest reads at
// build time holds the server's cases too; they skip without a server.
std::vector<std::string> motori() { return {"SQLite", "PostgreSQL"}; }

class Aggiornamenti : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        // Called in both SetUp and TearDown, so whatever one case leaves in dich(), such as Conn
        // or CodAgenzia, is reset before the next case runs.
        resetDichiarazioni();
        if (GetParam() == "SQLite") {
            motore_ = std::make_unique<MotoreSqlite>();
            return;
        }
        const char *pg = std::getenv("VEL_TEST_PG_CONNSTR");
        // Without a connection string the PostgreSQL cases stop here; they stay in the test list,
        // as the comment on motori() explains.
        if (!pg || !*pg)
            VEL_MANCA("PostgreSQL: VEL_TEST_PG_CONNSTR not set (scripts/with-postgres.sh)");
        motore_ = std::make_unique<MotorePostgres>(pg);
    }
    void TearDown() override { resetDichiarazioni(); }

    db::Connection &apri(const std::string &schemaFile = "sqlite-old.sql", bool conDati = true)
    {
        // The new connection replaces the global one that the startup upgrades work on, so
        // references taken from conn() before a second apri no longer point at the current
        // database.
        dich().Conn = motore_->crea(schemaFile, conDati);
        return *dich().Conn;
    }
    db::Connection &conn() { return *dich().Conn; }

    std::vector<std::string> colonne(const std::string &tabella)
    {
        // WHERE 1 = 0 returns no rows but still yields the column list in table order; names are
        // upper-cased because PostgreSQL reports unquoted names in lower case.
        db::Recordset rs = conn().open("SELECT * FROM " + tabella + " WHERE 1 = 0");
        std::vector<std::string> out;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            std::string n = rs.fieldName(i);
            for (char &ch : n)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            out.push_back(n);
        }
        return out;
    }
    std::vector<std::string> ultime(const std::string &tabella, std::size_t n)
    {
        auto c = colonne(tabella);
        // The last n column names, or all of them when the table has fewer; for example, n = 5 on
        // 12 columns gives columns 8 to 12.
        return {c.end() - static_cast<long>(std::min(n, c.size())), c.end()};
    }
    std::string valore(const std::string &sql, const db::Params &p = {})
    {
        db::Recordset rs = conn().open(sql, p);
        // The first field of the first row as text, with "<nessuna riga>" for no row and "<null>"
        // for a null; indice relies on the first of these to detect a missing index.
        return rs.eof() ? "<nessuna riga>" : rs.field(0).isNull() ? "<null>" : rs.field(0).toText();
    }
    std::vector<std::string> marcatori()
    {
        db::Recordset rs = conn().open("SELECT COD, DES FROM TABELLE WHERE TIPO = 'REL' ORDER BY COD");
        std::vector<std::string> out;
        for (; !rs.eof(); rs.moveNext()) {
            // A marker is a TABELLE row with TIPO 'REL', the upgrade's code in COD and DES null;
            // the list is sorted by COD, not by the order the upgrades ran in.
            EXPECT_TRUE(rs.field("DES").isNull());
            out.push_back(rs.field("COD").toText());
        }
        return out;
    }

    // The key columns of an index as "OCOD, RNUM DESC, RPROG"; empty when
    // there is no such index.
    std::string indice(const std::string &nome)
    {
        if (!conn().isPostgres())
            return valore("SELECT COALESCE(group_concat(name || CASE WHEN \"desc\" THEN ' DESC' ELSE '' END, ', '), '') "
                          "FROM (SELECT name, \"desc\" FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno)",
                          {nome});
        // PostgreSQL stores the index name in lower case; the key list is the text between the
        // last '(' of indexdef and the next ')', upper-cased, so "... btree (ocod, rnum DESC,
        // rprog)" gives "OCOD, RNUM DESC, RPROG".
        std::string def = valore("SELECT indexdef FROM pg_indexes WHERE schemaname = current_schema() "
                                 "AND indexname = lower(?)",
                                 {nome});
        if (def == "<nessuna riga>")
            return {};
        def = def.substr(def.rfind('(') + 1);
        def = def.substr(0, def.find(')'));
        for (char &ch : def)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return def;
    }

    std::unique_ptr<Motore> motore_;
};

TEST_P(Aggiornamenti, OldDatabaseGainsTheColumnsInTheirFixedOrder)
{
    apri();
    // The four upgrades run in this order; the expected tails show each one appending its columns
    // after those of the upgrade before it.
    EXPECT_EQ(startup::AggiornaRel001(), EsitoAggiornamento::Eseguito);
    EXPECT_EQ(startup::AggiornaRelMEM3(), EsitoAggiornamento::Eseguito);
    EXPECT_EQ(startup::AggiornaRelMEM2(), EsitoAggiornamento::Eseguito);
    EXPECT_EQ(startup::AggiornaRelCAUI(), EsitoAggiornamento::Eseguito);

    EXPECT_EQ(ultime("REGAUI", 5), (std::vector<std::string>{"RERR", "OPNUM", "RDTV", "RDTIV", "RICAUI"}));
    EXPECT_EQ(ultime("OPERAZIONI", 5),
              (std::vector<std::string>{"OPAUIDATA", "OPDATAV", "OPAUIDATAV", "RICOPE", "OPLOCAZ"}));
    EXPECT_EQ(marcatori(), (std::vector<std::string>{"001", "CAUI", "MEM2", "MEM3"}));
    // Columns added but not filled.
    EXPECT_EQ(valore("SELECT COUNT(*) FROM REGAUI WHERE OPNUM IS NOT NULL"), "0");
    EXPECT_EQ(valore("SELECT COUNT(*) FROM OPERAZIONI WHERE OPLOCAZ IS NOT NULL"), "0");
}

TEST_P(Aggiornamenti, DateCopiesAreFilledFromTheStoredDates)
{
    apri();
    // Date copies turn yyyymmdd into dd/mm/yyyy, so "20210315" gives "15/03/2021"; a null, empty
    // or blank stored date gives an empty copy.
    ASSERT_TRUE(startup::AggiornaSchema());
    const struct {
        const char *sql;
        db::Params p;
        const char *atteso;
    } casi[] = {
        {"SELECT OPDATAV FROM OPERAZIONI WHERE OCOD = ? AND OPROG = ?", {"A1", 1}, "15/03/2021"},
        {"SELECT OPAUIDATAV FROM OPERAZIONI WHERE OCOD = ? AND OPROG = ?", {"A1", 1}, "16/03/2021"},
        {"SELECT OPDATAV FROM OPERAZIONI WHERE OCOD = ? AND OPROG = ?", {"A1", 2}, ""},
        {"SELECT OPAUIDATAV FROM OPERAZIONI WHERE OCOD = ? AND OPROG = ?", {"A1", 2}, ""},
        {"SELECT OPDATAV FROM OPERAZIONI WHERE OCOD = ? AND OPROG = ?", {"B2", 1}, "31/12/2020"},
        {"SELECT OPAUIDATAV FROM OPERAZIONI WHERE OCOD = ? AND OPROG = ?", {"B2", 1}, ""},
        {"SELECT RDTV FROM REGAUI WHERE OCOD = ? AND RPROG = ?", {"A1", 1}, "16/03/2021"},
        {"SELECT RDTIV FROM REGAUI WHERE OCOD = ? AND RPROG = ?", {"A1", 1}, "15/03/2021"},
        {"SELECT RDTV FROM REGAUI WHERE OCOD = ? AND RPROG = ?", {"A1", 2}, ""},
        {"SELECT RDTIV FROM REGAUI WHERE OCOD = ? AND RPROG = ?", {"A1", 2}, ""},
        {"SELECT RDTV FROM REGAUI WHERE OCOD = ? AND RPROG = ?", {"B2", 1}, "31/12/2020"},
    };
    for (const auto &c : casi)
        EXPECT_EQ(valore(c.sql, c.p), c.atteso) << c.sql << " " << c.p[0].toText() << c.p[1].toText();
}

TEST_P(Aggiornamenti, SearchTextsCarryFieldsAndPartyNamesOfTheRowsAgency)
{
    apri();
    // Each search text joins the row's own trimmed fields, with no separator, followed by the
    // names of its sellers and then its buyers from the row's own agency; nulls and empty values
    // add nothing.
    ASSERT_TRUE(startup::AggiornaSchema());
    const struct {
        const char *sql;
        db::Params p;
        const char *atteso;
    } casi[] = {
        // Buyer 000003 belongs to agency B2 only: it adds nothing here.
        {"SELECT RICOPE FROM OPERAZIONI WHERE OCOD = ? AND OPROG = ?", {"A1", 1},
         "2107401" "20210315" "V" "ABIT" "Vendita" "ROSSI MARIO" "IMMOBILIARE SRLBIANCHI LUCAVERDI ANNANERI PIO"},
        // Null date and description count as empty; a customer named twice counts twice.
        {"SELECT RICOPE FROM OPERAZIONI WHERE OCOD = ? AND OPROG = ?", {"A1", 2},
         "2107402" "L" "ROSSI MARIOROSSI MARIO"},
        {"SELECT RICOPE FROM OPERAZIONI WHERE OCOD = ? AND OPROG = ?", {"B2", 1},
         "2036501" "20201231" "V" "X" "Box" "ESPOSITO GINA"},
        {"SELECT RICAUI FROM REGAUI WHERE OCOD = ? AND RPROG = ?", {"A1", 1},
         "2107501" "20210316" "AA" "1234,5" "B" "7" "ROSSI MARIO" "IMMOBILIARE SRLBIANCHI LUCAVERDI ANNANERI PIO"},
        {"SELECT RICAUI FROM REGAUI WHERE OCOD = ? AND RPROG = ?", {"A1", 2}, "2107502" "BB"},
        {"SELECT RICAUI FROM REGAUI WHERE OCOD = ? AND RPROG = ?", {"B2", 1},
         "2036502" "20201231" "CC" "150000" "A" "9" "ESPOSITO GINA"},
    };
    for (const auto &c : casi)
        EXPECT_EQ(valore(c.sql, c.p), c.atteso) << c.p[0].toText() << c.p[1].toText();
}

TEST_P(Aggiornamenti, SecondRunChangesNothing)
{
    apri();
    ASSERT_TRUE(startup::AggiornaSchema());
    // The dump after one full run is the reference: each upgrade called again must report
    // GiaEseguito and leave every table, TABELLE included, unchanged.
    const std::string dopo = veltest::dump(conn());
    EXPECT_EQ(startup::AggiornaRel001(), EsitoAggiornamento::GiaEseguito);
    EXPECT_EQ(startup::AggiornaRelMEM3(), EsitoAggiornamento::GiaEseguito);
    EXPECT_EQ(startup::AggiornaRelMEM2(), EsitoAggiornamento::GiaEseguito);
    EXPECT_EQ(startup::AggiornaRelCAUI(), EsitoAggiornamento::GiaEseguito);
    EXPECT_EQ(startup::AggiornaRelCF25(), EsitoAggiornamento::GiaEseguito);
    EXPECT_EQ(veltest::dump(conn()), dopo);
}

TEST_P(Aggiornamenti, MarkersAloneKeepEveryUpgradeFromRunning)
{
    apri();
    // Only the seven markers are written, with no column added; the upgrades must trust them and
    // skip, which the missing OPLOCAZ column confirms.
    for (const char *cod : {"001", "MEM3", "MEM2", "CAUI", "CF25", "LIST", "NUMU"})
        conn().execute("INSERT INTO TABELLE (TIPO, COD) VALUES ('REL', ?)", {cod});
    const std::string prima = veltest::dump(conn());
    EXPECT_TRUE(startup::AggiornaSchema());
    EXPECT_EQ(veltest::dump(conn()), prima);
    EXPECT_FALSE(conn().hasColumn("OPERAZIONI", "OPLOCAZ"));
}

TEST_P(Aggiornamenti, NewDatabaseIsAlreadyUpToDate)
{
    // A database made from the new schema must come through unchanged; because the dump covers
    // TABELLE too, not even a marker may be written.
    apri("schema.sql", true);
    const std::string prima = veltest::dump(conn());
    EXPECT_TRUE(startup::AggiornaSchema());
    EXPECT_EQ(veltest::dump(conn()), prima);
}

TEST_P(Aggiornamenti, ExistingColumnsWithoutMarkerGetTheirDatesRewritten)
{
    apri();
    ASSERT_TRUE(startup::AggiornaSchema());
    // Removing only marker 001 makes AggiornaRel001 run again over columns that already exist;
    // every date copy is then rewritten from its stored date, so both "vecchio" values are
    // replaced.
    conn().execute("DELETE FROM TABELLE WHERE TIPO = 'REL' AND COD = '001'");
    conn().execute("UPDATE OPERAZIONI SET OPDATA = '20220101', OPDATAV = 'vecchio' WHERE OCOD = 'A1' AND OPROG = 1");
    conn().execute("UPDATE REGAUI SET RDTV = 'vecchio' WHERE OCOD = 'B2' AND RPROG = 1");

    EXPECT_EQ(startup::AggiornaRel001(), EsitoAggiornamento::Eseguito);
    EXPECT_EQ(valore("SELECT OPDATAV FROM OPERAZIONI WHERE OCOD = 'A1' AND OPROG = 1"), "01/01/2022");
    EXPECT_EQ(valore("SELECT RDTV FROM REGAUI WHERE OCOD = 'B2' AND RPROG = 1"), "31/12/2020");
    EXPECT_EQ(marcatori(), (std::vector<std::string>{"001", "CAUI", "CF25", "LIST", "MEM2", "MEM3", "NUMU"}));
}

TEST_P(Aggiornamenti, SearchTextUpgradeLeavesTheLastRowsAgency)
{
    apri();
    // After the full run, dich().CodAgenzia holds the agency of the last REGAUI row the
    // search-text upgrade processed.
    ASSERT_TRUE(startup::AggiornaSchema());
    // REGAUI rows come back in insertion order here; the last is B2's.
    EXPECT_EQ(dich().CodAgenzia, "B2");
}

TEST_P(Aggiornamenti, EmptyTablesStillGetColumnsAndMarkers)
{
    // Without data no row sets the agency, so CodAgenzia stays empty, while the columns and all
    // seven markers still appear.
    apri("sqlite-old.sql", false);
    EXPECT_TRUE(startup::AggiornaSchema());
    EXPECT_EQ(dich().CodAgenzia, "");
    EXPECT_TRUE(conn().hasColumn("REGAUI", "RICAUI"));
    EXPECT_TRUE(conn().hasColumn("OPERAZIONI", "RICOPE"));
    EXPECT_EQ(marcatori(), (std::vector<std::string>{"001", "CAUI", "CF25", "LIST", "MEM2", "MEM3", "NUMU"}));
}

// The active numbers become unique per agency; numbers the stored data
// already repeats are renumbered by nobody: that index waits, the user is
// told at every start, and the upgrade completes once they are mended.
TEST_P(Aggiornamenti, ActiveNumbersBecomeUniqueUnlessTheDataAlreadyRepeatsThem)
{
    apri();
    const char *op = "INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPANN) VALUES (?, ?, ?, ?)";
    // Two active A1 operations share 2107405; this duplicate is what keeps the NUMU index and its
    // marker back.
    conn().execute(op, {"A1", 3, "2107405", "0"});
    conn().execute(op, {"A1", 4, "2107405", "0"});
    conn().execute(op, {"A1", 5, "2107405", "1"}); // annulled: keeps its number
    conn().execute(op, {"B2", 5, "2107405", "0"}); // another agency
    const char *reg = "INSERT INTO REGAUI (OCOD, RPROG, RNUM, RCS) VALUES (?, ?, ?, ?)";
    // A register row with RCS "3" beside the active row 1 (RCS "0") does not count as a repeat, so
    // the register's index is made and the message never mentions registrations.
    conn().execute(reg, {"A1", 3, "2107501", "3"}); // replaced, beside the active row 1

    ScriptedMessages boxes;
    EXPECT_TRUE(startup::AggiornaSchema());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_NE(boxes.lastText().find("numeri doppi"), std::string::npos) << boxes.lastText();
    EXPECT_NE(boxes.lastText().find("Numeri usati da più operazioni attive (agenzia e numero): A1 2107405."),
              std::string::npos)
        << boxes.lastText();
    EXPECT_EQ(boxes.lastText().find("registrazioni"), std::string::npos);
    // NUMU is missing from the markers, yet AggiornaSchema still returns true.
    EXPECT_EQ(marcatori(), (std::vector<std::string>{"001", "CAUI", "CF25", "LIST", "MEM2", "MEM3"}));
    // The register's index is in place, the operations' one waits.
    EXPECT_THROW(conn().execute(reg, {"A1", 9, "2107501", "1"}), db::DbError);
    conn().execute(reg, {"A1", 9, "2107501", "2"});
    // The operations still have no unique index, so a third active A1 2107405 goes in.
    conn().execute(op, {"A1", 9, "2107405", "0"});

    // The data is mended: row 4 is renumbered and row 9 annulled, leaving row 3 as the only active
    // A1 operation numbered 2107405.
    conn().execute("UPDATE OPERAZIONI SET OPNUM = ? WHERE OCOD = 'A1' AND OPROG = ?", {"2107406", 4});
    conn().execute("UPDATE OPERAZIONI SET OPANN = '1' WHERE OCOD = 'A1' AND OPROG = 9");
    boxes.clear();
    EXPECT_TRUE(startup::AggiornaSchema());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(marcatori(), (std::vector<std::string>{"001", "CAUI", "CF25", "LIST", "MEM2", "MEM3", "NUMU"}));
    // Now that the index exists, a second active 2107406 is refused, while two empty numbers in
    // the same agency are both accepted.
    EXPECT_THROW(conn().execute(op, {"A1", 10, "2107406", "0"}), db::DbError);
    conn().execute(op, {"A1", 10, "", "0"}); // empty numbers are not numbers
    conn().execute(op, {"A1", 11, "", "0"});
    EXPECT_EQ(startup::AggiornaRelNUMU(), EsitoAggiornamento::GiaEseguito);
}

// The indexes of an older database take the order of the operations,
// register and customer lists, as a new database has them; a failure half
// way keeps the old ones.
TEST_P(Aggiornamenti, IndexesFollowTheListsOrder)
{
    // The index shapes of a new database are recorded here as the target that the upgraded one
    // must reach.
    apri("schema.sql", false);
    const std::string operazioni = indice("OPERAZIONI_OPNUM"), registro = indice("REGAUI_RNUM"),
                      clienti = indice("ANAGRAFE_ARAG");
    EXPECT_EQ(operazioni, "OCOD, OPNUM, OPROG");
    EXPECT_EQ(registro, "OCOD, RNUM DESC, RPROG");
    EXPECT_EQ(clienti, "OCOD, ARAG, APROG");

    apri();
    EXPECT_EQ(indice("OPERAZIONI_OPNUM"), "OCOD, OPNUM");
    EXPECT_EQ(indice("REGAUI_RNUM"), "OCOD, RNUM");
    EXPECT_EQ(indice("ANAGRAFE_ARAG"), "");
    // failAtStatement(n) makes the n-th statement fail and 0 turns failing off; the loop has no
    // try, so it begins at 2, and ASSERT_LT caps it in case the upgrade never succeeds.
    for (int n = 2;; ++n) {
        ASSERT_LT(n, 20);
        conn().failAtStatement(n);
        const EsitoAggiornamento esito = startup::AggiornaRelLIST();
        conn().failAtStatement(0);
        if (esito == EsitoAggiornamento::Eseguito)
            break;
        ASSERT_EQ(esito, EsitoAggiornamento::Fallito) << n;
        // After each failed attempt all three indexes must still have their old shape, or be
        // absent.
        EXPECT_EQ(indice("OPERAZIONI_OPNUM"), "OCOD, OPNUM") << n;
        EXPECT_EQ(indice("REGAUI_RNUM"), "OCOD, RNUM") << n;
        EXPECT_EQ(indice("ANAGRAFE_ARAG"), "") << n;
    }
    EXPECT_EQ(indice("OPERAZIONI_OPNUM"), operazioni);
    EXPECT_EQ(indice("REGAUI_RNUM"), registro);
    EXPECT_EQ(indice("ANAGRAFE_ARAG"), clienti);
    // Without its marker, LIST runs again inside AggiornaSchema over indexes that are already new;
    // they must come out the same, and the marker is written again.
    conn().execute("DELETE FROM TABELLE WHERE TIPO = 'REL' AND COD = 'LIST'");
    ASSERT_TRUE(startup::AggiornaSchema());
    EXPECT_EQ(indice("OPERAZIONI_OPNUM"), operazioni);
    EXPECT_EQ(indice("REGAUI_RNUM"), registro);
    EXPECT_EQ(indice("ANAGRAFE_ARAG"), clienti);
    EXPECT_EQ(startup::AggiornaRelLIST(), EsitoAggiornamento::GiaEseguito);
}

TEST_P(Aggiornamenti, GuardErrorsGoToTheCaller)
{
    // Before apri there is no connection, so the guard fails with ErroreNumerato; once TABELLE is
    // dropped, the guard query's DbError reaches the caller instead of becoming Fallito.
    EXPECT_THROW(startup::AggiornaRel001(), ErroreNumerato); // no connection
    apri();
    conn().execute("DROP TABLE TABELLE");
    EXPECT_THROW(startup::AggiornaRelMEM2(), db::DbError);
}

TEST_P(Aggiornamenti, ServerColumnsAreWidenedAndNeverNarrowed)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "widths are enforced by the server only";
    apri();
    // ASTATOE is widened beyond its usual width beforehand, so the upgrade must keep the 300
    // rather than narrow it.
    conn().execute("ALTER TABLE ANAGRAFE ALTER COLUMN ASTATOE TYPE VARCHAR(300)");
    ASSERT_TRUE(startup::AggiornaSchema());
    auto larghezza = [this](const char *tabella, const char *colonna) {
        // character_maximum_length is null for text without a length, and COALESCE turns that into
        // "0".
        return valore("SELECT COALESCE(character_maximum_length, 0) FROM information_schema.columns "
                      "WHERE table_schema = current_schema() AND lower(table_name) = lower(?) "
                      "AND lower(column_name) = lower(?)",
                      {tabella, colonna});
    };
    EXPECT_EQ(larghezza("ANAGRAFE", "ARAG"), "250");
    EXPECT_EQ(larghezza("ANAGRAFE", "ASTATOE"), "300");
    EXPECT_EQ(larghezza("ANAGRAFE", "AIDT"), "10");
    EXPECT_EQ(larghezza("REGAUI", "OPNUM"), "255");
    EXPECT_EQ(larghezza("REGAUI", "RCDC"), "0"); // long text now
    const std::string lungo(240, 'x');
    // A 240-character name fits only because ARAG now allows 250.
    conn().execute("UPDATE ANAGRAFE SET ARAG = ? WHERE OCOD = 'A1' AND APROG = 1", {lungo});
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE OCOD = 'A1' AND APROG = 1"), lungo);
}

// The foreign states ("EE") of the seed file a new database loads, as
// DESCRIZION (apostrophes as back-quotes), CD_PROV, KEY_TAB.
using RigaCF = std::tuple<std::string, std::string, std::string>;
std::set<RigaCF> statiDelSeme()
{
    // The seed file is ';'-separated with a header line first: the name, then the province, then
    // the rest as the code; a trailing CR from CR LF lines is dropped.
    std::ifstream in(db::defaultDataDir() + "/seed/comunicf.csv", std::ios::binary);
    std::set<RigaCF> out;
    std::string riga;
    std::getline(in, riga); // header
    while (std::getline(in, riga)) {
        if (!riga.empty() && riga.back() == '\r')
            riga.pop_back();
        // a and b are the first two semicolons, so "ARMENIA;EE;Z252" gives ("ARMENIA", "EE",
        // "Z252"); apostrophes become back-quotes to match the stored names.
        const std::size_t a = riga.find(';'), b = riga.find(';', a + 1);
        std::string nome = riga.substr(0, a);
        std::replace(nome.begin(), nome.end(), '\'', '`');
        if (riga.substr(a + 1, b - a - 1) == "EE")
            out.emplace(nome, "EE", riga.substr(b + 1));
    }
    return out;
}

// A database of an older release holds the states as they stood then: the
// former Soviet republics twice (their superseded code too), Z607 under the
// name of its neighbour, five states missing. The upgrade leaves exactly the
// rows of a new database, and no municipality changes.
TEST_P(Aggiornamenti, ForeignStatesBecomeThoseOfANewDatabase)
{
    const std::set<RigaCF> seme = statiDelSeme();
    ASSERT_GT(seme.size(), 200u);
    apri();
    {
        // The old state of the table is built by skipping these five codes, storing Z607 under the
        // wrong name and adding the seven superseded codes alongside the current ones.
        const std::set<std::string> nuovi = {"Z158", "Z159", "Z160", "Z161", "Z337"};
        db::Transaction t(conn());
        const char *ins = "INSERT INTO T_COMUNICF (DESCRIZION, CD_PROV, KEY_TAB) VALUES (?, ?, ?)";
        for (const auto &[nome, prov, codice] : seme) {
            if (nuovi.count(codice))
                continue;
            conn().execute(ins, {codice == "Z607" ? "GUYANA" : nome, prov, codice});
        }
        for (const auto &[nome, codice] : {std::pair{"ARMENIA", "Z137"}, {"AZERBAIJAN", "Z141"}, {"GEORGIA", "Z136"},
                                           {"KYRGYZSTAN", "Z142"}, {"TAGIKISTAN", "Z147"}, {"TURKMENISTAN", "Z151"},
                                           {"UZBEKISTAN", "Z143"}})
            conn().execute(ins, {nome, "EE", codice});
        // Two municipality rows, one with a back-quote, must survive the upgrade: the count of
        // non-EE rows is checked to remain 2.
        conn().execute(ins, {"MILANO", "MI", "F205"});
        conn().execute(ins, {"SANT`ANGELO LODIGIANO", "LO", "I274"});
        t.commit();
    }
    ASSERT_TRUE(startup::AggiornaSchema());
    EXPECT_EQ(marcatori(), (std::vector<std::string>{"001", "CAUI", "CF25", "LIST", "MEM2", "MEM3", "NUMU"}));

    std::set<RigaCF> stati;
    for (db::Recordset rs = conn().open("SELECT DESCRIZION, CD_PROV, KEY_TAB FROM T_COMUNICF WHERE CD_PROV = 'EE'");
         !rs.eof(); rs.moveNext())
        stati.emplace(rs.field(0).toText(), rs.field(1).toText(), rs.field(2).toText());
    // The EE rows must equal the seed exactly: superseded duplicates gone, missing states added
    // and Z607 renamed.
    EXPECT_EQ(stati, seme);
    EXPECT_EQ(valore("SELECT KEY_TAB FROM T_COMUNICF WHERE DESCRIZION = ?", {"ARMENIA"}), "Z252");
    EXPECT_EQ(valore("SELECT DESCRIZION FROM T_COMUNICF WHERE KEY_TAB = ?", {"Z607"}), "GUYANA FRANCESE");
    EXPECT_EQ(valore("SELECT COUNT(*) FROM T_COMUNICF WHERE CD_PROV <> 'EE'"), "2");

    // Marked, it never runs again, whatever the rows became since.
    conn().execute("DELETE FROM T_COMUNICF WHERE KEY_TAB = 'Z337'");
    EXPECT_EQ(startup::AggiornaRelCF25(), EsitoAggiornamento::GiaEseguito);
    EXPECT_EQ(valore("SELECT COUNT(*) FROM T_COMUNICF WHERE KEY_TAB = 'Z337'"), "0");
}

// For every statement an upgrade runs, in turn: that statement fails. The
// upgrade then reports the failure (or, for its guard query, throws), writes
// no marker and leaves the database as it was, so the next attempt starts
// from the same state; the attempt after the last statement succeeds and
// leaves its result for the next upgrade.
TEST_P(Aggiornamenti, AFailingStatementLeavesTheDatabaseAsItWas)
{
    using Passo = EsitoAggiornamento (*)();
    // The steps run in this order on a single database, each starting from the result of the step
    // before it.
    const std::pair<const char *, Passo> passi[] = {{"001", startup::AggiornaRel001},
                                                    {"MEM3", startup::AggiornaRelMEM3},
                                                    {"MEM2", startup::AggiornaRelMEM2},
                                                    {"CAUI", startup::AggiornaRelCAUI},
                                                    {"CF25", startup::AggiornaRelCF25},
                                                    {"LIST", startup::AggiornaRelLIST}};
    apri();
    for (const auto &[codice, passo] : passi) {
        SCOPED_TRACE(codice);
        const std::string prima = veltest::dump(conn());
        int tentativi = 0;
        // Each statement of a step fails in turn, from the first; the catch absorbs the guard's
        // exception, leaving esito at Fallito.
        for (int n = 1; n < 1000; ++n) {
            conn().failAtStatement(n);
            EsitoAggiornamento esito = EsitoAggiornamento::Fallito;
            try {
                esito = passo();
            } catch (const std::exception &) {
            }
            conn().failAtStatement(0);
            if (esito == EsitoAggiornamento::Eseguito)
                break;
            ++tentativi;
            ASSERT_EQ(esito, EsitoAggiornamento::Fallito) << "statement " << n;
            // A failed attempt must leave no transaction open and the dump identical to the one
            // taken before the step.
            ASSERT_FALSE(conn().inTransaction()) << "statement " << n;
            ASSERT_EQ(veltest::dump(conn()), prima) << "statement " << n;
        }
        // At least one failed attempt proves the step ran statements, and the final success must
        // have written its marker exactly once.
        EXPECT_GT(tentativi, 0);
        EXPECT_EQ(valore("SELECT COUNT(*) FROM TABELLE WHERE TIPO = 'REL' AND COD = ?", {codice}), "1");
    }
    // The search text written on the final, successful CAUI attempt stays in place after the later
    // steps ran over it.
    EXPECT_EQ(valore("SELECT RICAUI FROM REGAUI WHERE OCOD = 'B2' AND RPROG = 1"),
              "2036502" "20201231" "CC" "150000" "A" "9" "ESPOSITO GINA");
}

// Each case name ends with the engine, for example
// "Motori/Aggiornamenti.SecondRunChangesNothing/SQLite".
INSTANTIATE_TEST_SUITE_P(Motori, Aggiornamenti, ::testing::ValuesIn(motori()),
                         [](const auto &info) { return info.param; });

TEST(AggiornaSchema, StopsAfterAFailedUpgradeSoColumnsKeepTheirOrder)
{
    resetDichiarazioni();
    veltest::CartellaProgramma prog;
    dich().Conn = veltest::nuovoDatabase(prog.file("VEL.db"), "sqlite-old.sql");
    auto &c = *dich().Conn;
    // A view where the register should be: its first added column fails.
    c.execute("ALTER TABLE REGAUI RENAME TO REGAUI_VERA");
    c.execute("CREATE VIEW REGAUI AS SELECT * FROM REGAUI_VERA");
    // AggiornaSchema returns false and stops at the first failure: no marker is written at all,
    // and the later upgrades never add their OPERAZIONI columns.
    EXPECT_FALSE(startup::AggiornaSchema());
    db::Recordset rs = c.open("SELECT COUNT(*) AS N FROM TABELLE WHERE TIPO = 'REL'");
    EXPECT_EQ(rs.field("N").toInt(), 0);
    EXPECT_FALSE(c.hasColumn("OPERAZIONI", "RICOPE"));
    EXPECT_FALSE(c.hasColumn("OPERAZIONI", "OPLOCAZ"));
    // Reset again so that this test's connection does not stay in dich() for the tests that
    // follow.
    resetDichiarazioni();
}

} // namespace
