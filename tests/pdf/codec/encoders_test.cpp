// RunLength, LZW, ASCII85 and ASCIIHex encoders and the filter chain:
// published examples, and round trips through small decoders written here
// from the PDF filter definitions (and zlib for Flate).
#include "pdf/core/codec/encoders.h"

#include "corpus.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <stdexcept>

using namespace vel::pdf;

namespace {

// Builds a byte string from int values narrowed to char, so tests can write zeros and bytes above
// 127 directly.
std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s.push_back(char(b));
    return s;
}

// Decodes RunLength data. A length byte n below 128 copies the next n+1 bytes, 129 to 255 repeats
// the next byte 257-n times, and 128 ends the data. The end byte is required and nothing may
// follow it, so encoder output is checked strictly. For 0xFF 0x41 the count is 257-255 = 2, giving
// "AA".
std::string runLengthDecode(const std::string &in)
{
    std::string out;
    size_t i = 0;
    for (;;) {
        if (i >= in.size())
            throw std::runtime_error("RunLength: no end byte");
        const int n = uint8_t(in[i++]);
        if (n == 128)
            break;
        if (n < 128) {
            if (i + size_t(n) + 1 > in.size())
                throw std::runtime_error("RunLength: literal run cut");
            out.append(in, i, size_t(n) + 1);
            i += size_t(n) + 1;
        } else {
            if (i >= in.size())
                throw std::runtime_error("RunLength: repeat run cut");
            out.append(size_t(257 - n), in[i++]);
        }
    }
    if (i != in.size())
        throw std::runtime_error("RunLength: bytes after the end");
    return out;
}

// LZWDecode with EarlyChange 1.
std::string lzwDecode(const std::string &in)
{
    // Codes are read most significant bit first across byte boundaries; running out of bytes
    // before the end code throws.
    size_t bitPos = 0;
    auto read = [&](int width) {
        int v = 0;
        for (int k = 0; k < width; ++k) {
            const size_t byte = bitPos / 8;
            if (byte >= in.size())
                throw std::runtime_error("LZW: no end code");
            v = (v << 1) | ((uint8_t(in[byte]) >> (7 - bitPos % 8)) & 1);
            ++bitPos;
        }
        return v;
    };
    // Entries 0 to 255 are single bytes; 256 and 257 are the clear and end codes and stay empty,
    // so the first new string gets code 258.
    std::vector<std::string> table;
    auto reset = [&] {
        table.assign(258, std::string());
        for (int c = 0; c < 256; ++c)
            table[size_t(c)] = std::string(1, char(c));
    };
    reset();
    std::string out, previous;
    bool havePrevious = false;
    for (;;) {
        const size_t next = table.size();
        // Early change: the width grows one code before the table needs it. Right after a reset,
        // next is 258 and codes are 9 bits; once the table holds 511 entries, next + 1 is 512 and
        // reads switch to 10 bits.
        const int width = next + 1 >= 2048 ? 12 : next + 1 >= 1024 ? 11 : next + 1 >= 512 ? 10 : 9;
        const int code = read(width);
        if (code == 256) {
            reset();
            havePrevious = false;
            continue;
        }
        if (code == 257)
            break;
        std::string entry;
        // A code equal to the table size names the string this very code defines: previous plus
        // its own first byte. Without a previous string that code cannot occur.
        if (size_t(code) < table.size() && (code < 256 || code > 257))
            entry = table[size_t(code)];
        else if (havePrevious && size_t(code) == table.size())
            entry = previous + previous[0];
        else
            throw std::runtime_error("LZW: bad code " + std::to_string(code));
        // Every code after the first one since a reset adds previous plus the first byte of the
        // current entry; 4096 entries is the most that 12-bit codes can address.
        if (havePrevious) {
            if (table.size() >= 4096)
                throw std::runtime_error("LZW: table overflow");
            table.push_back(previous + entry[0]);
        }
        out += entry;
        previous = entry;
        havePrevious = true;
    }
    return out;
}

