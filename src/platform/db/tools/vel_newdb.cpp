// vel-newdb: makes a new VEL database with its schema and reference rows.
//
//   vel-newdb --engine sqlite --file PATH [--data DIR]
//   vel-newdb --engine odbc --connect "CONNECTION STRING" [--data DIR]
//
// An SQLite file that already exists is never touched; an ODBC database that
// already holds VEL's tables is refused. The data folder (schema/, seed/)
// defaults to the one of the source tree.
#include "platform/db/schema.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "Uso: vel-newdb --engine sqlite --file PERCORSO [--data CARTELLA]\n"
                 "     vel-newdb --engine odbc --connect \"STRINGA DI CONNESSIONE\" [--data CARTELLA]\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    std::string engine, file, connect, data = vel::db::defaultDataDir();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc)
            return usage();
        std::string value = argv[++i];
        if (arg == "--engine")
            engine = value;
        else if (arg == "--file")
            file = value;
        else if (arg == "--connect")
            connect = value;
        else if (arg == "--data")
            data = value;
        else
            return usage();
    }

    namespace fs = std::filesystem;
    if (engine == "sqlite") {
        if (file.empty() || !connect.empty())
            return usage();
        std::error_code ec;
        if (fs::exists(fs::symlink_status(file, ec))) {
            std::fprintf(stderr, "vel-newdb: %s esiste già: non viene sovrascritto.\n", file.c_str());
            return 1;
        }
        try {
            {
                auto c = vel::db::Connection::openSqlite(file, true);
                vel::db::createDatabase(*c, data);
            }
            std::printf("Database creato: %s\n", file.c_str());
            return 0;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "vel-newdb: %s\n", e.what());
            fs::remove(file, ec);  // the file we began; nothing of value in it
            return 1;
        }
    }
    if (engine == "odbc") {
        if (connect.empty() || !file.empty())
            return usage();
        try {
            auto c = vel::db::Connection::openOdbc(connect);
            vel::db::createDatabase(*c, data);
            std::printf("Database creato.\n");
            return 0;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "vel-newdb: %s\n", e.what());
            return 1;
        }
    }
    return usage();
}
