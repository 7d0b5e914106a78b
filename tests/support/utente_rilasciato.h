#pragma once
// The start of a program that plays one user in the tests of several users
// at once:
//
//   PROGRAM DATABASE SCHEMA TAG N RELEASE
//
// DATABASE is an SQLite file, or "pg" for the PostgreSQL server named by
// VEL_TEST_PG_CONNSTR (SCHEMA is then its search path). The program opens
// the database, then waits until the file RELEASE appears, so that two of
// them start at the same instant (support/due_processi.h starts them).
#include "platform/db/database.h"

#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

namespace veltest {

struct UtenteRilasciato {
    std::unique_ptr<vel::db::Connection> c;
    std::string tag;
    int n = 0;
};

// The connection, TAG and N once RELEASE exists; nullopt, with the reason on
// standard error, for wrong arguments or a database that does not open (the
// program then exits with 2). The program never outlives the test: it is
// stopped after 100 seconds.
inline std::optional<UtenteRilasciato> attendiRilascio(int argc, char **argv)
{
    if (argc != 6) {
        std::cerr << "uso: " << argv[0] << " DATABASE SCHEMA TAG N RILASCIO\n";
        return std::nullopt;
    }
    alarm(100);
    const std::string database = argv[1], schema = argv[2], rilascio = argv[5];
    UtenteRilasciato u;
    u.tag = argv[3];
    u.n = std::stoi(argv[4]);
    try {
        if (database == "pg") {
            const char *s = std::getenv("VEL_TEST_PG_CONNSTR");
            u.c = vel::db::Connection::openOdbc(s ? s : "");
            u.c->execute("SET search_path TO " + schema);
        } else {
            u.c = vel::db::Connection::openSqlite(database);
            u.c->execute("PRAGMA synchronous = OFF"); // a throwaway file
        }
    } catch (const std::exception &e) {
        std::cerr << e.what() << "\n";
        return std::nullopt;
    }
    while (!std::filesystem::exists(rilascio))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    return u;
}

} // namespace veltest
