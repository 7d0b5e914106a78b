#pragma once
// What the window benchmarks share: a new database (schema and reference
// rows) in a temporary folder as the shared connection, and a main that
// runs the benchmarks under an offscreen QApplication.
#include "common/dichiarazioni.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace velbench {

class DatabaseBench {
public:
    // The folder is "vel-bench-<nome>-" and six random characters.
    explicit DatabaseBench(const std::string &nome)
    {
        std::string modello = (std::filesystem::temp_directory_path() / ("vel-bench-" + nome + "-XXXXXX")).string();
        if (!mkdtemp(modello.data()))
            throw std::runtime_error("mkdtemp failed: " + modello);
        cartella_ = modello;
        auto &d = vel::dich();
        d.Conn = vel::db::Connection::openSqlite((cartella_ / "VEL.db").string(), true);
        vel::db::createDatabase(*d.Conn);
    }
    ~DatabaseBench()
    {
        vel::resetDichiarazioni();
        std::error_code ec;
        std::filesystem::remove_all(cartella_, ec);
    }
    DatabaseBench(const DatabaseBench &) = delete;
    DatabaseBench &operator=(const DatabaseBench &) = delete;

    vel::db::Connection &db() { return *vel::dich().Conn; }

private:
    std::filesystem::path cartella_;
};

// The body of main: every benchmark asked for on the command line, with the
// windows drawn offscreen.
inline int eseguiBenchmark(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace velbench