// Decodes ASCII85: five base-85 digits, from '!' = 0 to 'u' = 84, make four big-endian bytes, and
// z stands for four zero bytes only at the start of a group.
std::string ascii85Decode(const std::string &in)
{
    std::string out;
    uint64_t v = 0;
    int n = 0;
    size_t i = 0;
    for (; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '~')
            break;
        if (c == 'z' && n == 0) {
            out.append(4, '\0');
            continue;
        }
        if (c < '!' || c > 'u')
            throw std::runtime_error("ASCII85: bad character");
        v = v * 85 + uint64_t(c - 33);
        if (++n == 5) {
            if (v > 0xFFFFFFFFu)
                throw std::runtime_error("ASCII85: group overflow");
            for (int k = 3; k >= 0; --k)
                out.push_back(char((v >> (8 * k)) & 255));
            v = 0;
            n = 0;
        }
    }
    // The input must end with exactly "~>" right after the last digit; whitespace or trailing
    // bytes fail.
    if (in.substr(i) != "~>")
        throw std::runtime_error("ASCII85: no end marker");
    // A final group of one digit carries no whole byte.
    if (n == 1)
        throw std::runtime_error("ASCII85: lone character");
    // A partial group of n digits is padded with 'u' digits and yields n-1 bytes: "9jqo" gains one
    // 'u' and gives the three bytes "Man".
    if (n > 1) {
        for (int k = n; k < 5; ++k)
            v = v * 85 + 84;
        for (int k = 0; k < n - 1; ++k)
            out.push_back(char((v >> (8 * (3 - k))) & 255));
    }
    return out;
}

// Expects pairs of hex digits with no whitespace and no end mark; decodeChain removes the '>'
// first.
std::string asciiHexDecode(const std::string &in)
{
    if (in.size() % 2)
        throw std::runtime_error("ASCIIHex: odd length");
    std::string out;
    for (size_t i = 0; i < in.size(); i += 2)
        out.push_back(char(std::stoi(in.substr(i, 2), nullptr, 16)));
    return out;
}

// Inflates with zlib into a buffer one byte larger than size, and throws unless zlib returns Z_OK,
// which it does not when the output overflows the buffer.
std::string inflate(const std::string &z, size_t size)
{
    std::string out(size + 1, '\0');
    uLongf len = uLongf(out.size());
    if (uncompress(reinterpret_cast<Bytef *>(out.data()), &len, reinterpret_cast<const Bytef *>(z.data()),
                   uLong(z.size())) != Z_OK)
        throw std::runtime_error("Flate: zlib refused the stream");
    out.resize(len);
    return out;
}

// Undoes a filter chain from its /Filter text (decoding order).
std::string decodeChain(std::string data, const std::string &filters, size_t originalSize)
{
    // Names are split at spaces, and each name, the last one included, is expected to be followed
    // by one space, as in the filter texts built here.
    size_t pos = 0;
    while (pos < filters.size()) {
        const size_t end = filters.find(' ', pos);
        const std::string name = filters.substr(pos, end - pos);
        pos = end + 1;
        // Flate's output may be another stage's encoded form rather than the content itself, so
        // its buffer allows twice the content size plus 1000.
        if (name == "/RunLengthDecode")
            data = runLengthDecode(data);
        else if (name == "/FlateDecode")
            data = inflate(data, originalSize * 2 + 1000);
        else if (name == "/LZWDecode")
            data = lzwDecode(data);
        else if (name == "/ASCII85Decode")
            data = ascii85Decode(data);
        else if (name == "/ASCIIHexDecode") {
            // The ASCIIHex stage must end with '>', which is removed before the digit pairs are
            // decoded.
            if (data.empty() || data.back() != '>')
                throw std::runtime_error("ASCIIHex: no end-of-data mark");
            data.pop_back();
            data = asciiHexDecode(data);
        }
        else
            throw std::runtime_error("unknown filter " + name);
    }
    return data;
}

