// Imports of an agency with 30,000 customers and 30,000 register rows (one
// registration each) from a Nuva database, and of 30,000 customers with
// their due-diligence rows and 30,000 registrations from a Vondema database,
// into a new SQLite target. The sources are SQLite files made once in
// VEL_BENCH_DIR (default /tmp); each iteration starts from a fresh target.
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "support/file_bench.h"
#include "utilities/importazioni.h"
#include "utilities/sorgente.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace u = vel::utilita;
constexpr int Righe = 30000;

std::string codice(int i)
{
    std::string s = std::to_string(i);
    return std::string(6 - s.size(), '0') + s;
}

std::string data(int i)
{
    const int giorno = 1 + i % 28, mese = 1 + (i / 28) % 12;
    return (giorno < 10 ? "0" : "") + std::to_string(giorno) + (mese < 10 ? "/0" : "/") + std::to_string(mese)
           + "/2023";
}

// The columns an import reads that the rows above leave out, added empty
// (a source must hold every column the import reads).
void completaColonne(vel::db::Connection &c, const char *tabella, std::initializer_list<const char *> colonne)
{
    for (const char *x : colonne) {
        if (!c.hasColumn(tabella, x))
            c.execute(std::string("ALTER TABLE ") + tabella + " ADD COLUMN " + x + " TEXT");
    }
}

const std::filesystem::path &sorgenteNuva()
{
    static const std::filesystem::path file = [] {
        const auto f = velbench::cartellaBench() / "bench-utilities-nuva.db";
        std::filesystem::remove(f);
        auto c = vel::db::Connection::openSqlite(f.string(), true);
        c->executeScript(
            "CREATE TABLE OPE (OCOD TEXT, ORAG TEXT, OPIVA TEXT, OCF TEXT, OINDI TEXT, OCAP TEXT, OLOCA TEXT, "
            "OPR TEXT);"
            "CREATE TABLE ANAPO (OCOD TEXT, APROG INTEGER, ACOD TEXT, ACS TEXT, ATI TEXT, ATP TEXT, ARAG TEXT, "
            "ACF TEXT, ARLOCA TEXT, ARINDI TEXT, ANASDT TEXT, ADOCDT TEXT, AIDT TEXT, ASEX TEXT);"
            "CREATE TABLE REGPO (OCOD TEXT, RPROG INTEGER, RNUM TEXT, RDT TEXT, RDTI TEXT, RPRD TEXT, RIMP DOUBLE, "
            "RDIV TEXT, RCS TEXT, RACOD1 TEXT, RACOD3 TEXT, VACOD1 TEXT, VACOD3 TEXT)");
        vel::db::Transaction t(*c);
        c->execute("INSERT INTO OPE VALUES ('01', 'AGENZIA', '0123', 'CF', 'VIA', '00100', 'ROMA', 'RM')");
        for (int i = 1; i <= Righe; ++i) {
            c->execute("INSERT INTO ANAPO VALUES ('01', ?, ?, '0', 'PF', 'PF', ?, 'RSSMRA80A01H501U', 'ROMA', "
                       "'VIA ROMA 1', '01/01/1980', '02/02/2020', '03/03/2021', 'M')",
                       {i, codice(i), "cliente àèìòù " + std::to_string(i)});
            // Stored backwards, so the import has to sort them.
            const int r = Righe + 1 - i;
            c->execute("INSERT INTO REGPO VALUES ('01', ?, ?, ?, ?, 'A1', 1500.5, 'EUR', '0', ?, ?, 'VENDITORE', "
                       "'COMPRATORE')",
                       {r, std::to_string(2300000 + r), data(r), data(r), codice(r), codice(1 + r % Righe)});
        }
        t.commit();
        completaColonne(*c, "ANAPO", {"ACSD", "ACSDT", "ACF", "ASTATOE", "ARLOCA", "ARPR", "ARINDI", "ARCAP", "ANASLOCA", "ADOCTP",
                                    "ADOCNUM", "ADOCAUT", "AATT", "ASEX", "VASTATOE", "AERR", "AIDT", "ADOCDT"});
        completaColonne(*c, "REGPO", {"RCSDT", "RIMPC", "RTMP", "RCSD", "RNOTE", "RPRA", "RERR"});
        return f;
    }();
    return file;
}

