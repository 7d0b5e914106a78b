// The Deflate compressor: exact bytes for tiny inputs, round trips through
// zlib's inflater, and the parse and block decisions seen through a
// tracing inflater.
#include "pdf/core/codec/flate.h"
#include "pdf/core/codec/huffman.h"

#include "corpus.h"
#include "deflate_trace.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>

using namespace vel::pdf;
using deflatetrace::lit;
using deflatetrace::match;
using deflatetrace::Token;

namespace {

std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s.push_back(char(b));
    return s;
}

std::string zlibInflate(const std::string &z, size_t expectedSize, int *status)
{
    std::string out(expectedSize + 1, '\0');
    uLongf outLen = uLongf(out.size());
    *status = uncompress(reinterpret_cast<Bytef *>(out.data()), &outLen, reinterpret_cast<const Bytef *>(z.data()),
                         uLong(z.size()));
    out.resize(outLen);
    return out;
}

// A byte sequence of length 65536 in which every pair of consecutive bytes
// is different from every other (a de Bruijn sequence of order 2 over 256
// symbols): no three-byte string repeats inside it.
const std::string &noRepeats()
{
    static const std::string seq = [] {
        std::string s;
        // Lyndon words of length 1 and 2 in lexicographic order.
        for (int a = 0; a < 256; ++a) {
            s.push_back(char(a));
            for (int b = a + 1; b < 256; ++b) {
                s.push_back(char(a));
                s.push_back(char(b));
            }
        }
        return s;
    }();
    return seq;
}

// True when every three-byte string that occurs more than once in s is one
// of the strings of marker.
bool onlyMarkerRepeats(const std::string &s, const std::string &marker)
{
    std::set<std::string> allowed;
    for (size_t i = 0; i + 3 <= marker.size(); ++i)
        allowed.insert(marker.substr(i, 3));
    std::map<std::string, int> seen;
    for (size_t i = 0; i + 3 <= s.size(); ++i)
        ++seen[s.substr(i, 3)];
    for (const auto &[tri, count] : seen)
        if (count > 1 && !allowed.count(tri))
            return false;
    return true;
}

// marker, gap bytes without repeats, marker again (copies more), tail.
// Tries slices and markers until only the marker repeats.
std::string markerLayout(size_t markerLen, std::vector<size_t> gaps)
{
    const std::string &seq = noRepeats();
    for (size_t start = 0; start < 60000; start += 997) {
        for (int m = 0; m < 40; ++m) {
            std::string marker;
            for (size_t k = 0; k < markerLen; ++k)
                marker.push_back(char(0xA0 + (m * 7 + int(k) * 13) % 90));
            std::string s = marker;
            size_t from = start;
            for (size_t gap : gaps) {
                if (from + gap > seq.size())
                    from = 0;
                s += seq.substr(from, gap);
                from += gap;
                s += marker;
            }
            s += "\x01\x02\x03";
            if (onlyMarkerRepeats(s, marker))
                return s;
        }
    }
    throw std::runtime_error("no layout found");
}

std::vector<Token> matchesOf(const std::vector<Token> &tokens)
{
    std::vector<Token> out;
    for (const auto &t : tokens)
        if (t.match)
            out.push_back(t);
    return out;
}

} // namespace

TEST(DeflateCompress, TinyInputsGiveExactBytes)
{
    EXPECT_EQ(deflateCompress(""), bytes({0x78, 0x5E, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}));
    EXPECT_EQ(deflateCompress("a"), bytes({0x78, 0x5E, 0x4B, 0x04, 0x00, 0x00, 0x62, 0x00, 0x62}));
}

// A thread keeps its tables from one stream to the next: what a stream
// leaves in them never changes the next one's bytes, whatever the sizes and
// qualities in between, and another thread gets the same bytes.
TEST(DeflateCompress, EveryStreamGivesItsOwnBytesWhateverCameBefore)
{
    std::mt19937 gen(3);
    auto testo = [&gen](size_t n, int alfabeto) {
        std::string s(n, ' ');
        for (char &c : s)
            c = char('a' + gen() % unsigned(alfabeto));
        return s;
    };
    const std::string piccolo = "BT /F1 10 Tf 56 700 Td (Riga) Tj ET BT /F1 10 Tf 56 688 Td (Riga) Tj ET";
    const std::string medio = testo(70000, 4), grande = testo(3000000, 3);
    const std::string attesi[] = {deflateCompress(piccolo, 3), deflateCompress(medio, 3), deflateCompress(medio, 5)};
    int stato = -1;
    EXPECT_EQ(zlibInflate(deflateCompress(grande, 3), grande.size(), &stato), grande);
    EXPECT_EQ(stato, Z_OK);
    EXPECT_EQ(deflateCompress(piccolo, 3), attesi[0]);
    EXPECT_EQ(deflateCompress(medio, 3), attesi[1]);
    EXPECT_EQ(deflateCompress(medio, 5), attesi[2]);
    EXPECT_EQ(deflateCompress(piccolo, 3), attesi[0]);
    std::string altroThread;
    std::thread([&] { altroThread = deflateCompress(medio, 3); }).join();
    EXPECT_EQ(altroThread, attesi[1]);
}

