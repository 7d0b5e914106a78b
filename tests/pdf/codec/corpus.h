/*
 * Builds reproducible inputs for the codec tests: italianText strings words from a fixed list,
 * driven by a fixed-seed linear congruential generator, into capitalised sentences with commas and
 * mixed ". " and ".\r\n" endings; randomBytes draws bytes from std::mt19937 with a caller-chosen
 * seed. Both return exactly `size` bytes, identical on every run for the same arguments.
 */
#pragma once
// Deterministic inputs shared by the codec tests.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace codeccorpus {

// About `size` bytes of Italian prose (Windows-1252 accents included),
// the same every run.
inline std::string italianText(size_t size)
{
    static const char *const words[] = {
        "dichiarazione", "cliente",   "operazione", "agenzia",  "immobiliare", "titolare",  "effettivo",
        "adeguata",      "verifica",  "della",      "clientela", "rischio",    "antiriciclaggio", "registro",
        "vendita",       "locazione", "acquirente", "venditore", "importo",    "contanti",  "mezzo",
        "pagamento",     "residenza", "documento",  "identit\xE0", "citt\xE0", "perch\xE9", "pi\xF9",
        "il",            "la",        "di",         "che",       "e",          "per",       "un",
        "una",           "del",       "nel",        "con",       "sono",       "\xE8",      "anche"};
    constexpr size_t n = sizeof(words) / sizeof(words[0]);
    std::string out;
    out.reserve(size + 32);
    uint32_t state = 20240611u;
    size_t sentence = 0;
    while (out.size() < size) {
        // One 32-bit LCG step; unsigned overflow does the mod 2^32. Word choice uses bits 8 and
        // up, because the low bits of such a generator repeat with short periods.
        state = state * 1664525u + 1013904223u;
        std::string w = words[(state >> 8) % n];
        // Only an ASCII lowercase first letter is raised, so the sentence-opening "\xE8" stays as
        // it is.
        if (sentence == 0 && !w.empty() && w[0] >= 'a' && w[0] <= 'z')
            w[0] = char(w[0] - 'a' + 'A');
        out += w;
        ++sentence;
        // state >> 28 is 0 to 15, so a sentence closes after 7 to 22 words.
        if (sentence > 6 + (state >> 28)) {
            out += (state & 1) ? ".\r\n" : ". ";
            sentence = 0;
        } else {
            out += ((state >> 20) % 11 == 0) ? ", " : " ";
        }
    }
    // Drops the overshoot of the last word and separator, which can cut a word or split "\r\n".
    out.resize(size);
    return out;
}

inline std::string randomBytes(size_t size, uint32_t seed = 12345)
{
    std::mt19937 gen(seed);
    std::string out(size, '\0');
    for (auto &c : out)
        c = char(gen() & 0xFF);
    return out;
}

} // namespace codeccorpus
