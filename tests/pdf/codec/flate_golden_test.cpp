// The Deflate compressor's output, byte for byte, on a table of varied
// inputs at every quality: its size and an FNV-1a hash of its bytes must
// stay as recorded. The parse (which matches, which literals) and the block
// choice are part of the writer's documents, so a faster search must find
// exactly the same matches.
//
// Run with VEL_FLATE_GOLDEN_PRINT=1 to print the table's values.
#include "pdf/core/codec/flate.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

using namespace vel::pdf;

namespace {

uint64_t fnv1a(const std::string &s)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Only the raw outputs of mt19937, whose sequence the standard fixes.
std::string randomBytes(size_t n, uint32_t seed, uint32_t alphabet = 256)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto &c : s)
        c = char(gen() % alphabet);
    return s;
}

std::string words(size_t n, uint32_t seed)
{
    static const char *const w[] = {"dichiarazione", "cliente", "operazione", "agenzia", "immobiliare", "titolare",
                                    "effettivo", "verifica", "rischio", "registro", "il", "la", "di", "che", "e",
                                    "per", "un", "del", "con", "\xE8", "anche", "\r\n"};
    std::mt19937 gen(seed);
    std::string s;
    while (s.size() < n) {
        s += w[gen() % (sizeof w / sizeof w[0])];
        s += gen() % 7 == 0 ? ". " : " ";
    }
    s.resize(n);
    return s;
}

std::string pageContent(size_t n)
{
    std::string s;
    for (int i = 0; s.size() < n; ++i)
        s += "BT /F1 9 Tf 1 0 0 -1 " + std::to_string(40 + i % 11) + " " + std::to_string(90 + i * 13 % 740) +
             " Tm (Cliente " + std::to_string(i * 7 % 1000) + " registrato) Tj ET\n0.5 g " +
             std::to_string(i % 5) + " w\n";
    s.resize(n);
    return s;
}

// A smooth RGB picture with a little noise, as photographs and scans give.
std::string picture(int w, int h, uint32_t seed)
{
    std::mt19937 gen(seed);
    std::string s;
    s.reserve(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t r = gen();
            s.push_back(char((x * 255 / w + (r & 1)) & 255));
            s.push_back(char((y * 255 / h) & 255));
            s.push_back(char(((x + y) / 4 + (r % 5 == 0)) & 255));
        }
    return s;
}

// Copies of one block at the edge of the window: 32766, 32767, 32768 and
// 32769 bytes back, and three-byte copies just inside and outside 4096.
std::string windowEdges()
{
    std::string s = randomBytes(40000, 11, 48);
    const std::string block = s.substr(100, 300);
    for (int d : {32766, 32767, 32768, 32769}) {
        const size_t at = 100 + size_t(d);
        s.replace(at, block.size(), block);
    }
    for (int d : {4095, 4096, 4097}) {
        s.replace(20000 + size_t(d), 3, s.substr(20000, 3));
    }
    return s;
}

// Long equal runs broken now and then, matches ending at the input's end.
std::string runs()
{
    std::string s;
    std::mt19937 gen(5);
    while (s.size() < 30000) {
        s.append(3 + gen() % 600, char('a' + gen() % 3));
        s.push_back(char(gen() & 255));
    }
    s.append(500, 'z');
    return s;
}

struct Case {
    const char *name;
    std::string (*make)();
};

const Case kCases[] = {
    {"one_byte", [] { return std::string("x"); }},
    {"four_bytes", [] { return std::string("abab"); }},
    {"short_repeat", [] { return std::string("abcabcabcabcabcXabcabcab"); }},
    {"text", [] { return words(60000, 3); }},
    {"page_content", [] { return pageContent(50000); }},
    {"random", [] { return randomBytes(20000, 7); }},
    {"zeros", [] { return std::string(70000, '\0'); }},
    {"picture", [] { return picture(400, 200, 9); }},
    {"window_edges", windowEdges},
    {"two_letters", [] { return randomBytes(40000, 13, 2); }},
    {"four_letters", [] { return randomBytes(40000, 17, 4); }},
    {"runs", runs},
    {"stored_two_blocks", [] { return randomBytes(100000, 19); }},
};

struct Golden {
    size_t size;
    uint64_t hash;
};

// Rows in the order of kCases, columns the qualities 0 to 5.
const Golden kGolden[][6] = {
#include "flate_golden.inc"
};

TEST(DeflateGolden, OutputBytesStayTheSame)
{
    const bool print = std::getenv("VEL_FLATE_GOLDEN_PRINT") != nullptr;
    static_assert(sizeof kGolden / sizeof kGolden[0] == sizeof kCases / sizeof kCases[0]);
    size_t row = 0;
    for (const Case &c : kCases) {
        const std::string in = c.make();
        if (print)
            std::printf("    {");
        for (int q = 0; q <= 5; ++q) {
            const std::string out = deflateCompress(in, q);
            if (print) {
                std::printf("{%zu, 0x%016llxull}%s", out.size(), static_cast<unsigned long long>(fnv1a(out)),
                            q < 5 ? ", " : "");
                continue;
            }
            EXPECT_EQ(out.size(), kGolden[row][q].size) << c.name << " quality " << q;
            EXPECT_EQ(fnv1a(out), kGolden[row][q].hash) << c.name << " quality " << q;
        }
        if (print)
            std::printf("}, // %s\n", c.name);
        ++row;
    }
}

} // namespace
