// The Inflate decoder against zlib's compressor, hand-built streams of each
// block type, and broken input that must fail rather than yield less data.
#include "pdf/resources/reader/inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using vel::pdf::inflateRaw;
using vel::pdf::inflateStream;

// Builds a zlib-wrapped stream (window bits 15 add the two-byte header and the Adler-32 trailer)
// with the given level and strategy. It uses EXPECT rather than ASSERT because gtest's ASSERT
// macros only compile in functions returning void.
std::string zlibCompress(const std::string &in, int level, int strategy)
{
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, level, Z_DEFLATED, 15, 8, strategy), Z_OK);
    // deflateBound gives an upper limit for the whole output, so a single deflate call with
    // Z_FINISH can finish; the extra 16 bytes are only margin.
    std::string out(deflateBound(&s, in.size()) + 16, '\0');
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data()));
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = reinterpret_cast<Bytef *>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    // Z_STREAM_END means all input was consumed and the trailer written in this one call; anything
    // else would leave a cut stream in `out`.
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// Text-like data with repeats at every distance, then a stretch of noise and
// long runs, so that every block type and most length/distance codes occur.
std::string sampleData(std::size_t size, unsigned seed)
{
    // A fixed seed makes each sample the same on every run, so a failing input can be reproduced
    // from its seed and size.
    std::mt19937 rng(seed);
    static const char *words[] = {"dichiarazione ", "cliente ", "operazione ", "agenzia ",
                                  "titolare ",      "effettivo ", "rischio ",  "\n",
                                  "0,00 ",          "(R) ",       "/Type /Page "};
    std::string s;
    s.reserve(size);
    while (s.size() < size) {
        // Cases 0 to 2 each come one time in eight; the default branch, plain words, takes the
        // other five eighths.
        switch (rng() % 8) {
        case 0: // noise
            for (int i = 0, n = int(rng() % 300); i < n; ++i)
                s.push_back(static_cast<char>(rng() & 0xFF));
            break;
        case 1: // a run
            // Up to 399 copies of one byte: this gives distance-1 matches and runs longer than the
            // 258-byte maximum match length, which must be split.
            s.append(rng() % 400, static_cast<char>(rng() & 0xFF));
            break;
        case 2: // a copy from far back
            // Copies wait until there are more than 100 bytes; `from` stays at least 50 bytes
            // before the end, and substr clips the 3 to 252 byte piece if it reaches the end.
            if (s.size() > 100) {
                std::size_t from = rng() % (s.size() - 50);
                std::string piece = s.substr(from, 3 + rng() % 250);
                s += piece;
            }
            break;
        default:
            s += words[rng() % std::size(words)];
        }
    }
    // The last step can overshoot by a whole piece, so the result is cut back to exactly `size`
    // bytes.
    s.resize(size);
    return s;
}

struct Strategy {
    const char *name;
    int value;
};
// All five zlib strategies: Z_HUFFMAN_ONLY writes literals only, Z_RLE only distance-1 matches,
// Z_FIXED only fixed-code blocks, and level 0 gives stored blocks whatever the strategy.
const Strategy kStrategies[] = {{"default", Z_DEFAULT_STRATEGY},
                                {"filtered", Z_FILTERED},
                                {"huffman_only", Z_HUFFMAN_ONLY},
                                {"rle", Z_RLE},
                                {"fixed", Z_FIXED}};

TEST(InflateStream, DecodesZlibOutputAtEveryLevelAndStrategy)
{
    // The empty input and a single byte test the smallest streams. 70000 'x' exceeds the
    // 65535-byte stored block limit, so level 0 must split it. The last input holds a NUL byte and
    // is built with an explicit length.
    const std::vector<std::string> inputs = {
        "", "a", std::string(70000, 'x'), sampleData(1000, 1), sampleData(150000, 2),
        std::string("\x00\xff\xc8", 3)};
    // 5 strategies times 10 levels times 6 inputs give 300 round trips; the trace names the
    // failing one.
    for (const auto &strategy : kStrategies) {
        for (int level = 0; level <= 9; ++level) {
            for (std::size_t i = 0; i < inputs.size(); ++i) {
                SCOPED_TRACE(std::string(strategy.name) + " level " + std::to_string(level) +
                             " input " + std::to_string(i));
                const std::string packed = zlibCompress(inputs[i], level, strategy.value);
                std::string out, error;
                ASSERT_TRUE(inflateStream(packed, out, &error)) << error;
                ASSERT_EQ(out, inputs[i]);
            }
        }
    }
}