const std::filesystem::path &sorgenteVondema()
{
    static const std::filesystem::path file = [] {
        const auto f = velbench::cartellaBench() / "bench-utilities-vondema.db";
        std::filesystem::remove(f);
        auto c = vel::db::Connection::openSqlite(f.string(), true);
        c->executeScript(
            "CREATE TABLE OPE (OCOD TEXT, ORAG TEXT, OPIVA TEXT, OCF TEXT, OINDI TEXT, OCAP TEXT, OLOCA TEXT, "
            "OPR TEXT);"
            "CREATE TABLE ANAPO (OCOD TEXT, APROG INTEGER, ACOD TEXT, ACS INTEGER, ATI TEXT, ATP TEXT, ARAG TEXT, "
            "ANASDT TEXT);"
            "CREATE TABLE VNDANA (OCOD TEXT, APROG INTEGER, AVNDDAT TEXT, AVNDRA TEXT, AVNDLA TEXT);"
            "CREATE TABLE VNDREG (OCOD TEXT, APROG INTEGER, ACOD TEXT, ODAT TEXT, OCMB TEXT)");
        vel::db::Transaction t(*c);
        c->execute("INSERT INTO OPE VALUES ('01', 'AGENZIA', '0123', 'CF', 'VIA', '00100', 'ROMA', 'RM')");
        for (int i = 1; i <= Righe; ++i) {
            c->execute("INSERT INTO ANAPO VALUES ('01', ?, ?, 0, 'PF', 'PF', ?, '01/01/1980')",
                       {i, codice(i), "cliente àèìòù " + std::to_string(i)});
            const std::string t1 = codice(1 + i % Righe);
            c->execute("INSERT INTO VNDANA VALUES ('01', ?, ?, '|1|2|3|4|5', '|1|2|3|4|5')",
                       {i, "|" + t1 + "||||||" + t1 + "|LEGALE|VISURA|CERT"});
            c->execute("INSERT INTO VNDREG VALUES ('01', ?, ?, ?, '|a|2|b|c|d|2')",
                       {i, codice(i), "|" + data(i) + "|VENDITA"});
        }
        t.commit();
        completaColonne(*c, "ANAPO", {"ACSD", "ACSDT", "ACF", "ASTATOE", "ARLOCA", "ARPR", "ARINDI", "ARCAP", "ANASLOCA", "ADOCTP",
                                    "ADOCNUM", "ADOCAUT", "AATT", "ASEX", "VASTATOE", "AERR", "AIDT", "ADOCDT"});
        return f;
    }();
    return file;
}

std::unique_ptr<vel::db::Connection> nuovoTarget()
{
    const auto file = velbench::cartellaBench() / "bench-utilities-target.db";
    std::filesystem::remove(file);
    auto conn = vel::db::Connection::openSqlite(file.string(), true);
    vel::db::Transaction t(*conn);
    conn->executeScript(velbench::scriptSchema());
    conn->execute("INSERT INTO AGENZIE (OCOD, ORAG) VALUES ('01', 'AGENZIA')");
    t.commit();
    return conn;
}

u::ParametriImport parametri()
{
    u::ParametriImport p;
    p.agenzia = "01";
    p.rischioDefault = "|0|0|0|0|0|0|0|0";
    for (std::size_t i = 1; i <= 5; ++i) {
        p.defIndiceA[i] = "0";
        p.defValoreA[i] = "1";
    }
    return p;
}

template <bool Nuva>
void BM_Importa(benchmark::State &state)
{
    const auto &file = Nuva ? sorgenteNuva() : sorgenteVondema();
    for (auto _ : state) {
        state.PauseTiming();
        auto target = nuovoTarget();
        state.ResumeTiming();
        auto sorgente = u::apriSorgente(file);
        const u::EsitoImport e = Nuva ? u::ImportaNuva(*target, *sorgente, parametri())
                                      : u::ImportaVondema(*target, *sorgente, parametri());
        if (!e.ok() || e.anagrafiche != Righe || e.operazioni != Righe) {
            state.SkipWithError(e.testo.c_str());
            break;
        }
        benchmark::DoNotOptimize(e);
    }
}

} // namespace

BENCHMARK(BM_Importa<true>)->Name("ImportaNuva/30000")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Importa<false>)->Name("ImportaVondema/30000")->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