const std::vector<std::string> &roundTripInputs()
{
    // Edge cases for every encoder: empty input, one and two bytes, a run of 130 (longer than one
    // RunLength repeat of 128), 1000 zeros, a zero group followed by a non-zero group and a
    // three-byte zero tail for ASCII85, 30000 bytes of text and of random data, and 15000 bytes of
    // repeated "AAB".
    static const std::vector<std::string> inputs = {
        "",
        "A",
        "AB",
        "AAB",
        std::string(130, 'A'),
        std::string(1000, '\0'),
        bytes({0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}),
        codeccorpus::italianText(30000),
        codeccorpus::randomBytes(30000),
        [] {
            std::string s;
            for (int i = 0; i < 5000; ++i)
                s += "AAB";
            return s;
        }(),
    };
    return inputs;
}

} // namespace

// ---- RunLength ----

TEST(RunLengthEncode, PublishedCases)
{
    // 129 distinct bytes overflow one literal run, which holds at most 128. The expected output is
    // length byte 127 with 128 bytes, then length 0 with the byte 128, then the end byte 128.
    std::string distinct129;
    for (int i = 0; i < 129; ++i)
        distinct129.push_back(char(i));
    std::string expected129 = bytes({127}) + distinct129.substr(0, 128) + bytes({0, 128, 128});

    // 130 A's become 0x81 (257-129 = 128 copies) followed by 0xFF (2 copies). "ABCC" shows that a
    // pair of equal bytes already becomes a repeat run.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"AAB", bytes({0xFF, 0x41, 0x00, 0x42, 0x80})},
        {"AAA", bytes({0xFE, 0x41, 0x80})},
        {"A", bytes({0x00, 0x41, 0x80})},
        {"", bytes({0x80})},
        {std::string(130, 'A'), bytes({0x81, 0x41, 0xFF, 0x41, 0x80})},
        {"ABC", bytes({0x02, 'A', 'B', 'C', 0x80})},
        {"ABCC", bytes({0x01, 'A', 'B', 0xFF, 'C', 0x80})},
        {distinct129, expected129},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(runLengthEncode(in), out) << in;
}

TEST(RunLengthEncode, RoundTrips)
{
    // Because the decoder is strict, this also checks that each encoding ends with exactly one end
    // byte.
    for (const auto &in : roundTripInputs())
        EXPECT_EQ(runLengthDecode(runLengthEncode(in)), in) << in.size();
}

// ---- LZW ----

TEST(LzwEncode, TwoBytesAndEmptyInput)
{
    // The clear code, two literals and the end code, at 9 bits each, make 36 bits, padded to five
    // bytes.
    EXPECT_EQ(lzwEncode("AB"), bytes({0x80, 0x10, 0x48, 0x50, 0x10}));
    // Clear code and end code, 9 bits each, then six 0 bits.
    EXPECT_EQ(lzwEncode(""), bytes({0x80, 0x40, 0x40}));
    EXPECT_EQ(lzwDecode(lzwEncode("")), "");
    EXPECT_EQ(lzwDecode(lzwEncode("A")), "A");
}

// Every input must round-trip through the strict decoder above at each quality from 0 to 3.
TEST(LzwEncode, RoundTripsAtEveryQuality)
{
    // The random and the text inputs run through many table restarts and
    // every code width at each quality.
    for (int q = 0; q <= 3; ++q)
        for (const auto &in : roundTripInputs())
            EXPECT_EQ(lzwDecode(lzwEncode(in, q)), in) << "quality " << q << " size " << in.size();
}

TEST(LzwEncode, QualityBoundsTheCodeWidth)
{
    // Random data gives one new string per code, so the table fills at the
    // reset code: 511 at quality 0 (codes never pass 10 bits) and 4095 at
    // quality 3. The encoded size shows the widths in use.
    const std::string data = codeccorpus::randomBytes(20000);
    const size_t q0 = lzwEncode(data, 0).size();
    const size_t q3 = lzwEncode(data, 3).size();
    // At most 10 bits per input byte plus 200 bytes of slack: for 20000 bytes, 25200.
    EXPECT_LT(q0, size_t(20000 * 10 / 8 + 200));
    EXPECT_GT(q3, q0);
    // Quality 7 must give exactly the bytes of quality 3.
    EXPECT_EQ(lzwEncode(data, 7), lzwEncode(data, 3));
}

// ---- ASCII85 and ASCIIHex ----