TEST(InflateStream, DecodesOneMegabyte)
{
    // One mebibyte is far larger than the 32 KiB window, so matches reach the largest distances
    // and the output spans many blocks.
    const std::string data = sampleData(1 << 20, 3);
    for (const auto &[level, strategy] :
         std::vector<std::pair<int, int>>{{0, Z_DEFAULT_STRATEGY}, {1, Z_DEFAULT_STRATEGY},
                                          {6, Z_DEFAULT_STRATEGY}, {9, Z_FILTERED},
                                          {6, Z_HUFFMAN_ONLY}, {6, Z_RLE}, {6, Z_FIXED}}) {
        SCOPED_TRACE("level " + std::to_string(level) + " strategy " + std::to_string(strategy));
        std::string out, error;
        ASSERT_TRUE(inflateStream(zlibCompress(data, level, strategy), out, &error)) << error;
        // ASSERT_TRUE on == instead of ASSERT_EQ keeps a failure from printing two one-megabyte
        // strings.
        ASSERT_TRUE(out == data);
    }
}

// Writes bits least significant first, as Deflate packs them.
class BitWriter {
public:
    // Writes the low n bits of value, lowest first: the order of header fields, extra bits and
    // stored lengths.
    void bits(uint32_t value, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
            bit((value >> i) & 1);
    }
    // A Huffman code goes out most significant bit first.
    void code(uint32_t value, unsigned n)
    {
        // Counts i down from n-1 to 0, so the top bit of the code goes out first.
        for (unsigned i = n; i-- > 0;)
            bit((value >> i) & 1);
    }
    // used_ is zero exactly at a byte boundary, so this pads the partial byte with zero bits and
    // does nothing when already aligned.
    void align()
    {
        while (used_ != 0)
            bit(0);
    }
    // Aligning first puts each stored byte on a whole byte, as stored block contents require.
    void byte(uint8_t b)
    {
        align();
        bytes_.push_back(static_cast<char>(b));
    }
    // Pads the last partial byte with zeros; callers that append raw bytes afterwards rely on this
    // alignment.
    std::string done()
    {
        align();
        return bytes_;
    }

private:
    // A new zero byte starts whenever used_ is 0; the bit is ORed in at position used_, which then
    // wraps from 7 back to 0.
    void bit(unsigned b)
    {
        if (used_ == 0)
            bytes_.push_back(0);
        if (b)
            bytes_.back() = static_cast<char>(bytes_.back() | (1 << used_));
        used_ = (used_ + 1) & 7;
    }
    std::string bytes_;
    unsigned used_ = 0;
};

// Fixed-code symbol writer.
void fixedSymbol(BitWriter &w, unsigned sym)
{
    // The fixed Huffman table of Deflate: 0-143 are 8-bit codes from 0x30, 144-255 9-bit codes
    // from 0x190, 256-279 7-bit codes from 0, 280-287 8-bit codes from 0xC0. Example: 'Q' (81)
    // becomes 0x81, written as 10000001.
    if (sym < 144)
        w.code(0x30 + sym, 8);
    else if (sym < 256)
        w.code(0x190 + sym - 144, 9);
    else if (sym < 280)
        w.code(sym - 256, 7);
    else
        w.code(0xC0 + sym - 280, 8);
}