TEST(DeflateCompress, QualityOutsideTheLevelTableIsRefused)
{
    EXPECT_THROW(deflateCompress("abc", 6), std::out_of_range);
    EXPECT_THROW(deflateCompress("abc", -1), std::out_of_range);
    EXPECT_NO_THROW(deflateCompress("abc", 5));
}

TEST(Adler32, AgreesWithZlib)
{
    for (const std::string &s : {std::string(), std::string("a"), codeccorpus::randomBytes(20000),
                                 std::string(70000, '\xFF')}) {
        uLong ref = ::adler32(1, reinterpret_cast<const Bytef *>(s.data()), uInt(s.size()));
        EXPECT_EQ(vel::pdf::adler32(s), uint32_t(ref)) << s.size();
    }
}

// ---- round trips over a corpus, every quality ----

struct CorpusCase {
    const char *name;
    std::string data;
};

class DeflateRoundTrip : public ::testing::TestWithParam<std::tuple<int, int>> {
public:
    static const std::vector<CorpusCase> &corpus()
    {
        static const std::vector<CorpusCase> c = {
            {"empty", ""},
            {"one", "x"},
            {"two", "xy"},
            {"three", "xyz"},
            {"three_equal", "AAA"},
            {"four_equal", "AAAA"},
            {"run300", std::string(300, 'A')},
            {"italian100k", codeccorpus::italianText(100000)},
            {"random100k", codeccorpus::randomBytes(100000)},
            {"zeros70000", std::string(70000, '\0')},
            {"pdf_content", [] {
                 std::string s;
                 for (int i = 0; i < 2000; ++i)
                     s += "\rBT /F1 10 Tf 1 0 0 -1 " + std::to_string(56 + i % 7) + " " + std::to_string(100 + i) +
                          " Tm (Riga " + std::to_string(i) + ") Tj ET";
                 return s;
             }()},
        };
        return c;
    }
};

