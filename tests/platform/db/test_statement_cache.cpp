// A statement run again is taken from the connection's cache: it must be
// rebound every time, survive its own failures and changes of the schema,
// and leave earlier results and other connections alone.
#include "db_fixture.h"

#include <vector>

using namespace vel::db;
using veltest::DbKind;
using veltest::DbTest;

namespace {

class StatementCacheTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->execute("CREATE TABLE CACHE_T (K INTEGER PRIMARY KEY, NOME VARCHAR(20), IMPORTO DOUBLE PRECISION)");
    }

    std::vector<std::string> nomi(const std::string &sql, const Params &p = {})
    {
        std::vector<std::string> out;
        for (Recordset rs = db->open(sql, p); !rs.eof(); rs.moveNext())
            out.push_back(rs.field(0).isNull() ? "<null>" : rs.field(0).toText());
        return out;
    }
};

TEST_P(StatementCacheTest, RepeatedStatementIsReboundEveryTime)
{
    const std::string ins = "INSERT INTO CACHE_T (K, NOME, IMPORTO) VALUES (?, ?, ?)";
    struct Riga {
        Value k, nome, importo;
    };
    const Riga righe[] = {
        {1, "UNO", 1.5}, {2, Value(), 0.0}, {3, "TRE", Value()}, {4, "", 1e9}, {5, "CINQUE", 7},
    };
    for (const Riga &r : righe)
        EXPECT_EQ(db->execute(ins, {r.k, r.nome, r.importo}), 1);
    const std::string sel = "SELECT NOME FROM CACHE_T WHERE K >= ? ORDER BY K";
    EXPECT_EQ(nomi(sel, {4}), (std::vector<std::string>{"", "CINQUE"}));
    EXPECT_EQ(nomi(sel, {2}), (std::vector<std::string>{"<null>", "TRE", "", "CINQUE"}));
    EXPECT_EQ(nomi(sel, {9}), std::vector<std::string>{});
    EXPECT_EQ(db->open("SELECT IMPORTO FROM CACHE_T WHERE K = ?", {3}).field(0).isNull(), true);
    EXPECT_DOUBLE_EQ(db->open("SELECT IMPORTO FROM CACHE_T WHERE K = ?", {4}).field(0).toDouble(), 1e9);
    // The same text with the wrong number of values is still refused.
    EXPECT_THROW(db->execute(ins, {6, "SEI"}), DbError);
}

TEST_P(StatementCacheTest, FailedRunLeavesTheStatementUsable)
{
    const std::string ins = "INSERT INTO CACHE_T (K, NOME) VALUES (?, ?)";
    db->execute(ins, {1, "UNO"});
    try {
        db->execute(ins, {1, "DOPPIO"});
        FAIL() << "duplicate key accepted";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.duplicateKey()) << e.what();
    }
    EXPECT_EQ(db->execute(ins, {2, "DUE"}), 1);
    {
        Transaction t(*db);
        db->execute(ins, {3, "TRE"});
    } // rolled back
    EXPECT_EQ(db->execute(ins, {4, "QUATTRO"}), 1);
    EXPECT_EQ(nomi("SELECT NOME FROM CACHE_T ORDER BY K"), (std::vector<std::string>{"UNO", "DUE", "QUATTRO"}));
}

TEST_P(StatementCacheTest, SchemaChangesReachTheNextRun)
{
    const std::string sel = "SELECT * FROM CACHE_T";
    db->execute("INSERT INTO CACHE_T (K, NOME) VALUES (1, 'UNO')");
    EXPECT_EQ(db->open(sel).fieldCount(), 3);
    const std::string selK = "SELECT * FROM CACHE_T WHERE K = ?";
    EXPECT_EQ(db->open(selK, {1}).fieldCount(), 3);
    db->execute("ALTER TABLE CACHE_T ADD COLUMN NOTA VARCHAR(10)");
    Recordset rs = db->open(sel);
    EXPECT_EQ(rs.fieldCount(), 4);
    EXPECT_TRUE(rs.field("NOTA").isNull()); // names are matched ignoring case
    EXPECT_EQ(db->open(selK, {1}).fieldCount(), 4);

    // Dropped and made again with other columns: the same text reads the new
    // table; while it is missing, the text fails as a new one would.
    db->execute("DROP TABLE CACHE_T");
    EXPECT_THROW(db->open(sel), DbError);
    db->execute("CREATE TABLE CACHE_T (SOLO VARCHAR(5))");
    db->execute("INSERT INTO CACHE_T (SOLO) VALUES ('A')");
    rs = db->open(sel);
    ASSERT_EQ(rs.fieldCount(), 1);
    EXPECT_EQ(rs.field(0).toText(), "A");
}

TEST_P(StatementCacheTest, EarlierResultsKeepTheirRows)
{
    for (int k = 1; k <= 5; ++k)
        db->execute("INSERT INTO CACHE_T (K, NOME) VALUES (?, ?)", {k, "N" + std::to_string(k)});
    const std::string sel = "SELECT NOME FROM CACHE_T WHERE K <= ? ORDER BY K";
    Recordset primo = db->open(sel, {2});
    Recordset secondo = db->open(sel, {5});
    db->execute("DELETE FROM CACHE_T WHERE K = ?", {1});
    Recordset terzo = db->open(sel, {5});
    EXPECT_EQ(primo.recordCount(), 2);
    EXPECT_EQ(primo.field(0).toText(), "N1");
    EXPECT_EQ(secondo.recordCount(), 5);
    EXPECT_EQ(terzo.recordCount(), 4);
    primo.moveNext();
    EXPECT_EQ(primo.field(0).toText(), "N2");
}

TEST_P(StatementCacheTest, ManyDifferentStatementsStayCorrect)
{
    // More texts than the cache keeps: the old ones are dropped and made
    // again when they come back.
    for (int round = 0; round < 2; ++round)
        for (int k = 0; k < 150; ++k) {
            const std::string sql = "SELECT ? + " + std::to_string(k) + " AS V FROM CACHE_T WHERE 1 = 0";
            EXPECT_EQ(db->open(sql, {round}).recordCount(), 0);
        }
    for (int k = 0; k < 150; ++k) {
        const std::string sql = "INSERT INTO CACHE_T (K, NOME) VALUES (?, '" + std::to_string(k % 7) + "')";
        db->execute(sql, {k});
    }
    EXPECT_EQ(count("FROM CACHE_T"), 150);
}

// A statement that is kept must not keep the file busy for another
// connection once its run is over.
TEST(StatementCacheSqlite, KeptStatementsHoldNoLock)
{
    char templ[] = "/tmp/vel-db-XXXXXX";
    const std::string folder = mkdtemp(templ);
    {
        auto a = Connection::openSqlite(folder + "/t.db", true);
        a->execute("CREATE TABLE T (K INTEGER)");
        a->execute("INSERT INTO T (K) VALUES (1), (2), (3)");
        EXPECT_EQ(a->open("SELECT K FROM T WHERE K > ?", {0}).recordCount(), 3);
        auto b = Connection::openSqlite(folder + "/t.db", false);
        b->execute("PRAGMA busy_timeout = 200");
        b->begin();
        b->execute("DELETE FROM T WHERE K = ?", {1});
        EXPECT_NO_THROW(b->commit());
        EXPECT_EQ(a->open("SELECT K FROM T WHERE K > ?", {0}).recordCount(), 2);
        a->execute("DROP TABLE T");
    }
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Engines, StatementCacheTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         veltest::dbKindName);

} // namespace
