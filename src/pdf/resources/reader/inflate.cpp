// The Inflate decoder: bit reader, Huffman decode tables and the block loop.
//
// Safety rules kept throughout:
// - The bit reader never reads outside the input: past the end it feeds zero
//   bytes and counts them, and every decoded symbol is followed by a check
//   that none of those made-up bits was consumed.
// - A decode table is built only from a code that is complete (or the one
//   single-code case the format allows for distances and lengths); an index
//   that no code reaches holds an empty entry, and meeting one is an error.
// - Back references are checked against the bytes already produced, and the
//   output is capped.
#include "pdf/resources/reader/inflate.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vel::pdf {
namespace {

struct InflateFailure {
    const char *reason;
};

[[noreturn]] void fail(const char *reason)
{
    throw InflateFailure{reason};
}

constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10,  11,  13,
                                                  15, 17, 19, 23, 27, 31, 35, 43,  51,  59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> kDistBase = {1,    2,    3,    4,    5,    7,     9,     13,
                                                17,   25,   33,   49,   65,   97,    129,   193,
                                                257,  385,  513,  769,  1025, 1537,  2049,  3073,
                                                4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic header lists the code-length code lengths.
constexpr std::array<uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                      11, 4,  12, 3, 13, 2, 14, 1, 15};

// Reads the input least significant bit first. `buf` holds `cnt` valid bits
// in its low end; bits above them may hold copies of the bytes that follow,
// which a later refill ORs in again at the same place.
struct BitReader {
    const uint8_t *data;
    std::size_t size;
    std::size_t pos = 0; // next byte to load; beyond size when zeros were fed
    uint64_t buf = 0;
    unsigned cnt = 0;

    // Makes at least 56 bits available.
    void refill()
    {
        if (pos + 8 <= size) {
            uint64_t word;
            std::memcpy(&word, data + pos, 8);
            if constexpr (std::endian::native == std::endian::big)
                word = __builtin_bswap64(word);
            buf |= word << cnt;
            pos += (63 - cnt) >> 3;
            cnt |= 56;
            return;
        }
        while (cnt <= 56) {
            uint64_t byte = pos < size ? data[pos] : 0;
            buf |= byte << cnt;
            ++pos;
            cnt += 8;
        }
    }

    // Takes n bits (at most 32) that refill has made available.
    uint32_t take(unsigned n)
    {
        uint32_t v = static_cast<uint32_t>(buf & ((uint64_t(1) << n) - 1));
        buf >>= n;
        cnt -= n;
        return v;
    }

    uint32_t bits(unsigned n)
    {
        if (cnt < n)
            refill();
        return take(n);
    }

    // True when a bit beyond the end of the input has been consumed.
    bool overrun() const { return pos > size && (pos - size) * 8 > cnt; }

    void check() const
    {
        if (pos > size && overrun())
            fail("data ends before the final block");
    }

    // Bytes holding the bits consumed so far.
    std::size_t consumedBytes() const { return (pos * 8 - cnt + 7) / 8; }

    // Drops the bits of a partly consumed byte.
    void alignToByte() { take(cnt & 7); }

    // Gives back the whole bytes still buffered, so that the next reads come
    // straight from the input.
    void returnBufferedBytes()
    {
        std::size_t whole = cnt / 8;
        pos -= whole;
        buf = 0;
        cnt = 0;
        if (pos > size)
            fail("data ends before the final block");
    }
};

// A Huffman decode table: a primary table indexed by the next primaryBits
// input bits, and sub-tables for longer codes. Entry layout (32 bits):
//   bits 0-3   code length, 0 for an index that no code reaches
//   bit 4      the entry links to a sub-table
//   bits 5-8   index bits of the linked sub-table
//   bits 16-31 the symbol, or the offset of the linked sub-table
class DecodeTable {
public:
    static constexpr uint32_t kLink = 0x10;

