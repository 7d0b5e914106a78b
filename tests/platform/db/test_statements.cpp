// Statements, transactions, the failure hook, and hostile input that must
// reach the database as plain data, on every engine.
#include "db_fixture.h"

using namespace vel::db;
using veltest::DbKind;
using veltest::SchemaDbTest;

namespace {

// Every test in this suite runs once per engine from the instantiation below, using the db
// connection and the count helper inherited from SchemaDbTest.
class StatementTest : public SchemaDbTest {
protected:
    // Inserts one AGENZIE row through bound parameters, so code and name reach the engine as data;
    // calling it twice with the same code is how these tests provoke a key violation, and the
    // default name "X" is what the failure-hook test counts on.
    void addAgency(const std::string &code, const std::string &name = "X")
    {
        db->execute("INSERT INTO AGENZIE (OCOD, ORAG) VALUES (?, ?)", {code, name});
    }
};

// execute returns the number of rows affected: three inserted, the two with OCOD '01' updated,
// none deleted for an unknown code, then the remaining three deleted.
TEST_P(StatementTest, ExecuteReportsRowsAffected)
{
    EXPECT_EQ(db->execute("INSERT INTO PCOL (OCOD, CCOD) VALUES ('01', 'A'), ('01', 'B'), ('02', 'A')"), 3);
    EXPECT_EQ(db->execute("UPDATE PCOL SET CNOME = ? WHERE OCOD = ?", {"N", "01"}), 2);
    EXPECT_EQ(db->execute("DELETE FROM PCOL WHERE OCOD = ?", {"nessuna"}), 0);
    EXPECT_EQ(db->execute("DELETE FROM PCOL"), 3);
    EXPECT_THROW(db->execute("DELETE * FROM PCOL"), DbError);  // the old dialect is not ours
    // Two placeholders but only one bound value: the mismatch is expected to throw, not to run
    // with a missing value.
    EXPECT_THROW(db->execute("UPDATE PCOL SET CNOME = ? WHERE OCOD = ?", {"only one"}), DbError);
}

// inTransaction follows begin, commit and rollback; a rolled-back insert leaves the table empty,
// and a committed one stays.
TEST_P(StatementTest, RollbackUndoesAndCommitKeeps)
{
    db->begin();
    EXPECT_TRUE(db->inTransaction());
    addAgency("01");
    db->rollback();
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(count("FROM AGENZIE"), 0);

    db->begin();
    addAgency("02");
    db->commit();
    EXPECT_EQ(count("FROM AGENZIE"), 1);
    // No transaction is open after the commit, so ending one again throws either way.
    EXPECT_THROW(db->commit(), DbError);
    EXPECT_THROW(db->rollback(), DbError);
}

// Transaction acts as a scoped guard: the duplicate insert throws before commit, the guard's
// destructor undoes the first insert too, and the connection is left outside any transaction.
TEST_P(StatementTest, TransactionObjectRollsBackUnlessCommitted)
{
    try {
        Transaction tx(*db);
        addAgency("01");
        addAgency("01");  // duplicate key: the whole unit must go
        tx.commit();
    } catch (const DbError &) {
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(count("FROM AGENZIE"), 0);
    {
        Transaction tx(*db);
        addAgency("02");
        tx.commit();
        // A second commit on the same guard throws; leaving the block afterwards does not undo the
        // row already committed.
        EXPECT_THROW(tx.commit(), DbError);
    }
    EXPECT_EQ(count("FROM AGENZIE"), 1);
}

// Nested guards work as savepoints: the first inner guard ends without commit and takes only '02'
// with it, the second commits '03' into the outer unit, so after the outer commit only 01 and 03
// remain.
TEST_P(StatementTest, InnerRollbackUndoesOnlyTheInnerWork)
{
    Transaction outer(*db);
    addAgency("01");
    {
        Transaction inner(*db);
        addAgency("02");
    }  // inner rolled back
    {
        Transaction inner(*db);
        addAgency("03");
        inner.commit();
    }
    outer.commit();
    Recordset rs = db->open("SELECT OCOD FROM AGENZIE ORDER BY OCOD");
    std::vector<std::string> codes;
    for (; !rs.eof(); rs.moveNext())
        codes.push_back(rs.field("OCOD").toText());
    EXPECT_EQ(codes, (std::vector<std::string>{"01", "03"}));
}

// A failed statement undoes only itself: the inserts before and after it both commit, giving two
// rows.
TEST_P(StatementTest, FailingStatementInsideATransactionLeavesItUsable)
{
    Transaction tx(*db);
    addAgency("01");
    EXPECT_THROW(addAgency("01"), DbError);
    addAgency("02");  // PostgreSQL would refuse this after an error without statement rollback
    tx.commit();
    EXPECT_EQ(count("FROM AGENZIE"), 2);
}

// Fail statement n of a two-row unit for n = 1, 2, ... until it passes: after
// every failure the database is as before.
TEST_P(StatementTest, FailAtStatementHitsEachStatementInTurn)
{
    // Seed row '00' named 'X': after each failed unit the loop checks that it is still the only
    // row and still unchanged.
    addAgency("00");
    int n = 1;
    for (;; ++n) {
        // Arms the failure hook for the n-th statement of the unit that follows; the number of
        // passes checked below shows that the insert, the open and the write-back update each
        // count as one statement.
        db->failAtStatement(n);
        bool ok = false;
        try {
            Transaction tx(*db);
            addAgency("01");
            Recordset rs = db->open("SELECT * FROM AGENZIE WHERE OCOD = '00'", {}, {"AGENZIE", {"OCOD"}});
            rs.set("ORAG", "CAMBIATA");
            rs.update();
            tx.commit();
            ok = true;
            // Disarm after the clean run so the hook is not left armed for the statements that
            // follow.
            db->failAtStatement(0);
        } catch (const DbError &e) {
            // Every failure here must be the injected one, which carries code -2; any other code
            // means a real error.
            EXPECT_EQ(e.code(), -2) << e.what();
        }
        if (ok)
            break;
        // The guard rolled back: still only '00', with its name unchanged.
        EXPECT_EQ(count("FROM AGENZIE"), 1) << "after failing statement " << n;
        EXPECT_EQ(count("FROM AGENZIE WHERE ORAG = 'X'"), 1);
    }
    EXPECT_EQ(n, 4);  // insert, open, update all failed once; the fourth run has no failure
    EXPECT_EQ(count("FROM AGENZIE WHERE ORAG = 'CAMBIATA'"), 1);

    // Arming and then disarming at once leaves nothing pending: both plain inserts succeed, and
    // the table holds 00, 01, 09 and 10.
    db->failAtStatement(2);
    db->failAtStatement(0);  // off again
    addAgency("09");
    addAgency("10");
    EXPECT_EQ(count("FROM AGENZIE"), 4);
}

// Text a user may type, including attempts to change the statement.
const char *const kHostile[] = {
    "D'ANNUNZIO",
    "O''BRIEN",
    "\"VIRGOLETTE\"",
    "100%",
    "A_B",
    "x' OR '1'='1",
    "'; DROP TABLE AGENZIE; --",
    "back\\slash\\",
    "àèéìòù ÀÈÉÌÒÙ € ß",
    "riga1\r\nriga2",
    "?",
    "",
};

// Each hostile string, plus a 300-character value ending in a non-ASCII letter, is stored under
// code K<i> and found again through an equality parameter. Exactly one row must match and the text
// must come back unchanged, so quotes, wildcards and the lone '?' are neither interpreted nor
// taken as placeholders.
TEST_P(StatementTest, HostileTextIsStoredAndFoundAsData)
{
    std::vector<std::string> values(std::begin(kHostile), std::end(kHostile));
    values.push_back(std::string(300, 'Z') + "é");
    for (size_t i = 0; i < values.size(); ++i)
        addAgency("K" + std::to_string(i), values[i]);
    // A value that was run as SQL or split into extra rows would break this count.
    ASSERT_EQ(count("FROM AGENZIE"), static_cast<long long>(values.size()));

    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(values[i]);
        Recordset rs = db->open("SELECT OCOD, ORAG FROM AGENZIE WHERE ORAG = ?", {values[i]});
        // ASSERT rather than EXPECT, because the field reads below need a current row.
        ASSERT_EQ(rs.recordCount(), 1);
        EXPECT_EQ(rs.field("OCOD").toText(), "K" + std::to_string(i));
        EXPECT_EQ(rs.field("ORAG").toText(), values[i]);
    }
    // Through the recordset's write-back too.
    Recordset rs = db->open("SELECT * FROM AGENZIE WHERE OCOD = ?", {"K0"}, {"AGENZIE", {"OCOD"}});
    // The recordset's write-back builds its own UPDATE, so it gets the same text: it must land in
    // OINDI of K0 only, leaving every other row's OINDI Null.
    rs.set("OINDI", "x' OR '1'='1");
    rs.update();
    EXPECT_EQ(count("FROM AGENZIE WHERE OINDI = ?", {"x' OR '1'='1"}), 1);
    EXPECT_EQ(count("FROM AGENZIE WHERE OINDI IS NOT NULL"), 1);
}

// Long text is read in chunks of 2048 UTF-16 units; a character outside the
// BMP (two units) may straddle a chunk boundary.
TEST_P(StatementTest, LongTextSurvivesTheRoundTrip)
{
    // 9000 characters with every seventh one a two-byte 'è', so byte offsets and UTF-16 offsets
    // differ; 12000 more 'z' then follow, spanning many chunks, and "FINE" at the end shows up any
    // truncation.
    std::string text;
    for (int i = 0; i < 9000; ++i)
        text += (i % 7 == 0) ? "è" : "a";
    text.insert(2047, "😀");  // bytes, but it lands near the first chunk boundary in units too
    text += std::string(12000, 'z') + "FINE";
    db->execute("INSERT INTO REGAUI (OCOD, RPROG, RICAUI) VALUES ('01', 1, ?)", {text});
    Recordset rs = db->open("SELECT RICAUI FROM REGAUI");
    EXPECT_EQ(rs.field("RICAUI").toText(), text);
    // Slides the emoji across the 2048-unit boundary: after 2046 'q's it fills units 2046–2047 and
    // closes the first chunk, after 2047 it straddles the boundary, after 2048 it opens the second
    // chunk.
    for (int shift = 0; shift < 3; ++shift) {
        std::string t = std::string(2046 + shift, 'q') + "😀" + "coda";
        db->execute("UPDATE REGAUI SET RICAUI = ?", {t});
        EXPECT_EQ(db->open("SELECT RICAUI FROM REGAUI").field(0).toText(), t) << shift;
    }
}

// containsClause builds the WHERE fragment for a column and containsPattern turns typed text into
// its single bound parameter; together they must match %, _ and backslash literally, ignore case
// for accented letters too, and keep quotes as data.
TEST_P(StatementTest, ContainsClauseEscapesWildcardsAndIgnoresCase)
{
    const std::vector<std::string> names = {"100% CASA", "1000 CASE", "A_B", "AXB", "perché no",
                                            "L'ALBERO", "back\\slash", "Città Alta"};
    for (size_t i = 0; i < names.size(); ++i)
        addAgency("C" + std::to_string(i), names[i]);
    auto search = [&](const std::string &typed) {
        Recordset rs = db->open("SELECT ORAG FROM AGENZIE WHERE " + db->containsClause("ORAG") + " ORDER BY OCOD",
                                {Connection::containsPattern(typed)});
        std::vector<std::string> found;
        for (; !rs.eof(); rs.moveNext())
            found.push_back(rs.field("ORAG").toText());
        return found;
    };
    using V = std::vector<std::string>;
    // If % kept its wildcard meaning, "0%" would match "1000 CASE" too; only the literal percent
    // sign matches.
    EXPECT_EQ(search("0%"), (V{"100% CASA"}));
    // An unescaped _ stands for any one character and would match every row.
    EXPECT_EQ(search("_"), (V{"A_B"}));
    EXPECT_EQ(search("casa"), (V{"100% CASA"}));
    EXPECT_EQ(search("PERCHÉ"), (V{"perché no"}));
    EXPECT_EQ(search("CITTÀ"), (V{"Città Alta"}));
    EXPECT_EQ(search("l'al"), (V{"L'ALBERO"}));
    EXPECT_EQ(search("\\"), (V{"back\\slash"}));
    EXPECT_EQ(search("x' OR '1'='1"), (V{}));
    // Empty input leaves only wildcards in the pattern, so every row is found.
    EXPECT_EQ(search("").size(), names.size());
    // A column name that is not a plain identifier throws rather than being pasted into the SQL.
    EXPECT_THROW(db->containsClause("ORAG) OR (1=1"), DbError);
}

TEST_P(StatementTest, TablesAndColumnsAreListed)
{
    // Each of these tables is expected to exist on the engine; other tables may be listed too.
    std::vector<std::string> t = db->tables();
    for (const char *name : {"AGENZIE", "ANAGRAFE", "OPERAZIONI", "REGAUI", "TABELLE", "TBRIS", "PCOL",
                             "T_COMUNI", "T_COMUNICF", "TBTPI", "VNDDOCFAS"})
        EXPECT_NE(std::find(t.begin(), t.end(), name), t.end()) << name;
    // Column names match whatever their case.
    EXPECT_TRUE(db->hasColumn("REGAUI", "ricaui"));
    EXPECT_FALSE(db->hasColumn("REGAUI", "NOSUCH"));
    EXPECT_FALSE(db->hasColumn("NOSUCH", "OCOD"));
    // A table name that carries a second statement is answered false, not thrown.
    EXPECT_FALSE(db->hasColumn("REGAUI; DROP TABLE REGAUI", "OCOD"));
}

// dbKindName gives each engine's instance its readable test name.
INSTANTIATE_TEST_SUITE_P(Engines, StatementTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         veltest::dbKindName);

TEST(ConnectionTest, SqliteFileIsNeverCreatedUnlessAsked)
{
    // The pid in the name keeps concurrent test runs from sharing one file.
    std::string path = "/tmp/vel-db-missing-" + std::to_string(getpid()) + ".db";
    // openSqlite must refuse a missing file and must not create it.
    EXPECT_THROW(Connection::openSqlite(path), DbError);
    EXPECT_FALSE(std::filesystem::exists(path));
    {
        std::ofstream junk(path);
        junk << "not a database at all, just some text that is long enough to fill a header........";
    }
    // A file of plain text is refused too, rather than opened as a database.
    EXPECT_THROW(Connection::openSqlite(path), DbError);
    std::filesystem::remove(path);
}

// Puts a wrong password in two spellings into the connection string and checks that the error text
// contains neither. Without a configured PostgreSQL, a driver path that cannot load still makes
// the open fail.
TEST(ConnectionTest, ConnectionErrorsNeverShowThePassword)
{
    std::string conn = veltest::pgConnectionString();
    if (conn.empty())
        conn = "Driver=/nonexistent/driver.so;Server=127.0.0.1;Port=1;Database=x;Uid=u;Pwd=x";
    size_t pwd = conn.find("Pwd=");
    ASSERT_NE(pwd, std::string::npos);
    // Replaces everything from "Pwd=" on. The braced value contains a ';', so masking that stopped
    // at the first semicolon would leave part of it visible.
    conn = conn.substr(0, pwd) + "Pwd={Segreta;42};Password=Altra99";
    try {
        Connection::openOdbc(conn);
        FAIL() << "connected with a wrong password";
    } catch (const DbError &e) {
        std::string m = e.what();
        EXPECT_EQ(m.find("Segreta"), std::string::npos) << m;
        EXPECT_EQ(m.find("Altra99"), std::string::npos) << m;
    }
}

}  // namespace
