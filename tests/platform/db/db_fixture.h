#pragma once
// Every data-layer case runs on SQLite and, when VEL_TEST_PG_CONNSTR names a
// PostgreSQL server (scripts/with-postgres.sh sets it), on PostgreSQL through
// psqlODBC. Each PostgreSQL case works in a schema of its own, dropped at the
// end, so cases may run in parallel on one database.
#include "platform/db/database.h"
#include "platform/db/schema.h"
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

enum class DbKind { SQLite, PostgreSQL };

inline std::string dbKindName(const ::testing::TestParamInfo<DbKind> &info)
{
    return info.param == DbKind::SQLite ? "SQLite" : "PostgreSQL";
}

inline std::string pgConnectionString()
{
    const char *s = std::getenv("VEL_TEST_PG_CONNSTR");
    return s ? s : "";
}

inline std::string readText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class DbTest : public ::testing::TestWithParam<DbKind> {
protected:
    void SetUp() override
    {
        if (GetParam() == DbKind::PostgreSQL) {
            if (pgConnectionString().empty())
                VEL_MANCA("PostgreSQL: VEL_TEST_PG_CONNSTR not set (scripts/with-postgres.sh)");
            db = vel::db::Connection::openOdbc(pgConnectionString());
            static std::atomic<int> counter{0};
            schema = "t" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" +
                     std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000);
            db->execute("CREATE SCHEMA " + schema);
            db->execute("SET search_path TO " + schema);
        } else {
            char templ[] = "/tmp/vel-db-XXXXXX";
            folder = mkdtemp(templ);
            db = vel::db::Connection::openSqlite(folder + "/test.db", true);
            db->execute("PRAGMA synchronous = OFF");  // a throwaway file: no need to wait for the disk
        }
    }

    void TearDown() override
    {
        if (db && !schema.empty()) {
            try {
                if (db->inTransaction())
                    db->rollback();
                db->execute("DROP SCHEMA " + schema + " CASCADE");
            } catch (...) {
            }
        }
        db.reset();
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }

    bool postgres() const { return GetParam() == DbKind::PostgreSQL; }

    // The program's tables, without reference rows.
    void createSchema()
    {
        std::string file = vel::db::defaultDataDir() + "/schema/schema.sql";
        vel::db::Transaction tx(*db);
        db->executeScript(readText(file));
        tx.commit();
    }

    long long count(const std::string &sqlFromWhere, const vel::db::Params &p = {})
    {
        auto rs = db->open("SELECT COUNT(*) AS \"N\" " + sqlFromWhere, p);
        return rs.field("N").toInt();
    }

    std::unique_ptr<vel::db::Connection> db;
    std::string folder;
    std::string schema;
};

// A case that starts from the program's tables.
class SchemaDbTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        createSchema();
    }
};

}  // namespace veltest