TEST_P(DeflateRoundTrip, InflatesBackWithValidChecksumAndSoundTokens)
{
    const auto &[index, quality] = GetParam();
    const CorpusCase &c = corpus()[size_t(index)];
    const std::string z = deflateCompress(c.data, quality);
    SCOPED_TRACE(c.name);

    ASSERT_GE(z.size(), 6u);
    EXPECT_EQ(uint8_t(z[0]), 0x78);
    EXPECT_EQ(uint8_t(z[1]), 0x5E);
    int status = 0;
    EXPECT_EQ(zlibInflate(z, c.data.size(), &status), c.data);
    EXPECT_EQ(status, Z_OK); // zlib verifies the Adler-32 trailer
    const uint32_t adler = vel::pdf::adler32(c.data);
    EXPECT_EQ(z.substr(z.size() - 4), bytes({int(adler >> 24), int((adler >> 16) & 255), int((adler >> 8) & 255),
                                             int(adler & 255)}));

    const auto trace = deflatetrace::trace(z);
    EXPECT_EQ(trace.data, c.data);
    for (const Token &t : trace.tokens) {
        if (!t.match)
            continue;
        EXPECT_GE(t.length, 3);
        EXPECT_LE(t.length, 258);
        EXPECT_LE(t.distance, 32767);
        if (t.length == 3) {
            EXPECT_LE(t.distance, 4096);
        }
    }
    if (!c.data.empty()) {
        EXPECT_FALSE(trace.tokens.back().match) << "the last byte is never part of a match";
    }
    if (c.data.size() <= 65535) {
        EXPECT_EQ(trace.blocks.size(), 1u);
    }
    EXPECT_TRUE(trace.blocks.back().final);
    // Matches found in the corpus always pay in a compressible input.
    if (std::string(c.name) == "italian100k" || std::string(c.name) == "zeros70000") {
        EXPECT_LT(z.size(), c.data.size() / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, DeflateRoundTrip,
                         ::testing::Combine(::testing::Range(0, 11), ::testing::Range(0, 6)),
                         [](const auto &info) {
                             return std::string(DeflateRoundTrip::corpus()[size_t(std::get<0>(info.param))].name) +
                                    "_q" + std::to_string(std::get<1>(info.param));
                         });

// ---- how the input is parsed ----

TEST(DeflateParse, ShortInputsAreLiteralsInAFixedBlock)
{
    for (const std::string s : {"a", "ab", "aaa", "abc"}) {
        const auto t = deflatetrace::trace(deflateCompress(s));
        ASSERT_EQ(t.blocks.size(), 1u);
        EXPECT_EQ(t.blocks[0].kind, 1) << s;
        EXPECT_TRUE(matchesOf(t.tokens).empty()) << s;
    }
}

TEST(DeflateParse, RunOfEqualBytesIsALiteralThenMatchesAtDistanceOne)
{
    const auto t = deflatetrace::trace(deflateCompress(std::string(300, 'A')));
    const std::vector<Token> expected = {lit('A'), match(258, 1), match(40, 1), lit('A')};
    EXPECT_EQ(t.tokens, expected);
}

TEST(DeflateParse, ThreeByteMatchFurtherThan4096IsCodedAsLiterals)
{
    // Marker, 4097 bytes, marker: distance 4100.
    const std::string three = markerLayout(3, {4097});
    EXPECT_TRUE(matchesOf(deflatetrace::trace(deflateCompress(three)).tokens).empty());

    // A longer string at the same kind of distance is worth its distance.
    const std::string four = markerLayout(4, {4097});
    const std::vector<Token> expected = {match(4, 4101)};
    EXPECT_EQ(matchesOf(deflatetrace::trace(deflateCompress(four)).tokens), expected);

    // At 4096 a three-byte match still counts.
    const std::string near = markerLayout(3, {4093});
    const std::vector<Token> expectedNear = {match(3, 4096)};
    EXPECT_EQ(matchesOf(deflatetrace::trace(deflateCompress(near)).tokens), expectedNear);
}

TEST(DeflateParse, CopiesAt32768BytesOrMoreAreNotFound)
{
    const std::string at32767 = markerLayout(10, {32757});
    const std::vector<Token> expected = {match(10, 32767)};
    EXPECT_EQ(matchesOf(deflatetrace::trace(deflateCompress(at32767)).tokens), expected);

    const std::string at32768 = markerLayout(10, {32758});
    EXPECT_TRUE(matchesOf(deflatetrace::trace(deflateCompress(at32768)).tokens).empty());
}

TEST(DeflateParse, NearestOfEqualMatchesWins)
{
    // marker, 60 bytes, marker, 50 bytes, marker: the third copy matches
    // both earlier ones for the marker's length and takes the nearer.
    const std::string s = markerLayout(6, {60, 50});
    const std::vector<Token> expected = {match(6, 66), match(6, 56)};
    EXPECT_EQ(matchesOf(deflatetrace::trace(deflateCompress(s)).tokens), expected);
}

TEST(DeflateParse, ChainKeepsOnlyTheMostRecentPositionsOfAPrefix)
{
    // "abcd" + 30 distinct bytes, then 16 copies of "abcd" with other
    // followers, then "abcd" + the 30 bytes again. Quality 0 keeps 16
    // positions per prefix, so the first copy is gone; quality 3 keeps 256.
    std::string longTail;
    for (int k = 0; k < 30; ++k)
        longTail.push_back(char(0x80 + k));
    std::string s = "abcd" + longTail;
    for (int i = 0; i < 16; ++i)
        s += std::string("abcd") + char('A' + i);
    const size_t final = s.size();
    s += "abcd" + longTail + "XY";
    const int distance = int(final);

    const auto q0 = deflatetrace::trace(deflateCompress(s, 0)).tokens;
    const std::vector<Token> tail0 = {match(4, 5), match(30, distance), lit('X'), lit('Y')};
    ASSERT_GE(q0.size(), 4u);
    EXPECT_EQ(std::vector<Token>(q0.end() - 4, q0.end()), tail0);

    const auto q3 = deflatetrace::trace(deflateCompress(s, 3)).tokens;
    const std::vector<Token> tail3 = {match(34, distance), lit('X'), lit('Y')};
    ASSERT_GE(q3.size(), 3u);
    EXPECT_EQ(std::vector<Token>(q3.end() - 3, q3.end()), tail3);
}

// ---- block kinds ----

TEST(DeflateBlocks, InputWithoutRepeatsIsNeverDynamic)
{
    for (size_t size : {size_t(10), size_t(200), size_t(5000)}) {
        const auto t = deflatetrace::trace(deflateCompress(noRepeats().substr(0, size)));
        ASSERT_EQ(t.blocks.size(), 1u);
        EXPECT_NE(t.blocks[0].kind, 2) << size;
        EXPECT_TRUE(matchesOf(t.tokens).empty());
    }
}

TEST(DeflateBlocks, IncompressibleInputIsStoredIn65535ByteBlocks)
{
    const std::string data = codeccorpus::randomBytes(100000);
    const std::string z = deflateCompress(data);
    const auto t = deflatetrace::trace(z);
    ASSERT_EQ(t.blocks.size(), 2u);
    EXPECT_EQ(t.blocks[0].kind, 0);
    EXPECT_FALSE(t.blocks[0].final);
    EXPECT_EQ(t.blocks[0].storedLength, 65535u);
    EXPECT_EQ(t.blocks[1].kind, 0);
    EXPECT_TRUE(t.blocks[1].final);
    EXPECT_EQ(t.blocks[1].storedLength, 100000u - 65535u);
    EXPECT_EQ(z.size(), 2 + 2 * 5 + 100000 + 4);
}

TEST(DeflateBlocks, RepetitiveInputTakesADynamicBlock)
{
    const auto t = deflatetrace::trace(deflateCompress(codeccorpus::italianText(20000)));
    ASSERT_EQ(t.blocks.size(), 1u);
    EXPECT_EQ(t.blocks[0].kind, 2);
}

// ---- Huffman code lengths ----

namespace {

// Sum of 2^-length over the code, scaled by 2^limit: a complete code gives
// exactly 2^limit.
int64_t kraft(const std::vector<int> &lengths, int limit)
{
    int64_t sum = 0;
    for (int l : lengths)
        if (l > 0)
            sum += int64_t(1) << (limit - l);
    return sum;
}

std::vector<int64_t> fibonacci(size_t n)
{
    std::vector<int64_t> f(n);
    for (size_t i = 0; i < n; ++i)
        f[i] = i < 2 ? 1 : f[i - 1] + f[i - 2];
    return f;
}

} // namespace

TEST(HuffmanLengths, DeepTreesAreLimitedToACompleteCode)
{
    // Fibonacci counts make the unlimited tree as deep as the symbol count
    // less one: far beyond the limit plus any fixed margin.
    struct Case {
        size_t symbols;
        int limit;
    };
    for (const Case c : {Case{40, 15}, Case{60, 15}, Case{80, 15}, Case{19, 7}, Case{30, 15}}) {
        const auto lengths = detail::huffmanCodeLengths(fibonacci(c.symbols), c.limit);
        ASSERT_EQ(lengths.size(), c.symbols);
        for (int l : lengths) {
            EXPECT_GE(l, 1);
            EXPECT_LE(l, c.limit);
        }
        EXPECT_EQ(kraft(lengths, c.limit), int64_t(1) << c.limit) << c.symbols;
        // More frequent symbols never get longer codes.
        for (size_t s = 1; s < c.symbols; ++s)
            EXPECT_LE(lengths[s], lengths[s - 1]) << c.symbols << " symbol " << s;
    }
}

TEST(HuffmanLengths, SmallCodes)
{
    using V = std::vector<int>;
    using F = std::vector<int64_t>;
    EXPECT_EQ(detail::huffmanCodeLengths(F{0, 0, 0}, 15), V{});
    // One symbol is paired with the lowest unused one.
    EXPECT_EQ(detail::huffmanCodeLengths(F{0, 0, 5, 0}, 15), (V{1, 0, 1, 0}));
    EXPECT_EQ(detail::huffmanCodeLengths(F{7, 0, 0}, 15), (V{1, 1, 0}));
    EXPECT_EQ(detail::huffmanCodeLengths(F{1, 1, 2, 4}, 15), (V{3, 3, 2, 1}));
    EXPECT_EQ(detail::huffmanCodeLengths(F{3, 3, 3, 3}, 15), (V{2, 2, 2, 2}));
}