    // Builds the table from the code lengths of symbols 0 to n - 1.
    // allowSingle admits the one incomplete code the format allows for
    // literal/length and distance codes: a single code of one bit. A code
    // with no lengths at all builds a table that every lookup rejects.
    void build(const uint8_t *lengths, unsigned n, unsigned primaryBits, bool allowSingle)
    {
        primaryBits_ = primaryBits;
        std::array<unsigned, 16> count{};
        for (unsigned s = 0; s < n; ++s)
            ++count[lengths[s]];
        count[0] = 0;
        unsigned maxLen = 0;
        for (unsigned l = 1; l < 16; ++l)
            if (count[l])
                maxLen = l;
        entries_.assign(std::size_t(1) << primaryBits, 0);
        if (maxLen == 0)
            return;

        int left = 1;
        for (unsigned l = 1; l < 16; ++l) {
            left = left * 2 - static_cast<int>(count[l]);
            if (left < 0)
                fail("over-subscribed code lengths");
        }
        if (left > 0 && !(allowSingle && maxLen == 1))
            fail("incomplete code lengths");

        std::array<unsigned, 16> next{};
        unsigned code = 0;
        for (unsigned l = 1; l < 16; ++l) {
            code = (code + count[l - 1]) << 1;
            next[l] = code;
        }

        const unsigned primarySize = 1u << primaryBits;
        const unsigned subBits = maxLen > primaryBits ? maxLen - primaryBits : 0;
        for (unsigned s = 0; s < n; ++s) {
            const unsigned len = lengths[s];
            if (len == 0)
                continue;
            const unsigned rev = reverse(next[len]++, len);
            const uint32_t entry = len | (uint32_t(s) << 16);
            if (len <= primaryBits) {
                for (unsigned i = rev; i < primarySize; i += 1u << len)
                    entries_[i] = entry;
                continue;
            }
            const unsigned prefix = rev & (primarySize - 1);
            uint32_t link = entries_[prefix];
            if (!(link & kLink)) {
                link = kLink | (subBits << 5) | (uint32_t(entries_.size()) << 16);
                entries_[prefix] = link;
                entries_.resize(entries_.size() + (std::size_t(1) << subBits), 0);
            }
            const unsigned offset = link >> 16;
            for (unsigned i = rev >> primaryBits; i < (1u << subBits); i += 1u << (len - primaryBits))
                entries_[offset + i] = entry;
        }
    }

    // Decodes one symbol; the reader must hold at least 15 bits.
    unsigned decode(BitReader &br) const
    {
        uint32_t e = entries_[br.buf & ((uint64_t(1) << primaryBits_) - 1)];
        if (e & kLink) {
            const unsigned sub = (e >> 5) & 15;
            e = entries_[(e >> 16) + ((br.buf >> primaryBits_) & ((uint64_t(1) << sub) - 1))];
        }
        const unsigned len = e & 15;
        if (len == 0)
            fail("invalid code");
        br.take(len);
        return e >> 16;
    }

private:
    static unsigned reverse(unsigned code, unsigned len)
    {
        unsigned r = 0;
        for (unsigned i = 0; i < len; ++i) {
            r = (r << 1) | (code & 1);
            code >>= 1;
        }
        return r;
    }

    std::vector<uint32_t> entries_;
    unsigned primaryBits_ = 0;
};

constexpr unsigned kLitPrimaryBits = 10;
constexpr unsigned kDistPrimaryBits = 8;
constexpr unsigned kCodeLengthPrimaryBits = 7;

struct FixedTables {
    DecodeTable litlen;
    DecodeTable dist;
    FixedTables()
    {
        std::array<uint8_t, 288> l{};
        for (unsigned i = 0; i < 144; ++i)
            l[i] = 8;
        for (unsigned i = 144; i < 256; ++i)
            l[i] = 9;
        for (unsigned i = 256; i < 280; ++i)
            l[i] = 7;
        for (unsigned i = 280; i < 288; ++i)
            l[i] = 8;
        litlen.build(l.data(), 288, kLitPrimaryBits, false);
        // Distance codes 30 and 31 complete the fixed code; the decoder
        // rejects them as symbols, since valid data never uses them.
        std::array<uint8_t, 32> d{};
        d.fill(5);
        dist.build(d.data(), 32, kDistPrimaryBits, false);
    }
};

const FixedTables &fixedTables()
{
    static const FixedTables tables;
    return tables;
}

// Output buffer that grows in large steps and is cut to size at the end.
class Output {
public:
    Output(std::string &out, std::size_t limit) : out_(out), limit_(limit) { out_.clear(); }

