// Backup and restore of an agency of 30,000 customers, 30,000 operations and
// 30,000 register rows on SQLite, plain and scrambled. The rows are as
// varied as an agency's (support/dati_vari.h): names with apostrophes and
// accents, a fifth companies with signatory and owners, operations with
// several sellers and buyers, register rows with their causals, amounts,
// dates and payment means. The database file is left in VEL_BENCH_DIR
// (default /tmp) as bench-backup.db, so the same data can be compared with
// the sqlite3 tool's .dump and reload.
//
// BM_BackupRipristino_vs_sqlite3 runs, in every round, our backup and
// restore and the sqlite3 tool's .dump of the same database file and its
// reload into a new file, and reports each of ours against its own peer
// (ours / sqlite3; 1 is parity): the backup against the dump
// (ratio_backup), the restore against the reload (ratio_ripristino). A sum
// of the two would let a restore faster than its reload hide a backup
// slower than its dump. The reload runs with the page cache our connection
// uses (32 MiB).
#include "agencies/backup.h"
#include "common/dichiarazioni.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/settings.h"
#include "support/dati_vari.h"
#include "support/file_bench.h"
#include "support/pari.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

namespace S = vel::Salvataggio;
constexpr int Righe = 30000;

vel::db::Connection &database()
{
    static std::unique_ptr<vel::db::Connection> c = [] {
        const auto file = velbench::cartellaBench() / "bench-backup.db";
        std::filesystem::remove(file);
        auto conn = vel::db::Connection::openSqlite(file.string(), true);
        vel::db::Transaction t(*conn);
        conn->executeScript(velbench::scriptSchema());
        conn->execute("INSERT INTO AGENZIE (OCOD, ORAG, OCF, OPWD) VALUES ('01', 'AGENZIA DI PROVA', 'X', '')");
        namespace V = velbench::vari;
        std::mt19937 g(20211125);
        const V::Clienti clienti = V::inserisciClienti(*conn, "01", Righe, g);
        const auto operazioni = V::inserisciOperazioni(*conn, "01", Righe, clienti, g);
        V::inserisciRegistrazioni(*conn, "01", Righe, operazioni, clienti, g);
        t.commit();
        return conn;
    }();
    return *c;
}

void BM_Backup(benchmark::State &state)
{
    auto &c = database();
    const bool cripta = state.range(0) != 0;
    const auto file = velbench::cartellaBench() / "bench-backup.VEL";
    long righe = 0;
    for (auto _ : state)
        righe = S::ScriviBackup(c, "01", file, S::SeparatoreNormale, cripta);
    state.counters["righe"] = static_cast<double>(righe);
    state.counters["byte"] = static_cast<double>(std::filesystem::file_size(file));
}
BENCHMARK(BM_Backup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Ripristino(benchmark::State &state)
{
    auto &c = database();
    const bool cripta = state.range(0) != 0;
    const auto file = velbench::cartellaBench() / "bench-ripristino.VEL";
    S::ScriviBackup(c, "01", file, S::SeparatoreNormale, cripta);
    std::string motivo;
    const auto h = S::LeggiIntestazione(file, &motivo);
    if (!h) {
        state.SkipWithError(motivo.c_str());
        return;
    }
    for (auto _ : state) {
        const S::EsitoRipristino e = S::Ripristina(c, file, *h);
        if (!e.ok) {
            state.SkipWithError(e.causa.c_str());
            return;
        }
    }
}
BENCHMARK(BM_Ripristino)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BackupRipristino_vs_sqlite3(benchmark::State &state)
{
    auto &c = database();
    if (!velbench::disponibile("sqlite3")) {
        state.SkipWithError("sqlite3 not installed");
        return;
    }
    const bool cripta = state.range(0) != 0;
    const auto file = velbench::cartellaBench() / "bench-confronto.VEL";
    const std::string db = (velbench::cartellaBench() / "bench-backup.db").string();
    const std::string dump = (velbench::cartellaBench() / "bench-confronto.sql").string();
    const std::string ricaricato = (velbench::cartellaBench() / "bench-confronto-ricaricato.db").string();
    double nostroBackup = 0, nostroRipristino = 0, dumpT = 0, reloadT = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        S::ScriviBackup(c, "01", file, S::SeparatoreNormale, cripta);
        const double tb = velbench::secondiDa(t0);
        std::string motivo;
        const auto h = S::LeggiIntestazione(file, &motivo);
        if (!h) {
            state.SkipWithError(motivo.c_str());
            return;
        }
        t0 = std::chrono::steady_clock::now();
        const S::EsitoRipristino e = S::Ripristina(c, file, *h);
        const double tr = velbench::secondiDa(t0);
        if (!e.ok) {
            state.SkipWithError(e.causa.c_str());
            return;
        }
        t0 = std::chrono::steady_clock::now();
        const bool dumpOk = velbench::esegui({"sqlite3", db, ".output " + dump, ".dump"});
        const double td = velbench::secondiDa(t0);
        std::filesystem::remove(ricaricato);
        t0 = std::chrono::steady_clock::now();
        // With the page cache our connection uses (32 MiB), not the tool's default.
        const bool reloadOk = velbench::esegui({"sqlite3", ricaricato, "PRAGMA cache_size = -32768", ".read " + dump});
        const double tl = velbench::secondiDa(t0);
        if (!dumpOk || !reloadOk) {
            state.SkipWithError("sqlite3 .dump or reload failed");
            return;
        }
        nostroBackup += tb;
        nostroRipristino += tr;
        dumpT += td;
        reloadT += tl;
        state.SetIterationTime(tb + tr);
    }
    const double n = double(state.iterations());
    state.counters["backup_ms"] = nostroBackup * 1000 / n;
    state.counters["ripristino_ms"] = nostroRipristino * 1000 / n;
    state.counters["sqlite3_dump_ms"] = dumpT * 1000 / n;
    state.counters["sqlite3_reload_ms"] = reloadT * 1000 / n;
    state.counters["ratio_backup"] = nostroBackup / dumpT;
    state.counters["ratio_ripristino"] = nostroRipristino / reloadT;
    state.SetLabel(cripta ? "cifrato" : "normale");
    std::filesystem::remove(ricaricato);
    std::filesystem::remove(dump);
}
BENCHMARK(BM_BackupRipristino_vs_sqlite3)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
