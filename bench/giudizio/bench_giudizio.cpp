// The judgement of printed values, on the window's thread.
//
// PerTasto/<column>: the line under a box (stampati::Giudica, as the boxes
// call it, with the values as loaded) at every key of a value typed up to
// 2,500 varied characters: words of every length, accented letters, the
// widest glyphs now and then. Reports the mean and the longest judgement
// of a key; the target is at most 16 ms (a frame) for a value of 2,500.
// A2500/<column>: the judgement of the value of 2,500 characters alone, and
// Salva2500/<column> the save's check of the record holding it.
// Esamina/<kind>: what an import works out for each customer (the fields
// that do not print), with a name that prints and with one of 120
// characters that does not; both per record.
#include "archivio/testi_stampati.h"
#include "support/dati_vari.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace {

namespace S = vel::stampati;
using S::Archivio;

// A customer as agencies type them.
S::Valori cliente()
{
    return {{"ACOD", "000123"},       {"ATP", "PF"},
            {"ARAG", "ROSSI MARIO"},  {"ACF", "RSSMRA70D15F205X"},
            {"ARINDI", "VIA GARIBALDI 12"}, {"ARCAP", "20121"},
            {"ARLOCA", "MILANO"},     {"ARPR", "MI"},
            {"ANASDT", "15/04/1970"}, {"ANASLOCA", "MILANO"},
            {"ADOCTP", "01"},         {std::string(S::kDescrizioneDocumento), "Carta d'identità"},
            {"ADOCNUM", "CA12345BX"}, {"ADOCDT", "10/01/2020"},
            {"ADOCAUT", "COMUNE DI MILANO"}, {"APEP", "1"},
            {"APEPOF", "Ricavi da Attività Professionali"}, {"APEPRIS", "STIPENDIO DA DIRIGENTE"},
            {"AFIRLEGAME", "AMMINISTRATORE DELEGATO"}, {"AFIRVISURA", "VISURA CAMERALE"},
            {"AFIRCERT", "CERTIFICATO CCIAA"}, {"ACDTIT1", "000124"},
            {"ACDTIT1D", "BIANCHI LUCA"}, {"ARA01", "Persona Fisica"},
            {"ARA01V", "0"}};
}

S::Valori operazione()
{
    return {{"OPNUM", "2406401"}, {"OPDES", "VENDITA APPARTAMENTO"}, {"OPNATURA", " Incarico"},
            {"OPSCOPO", " Esigenze aziendali"}};
}

// 2,500 varied characters, as long texts are typed: words of one to twelve
// letters and now and then a longer code, capitals, small letters, digits,
// accented letters, punctuation and the widest glyphs.
std::string testoVario(unsigned seme)
{
    static const std::vector<std::string> lettere = {
        "A", "B", "C", "D", "E", "F", "G", "H", "I", "L", "M", "N", "O", "P", "R", "S", "T", "U", "V", "Z", "W",
        "a", "e", "i", "o", "u", "n", "r", "s", "t", "l", "1", "2", "0", ".", ",", "'", "-", "/", "À", "È",
        "É", "Ì", "Ò", "Ù", "à", "è", "ò", "€", "@", "&"};
    std::mt19937 g(seme);
    std::string r;
    int n = 0;
    while (n < 2500) {
        const int parola = g() % 25 == 0 ? 15 + static_cast<int>(g() % 20) : 1 + static_cast<int>(g() % 12);
        for (int i = 0; i < parola && n < 2500; ++i, ++n)
            r += lettere[g() % lettere.size()];
        if (n < 2500) {
            r += ' ';
            ++n;
        }
    }
    return r;
}

// The first n characters of a UTF-8 text.
std::string primi(const std::string &s, std::size_t n)
{
    std::size_t b = 0, k = 0;
    for (; b < s.size(); ++b)
        if ((static_cast<unsigned char>(s[b]) & 0xC0) != 0x80 && k++ == n)
            break;
    return s.substr(0, b);
}