// Writes BFINAL, block type 00, pads to a byte, then LEN and its ones' complement NLEN as
// little-endian 16-bit values and the raw bytes; data must not exceed 65535 bytes.
void storedBlock(BitWriter &w, bool final, const std::string &data)
{
    w.bits(final ? 1 : 0, 1);
    w.bits(0, 2);
    w.align();
    w.bits(static_cast<uint32_t>(data.size()), 16);
    w.bits(static_cast<uint32_t>(~data.size()) & 0xFFFF, 16);
    for (char c : data)
        w.byte(static_cast<uint8_t>(c));
}

// A dynamic block: literal 'a' (1 bit), end of block and length symbol 257
// (2 bits each), one distance code of one bit; it decodes to "aaaa".
std::string dynamicSingleDistanceBlock()
{
    BitWriter w;
    // BFINAL set, then block type 2: dynamic Huffman codes.
    w.bits(1, 1);
    w.bits(2, 2);
    w.bits(1, 5);  // HLIT: 258 codes
    w.bits(0, 5);  // HDIST: 1 code
    w.bits(14, 4); // HCLEN: 18 code-length code lengths
    // Order 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1: lengths 2 for 1, 2, 17, 18.
    const unsigned clOrderLengths[18] = {0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2};
    // Each code-length code length takes 3 bits, in the permuted order given above.
    for (unsigned l : clOrderLengths)
        w.bits(l, 3);
    // Code-length codes: 1 -> 00, 2 -> 01, 17 -> 10, 18 -> 11.
    auto zeros18 = [&](unsigned n) { w.code(3, 2); w.bits(n - 11, 7); };
    // Symbol 18 repeats a zero length 11 to 138 times, with the count minus 11 in 7 extra bits; 97
    // + 1 + 138 + 20 + 2 = 258 lengths, matching HLIT. One length of 1 and two of 2 make a
    // complete literal/length code, while the lone one-bit distance code is the one incomplete
    // code Deflate allows.
    zeros18(97);           // literals 0..96
    w.code(0, 2);          // 'a': 1
    zeros18(138);          // 98..235
    zeros18(20);           // 236..255
    w.code(1, 2);          // 256: 2
    w.code(1, 2);          // 257: 2
    w.code(0, 2);          // distance 0: 1
    // Literal/length codes: 'a' -> 0, 256 -> 10, 257 -> 11.
    w.code(0, 1);          // 'a'
    w.code(3, 2);          // length 3
    w.code(0, 1);          // distance 1
    w.code(2, 2);          // end of block
    return w.done();
}

TEST(InflateRaw, DecodesHandBuiltBlocks)
{
    struct Case {
        const char *name;
        std::string stream;
        std::string expected;
    };
    std::vector<Case> cases;
    {
        BitWriter w;
        // The length 7 is passed explicitly so the NUL and 0xFF bytes stay in the string.
        storedBlock(w, true, std::string("Hello\x00\xff", 7));
        cases.push_back({"stored", w.done(), std::string("Hello\x00\xff", 7)});
    }
    {
        BitWriter w;
        storedBlock(w, true, "");
        cases.push_back({"empty stored", w.done(), ""});
    }
    {
        BitWriter w;
        // BFINAL set, block type 1: fixed Huffman codes.
        w.bits(1, 1);
        w.bits(1, 2);
        fixedSymbol(w, 'Q');
        fixedSymbol(w, 256);
        cases.push_back({"fixed single literal", w.done(), "Q"});
    }
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(1, 2);
        // 200 is a literal with a 9-bit code; symbol 264 means length 10 with no extra bits.
        fixedSymbol(w, 200);
        fixedSymbol(w, 264); // length 10
        // Fixed-block distance codes are 5 bits; code 0 is distance 1, so the copy reads bytes it
        // is writing, giving 1 + 10 = 11 bytes of 0xC8.
        w.code(0, 5);        // distance 1
        fixedSymbol(w, 256);
        cases.push_back({"overlapping copy", w.done(), std::string(11, '\xc8')});
    }
    {
        BitWriter w;
        // A non-final stored block followed by a final fixed block; done() pads to a byte, so
        // "TRAILING" begins exactly where the Deflate data ends.
        storedBlock(w, false, "first ");
        w.bits(1, 1);
        w.bits(1, 2);
        fixedSymbol(w, 'x');
        fixedSymbol(w, 256);
        std::string s = w.done() + "TRAILING";
        cases.push_back({"two blocks and trailing bytes", s, "first x"});
    }
    cases.push_back({"dynamic, single one-bit distance code", dynamicSingleDistanceBlock(), "aaaa"});

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string out, error;
        std::size_t used = 0;
        // The fourth argument receives how many input bytes the Deflate data took.
        ASSERT_TRUE(inflateRaw(c.stream, out, &error, &used)) << error;
        EXPECT_EQ(out, c.expected);
        EXPECT_LE(used, c.stream.size());
        // Only this case has bytes after the final block; `used` must point exactly at them.
        if (std::string(c.name) == "two blocks and trailing bytes") {
            EXPECT_EQ(c.stream.substr(used), "TRAILING");
        }
    }
}

