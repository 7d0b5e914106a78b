// The allocation lock: a second connection that asks for the same table and
// agency waits until the first transaction ends; on PostgreSQL another
// agency or table does not wait (SQLite has one write lock per file).
#include "db_fixture.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace veltest {

// The second connection reaches the same data as db: on PostgreSQL the case's schema, on SQLite
// the same file.
class AllocationTest : public DbTest {
protected:
    std::unique_ptr<vel::db::Connection> second()
    {
        if (postgres()) {
            auto c = vel::db::Connection::openOdbc(pgConnectionString());
            c->execute("SET search_path TO " + schema);
            // Without this timeout, a wait that never ends would hang the test forever.
            c->execute("SET lock_timeout = '5s'"); // a wrong wait fails instead of hanging
            return c;
        }
        return vel::db::Connection::openSqlite(folder + "/test.db");
    }
};

// lockAllocation outside a transaction throws DbError.
TEST_P(AllocationTest, OnlyInsideATransaction)
{
    EXPECT_THROW(db->lockAllocation("ANAGRAFE", "01"), vel::db::DbError);
    vel::db::Transaction t(*db);
    EXPECT_NO_THROW(db->lockAllocation("ANAGRAFE", "01"));
    t.commit();
}

TEST_P(AllocationTest, SecondConnectionWaitsForTheSameTableAndAgency)
{
    db->execute("CREATE TABLE K (OCOD TEXT, N INTEGER)");
    auto other = second();
    // On SQLite every case waits, because the first connection's write lock covers the whole file.
    struct Case {
        const char *name;
        const char *table, *agency;
        bool waits;
    } cases[] = {
        {"SameTableAndAgency", "K", "01", true},
        {"NameInOtherCase", "k", "01", true},
        {"OtherAgency", "K", "02", !postgres()},
        {"OtherTable", "J", "01", !postgres()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // done is atomic because the main thread reads it while the thread may write it; seen is
        // read only after join.
        std::atomic<bool> done{false};
        long long seen = -1;
        vel::db::Transaction t(*db);
        // Each case starts with K/01 locked and an uncommitted row that the other connection can
        // only see once it is committed.
        db->lockAllocation("K", "01");
        db->execute("INSERT INTO K (OCOD, N) VALUES ('01', 1)");
        std::thread user([&] {
            vel::db::Transaction t2(*other);
            other->lockAllocation(c.table, c.agency);
            seen = other->open("SELECT COUNT(*) AS \"N\" FROM K").field("N").toInt();
            t2.commit();
            done = true;
        });
        // A thread that is not done after 300 ms counts as waiting; cases that must not wait are
        // joined at once.
        std::this_thread::sleep_for(std::chrono::milliseconds(c.waits ? 300 : 0));
        if (c.waits) {
            EXPECT_FALSE(done) << "did not wait";
            t.commit();
            user.join();
            EXPECT_EQ(seen, 1) << "the waiting transaction must see the row committed before it";
        } else {
            user.join();
            // Zero rows: the thread did not wait, and the insert was not yet committed.
            EXPECT_EQ(seen, 0);
            t.commit();
        }
        // Runs outside any transaction, emptying K before the next case.
        db->execute("DELETE FROM K");
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, AllocationTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         dbKindName);

}  // namespace veltest