TEST(Ascii85Encode, PublishedCases)
{
    // Three zero bytes give "!!!!" rather than z, which stands only for a full group; in the
    // eight-byte case the second, all-zero group becomes z.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Man ", "9jqo^~>"},
        {"", "~>"},
        {bytes({0, 0, 0, 0}), "z~>"},
        {bytes({1, 0, 0, 0, 0, 0, 0, 0}), "!<<*\"z~>"},
        {bytes({0, 0, 0}), "!!!!~>"},
        {"Man", "9jqo~>"},
        {bytes({0xFF, 0xFF, 0xFF, 0xFF}), "s8W-!~>"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(ascii85Encode(in), out);
    for (const auto &in : roundTripInputs())
        EXPECT_EQ(ascii85Decode(ascii85Encode(in)), in) << in.size();
}

TEST(AsciiHexEncode, DigitsWithoutEndMarker)
{
    // Digits are uppercase, no '>' is appended, and empty input gives empty output.
    EXPECT_EQ(asciiHexEncode(bytes({0x00, 0x0F, 0xFF})), "000FFF");
    EXPECT_EQ(asciiHexEncode(""), "");
    EXPECT_EQ(asciiHexEncode("\n"), "0A");
    for (const auto &in : roundTripInputs())
        EXPECT_EQ(asciiHexDecode(asciiHexEncode(in)), in);
}

// ---- the chain ----

TEST(StreamFilters, AsciiHexStageEndsWithTheEndOfDataMark)
{
    // mode is a bit set of stages: 16 adds ASCIIHex and 8 adds ASCII85, as the names test below
    // shows.
    struct Case {
        int mode;
        std::string in;
        std::string out;
    };
    const std::vector<Case> cases = {
        {16, bytes({0x00, 0x0F, 0xFF}), "000FFF>"},
        {16, "", ">"},
        // After ASCII85 the mark follows the hex digits of its own "~>".
        {8 | 16, "", "7E3E>"},
    };
    for (const auto &c : cases) {
        std::string data = c.in;
        std::string names;
        applyStreamFilters(data, c.mode, names);
        EXPECT_EQ(data, c.out) << c.mode;
    }
}

TEST(StreamFilters, NamesStandInDecodingOrder)
{
    struct Case {
        int mode;
        std::string callerFilter;
        std::string names;
    };
    // Bits 32 and 64 add no stage. When the caller has already named a filter, bits 1, 2 and 4 add
    // nothing, while bit 8 still puts /ASCII85Decode in front.
    const std::vector<Case> cases = {
        {0, "", ""},
        {2, "", "/FlateDecode "},
        {2 | 8, "", "/ASCII85Decode /FlateDecode "},
        {31, "", "/ASCIIHexDecode /ASCII85Decode /LZWDecode /FlateDecode /RunLengthDecode "},
        {8, "/DCTDecode ", "/ASCII85Decode /DCTDecode "},
        {1 | 2 | 4, "/DCTDecode ", "/DCTDecode "},
        {32 | 64, "", ""},
    };
    for (const auto &c : cases) {
        std::string data = "payload payload payload";
        std::string names = c.callerFilter;
        applyStreamFilters(data, c.mode, names);
        EXPECT_EQ(names, c.names) << c.mode;
        // When no name was added, the data must be left untouched.
        if (c.names == c.callerFilter) {
            EXPECT_EQ(data, "payload payload payload") << "nothing applied, nothing changed";
        }
    }
}

TEST(StreamFilters, EveryCombinationDecodesBack)
{
    // Text, 500 spaces and random bytes give every stage work: repeats, a long run and
    // incompressible bytes.
    const std::string content = codeccorpus::italianText(6000) + std::string(500, ' ') + codeccorpus::randomBytes(300);
    // All 32 combinations of the five stage bits, at quality 0 and at quality 3.
    for (int mode = 0; mode < 32; ++mode) {
        for (int quality : {0, 3}) {
            std::string data = content;
            std::string names;
            applyStreamFilters(data, mode, names, quality);
            // decodeChain undoes the stages in the order the names list them.
            EXPECT_EQ(decodeChain(data, names, content.size()), content) << "mode " << mode << " quality " << quality;
        }
    }
}