// Builds a dynamic block header from literal/length and distance code
// lengths, sent as plain code-length symbols 0-15 with a code-length code of
// four bits per symbol (complete: 16 codes of length 4 over symbols 0-15).
std::string dynamicHeader(const std::vector<uint8_t> &lit, const std::vector<uint8_t> &dist,
                          const std::vector<unsigned> &clSymbols = {})
{
    BitWriter w;
    w.bits(1, 1);
    w.bits(2, 2);
    // HLIT is the count minus 257, so `lit` must hold 257 to 286 lengths; likewise `dist` needs 1
    // to 30.
    w.bits(static_cast<uint32_t>(lit.size() - 257), 5);
    w.bits(static_cast<uint32_t>(dist.size() - 1), 5);
    // HCLEN 15 means 4 + 15 = 19 code-length code lengths.
    w.bits(15, 4); // all 19 code-length code lengths
    // The fixed order in which Deflate sends code-length code lengths.
    const unsigned order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    for (unsigned sym : order)
        w.bits(sym < 16 ? 4 : 0, 3);
    // Without explicit symbols, each length is sent as its own symbol, literal/length lengths
    // first, then distance lengths.
    if (clSymbols.empty()) {
        for (uint8_t l : lit)
            w.code(l, 4);
        for (uint8_t l : dist)
            w.code(l, 4);
    } else {
        for (unsigned sym : clSymbols)
            w.code(sym, 4);
    }
    return w.done();
}

