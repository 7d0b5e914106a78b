// Start-up until the main window is shown, on a database holding 30,000
// customers, 30,000 operations and 30,000 register rows plus a full
// municipality table:
//   - BM_AvvioDatabaseAggiornato: the everyday start (schema up to date);
//   - BM_PrimoAvvioDatabaseVecchio: the first start on a database of an
//     older release, with the four schema upgrades and their back-fills.
#include "common/dichiarazioni.h"
#include "mainwindow/f0.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "startup/avvio.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The number of customers, of operations and of register rows alike.
constexpr int Righe = 30000;
// The number of rows put in T_COMUNI.
constexpr int Comuni = 7904;

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string leggi(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Zero-padded six-digit code, e.g. 42 gives "000042".
std::string codice(int n)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06d", n);
    return buf;
}

// A database of one agency made from a schema file of the source tree.
void creaDatabase(const fs::path &file, const std::string &schemaFile)
{
    // Removing the old file first makes every call start from an empty database.
    fs::remove(file);
    auto c = vel::db::Connection::openSqlite(file.string(), true);
    c->executeScript(leggi(fs::path(VEL_BENCH_SOURCE_DIR) / "data" / "schema" / schemaFile));
    // One transaction for all the inserts, which keeps building 90,000 rows short.
    vel::db::Transaction t(*c);
    for (int i = 1; i <= Comuni; ++i)
        c->execute("INSERT INTO T_COMUNI (COMUNE, CAP, PRO, CAB) VALUES (?, ?, ?, ?)",
                   {"COMUNE " + std::to_string(i), "00100", "RM", codice(i)});
    c->execute("INSERT INTO AGENZIE (OCOD, ORAG) VALUES ('A1', 'AGENZIA IMMOBILIARE')");
    // Every third customer (i divisible by 3) gets "FIRMATARIO" in ACDFIRD; the others leave it
    // empty.
    for (int i = 1; i <= Righe; ++i)
        c->execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG, ACDFIRD, ARLOCA, AIDT) "
                   "VALUES ('A1', ?, ?, ?, ?, 'ROMA', '20200101')",
                   {i, codice(i), "CLIENTE NUMERO " + std::to_string(i), i % 3 ? "" : "FIRMATARIO"});
    for (int i = 1; i <= Righe; ++i) {
        // Day and counter of the day: one number per row, as the program
        // gives them.
        char num[8];
        // "21", the day (1 to 365) as three digits, then the counter of the day (1 to 99) as two:
        // i = 1 gives "2100101", i = 100 gives "2100201"; numbers only repeat after 36,135 rows,
        // more than Righe.
        std::snprintf(num, sizeof num, "21%03d%02d", (i - 1) / 99 % 365 + 1, (i - 1) % 99 + 1);
        // One seller and two buyers per operation: for i = 1 the buyers are |030000 and |000008.
        c->execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPDATA, OPNUM, OPNATURA, OPSCOPO, OPDES, OPCDV, "
                   "OPCDC, OPAUIDATA) VALUES ('A1', ?, '20210315', ?, 'V', 'ABIT', ?, ?, ?, '20210316')",
                   {i, std::string(num), "Vendita immobile " + std::to_string(i), "|" + codice(i),
                    "|" + codice(Righe + 1 - i) + "|" + codice((i * 7) % Righe + 1)});
        // Each register row repeats its operation's number, in state '0'.
        c->execute("INSERT INTO REGAUI (OCOD, RPROG, RNUM, RDT, RDTI, RCAU, RIMP, RTMP, RPRA, RCDV, RCDC, RCS) "
                   "VALUES ('A1', ?, ?, '20210316', '20210315', 'AA', ?, 'B', '1', ?, ?, '0')",
                   {i, std::string(num), 1000.0 + i * 0.5, "|" + codice(i), "|" + codice(Righe + 1 - i)});
    }
    t.commit();
}

// A unique temporary home for one benchmark: mkdtemp fills the XXXXXX in place (hence the writable
// string), the environment points the program's folders into it, and the destructor deletes it.
class Cartella {
public:
    Cartella()
    {
        std::string modello = (fs::temp_directory_path() / "vel-bench-startup-XXXXXX").string();
        root = mkdtemp(modello.data());
        setenv("VEL_HOME", root.c_str(), 1);
        setenv("PUBLIC", (root / "public").c_str(), 1);
        setenv("PROGRAMDATA", (root / "programdata").c_str(), 1);
        fs::create_directories(root / "DataBase");
        // The configuration is written with CRLF line ends.
        std::ofstream(root / "configurazione.ini") << "[opzioni]\r\nTipoDb=M\r\n";
    }
    ~Cartella()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root;
};

// One start: state from scratch, start-up, main window shown, then closed.
void avvia(benchmark::State &state)
{
    // Globals are reset so every start begins from scratch; a failed start skips the benchmark
    // with the last message box's text.
    vel::resetDichiarazioni();
    vel::ScriptedMessages msg;
    if (!vel::startup::Main()) {
        state.SkipWithError(("start-up failed: " + msg.lastText()).c_str());
        return;
    }
    // Lets the pending show and paint events run before the main window is deleted.
    QApplication::processEvents();
    delete vel::F0::istanza();
}

// The database is built once, before the loop, so each start finds the same up-to-date file.
void BM_AvvioDatabaseAggiornato(benchmark::State &state)
{
    Cartella cartella;
    creaDatabase(cartella.root / "DataBase" / "VEL.db", "schema.sql");
    for (auto _ : state)
        avvia(state);
    vel::resetDichiarazioni();
}
BENCHMARK(BM_AvvioDatabaseAggiornato)->Unit(benchmark::kMillisecond);

void BM_PrimoAvvioDatabaseVecchio(benchmark::State &state)
{
    Cartella cartella;
    const fs::path modello = cartella.root / "vecchio.db";
    const fs::path file = cartella.root / "DataBase" / "VEL.db";
    creaDatabase(modello, "sqlite-old.sql");
    // The old database is copied back over the working file with timing paused, so every iteration
    // is a first start that runs the upgrades again.
    for (auto _ : state) {
        state.PauseTiming();
        vel::resetDichiarazioni();
        fs::copy_file(modello, file, fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        avvia(state);
    }
    vel::resetDichiarazioni();
}
BENCHMARK(BM_PrimoAvvioDatabaseVecchio)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Offscreen unless the caller chose a platform; XDG_RUNTIME_DIR is set only when missing.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!std::getenv("XDG_RUNTIME_DIR"))
        setenv("XDG_RUNTIME_DIR", "/tmp", 0);
    // The application object has to exist before any benchmark creates a window.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
