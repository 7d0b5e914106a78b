// Opening and reading a 30,000-row customer snapshot, the size of a large
// agency's archive, on SQLite and on PostgreSQL through psqlODBC (the
// PostgreSQL case needs VEL_TEST_PG_CONNSTR: run through
// scripts/with-postgres.sh). Every field of every row is read.
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "support/file_bench.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

using namespace vel::db;

namespace {

constexpr int kRows = 30000;

// Inserts the 30,000 rows in one transaction, 50 rows to a statement with 18 parameters each:
// starts 1, 51, …, 29951 give 600 statements, the last also of 50 rows. The 18 values pushed for
// each row follow the column list in order.
void fill(Connection &c)
{
    Transaction tx(c);
    const int perStatement = 50;
    std::string tuple = "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    for (int start = 1; start <= kRows; start += perStatement) {
        std::string sql = "INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ATI, AIDT, ATP, ACF, ARAG, ASTATOE, VASTATOE, "
                          "ARLOCA, ARPR, ARINDI, ARCAP, ANASDT, ANASLOCA, ASEX, ADOCNUM) VALUES ";
        Params p;
        for (int i = start; i < start + perStatement && i <= kRows; ++i) {
            sql += (i == start ? "" : ", ") + tuple;
            std::string code = std::to_string(i);
            // Zero-pads the code to six digits, so 42 becomes "000042"; names and document numbers
            // reuse it.
            code.insert(0, 6 - code.size(), '0');
            // Every third row (i divisible by 3) is "PNF", the others "PF".
            p.insert(p.end(), {"01", i, code, "A", "20240115", i % 3 ? "PF" : "PNF", "RSSMRA80A01F205X",
                               "CLIENTE NUMERO " + code + " DELLA PROVA", "086", "ITALIA", "MILANO", "MI",
                               "VIA DELLE ROSE " + std::to_string(i % 200), "20100", "19800101", "MILANO", "M",
                               "AB" + code});
        }
        c.execute(sql, p);
    }
    tx.commit();
}

// Holds the connection and what must be removed with it: the SQLite file or the PostgreSQL schema.
struct Source {
    std::unique_ptr<Connection> db;
    std::string file, schema;
    ~Source()
    {
        // A failed DROP is swallowed so the destructor never throws during static teardown.
        try {
            if (db && !schema.empty())
                db->execute("DROP SCHEMA " + schema + " CASCADE");
        } catch (...) {
        }
        // The connection is closed before its file is removed.
        db.reset();
        if (!file.empty())
            std::filesystem::remove(file);
    }
};

Source *sqliteSource()
{
    // Built once, on the first case that asks for it; the process id in the file name keeps
    // simultaneous runs apart.
    static std::unique_ptr<Source> s = [] {
        auto src = std::make_unique<Source>();
        src->file = "/tmp/vel-bench-" + std::to_string(getpid()) + ".db";
        src->db = Connection::openSqlite(src->file, true);
        src->db->executeScript(velbench::scriptSchema());
        fill(*src->db);
        return src;
    }();
    return s.get();
}

Source *pgSource()
{
    const char *conn = std::getenv("VEL_TEST_PG_CONNSTR");
    // Returning before the static is reached means the PostgreSQL schema is created only when the
    // variable is set.
    if (!conn || !*conn)
        return nullptr;
    static std::unique_ptr<Source> s = [conn] {
        auto src = std::make_unique<Source>();
        src->db = Connection::openOdbc(conn);
        src->schema = "bench_" + std::to_string(getpid());
        src->db->execute("CREATE SCHEMA " + src->schema);
        // The schema script then creates its tables inside the new schema, which the destructor
        // drops whole.
        src->db->execute("SET search_path TO " + src->schema);
        src->db->executeScript(velbench::scriptSchema());
        fill(*src->db);
        return src;
    }();
    return s.get();
}

void readSnapshot(benchmark::State &state, Source *src)
{
    long long bytes = 0;
    for (auto _ : state) {
        Recordset rs = src->db->open("SELECT * FROM ANAGRAFE WHERE OCOD = ? ORDER BY ACOD", {"01"});
        // A short or long result stops the case rather than timing a partial read.
        if (rs.recordCount() != kRows) {
            state.SkipWithError("wrong row count");
            return;
        }
        const int n = rs.fieldCount();
        // Every field of every row is turned into text; summing the lengths, kept alive by
        // DoNotOptimize, stops the reads being optimised away.
        for (; !rs.eof(); rs.moveNext())
            for (int i = 0; i < n; ++i)
                bytes += static_cast<long long>(rs.field(i).toText().size());
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Snapshot30000_SQLite(benchmark::State &state) { readSnapshot(state, sqliteSource()); }

void BM_Snapshot30000_PostgreSQL(benchmark::State &state)
{
    Source *src = pgSource();
    if (!src) {
        state.SkipWithError("VEL_TEST_PG_CONNSTR not set: run through scripts/with-postgres.sh");
        return;
    }
    readSnapshot(state, src);
}

// The type-ahead: a prefix search from the first row of the open snapshot.
void BM_FindPrefixInSnapshot(benchmark::State &state)
{
    // Opened once; each round rewinds it, so the search always starts at the first row.
    Recordset rs = sqliteSource()->db->open("SELECT * FROM ANAGRAFE ORDER BY ARAG");
    int k = 0;
    for (auto _ : state) {
        rs.moveFirst();
        // k cycles through 0–899, giving prefixes "CLIENTE NUMERO 029000" to "…029899"; with
        // zero-padded codes, name order is code order, so each match lies near the end, about
        // 29,000 rows in.
        std::string prefix = "CLIENTE NUMERO 0" + std::to_string(29000 + (k++ % 900));
        benchmark::DoNotOptimize(rs.find("ARAG", "LIKE", Connection::startsWithPattern(prefix)));
    }
}

BENCHMARK(BM_Snapshot30000_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Snapshot30000_PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindPrefixInSnapshot)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
