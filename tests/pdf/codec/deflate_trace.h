/*
 * Decodes a zlib stream with one fixed header and records, besides the output bytes, a Block for
 * each Deflate block and a Token for each literal or match, so a compressor's parse can be
 * compared token by token. Reader hands out single bits, lowest bit of each byte first, and whole
 * bytes for stored blocks. Huffman builds a canonical decoding table from code lengths and reads
 * one code at a time through a Reader. trace drives both, building new Huffman tables for each
 * block from the fixed lengths or from the block's own header. Malformed input throws
 * std::runtime_error.
 */
#pragma once
// A small inflater for the tests: it decodes a zlib stream and records the
// kind of every block and every literal and match, so that tests can check
// how the compressor parsed its input, not only that the bytes come back.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace deflatetrace {

// One decoded symbol: literal is meaningful only for a literal, and length and distance only for a
// match. The defaulted == lets tests compare whole token vectors against lists built with lit and
// match.
struct Token {
    bool match = false;
    int literal = 0;  // when !match
    int length = 0;   // when match
    int distance = 0; // when match
    bool operator==(const Token &) const = default;
};

inline Token lit(int b) { return Token{false, b, 0, 0}; }
inline Token match(int length, int distance) { return Token{true, 0, length, distance}; }

struct Block {
    int kind = 0; // 0 stored, 1 fixed, 2 dynamic
    bool final = false;
    // Byte count from a stored block's header; it stays 0 for the other kinds.
    size_t storedLength = 0;
};

struct Trace {
    std::vector<Block> blocks;
    std::vector<Token> tokens;
    // Every byte decoded so far; matches copy from it, so it also serves as the window.
    std::string data;
};

class Reader {
public:
    explicit Reader(std::string_view s) : s_(s) {}
    // Bits are taken from the lowest bit of each byte upward, and pos_ advances only after all
    // eight have been read.
    int bit()
    {
        if (pos_ >= s_.size())
            throw std::runtime_error("deflate: out of data");
        int b = (uint8_t(s_[pos_]) >> bitPos_) & 1;
        if (++bitPos_ == 8) {
            bitPos_ = 0;
            ++pos_;
        }
        return b;
    }
    // Multi-bit fields arrive low bit first, so the k-th bit read lands at position k: reading
    // bits 1 then 0 with bits(2) gives 1.
    int bits(int n)
    {
        int v = 0;
        for (int k = 0; k < n; ++k)
            v |= bit() << k;
        return v;
    }
    // Drops the rest of a partly read byte, because stored-block lengths and data start on a byte
    // boundary; it does nothing when already aligned.
    void align()
    {
        if (bitPos_) {
            bitPos_ = 0;
            ++pos_;
        }
    }
    // Ignores bitPos_, so it is only meaningful after align().
    uint8_t byte()
    {
        if (pos_ >= s_.size())
            throw std::runtime_error("deflate: out of data");
        return uint8_t(s_[pos_++]);
    }
    size_t pos() const { return pos_; }

private:
    std::string_view s_;
    size_t pos_ = 0;
    int bitPos_ = 0;
};

// Canonical Huffman decoder: counts[l] is how many symbols have code length l, and symbols lists
// the present symbols ordered by length, then by symbol value.
struct Huffman {
    std::vector<int> counts, symbols;
    explicit Huffman(const std::vector<int> &lengths)
    {
        counts.assign(16, 0);
        for (int l : lengths)
            ++counts[l];
        // Length 0 marks an absent symbol, which must take up no code space.
        counts[0] = 0;
        std::vector<int> offs(16, 0);
        // offs[l] is where the length-l symbols start in symbols. For lengths {2,1,3,3}, counts
        // for lengths 1..3 are 1,1,2, offs are 0,1,2, and symbols becomes {1,0,2,3}.
        for (int l = 1; l < 16; ++l)
            offs[l] = offs[l - 1] + counts[l - 1];
        symbols.assign(lengths.size(), 0);
        for (size_t s = 0; s < lengths.size(); ++s)
            if (lengths[s])
                symbols[offs[lengths[s]]++] = int(s);
    }
    // Reads a code most significant bit first, tracking first (the lowest code of the current
    // length) and index (where that length's symbols start); it stops once the code falls below
    // first + count. With the lengths above, bits 1,0 miss at length 1 (code 1, first 0, count 1),
    // then at length 2 give code 2 with first 2, returning symbols[1] = 0.
    int decode(Reader &r) const
    {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len < 16; ++len) {
            code |= r.bit();
            int count = counts[len];
            if (code - count < first)
                return symbols[index + (code - first)];
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
        }
        // No code of up to 15 bits matched, which can happen when the lengths leave part of the
        // code space unused.
        throw std::runtime_error("deflate: bad code");
    }
};

