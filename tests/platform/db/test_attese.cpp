// Nothing waits for another connection for ever: a statement that finds a
// row, a key, an allocation or the database held by another connection's
// open transaction gives up after the busy timeout (SQLite's busy timeout,
// PostgreSQL's lock_timeout, which every connection gets, a reopened one
// too) with DbError::Kind::Busy; its transaction rolls back and nothing of
// it is written. Once the other transaction ends, the same work goes
// through.
#include "db_fixture.h"

#include <chrono>
#include <functional>
#include <unistd.h>

namespace veltest {

class AtteseTest : public DbTest {
protected:
    // Another workstation's connection, with the program's own settings.
    std::unique_ptr<vel::db::Connection> altra()
    {
        if (postgres()) {
            auto c = vel::db::Connection::openOdbc(pgConnectionString());
            c->execute("SET search_path TO " + schema);
            return c;
        }
        return vel::db::Connection::openSqlite(folder + "/test.db");
    }
    std::string righe()
    {
        std::string s;
        for (auto rs = db->open("SELECT K, V FROM T ORDER BY K"); !rs.eof(); rs.moveNext())
            s += rs.field(0).toText() + "=" + rs.field(1).toText() + ";";
        return s;
    }
};

TEST_P(AtteseTest, AWaitForAnotherConnectionsLockEndsAfterTheBusyTimeout)
{
    if (postgres()) {
        EXPECT_EQ(db->open("SHOW lock_timeout").field(0).toText(), "5s");
    }
    db->execute("CREATE TABLE T (K INTEGER PRIMARY KEY, V VARCHAR(20))");
    db->execute("INSERT INTO T (K, V) VALUES (1, 'UNO')");
    auto altro = altra();
    const std::string perAggiornare = postgres() ? " FOR UPDATE" : "";
    struct Caso {
        const char *nome;
        std::function<void(vel::db::Connection &)> trattiene;  // the other's work, left uncommitted
        std::function<void(vel::db::Connection &)> fa;         // ours, in one transaction
        std::string dopo;                                      // T once ours went through
    } casi[] = {
        {"RowSavedByBoth", [](auto &c) { c.execute("UPDATE T SET V = 'ALTRO' WHERE K = 1"); },
         [](auto &c) {
             c.execute("INSERT INTO T (K, V) VALUES (3, 'TRE')");
             c.execute("UPDATE T SET V = 'MIO' WHERE K = 1");
         },
         "1=MIO;3=TRE;"},
        {"RowReadToBeSaved", [&](auto &c) { c.open("SELECT * FROM T WHERE K = 1" + perAggiornare); },
         [&](auto &c) {
             c.execute("INSERT INTO T (K, V) VALUES (3, 'TRE')");
             c.open("SELECT * FROM T WHERE K = 1" + perAggiornare);
             c.execute("UPDATE T SET V = 'MIO' WHERE K = 1");
         },
         "1=MIO;3=TRE;"},
        {"RowDeleted", [](auto &c) { c.execute("UPDATE T SET V = 'ALTRO' WHERE K = 1"); },
         [](auto &c) {
             c.execute("INSERT INTO T (K, V) VALUES (3, 'TRE')");
             c.execute("DELETE FROM T WHERE K = 1");
         },
         "3=TRE;"},
        {"KeyTakenByBoth", [](auto &c) { c.execute("INSERT INTO T (K, V) VALUES (2, 'ALTRO')"); },
         [](auto &c) {
             c.execute("INSERT INTO T (K, V) VALUES (3, 'TRE')");
             c.execute("INSERT INTO T (K, V) VALUES (2, 'MIO')");
         },
         "1=UNO;2=MIO;3=TRE;"},
        {"Allocation", [](auto &c) { c.lockAllocation("T", "01"); },
         [](auto &c) {
             c.lockAllocation("T", "01");
             c.execute("INSERT INTO T (K, V) VALUES (3, 'TRE')");
         },
         "1=UNO;3=TRE;"},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.nome);
        db->execute("DELETE FROM T");
        db->execute("INSERT INTO T (K, V) VALUES (1, 'UNO')");
        altro->begin();
        k.trattiene(*altro);
        try {
            vel::db::Transaction t(*db);
            k.fa(*db);
            t.commit();
            ADD_FAILURE() << "went through while the other connection held the lock";
        } catch (const vel::db::DbError &e) {
            EXPECT_EQ(e.kind(), vel::db::DbError::Kind::Busy) << e.what();
            if (postgres()) {
                EXPECT_EQ(e.sqlState(), "55P03") << e.what();
            }
        }
        EXPECT_FALSE(db->inTransaction());
        EXPECT_EQ(righe(), "1=UNO;");
        altro->rollback();
        {
            vel::db::Transaction t(*db);
            k.fa(*db);
            t.commit();
        }
        EXPECT_EQ(righe(), k.dopo);
    }
}

