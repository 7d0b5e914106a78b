// The shared server goes away while a connection is open: stopped, started
// again, or left stopped. The cases stop and start the one PostgreSQL server
// of scripts/with-postgres.sh, so ctest runs them alone.
#include "common/errori.h"
#include "platform/db/database.h"
#include "support/installati.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// Passed unchanged to pg_ctl, so the spawned command inherits the test's own environment, PATH
// included, which posix_spawnp searches.
extern char **environ;

using vel::db::Connection;
using vel::db::DbError;

namespace {

// Gives "" for an unset variable, so every caller tests emptiness rather than a null pointer.
std::string env(const char *name)
{
    const char *v = std::getenv(name);
    return v ? v : "";
}

// Runs pg_ctl with the arguments, as the server's system user; true on success.
bool pgCtl(std::vector<std::string> args)
{
    std::vector<std::string> argv;
    // With VEL_TEST_PG_RUNAS set, the command becomes runuser -u <user> -- <pg_ctl> -D <data>
    // <args>; without it pg_ctl runs as the test's own user.
    if (!env("VEL_TEST_PG_RUNAS").empty())
        argv = {"runuser", "-u", env("VEL_TEST_PG_RUNAS"), "--"};
    argv.push_back(env("VEL_TEST_PG_CTL"));
    argv.insert(argv.end(), {"-D", env("VEL_TEST_PG_DATA")});
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char *> p;
    // The pointers point into argv's strings, which stay alive until the spawn returns.
    for (std::string &a : argv)
        p.push_back(a.data());
    p.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // Only standard output is silenced; pg_ctl's standard error still reaches the test's output.
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, p[0], &quiet, nullptr, p.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    // A command that cannot be started counts as a failed one.
    if (rc != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// -m fast ends the open sessions and -w waits until the server is down, so the connection under
// test is already broken when this returns.
bool stopServer() { return pgCtl({"-m", "fast", "-w", "stop"}); }
bool startServer()
{
    // -w with -t 30 waits up to thirty seconds for the server to accept connections; -l names the
    // log and -o passes the server's options.
    return pgCtl({"-l", env("VEL_TEST_PG_LOG"), "-w", "-t", "30", "-o", env("VEL_TEST_PG_OPTIONS"), "start"});
}

class ServerRestart : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (env("VEL_TEST_PG_CONNSTR").empty() || env("VEL_TEST_PG_CTL").empty())
            VEL_MANCA("PostgreSQL: no throwaway server of our own (scripts/with-postgres.sh)");
        // Example: process 4242, first case, clock remainder 123456 gives rs4242_0_123456; the
        // static counter keeps two cases of one process apart.
        static std::atomic<int> counter{0};
        schema_ = "rs" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" +
                  std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000);
        // The admin connection only creates the schema and is closed when SetUp ends.
        auto admin = Connection::openOdbc(env("VEL_TEST_PG_CONNSTR"));
        admin->execute("CREATE SCHEMA " + schema_);
        // The connection under test finds its tables again after reopening.
        db = Connection::openOdbc(env("VEL_TEST_PG_CONNSTR") + ";ConnSettings=SET search_path TO " + schema_);
        db->execute("CREATE TABLE T (K INTEGER PRIMARY KEY, V TEXT)");
        db->execute("INSERT INTO T (K, V) VALUES (?, ?)", {1, "UNO"});
    }

    // The server is started again first if a case left it stopped, so the drop can connect; a
    // failing drop is ignored.
    void TearDown() override
    {
        if (schema_.empty())
            return;
        // Only stop() clears the flag; restart() ends with the server up.
        if (!serverUp_)
            startServer();
        db.reset();
        try {
            Connection::openOdbc(env("VEL_TEST_PG_CONNSTR"))->execute("DROP SCHEMA " + schema_ + " CASCADE");
        } catch (...) {
        }
    }

    // ASSERT_TRUE inside a helper returns from the helper only, so the case goes on after a failed
    // stop or start.
    void restart()
    {
        ASSERT_TRUE(stopServer());
        ASSERT_TRUE(startServer());
    }
    void stop()
    {
        ASSERT_TRUE(stopServer());
        serverUp_ = false;
    }
    void start()
    {
        ASSERT_TRUE(startServer());
        serverUp_ = true;
    }

