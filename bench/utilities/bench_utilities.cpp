// Imports of an agency with 30,000 customers and 30,000 register rows (one
// registration each) from a Nuva database, and of 30,000 customers with
// their due-diligence rows and 30,000 registrations from a Vondema database,
// into a new SQLite target. The sources are SQLite files made once in
// VEL_BENCH_DIR (default /tmp); each iteration starts from a fresh target.
//
// Stampabili/* imports each source twice in one iteration: once with names
// that print (varied people's names), once with names of 120 characters
// that will not print whole (varied too: each its own people's names one
// after the other), and reports each kind's best time and their ratio (the
// target: at most 1.3). In Vondema the names are also those of the signatories and
// beneficial owners, which print in further texts.
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "support/dati_vari.h"
#include "support/file_bench.h"
#include "utilities/importazioni.h"
#include "utilities/sorgente.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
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

// The customers' names of a source.
enum class Nomi {
    Classici,     // "cliente àèìòù 12"
    Stampabili,   // a person's varied name, "D'ANGELO NICOLÒ 12"
    Lunghi,       // 120 characters of varied names: no document prints it whole
};

std::string nome(Nomi n, int i)
{
    if (n == Nomi::Classici)
        return "cliente àèìòù " + std::to_string(i);
    std::mt19937 g(static_cast<unsigned>(i));
    std::string s = velbench::vari::persona(g, i);
    if (n == Nomi::Stampabili)
        return s;
    while (s.size() < 130)
        s += " " + velbench::vari::persona(g, i);
    // 120 characters (an accented letter is one).
    std::size_t caratteri = 0, b = 0;
    for (; b < s.size() && caratteri < 120; ++b)
        if ((static_cast<unsigned char>(s[b]) & 0xC0) != 0x80)
            ++caratteri;
    while (b < s.size() && (static_cast<unsigned char>(s[b]) & 0xC0) == 0x80)
        ++b;
    return s.substr(0, b);
}

const char *suffisso(Nomi n)
{
    return n == Nomi::Classici ? "" : n == Nomi::Stampabili ? "-stampabili" : "-lunghi";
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

std::filesystem::path creaNuva(Nomi nomi)
{
    {
        const auto f = velbench::cartellaBench() / ("bench-utilities-nuva" + std::string(suffisso(nomi)) + ".db");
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
                       {i, codice(i), nome(nomi, i)});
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
    }
}

std::filesystem::path creaVondema(Nomi nomi)
{
    {
        const auto f = velbench::cartellaBench() / ("bench-utilities-vondema" + std::string(suffisso(nomi)) + ".db");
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
                       {i, codice(i), nome(nomi, i)});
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
    }
}

// Each source made once a run.
const std::filesystem::path &sorgente(bool nuva, Nomi nomi)
{
    static std::map<std::pair<bool, Nomi>, std::filesystem::path> fatte;
    auto i = fatte.find({nuva, nomi});
    if (i == fatte.end())
        i = fatte.emplace(std::make_pair(nuva, nomi), nuva ? creaNuva(nomi) : creaVondema(nomi)).first;
    return i->second;
}

const std::filesystem::path &sorgenteNuva() { return sorgente(true, Nomi::Classici); }
const std::filesystem::path &sorgenteVondema() { return sorgente(false, Nomi::Classici); }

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

// One import of the source into a fresh target, in seconds; the records
// the end message names go to `nominati`.
double importa(bool nuva, Nomi nomi, std::size_t &nominati, benchmark::State &state)
{
    const auto &file = sorgente(nuva, nomi);
    auto target = nuovoTarget();
    const auto t0 = std::chrono::steady_clock::now();
    auto s = u::apriSorgente(file);
    const u::EsitoImport e = nuva ? u::ImportaNuva(*target, *s, parametri()) : u::ImportaVondema(*target, *s, parametri());
    const double secondi = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!e.ok() || e.anagrafiche != Righe || e.operazioni != Righe)
        state.SkipWithError(e.testo.c_str());
    nominati = e.nonStampabili.size();
    return secondi;
}

// The same import with names that print and with names that will not.
template <bool Nuva>
void BM_Stampabili(benchmark::State &state)
{
    // The sources are made before the timing starts.
    sorgente(Nuva, Nomi::Stampabili);
    sorgente(Nuva, Nomi::Lunghi);
    // Each kind's best time: what the import costs, the machine's other
    // work left out (the two kinds alternate, so both meet the same).
    double stampabili = 1e9, lunghi = 1e9;
    std::size_t nominatiStampabili = 0, nominatiLunghi = 0;
    for (auto _ : state) {
        stampabili = std::min(stampabili, importa(Nuva, Nomi::Stampabili, nominatiStampabili, state));
        lunghi = std::min(lunghi, importa(Nuva, Nomi::Lunghi, nominatiLunghi, state));
    }
    if (nominatiStampabili != 0 || nominatiLunghi < static_cast<std::size_t>(Righe))
        state.SkipWithError("the names that print are named, or those that do not are not");
    state.counters["stampabili_s"] = stampabili;
    state.counters["lunghi_s"] = lunghi;
    state.counters["rapporto"] = lunghi / stampabili;
    state.counters["nominati"] = static_cast<double>(nominatiLunghi);
}

} // namespace

BENCHMARK(BM_Importa<true>)->Name("ImportaNuva/30000")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Importa<false>)->Name("ImportaVondema/30000")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Stampabili<true>)->Name("Stampabili/Nuva/30000")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Stampabili<false>)->Name("Stampabili/Vondema/30000")->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