// A read made in passing (NoLockWait) does not wait for a table another
// connection holds: it fails at once with Busy, and the connection's usual
// wait is back once it ends, for reads and writes alike.
TEST_P(AtteseTest, AReadMadeInPassingDoesNotWaitAndTheUsualWaitComesBack)
{
    db->execute("CREATE TABLE T (K INTEGER PRIMARY KEY, V VARCHAR(20))");
    db->execute("INSERT INTO T (K, V) VALUES (1, 'UNO')");
    const auto attesa = [&] {
        return postgres() ? db->open("SHOW lock_timeout").field(0).toText()
                          : db->open("PRAGMA busy_timeout").field(0).toText();
    };
    const std::string solita = postgres() ? "5s" : "5000";
    auto altro = altra();
    if (postgres()) {
        altro->begin();
        altro->execute("LOCK TABLE T IN ACCESS EXCLUSIVE MODE");
    } else {
        altro->execute("BEGIN EXCLUSIVE");
    }
    {
        const vel::db::NoLockWait subito(*db);
        try {
            db->open("SELECT V FROM T WHERE K = 1");
            ADD_FAILURE() << "read the table another connection holds";
        } catch (const vel::db::DbError &e) {
            EXPECT_EQ(e.kind(), vel::db::DbError::Kind::Busy) << e.what();
        }
    }
    if (postgres()) {
        altro->rollback();
    } else {
        altro->execute("ROLLBACK");
    }
    EXPECT_EQ(attesa(), solita);
    {
        const vel::db::NoLockWait subito(*db);
        EXPECT_EQ(attesa(), postgres() ? "1ms" : "0");
        EXPECT_EQ(db->open("SELECT V FROM T WHERE K = 1").field(0).toText(), "UNO");
    }
    EXPECT_EQ(attesa(), solita);
}

// Two archives kept in two schemas of one PostgreSQL database: an
// allocation in one never waits for the other's (nor fails once the lock
// timeout is over).
TEST(AtteseSchemi, AnotherSchemasAllocationNeverWaits)
{
    VEL_RICHIEDI_POSTGRES();
    const std::string base = "sc" + std::to_string(getpid()) + "_"
        + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000);
    auto uno = vel::db::Connection::openOdbc(pgConnectionString());
    auto due = vel::db::Connection::openOdbc(pgConnectionString());
    for (const char *s : {"_uno", "_due"})
        uno->execute("CREATE SCHEMA " + base + s);
    uno->execute("SET search_path TO " + base + "_uno");
    due->execute("SET search_path TO " + base + "_due");
    {
        vel::db::Transaction t1(*uno);
        uno->lockAllocation("ANAGRAFE", "01");
        vel::db::Transaction t2(*due);
        EXPECT_NO_THROW(due->lockAllocation("ANAGRAFE", "01"));
        t2.commit();
        t1.commit();
    }
    for (const char *s : {"_uno", "_due"})
        uno->execute("DROP SCHEMA " + base + s + " CASCADE");
}

INSTANTIATE_TEST_SUITE_P(Engines, AtteseTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL), dbKindName);

}  // namespace veltest