TEST(InflateRaw, RejectsMalformedData)
{
    struct Case {
        const char *name;
        std::string stream;
    };
    std::vector<Case> cases;
    {
        BitWriter w;
        w.bits(1, 1);
        // Block type 3 is reserved in Deflate.
        w.bits(3, 2);
        cases.push_back({"block type 3", w.done()});
    }
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(0, 2);
        // NLEN equals LEN instead of its ones' complement.
        w.bits(3, 16);
        w.bits(3, 16);
        cases.push_back({"stored length without complement", w.done() + "abc"});
    }
    {
        BitWriter w;
        storedBlock(w, true, "abcdef");
        std::string s = w.done();
        // Drops the last two data bytes, so the input ends inside the block.
        s.resize(s.size() - 2);
        cases.push_back({"stored block cut short", s});
    }
    {
        BitWriter w;
        // The only block is not final, so the input ends before any final block.
        storedBlock(w, false, "abc");
        cases.push_back({"no final block", w.done()});
    }
    cases.push_back({"empty input", ""});
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(1, 2);
        fixedSymbol(w, 'a');
        fixedSymbol(w, 257);
        // Symbol 257 asked for a 3-byte copy; distance code 1 means distance 2, but only one byte
        // is in the output.
        w.code(1, 5); // distance 2, but one byte was written
        fixedSymbol(w, 256);
        cases.push_back({"distance before the output", w.done()});
    }
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(1, 2);
        fixedSymbol(w, 'a');
        // Symbols 286 and 287 have fixed codes but no meaning as lengths.
        fixedSymbol(w, 286);
        w.code(0, 5);
        fixedSymbol(w, 256);
        cases.push_back({"length symbol 286", w.done()});
    }
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(1, 2);
        fixedSymbol(w, 'a');
        fixedSymbol(w, 257);
        // Distance codes 30 and 31 exist in the 5-bit field but stand for no distance.
        w.code(30, 5);
        fixedSymbol(w, 256);
        cases.push_back({"distance symbol 30", w.done()});
    }
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(1, 2);
        fixedSymbol(w, 'a');
        // 3 header bits plus the 8-bit 'a' leave 5 zero padding bits, fewer than the 7 zeros of
        // the end-of-block code, so the input runs out.
        cases.push_back({"fixed block without end", w.done()});
    }
    {
        BitWriter w; // every code-length code one bit long: over-subscribed
        w.bits(1, 1);
        w.bits(2, 2);
        w.bits(0, 5);
        w.bits(0, 5);
        w.bits(15, 4);
        // Nineteen 1-bit codes claim far more than the whole code space; 64 zero bytes follow so
        // that the failure comes from the code check, not the end of input.
        for (int i = 0; i < 19; ++i)
            w.bits(1, 3);
        cases.push_back({"over-subscribed code-length code", w.done() + std::string(64, '\0')});
    }
    {
        BitWriter w; // a single code-length code: incomplete
        w.bits(1, 1);
        w.bits(2, 2);
        w.bits(0, 5);
        w.bits(0, 5);
        // HCLEN 0 sends four lengths, for 16, 17, 18 and 0; only symbol 0 gets a code, and a lone
        // 1-bit code-length code is not allowed.
        w.bits(0, 4);
        w.bits(0, 3);
        w.bits(0, 3);
        w.bits(0, 3);
        w.bits(1, 3); // symbol 0, length 1
        cases.push_back({"incomplete code-length code", w.done() + std::string(64, '\0')});
    }
    // Every case below has a single 1-bit distance code, which is allowed, so only the
    // literal/length code is at fault.
    std::vector<uint8_t> lit(257, 0), dist(1, 1);
    lit['a'] = 2;
    // Two 2-bit codes take 1/4 + 1/4 of the code space, leaving half of it unused.
    lit[256] = 2; // two codes of two bits: half the code space unused
    cases.push_back({"incomplete literal/length code", dynamicHeader(lit, dist) + std::string(8, '\0')});
    // Two more 1-bit codes bring the total to 1/2 + 1/2 + 1/4 + 1/4 = 1.5, more than the code
    // space.
    lit['b'] = 1;
    lit['c'] = 1;
    cases.push_back({"over-subscribed literal/length code", dynamicHeader(lit, dist) + std::string(8, '\0')});
    // 'a' and 'b' form a complete 1-bit code, but symbol 256 has length 0, so no block can end.
    std::vector<uint8_t> noEnd(257, 0);
    noEnd['a'] = 1;
    noEnd['b'] = 1;
    cases.push_back({"no end-of-block code", dynamicHeader(noEnd, dist) + std::string(8, '\0')});
    cases.push_back({"first length a repeat",
                     dynamicHeader(std::vector<uint8_t>(257), dist, {16}) + std::string(8, '\0')});
    {
        BitWriter w; // 287 literal/length codes
        w.bits(1, 1);
        w.bits(2, 2);
        // HLIT 30 means 257 + 30 = 287 codes, one above the 286 allowed.
        w.bits(30, 5);
        w.bits(0, 5);
        w.bits(0, 4);
        cases.push_back({"too many length codes", w.done() + std::string(64, '\0')});
    }
    {
        // The single distance code is "0"; a "1" walks out of the code.
        std::string s = dynamicSingleDistanceBlock();
        // The case is added with the intact stream and then given the altered one.
        cases.push_back({"unused half of a single distance code", s});
        // Flip the distance bit: it is bit 4 counted back from the last one
        // written (end of block 2 bits, distance 1 bit, length 2 bits).
        std::size_t totalBits = 3 + 14 + 54 + (2 + 7) * 3 + 2 * 4 + 1 + 2 + 1 + 2;
        std::size_t bit = totalBits - 3;
        // Bit 109 is byte 13, bit 5; setting it turns the distance code into the unused "1".
        s[bit / 8] = static_cast<char>(s[bit / 8] ^ (1 << (bit % 8)));
        cases.back().stream = s;
    }

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from "stale" checks that a failure also clears the output.
        std::string out = "stale", error;
        EXPECT_FALSE(inflateRaw(c.stream, out, &error));
        EXPECT_TRUE(out.empty());
        EXPECT_FALSE(error.empty());
    }
}