struct Casella {
    Archivio archivio;
    const char *colonna;
    S::Valori (*record)();
};

const Casella kCaselle[] = {
    {Archivio::Operazioni, "OPDES", operazione},
    {Archivio::Anagrafe, "ARAG", cliente},
    {Archivio::Anagrafe, "ADOCAUT", cliente},
};

// Every key of the value typed, each judged as the line under the box
// judges it.
void BM_PerTasto(benchmark::State &state)
{
    const Casella &c = kCaselle[state.range(0)];
    const S::Valori caricati = c.record();
    const std::string testo = testoVario(static_cast<unsigned>(state.range(0)) + 1);
    double massimo = 0, totale = 0, ultimi = 0;
    long tasti = 0;
    for (auto _ : state) {
        S::Valori v = caricati;
        for (std::size_t n = 1; n <= 2500; ++n) {
            v[c.colonna] = primi(testo, n);
            const auto t0 = std::chrono::steady_clock::now();
            const S::Giudizio g = S::Giudica(c.archivio, c.colonna, v, nullptr, &caricati);
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            benchmark::DoNotOptimize(g);
            massimo = std::max(massimo, s);
            totale += s;
            if (n > 2400)
                ultimi += s;
            ++tasti;
        }
    }
    state.counters["tasto_medio_ms"] = totale / static_cast<double>(tasti) * 1e3;
    state.counters["tasto_max_ms"] = massimo * 1e3;
    state.counters["ultimi100_ms"] = ultimi / (static_cast<double>(state.iterations()) * 100) * 1e3;
    state.SetLabel(c.colonna);
}

// The value of 2,500 characters judged under its box.
void BM_A2500(benchmark::State &state)
{
    const Casella &c = kCaselle[state.range(0)];
    const S::Valori caricati = c.record();
    S::Valori v = caricati;
    v[c.colonna] = testoVario(static_cast<unsigned>(state.range(0)) + 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(S::Giudica(c.archivio, c.colonna, v, nullptr, &caricati));
    state.SetLabel(c.colonna);
}

// The save's check of the record holding it.
void BM_Salva2500(benchmark::State &state)
{
    const Casella &c = kCaselle[state.range(0)];
    const S::Valori caricati = c.record();
    S::Valori v = caricati;
    v[c.colonna] = testoVario(static_cast<unsigned>(state.range(0)) + 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(S::ControllaSalvataggio(c.archivio, v, &caricati));
    state.SetLabel(c.colonna);
}

// An imported customer's examination, per record: 1,000 varied customers.
void BM_Esamina(benchmark::State &state)
{
    const bool lunghi = state.range(0) != 0;
    std::vector<S::Valori> clienti;
    for (int i = 0; i < 1000; ++i) {
        std::mt19937 g(static_cast<unsigned>(i));
        std::string nome = velbench::vari::persona(g, i);
        while (lunghi && nome.size() < 130)
            nome += " " + velbench::vari::persona(g, i);
        S::Valori v = cliente();
        v["ARAG"] = lunghi ? primi(nome, 120) : nome;
        v["ACF"] = velbench::vari::codiceFiscale(g);
        clienti.push_back(std::move(v));
    }
    std::size_t nominati = 0;
    for (auto _ : state)
        for (const S::Valori &v : clienti)
            nominati += S::NonStampabili(Archivio::Anagrafe, v).size();
    if ((nominati == 0) == lunghi)
        state.SkipWithError("a name that prints is named, or one that does not is not");
    state.SetItemsProcessed(static_cast<long>(state.iterations()) * 1000);
    state.SetLabel(lunghi ? "nomi che non si stampano" : "nomi che si stampano");
}

} // namespace

BENCHMARK(BM_PerTasto)->Name("PerTasto")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_A2500)->Name("A2500")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Salva2500)->Name("Salva2500")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Esamina)->Name("Esamina")->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