    // Makes room for n more bytes.
    void reserve(std::size_t n)
    {
        if (len_ + n > limit_)
            fail("decoded data exceeds the size limit");
        if (len_ + n <= out_.size())
            return;
        std::size_t grown = out_.size() < 4096 ? 4096 : out_.size() * 2;
        if (grown < len_ + n)
            grown = len_ + n;
        if (grown > limit_ + 258)
            grown = limit_ + 258;
        out_.resize(grown);
    }

    void put(uint8_t byte) { out_[len_++] = static_cast<char>(byte); }

    void append(const uint8_t *src, std::size_t n)
    {
        reserve(n);
        std::memcpy(out_.data() + len_, src, n);
        len_ += n;
    }

    void copyBack(std::size_t dist, std::size_t n)
    {
        if (dist > len_)
            fail("distance too far back");
        reserve(n);
        char *dst = out_.data() + len_;
        const char *src = dst - dist;
        if (dist >= n) {
            std::memcpy(dst, src, n);
        } else {
            for (std::size_t i = 0; i < n; ++i)
                dst[i] = src[i];
        }
        len_ += n;
    }

    void finish() { out_.resize(len_); }

private:
    std::string &out_;
    std::size_t limit_;
    std::size_t len_ = 0;
};

void decodeHuffmanBlock(BitReader &br, Output &out, const DecodeTable &litlen,
                        const DecodeTable &dist)
{
    for (;;) {
        br.refill();
        unsigned sym = litlen.decode(br);
        if (sym < 256) {
            // A refill leaves room for a second symbol (15 bits at most).
            out.reserve(1);
            out.put(static_cast<uint8_t>(sym));
            sym = litlen.decode(br);
            if (sym < 256) {
                out.reserve(1);
                out.put(static_cast<uint8_t>(sym));
                br.check();
                continue;
            }
            br.refill();
        }
        br.check();
        if (sym == 256)
            return;
        const unsigned li = sym - 257;
        if (li >= kLengthBase.size())
            fail("invalid length symbol");
        const unsigned length = kLengthBase[li] + br.take(kLengthExtra[li]);
        const unsigned dsym = dist.decode(br);
        if (dsym >= kDistBase.size())
            fail("invalid distance symbol");
        const unsigned distance = kDistBase[dsym] + br.take(kDistExtra[dsym]);
        br.check();
        out.copyBack(distance, length);
    }
}

void readDynamicTables(BitReader &br, DecodeTable &litlen, DecodeTable &dist)
{
    br.refill();
    const unsigned hlit = br.take(5) + 257;
    const unsigned hdist = br.take(5) + 1;
    const unsigned hclen = br.take(4) + 4;
    if (hlit > 286 || hdist > 30)
        fail("too many length or distance symbols");

    std::array<uint8_t, 19> clLengths{};
    for (unsigned i = 0; i < hclen; ++i)
        clLengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(br.bits(3));
    br.check();
    DecodeTable clTable;
    clTable.build(clLengths.data(), 19, kCodeLengthPrimaryBits, false);

    std::array<uint8_t, 286 + 30> lengths{};
    const unsigned total = hlit + hdist;
    unsigned i = 0;
    while (i < total) {
        br.refill();
        const unsigned sym = clTable.decode(br);
        if (sym < 16) {
            lengths[i++] = static_cast<uint8_t>(sym);
            br.check();
            continue;
        }
        unsigned repeat;
        uint8_t value = 0;
        if (sym == 16) {
            if (i == 0)
                fail("repeat of a length before the first length");
            value = lengths[i - 1];
            repeat = 3 + br.take(2);
        } else if (sym == 17) {
            repeat = 3 + br.take(3);
        } else {
            repeat = 11 + br.take(7);
        }
        br.check();
        if (i + repeat > total)
            fail("code lengths run past their count");
        for (unsigned k = 0; k < repeat; ++k)
            lengths[i++] = value;
    }
    if (lengths[256] == 0)
        fail("no end-of-block code");
    litlen.build(lengths.data(), hlit, kLitPrimaryBits, true);
    dist.build(lengths.data() + hlit, hdist, kDistPrimaryBits, true);
}

std::size_t inflateBlocks(std::string_view in, std::string &outText, std::size_t limit)
{
    BitReader br{reinterpret_cast<const uint8_t *>(in.data()), in.size()};
    Output out(outText, limit);
    DecodeTable litlen, dist;
    bool final = false;
    while (!final) {
        br.refill();
        final = br.take(1) != 0;
        const unsigned type = br.take(2);
        br.check();
        switch (type) {
        case 0: {
            br.alignToByte();
            const unsigned len = br.bits(16);
            const unsigned nlen = br.bits(16);
            br.check();
            if ((len ^ 0xFFFFu) != nlen)
                fail("stored block length does not match its complement");
            br.returnBufferedBytes();
            if (in.size() - br.pos < len)
                fail("data ends before the final block");
            out.append(br.data + br.pos, len);
            br.pos += len;
            break;
        }
        case 1:
            decodeHuffmanBlock(br, out, fixedTables().litlen, fixedTables().dist);
            break;
        case 2:
            readDynamicTables(br, litlen, dist);
            decodeHuffmanBlock(br, out, litlen, dist);
            break;
        default:
            fail("invalid block type");
        }
    }
    out.finish();
    return br.consumedBytes();
}

} // namespace