    // V of row k, read with a parameter (a statement the cache keeps).
    std::string value(int k) { return db->open("SELECT V FROM T WHERE K = ?", {k}).field(0).toText(); }
    // Unlike value(), a statement with no parameter.
    long long rows() { return db->open("SELECT COUNT(*) FROM T").field(0).toInt(); }

    std::unique_ptr<Connection> db;
    std::string schema_;
    bool serverUp_ = true;
};

// The first read after the restart meets the dead connection, and it still gets the row, so the
// read is run again on a reopened one.
TEST_F(ServerRestart, ReadAfterARestartReopensTheConnection)
{
    EXPECT_EQ(value(1), "UNO");
    restart();
    EXPECT_EQ(value(1), "UNO");
    EXPECT_EQ(rows(), 1);
    // The new connection waits for another's lock no longer than the first.
    EXPECT_EQ(db->open("SHOW lock_timeout").field(0).toText(), "5s");
    // The new connection keeps serving, statements kept or not.
    db->execute("INSERT INTO T (K, V) VALUES (?, ?)", {2, "DUE"});
    EXPECT_EQ(value(2), "DUE");
}

TEST_F(ServerRestart, WithTheServerDownTheErrorSaysSoAndALaterActionReconnects)
{
    EXPECT_EQ(value(1), "UNO");
    stop();
    // Both attempts fail the same way: a reconnection that fails does not change the error the
    // second time.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            value(1);
            ADD_FAILURE() << "a read with the server down";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.connectionLost()) << e.what();
            // What the user reads: our sentence, then the driver's words.
            const std::string testo = vel::errori::testo(e);
            // rfind with position 0 checks that the text starts with the sentence and a CRLF.
            EXPECT_EQ(testo.rfind(std::string(vel::errori::FraseConnessionePersa) + "\r\n", 0), 0u) << testo;
            EXPECT_NE(testo.find("08001"), std::string::npos) << testo;
        }
    }
    // If begin wrongly succeeds, the rollback keeps the connection from staying in a transaction.
    try {
        db->begin();
        ADD_FAILURE() << "a transaction with the server down";
        db->rollback();
    } catch (const DbError &e) {
        EXPECT_TRUE(e.connectionLost()) << e.what();
    }
    EXPECT_FALSE(db->inTransaction());
    start();
    EXPECT_EQ(value(1), "UNO");
}

// After a restart a write is not resent on a new connection: it fails, and rows() staying 1 shows
// it never reached the table.
TEST_F(ServerRestart, WriteOutsideATransactionIsNotRepeated)
{
    EXPECT_EQ(value(1), "UNO");
    restart();
    try {
        db->execute("INSERT INTO T (K, V) VALUES (?, ?)", {2, "DUE"});
        ADD_FAILURE() << "the write went through a broken connection";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.connectionLost()) << e.what();
    }
    // The next action has a connection again; the write is not there.
    EXPECT_EQ(rows(), 1);
    db->execute("INSERT INTO T (K, V) VALUES (?, ?)", {2, "DUE"});
    EXPECT_EQ(rows(), 2);
}

// Row 2 went in on the connection the restart broke, so it is lost; the Transaction's end closes
// the broken transaction and value(2) finds no row.
TEST_F(ServerRestart, TransactionBrokenHalfwayIsReportedAndLeavesNothing)
{
    EXPECT_EQ(value(1), "UNO");
    {
        vel::db::Transaction t(*db);
        db->execute("INSERT INTO T (K, V) VALUES (?, ?)", {2, "DUE"});
        restart();
        try {
            db->execute("INSERT INTO T (K, V) VALUES (?, ?)", {3, "TRE"});
            ADD_FAILURE() << "the transaction went on over a broken connection";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.connectionLost()) << e.what();
        }
        // Nothing of the transaction can go on, a read included.
        EXPECT_THROW(value(1), DbError);
        EXPECT_THROW(t.commit(), DbError);
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(value(2), "");
}

// The restart comes before begin, so the whole transaction, allocation lock included, runs on the
// reopened connection.
TEST_F(ServerRestart, TransactionStartedOnABrokenConnectionRunsOnANewOne)
{
    EXPECT_EQ(value(1), "UNO");
    restart();
    {
        vel::db::Transaction t(*db);
        db->lockAllocation("T", "01");
        db->execute("INSERT INTO T (K, V) VALUES (?, ?)", {2, "DUE"});
        db->execute("INSERT INTO T (K, V) VALUES (?, ?)", {3, "TRE"});
        t.commit();
    }
    EXPECT_EQ(rows(), 3);
}

} // namespace
