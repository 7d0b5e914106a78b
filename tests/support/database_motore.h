#pragma once
// A new database with the program's tables for tests that run on both
// engines: an SQLite file, or a PostgreSQL schema of its own on the server
// named by VEL_TEST_PG_CONNSTR (scripts/with-postgres.sh).
#include "platform/db/database.h"
#include "platform/db/schema.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace veltest {

// On PostgreSQL a new schema named from `prefisso`, the process, a counter
// and the clock, made the search path, its name in `schema`; otherwise the
// SQLite file `fileSqlite`, with synchronous writes off (it is thrown away)
// and `schema` left empty. The tables come from data/schema/`fileSchema`
// (the program's own by default, or an older release's), in one
// transaction.
inline std::unique_ptr<vel::db::Connection> nuovoDatabase(bool postgres, const std::string &prefisso,
                                                          const std::string &fileSqlite, std::string &schema,
                                                          const std::string &fileSchema = "schema.sql")
{
    std::unique_ptr<vel::db::Connection> c;
    if (postgres) {
        c = vel::db::Connection::openOdbc(std::getenv("VEL_TEST_PG_CONNSTR"));
        static std::atomic<int> n{0};
        schema = prefisso + std::to_string(getpid()) + "_" + std::to_string(n++) + "_"
            + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000);
        c->execute("CREATE SCHEMA " + schema);
        c->execute("SET search_path TO " + schema);
    } else {
        schema.clear();
        c = vel::db::Connection::openSqlite(fileSqlite, true);
        c->execute("PRAGMA synchronous = OFF");
    }
    std::ifstream in(vel::db::defaultDataDir() + "/schema/" + fileSchema, std::ios::binary);
    std::ostringstream testo;
    testo << in.rdbuf();
    vel::db::Transaction t(*c);
    c->executeScript(testo.str());
    t.commit();
    return c;
}

// Another connection to the database nuovoDatabase made (another user's,
// another workstation's): to its schema on PostgreSQL, else to the SQLite
// file.
inline std::unique_ptr<vel::db::Connection> altraConnessione(const std::string &fileSqlite, const std::string &schema)
{
    if (schema.empty())
        return vel::db::Connection::openSqlite(fileSqlite);
    auto c = vel::db::Connection::openOdbc(std::getenv("VEL_TEST_PG_CONNSTR"));
    c->execute("SET search_path TO " + schema);
    return c;
}

// Drops the schema nuovoDatabase made, after undoing a transaction the test
// left open; nothing without a schema, and a failure is ignored.
inline void eliminaSchema(vel::db::Connection *c, const std::string &schema)
{
    if (!c || schema.empty())
        return;
    try {
        if (c->inTransaction())
            c->rollback();
        c->execute("DROP SCHEMA " + schema + " CASCADE");
    } catch (...) {
    }
}

// Every register and operation row, for before/after comparisons.
inline std::string fotografia(vel::db::Connection &c)
{
    std::string s;
    for (const char *sql :
         {"SELECT * FROM REGAUI ORDER BY OCOD, RPROG", "SELECT * FROM OPERAZIONI ORDER BY OCOD, OPROG"}) {
        auto rs = c.open(sql);
        for (; !rs.eof(); rs.moveNext()) {
            for (int i = 0; i < rs.fieldCount(); ++i)
                s += rs.field(i).toText() + "|";
            s += "\n";
        }
    }
    return s;
}

} // namespace veltest