unsigned long adler32Update(unsigned long adler, std::string_view data)
{
    constexpr unsigned long kBase = 65521;
    constexpr std::size_t kRun = 5552; // longest run without overflow of 32 bits
    unsigned long a = adler & 0xFFFF;
    unsigned long b = (adler >> 16) & 0xFFFF;
    const auto *p = reinterpret_cast<const uint8_t *>(data.data());
    std::size_t n = data.size();
    while (n > 0) {
        std::size_t run = n < kRun ? n : kRun;
        n -= run;
        while (run--) {
            a += *p++;
            b += a;
        }
        a %= kBase;
        b %= kBase;
    }
    return (b << 16) | a;
}

bool inflateRaw(std::string_view in, std::string &out, std::string *error, std::size_t *consumed,
                std::size_t maxOutput)
{
    try {
        std::size_t used = inflateBlocks(in, out, maxOutput);
        if (consumed)
            *consumed = used;
        return true;
    } catch (const InflateFailure &f) {
        out.clear();
        if (error)
            *error = f.reason;
        return false;
    }
}

bool inflateStream(std::string_view in, std::string &out, std::string *error)
{
    auto refuse = [&](const char *reason) {
        out.clear();
        if (error)
            *error = reason;
        return false;
    };
    if (in.size() < 2)
        return refuse("no zlib header");
    const unsigned cmf = static_cast<uint8_t>(in[0]);
    const unsigned flg = static_cast<uint8_t>(in[1]);
    if ((cmf & 0x0F) != 8)
        return refuse("unknown compression method");
    if ((cmf >> 4) > 7)
        return refuse("invalid window size");
    if (((cmf << 8) | flg) % 31 != 0)
        return refuse("incorrect header check");
    if (flg & 0x20)
        return refuse("preset dictionary not supported");

    std::size_t used = 0;
    if (!inflateRaw(in.substr(2), out, error, &used))
        return false;
    std::string_view rest = in.substr(2 + used);
    if (rest.size() >= 4) {
        unsigned long stored = 0;
        for (int i = 0; i < 4; ++i)
            stored = (stored << 8) | static_cast<uint8_t>(rest[i]);
        if (stored != adler32Update(1, out))
            return refuse("incorrect data check");
    }
    return true;
}

} // namespace vel::pdf