inline Trace trace(std::string_view z)
{
    // Base values and extra-bit counts for length codes from 257 upward and for distance codes;
    // the extra bits read after a code are added to its base, so length code 265 (index 8) gives
    // 11 or 12.
    static const int lbase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int lext[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int dbase[] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const int dext[] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    // The order in which a dynamic header lists the lengths of the code-length code.
    static const int order[] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

    // Needs two header bytes and room for a four-byte trailer, and accepts only the header 0x78
    // 0x5E.
    if (z.size() < 6 || uint8_t(z[0]) != 0x78 || uint8_t(z[1]) != 0x5E)
        throw std::runtime_error("deflate: bad header");
    Trace t;
    Reader r(z.substr(2));
    for (;;) {
        Block b;
        b.final = r.bit();
        b.kind = r.bits(2);
        if (b.kind == 0) {
            r.align();
            // LEN and its ones' complement NLEN, each two bytes little-endian; if they disagree
            // the stream is refused.
            int len = r.byte() | r.byte() << 8;
            int nlen = r.byte() | r.byte() << 8;
            if ((len ^ 0xFFFF) != nlen)
                throw std::runtime_error("deflate: bad stored length");
            b.storedLength = size_t(len);
            // Stored bytes are recorded as literal tokens too, so the tokens cover all of the
            // output.
            for (int k = 0; k < len; ++k) {
                uint8_t c = r.byte();
                t.data.push_back(char(c));
                t.tokens.push_back(lit(c));
            }
        } else if (b.kind == 1 || b.kind == 2) {
            std::vector<int> ll, dl;
            if (b.kind == 1) {
                // Fixed code: literal/length lengths are 8, except 9 for 144 to 255 and 7 for 256
                // to 279; all 30 distance codes are 5 bits.
                ll.assign(288, 8);
                for (int s = 144; s < 256; ++s)
                    ll[s] = 9;
                for (int s = 256; s < 280; ++s)
                    ll[s] = 7;
                dl.assign(30, 5);
            } else {
                // Header counts: 257 to 288 literal/length lengths, 1 to 32 distance lengths, and
                // 4 to 19 code-length lengths.
                int hlit = r.bits(5) + 257, hdist = r.bits(5) + 1, hclen = r.bits(4) + 4;
                std::vector<int> cl(19, 0);
                for (int k = 0; k < hclen; ++k)
                    cl[order[k]] = r.bits(3);
                Huffman clh(cl);
                std::vector<int> lens;
                // Both sets of lengths are read as one sequence, so a repeat may run from one set
                // into the other; the sequence is split at hlit afterwards.
                while (int(lens.size()) < hlit + hdist) {
                    int sym = clh.decode(r);
                    if (sym < 16) {
                        lens.push_back(sym);
                    } else if (sym == 16) {
                        if (lens.empty())
                            throw std::runtime_error("deflate: repeat without previous");
                        // Code 16 repeats the last length 3 to 6 times; codes 17 and 18 give 3 to
                        // 10 and 11 to 138 zeros.
                        int prev = lens.back(), n = 3 + r.bits(2);
                        lens.insert(lens.end(), n, prev);
                    } else {
                        int n = sym == 17 ? 3 + r.bits(3) : 11 + r.bits(7);
                        lens.insert(lens.end(), n, 0);
                    }
                }
                if (int(lens.size()) != hlit + hdist)
                    throw std::runtime_error("deflate: code lengths overrun");
                ll.assign(lens.begin(), lens.begin() + hlit);
                dl.assign(lens.begin() + hlit, lens.end());
            }
            Huffman lh(ll), dh(dl);
            for (;;) {
                int sym = lh.decode(r);
                if (sym < 256) {
                    t.data.push_back(char(sym));
                    t.tokens.push_back(lit(sym));
                } else if (sym == 256) {
                    break;
                } else {
                    // Length code 257+i uses lbase[i] and lext[i]; an i of 29 or more lies outside
                    // the tables.
                    sym -= 257;
                    if (sym >= 29)
                        throw std::runtime_error("deflate: bad length code");
                    int len = lbase[sym] + r.bits(lext[sym]);
                    int ds = dh.decode(r);
                    if (ds >= 30)
                        throw std::runtime_error("deflate: bad distance code");
                    int dist = dbase[ds] + r.bits(dext[ds]);
                    // A distance may not reach back before the first output byte.
                    if (size_t(dist) > t.data.size())
                        throw std::runtime_error("deflate: distance too far");
                    // Copies one byte at a time, so a distance shorter than the length reads bytes
                    // this same copy has just written: after "A", match(258, 1) adds 258 more A's.
                    for (int k = 0; k < len; ++k)
                        t.data.push_back(t.data[t.data.size() - size_t(dist)]);
                    t.tokens.push_back(match(len, dist));
                }
            }
        } else {
            throw std::runtime_error("deflate: bad block kind");
        }
        t.blocks.push_back(b);
        if (b.final)
            break;
    }
    r.align();
    return t;
}

} // namespace deflatetrace