TEST(InflateStream, FailsOnEveryTruncation)
{
    const std::string data = sampleData(20000, 4);
    for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED}) {
        const std::string packed = zlibCompress(data, 6, strategy);
        // Every cut from 0 up to 5 bytes short of the end must fail, with no partial output.
        for (std::size_t cut = 0; cut + 4 < packed.size(); ++cut) {
            std::string out;
            ASSERT_FALSE(inflateStream(std::string_view(packed).substr(0, cut), out))
                << "cut at " << cut;
            ASSERT_TRUE(out.empty());
        }
        // Without its checksum the stream is still whole.
        std::string out;
        // Only the 4-byte Adler-32 trailer is removed here.
        EXPECT_TRUE(inflateStream(std::string_view(packed).substr(0, packed.size() - 4), out));
        EXPECT_EQ(out, data);
    }
}

TEST(InflateStream, NeverReturnsWrongDataForCorruptBytes)
{
    const std::string data = sampleData(3000, 5);
    const std::string packed = zlibCompress(data, 9, Z_DEFAULT_STRATEGY);
    // Each byte is altered with three masks; a decode may fail, but if it succeeds it must give
    // the original data.
    for (std::size_t i = 0; i < packed.size(); ++i) {
        for (int mask : {0x01, 0x10, 0xFF}) {
            std::string broken = packed;
            broken[i] = static_cast<char>(broken[i] ^ mask);
            std::string out;
            if (inflateStream(broken, out)) {
                ASSERT_EQ(out, data) << "byte " << i << " mask " << mask;
            }
        }
    }
}

TEST(InflateStream, ChecksTheZlibWrapper)
{
    const std::string packed = zlibCompress("wrapper", 6, Z_DEFAULT_STRATEGY);
    // Returns a copy of the stream with one byte replaced.
    auto with = [&](std::size_t at, char value) {
        std::string s = packed;
        s[at] = value;
        return s;
    };
    std::string badChecksum = packed;
    // Flips the lowest bit of the last Adler-32 byte.
    badChecksum.back() = static_cast<char>(badChecksum.back() ^ 1);
    const struct {
        const char *name;
        std::string stream;
    } cases[] = {
        {"one byte", packed.substr(0, 1)},
        {"method 7", with(0, 0x77)},
        {"header check", with(1, static_cast<char>(packed[1] + 1))},
        {"preset dictionary", with(1, static_cast<char>(0xBB))}, // 0x78BB: FDICT, check ok
        {"window above 32K", std::string("\x88\x1c", 2) + packed.substr(2)},
        {"wrong checksum", badChecksum},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string out, error;
        EXPECT_FALSE(inflateStream(c.stream, out, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(InflateRaw, StopsAtTheOutputLimit)
{
    const std::string data(100000, 'z');
    // Dropping the two-byte zlib header leaves raw Deflate data; the Adler-32 trailer remains
    // behind it as trailing bytes.
    const std::string packed = zlibCompress(data, 9, Z_DEFAULT_STRATEGY).substr(2);
    std::string out, error;
    // The fifth argument caps the output: one byte under the decoded size fails with empty output,
    // and exactly the size succeeds.
    EXPECT_FALSE(inflateRaw(packed, out, &error, nullptr, 99999));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(inflateRaw(packed, out, &error, nullptr, 100000)) << error;
    EXPECT_EQ(out.size(), 100000u);
}

} // namespace
