// Deflate compressor of the PDF writer: the parse into an intermediate
// token stream, the choice of block kind, the Huffman code construction and
// the bit writer.
//
// Algorithm
//
// Parse pass. Every position p with three bytes ahead is recorded under
// its three-byte prefix. A prefix offers a search its `chainLimit` most
// recent positions, newest first. Only positions of the 32 KB window can
// be reached, so they are kept in window-sized hashed lists: by three bytes
// (to find the newest position of the prefix) and by four (the only later
// positions that can beat the newest one's three bytes), with a count per
// prefix that tells how deep a position lies. A search compares eight bytes
// at a time and stops at the goal length or at the longest match the input
// allows. Two goals and a one-step lazy match refine the first result; a
// three-byte match further than 4096 bytes back is not worth its distance
// code and becomes literals.
//
// Token stream. n (1 to 127) followed by n literal bytes; 128, the distance
// in two bytes (high first) and the length less 3; 0 ends the stream.
//
// Output pass. The sizes of the stored, fixed and dynamic forms are
// estimated from the symbol frequencies; the smallest wins, ties keeping
// the simpler kind. Huffman lengths come from the code-size procedure of
// the JPEG standard (its Annex K.2), limited to 15 (7 for the code-length
// code) by the adjustment of its Annex K.3.
#include "pdf/core/codec/flate.h"

#include "pdf/core/codec/huffman.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace vel::pdf {
namespace {

// RFC 1951, 3.2.5, with two unused rows for the distance codes 30 and 31.
constexpr std::array<int, 32> kLenBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27, 31,
                                          35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258, 0,  0,  0};
constexpr std::array<int, 32> kLenExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                           3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 0, 0, 0};
constexpr std::array<int, 32> kDistBase = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                           49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                           2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr std::array<int, 32> kDistExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,  6,
                                            7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
constexpr std::array<int, 19> kCodeLenOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

struct Level {
    int firstGoal, secondGoal, lazyLimit, chainLimit;
};
// Indexed by quality 0 to 5 (levels 4 to 9).
constexpr std::array<Level, 6> kLevels = {{
    {4, 4, 16, 16},
    {8, 16, 32, 32},
    {8, 16, 128, 128},
    {8, 32, 128, 256},
    {32, 128, 258, 1024},
    {32, 258, 258, 4096},
}};

constexpr int kMaxDistance = 32767;
constexpr int kMaxMatch = 258;
constexpr int64_t kNoDynamic = int64_t(1) << 30;

struct CodeRecord {
    int len = 0;  // bits, 0 = symbol not in the code
    int code = 0; // most significant bit first
};

// The length code (less 257) of every length 3 to 258, and the distance
// code of every distance 1 to 32767: the largest code whose base is not
// above it.
constexpr std::array<uint8_t, 259> kLengthIndexOf = [] {
    std::array<uint8_t, 259> t{};
    for (int length = 3; length <= 258; ++length) {
        int i = 28;
        while (kLenBase[size_t(i)] > length)
            --i;
        t[size_t(length)] = uint8_t(i);
    }
    return t;
}();
constexpr std::array<uint8_t, 32768> kDistanceCodeOf = [] {
    std::array<uint8_t, 32768> t{};
    for (int d = 1; d <= 32767; ++d) {
        int c = 29;
        while (kDistBase[size_t(c)] > d)
            --c;
        t[size_t(d)] = uint8_t(c);
    }
    return t;
}();

int lengthCodeIndex(int length) { return kLengthIndexOf[size_t(length)]; }

// The largest code from start down whose base is not above the distance.
int distanceCode(int distance, int start) { return std::min<int>(kDistanceCodeOf[size_t(distance)], start); }

// Canonical codes for given lengths (RFC 1951, 3.2.2). Returns the spare
// room of the code: 0 complete, negative over-subscribed (no code given).
int codesFromLengths(std::vector<CodeRecord> &table, const std::vector<int> &lengths, int last)
{
    int maxLen = 0;
    for (int s = 0; s <= last; ++s)
        maxLen = std::max(maxLen, lengths[s]);
    std::vector<int> count(maxLen + 2, 0);
    for (int s = 0; s <= last; ++s)
        if (lengths[s] > 0)
            ++count[lengths[s]];
    int64_t room = 1;
    for (int bits = 1; bits <= maxLen; ++bits) {
        room = room * 2 - count[bits];
        if (room < 0)
            return int(std::max<int64_t>(room, INT32_MIN));
    }
    std::vector<int> next(maxLen + 2, 0);
    int code = 0;
    count[0] = 0;
    for (int bits = 1; bits <= maxLen; ++bits) {
        code = (code + count[bits - 1]) * 2;
        next[bits] = code;
    }
    for (int s = 0; s <= last; ++s) {
        if (lengths[s] > 0) {
            table[s].len = lengths[s];
            table[s].code = next[lengths[s]]++;
        }
    }
    return int(room);
}

// Huffman code lengths limited to bitLimit for the symbols 0..last.
// Returns false (and leaves the table alone) when no symbol occurs.
bool buildLengths(std::vector<CodeRecord> &table, const std::vector<int64_t> &frequencies, int last, int bitLimit)
{
    std::vector<int64_t> freq(frequencies.begin(), frequencies.begin() + last + 1);
    int used = 0;
    for (int64_t f : freq)
        if (f > 0)
            ++used;
    if (used == 0)
        return false;
    if (used == 1) {
        // A code needs two symbols: the lowest unused one joins with
        // frequency 1 and gets a length of its own.
        for (int s = 0; s <= last; ++s) {
            if (freq[s] == 0) {
                freq[s] = 1;
                break;
            }
        }
    }

    std::vector<int> size(last + 1, 0);
    std::vector<int> others(last + 1, -1);
    for (;;) {
        int x = -1, y = -1;
        for (int s = 0; s <= last; ++s) {
            if (freq[s] == 0)
                continue;
            if (x < 0 || freq[s] <= freq[x]) {
                y = x;
                x = s;
            } else if (y < 0 || freq[s] <= freq[y]) {
                y = s;
            }
        }
        if (y < 0)
            break;
        freq[x] += freq[y];
        freq[y] = 0;
        int v = x;
        ++size[v];
        while (others[v] >= 0) {
            v = others[v];
            ++size[v];
        }
        others[v] = y;
        v = y;
        ++size[v];
        while (others[v] >= 0) {
            v = others[v];
            ++size[v];
        }
    }

    // The tree can be as deep as the number of symbols less one, far past
    // the limit, so the counting table is sized from the deepest symbol.
    int deepest = 0;
    for (int s = 0; s <= last; ++s)
        deepest = std::max(deepest, size[s]);
    std::vector<int> count(std::max(deepest, bitLimit) + 1, 0);
    for (int s = 0; s <= last; ++s)
        if (size[s] > 0)
            ++count[size[s]];

    std::vector<int> lengths(last + 1, 0);
    if (deepest > bitLimit) {
        for (int i = deepest; i > bitLimit; --i) {
            while (count[i] > 0) {
                int j = i - 2;
                while (j > 1 && count[j] == 0)
                    --j;
                count[i] -= 2;
                count[i - 1] += 1;
                count[j + 1] += 2;
                count[j] -= 1;
            }
        }
        // Symbols ordered by their old size, then by number, take the
        // adjusted sizes from the shortest up.
        std::vector<int> order;
        for (int oldSize = 1; oldSize <= deepest; ++oldSize)
            for (int s = 0; s <= last; ++s)
                if (size[s] == oldSize)
                    order.push_back(s);
        size_t k = 0;
        for (int newSize = 1; newSize <= bitLimit; ++newSize)
            for (int c = 0; c < count[newSize] && k < order.size(); ++c)
                lengths[order[k++]] = newSize;
    } else {
        lengths = size;
    }
    codesFromLengths(table, lengths, last);
    return true;
}

// Walks the code lengths of a code the way the code-length alphabet
// codes them (symbols 0-15 literally, 16 repeat previous 3-6 times,
// 17 zeros 3-10 times, 18 zeros 11-138 times). emit(symbol, extraValue,
// extraBits) receives every symbol.
template <typename Emit>
void walkTree(const std::vector<CodeRecord> &table, int &last, Emit emit)
{
    while (last > 0 && table[last].len == 0)
        --last;
    int previous = -1;
    int run = 0;
    int maxRun = 7, minRun = 4;
    if (table[0].len == 0) {
        maxRun = 138;
        minRun = 3;
    }
    for (int n = 0; n <= last; ++n) {
        int current = table[n].len;
        int following = n < last ? table[n + 1].len : -1;
        ++run;
        if (run < maxRun && current == following)
            continue;
        if (run < minRun) {
            for (int k = 0; k < run; ++k)
                emit(current, 0, 0);
        } else if (current != 0) {
            if (current != previous) {
                emit(current, 0, 0);
                --run;
            }
            emit(16, run - 3, 2);
        } else if (run <= 10) {
            emit(17, run - 3, 3);
        } else {
            emit(18, run - 11, 7);
        }
        run = 0;
        previous = current;
        if (following == 0) {
            maxRun = 138;
            minRun = 3;
        } else if (current == following) {
            maxRun = 6;
            minRun = 3;
        } else {
            maxRun = 7;
            minRun = 4;
        }
    }
}

constexpr int kWindow = 32768;

struct Link4 {
    uint16_t back; // distance to the previous position of the four-byte list
    uint16_t rank; // positions of the same three bytes before this one
};

// The tables of a compression, a few hundred kilobytes. A thread keeps
// them from one stream to the next: a document compresses many streams,
// and allocating and first touching the tables anew cost more than
// compressing a short one.
struct WorkArea {
    std::vector<int32_t> buckets3, buckets4; // newest position of each list, -1 none
    std::unique_ptr<uint16_t[]> back3{new uint16_t[kWindow]};
    std::unique_ptr<Link4[]> links4{new Link4[kWindow]};
    std::vector<uint8_t> tokens;
};

class Deflater {
public:
    Deflater(std::string_view in, const Level &level, WorkArea &area)
        : in_(reinterpret_cast<const uint8_t *>(in.data())), len_(int64_t(in.size())), level_(level),
          buckets3_(area.buckets3), buckets4_(area.buckets4), back3_(area.back3), links4_(area.links4),
          tokens_(area.tokens)
    {
        // Fewer list heads for small inputs: the table is cleared per call.
        int bits = 8;
        while (bits < kBucketBits && (int64_t(1) << bits) < 2 * len_)
            ++bits;
        bucketBits_ = bits;
        buckets3_.assign(size_t(1) << bits, -1);
        buckets4_.assign(size_t(1) << bits, -1);
        // Entries of the window tables are read only for recorded positions,
        // which wrote them first: they need no clearing.
        tokens_.clear();
        tokens_.reserve(size_t(std::min<int64_t>(len_, int64_t(1) << 24)) / 2 + 16);
    }

    std::string run()
    {
        parse();
        return output();
    }

private:
    // Where the positions of a three-byte prefix are found.
    //
    // Each prefix has a list of its positions, newest first, and a search
    // may look at most chainLimit entries deep into it, so it sees the
    // chainLimit most recent positions of the prefix. Only positions of the
    // window matter, and those are kept in two sets of hashed lists: by the
    // first three bytes (buckets3_, heads of lists of the positions whose
    // three bytes hash alike) and by the first four (buckets4_). back3_ and
    // links4_ hold, for every position of the window, the distance back to
    // the previous position of the same list (0: none within the window).
    // The rank counts the positions of a prefix within the window, so that
    // the depth of an entry in its prefix's list is the newest entry's rank
    // less its own; it sits beside the four-byte link, which a search reads
    // anyway.
    //
    // The first entry of a prefix's list always matches three bytes; a
    // later one can only do better when it matches four, and those are
    // found on the four-byte lists, checked for four equal bytes and for
    // their depth. Walking them in order gives what walking the whole list
    // would: the same entries that can improve the match, nearest first.
    static constexpr int kBucketBits = 15;
    // How many already searched entries a search steps over before it
    // keeps to the prefix's own list instead.
    static constexpr int kMaxSkipped = 8;

    static uint32_t load32(const uint8_t *b)
    {
        uint32_t v;
        std::memcpy(&v, b, 4);
        return v;
    }
    size_t bucket3(const uint8_t *b) const
    {
        const uint32_t k = uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | b[2];
        return size_t((k * 2654435761u) >> (32 - bucketBits_));
    }
    size_t bucket4(const uint8_t *b) const { return size_t((load32(b) * 2246822519u) >> (32 - bucketBits_)); }

    static int64_t back(const std::unique_ptr<uint16_t[]> &links, int64_t q)
    {
        const uint16_t step = links[size_t(q) & (kWindow - 1)];
        return step == 0 ? -1 : q - step;
    }
    Link4 &link4(int64_t q) const { return links4_[size_t(q) & (kWindow - 1)]; }

    // The newest recorded position with the same three bytes as p, within
    // the window; -1 when there is none.
    int64_t newestOfPrefix(int64_t p) const { return newestFrom(p, buckets3_[bucket3(in_ + p)]); }

    // The same, going down the three-byte list from its head.
    int64_t newestFrom(int64_t p, int64_t head) const
    {
        const uint8_t *a = in_ + p;
        for (int64_t q = head; q >= 0; q = back(back3_, q)) {
            if (p - q > kMaxDistance)
                return -1;
            if (in_[q] == a[0] && in_[q + 1] == a[1] && in_[q + 2] == a[2])
                return q;
        }
        return -1;
    }

    // Puts p at the head of the list of bucket b; returns the distance
    // back to the previous head, 0 when none lies within the window.
    static uint16_t link(std::vector<int32_t> &buckets, size_t b, int64_t p)
    {
        const int64_t head = buckets[b];
        buckets[b] = int32_t(p);
        const int64_t d = head < 0 ? kWindow : p - head;
        return d < kWindow ? uint16_t(d) : 0;
    }

    void insertPosition(int64_t p)
    {
        const size_t b3 = bucket3(in_ + p);
        const int64_t head = buckets3_[b3];
        // The search at p has usually just looked this up.
        const int64_t previous = searched_ == p ? newest_ : newestFrom(p, head);
        searched_ = -1;
        inserted_ = p + 1;
        Link4 &l = link4(p);
        l.rank = previous < 0 ? 0 : uint16_t(link4(previous).rank + 1);
        back3_[size_t(p) & (kWindow - 1)] = link(buckets3_, b3, p);
        if (p + 3 < len_)
            l.back = link(buckets4_, bucket4(in_ + p), p);
    }

    // Length of the common run of in_[p..] and in_[q..], from offset `from`
    // (whose bytes before are known equal) up to at most `limit`.
    int matchLength(int64_t p, int64_t q, int from, int limit) const
    {
        const uint8_t *a = in_ + p, *b = in_ + q;
        int off = from;
        while (off + 8 <= limit) {
            uint64_t x, y;
            std::memcpy(&x, a + off, 8);
            std::memcpy(&y, b + off, 8);
            const uint64_t diff = x ^ y;
            if (diff != 0) {
                if constexpr (std::endian::native == std::endian::little)
                    return off + std::countr_zero(diff) / 8;
                else
                    return off + std::countl_zero(diff) / 8;
            }
            off += 8;
        }
        while (off < limit && a[off] == b[off])
            ++off;
        return off;
    }

    // Searches the positions of the prefix at p for the longest match,
    // the nearest among equal ones, stopping at the goal. With restart the
    // search begins at the newest position; without, it goes on where the
    // previous search (of the same p) stopped. Only matches longer than
    // `floor` are looked for: matchLen_ stays at floor when there is none
    // (the caller has one of that length already, and the first match
    // longer than it is the one the whole search would end with).
    void longestMatch(int64_t p, int goal, bool restart, int floor = 2)
    {
        matchLen_ = floor;
        // The last byte of the input is never part of a match.
        const int limit = int(std::min<int64_t>(kMaxMatch, len_ - 1 - p));
        // Nothing beats a match of the longest possible length.
        const int stop = std::min(goal, limit);
        if (restart) {
            cursor_ = -1;
            if (limit <= 2)
                return;
            newest_ = newestOfPrefix(p);
            searched_ = p;
            if (newest_ < 0)
                return;
            newestRank_ = link4(newest_).rank;
            const int length = matchLength(p, newest_, 3, limit);
            if (length > matchLen_) {
                matchLen_ = length;
                matchPos_ = newest_;
            }
            cursor_ = limit > 3 ? buckets4_[bucket4(in_ + p)] : -1;
            if (matchLen_ >= stop)
                return;
        }
        if (limit <= 3 || limit <= matchLen_)
            return;
        const uint32_t four = load32(in_ + p);
        if (floor <= 3) {
            walk(p, 0, -1, four, limit, stop);
            return;
        }
        if (cursor_ < 0)
            return;
        // A match longer than the floor also holds the four bytes that end
        // at offset floor, so the list of those four bytes, read `shift`
        // back, offers the same candidates in the same order, usually far
        // fewer. It holds only recorded positions: the nearest candidates,
        // whose shifted position is not recorded yet, come from the
        // prefix's own list first. Candidates newer than the cursor have
        // been looked at already: when many of them head the other list,
        // the search stays on the prefix's own.
        const int64_t from = cursor_;
        const int shift = floor - 3;
        const int64_t until = inserted_ - shift;
        if (!walk(p, 0, until, four, limit, stop))
            return;
        const int64_t rest = cursor_;
        int64_t r = buckets4_[bucket4(in_ + p + shift)];
        for (int skipped = 0; r >= 0 && r - shift > from; ++skipped) {
            if (skipped == kMaxSkipped) {
                cursor_ = rest;
                walk(p, 0, -1, four, limit, stop);
                return;
            }
            const uint16_t step = link4(r).back;
            r = step == 0 ? -1 : r - step;
        }
        cursor_ = r;
        walk(p, shift, 0, four, limit, stop);
        cursor_ = -1;
    }

    // Goes through the candidates q = r - shift for the entries r of a
    // four-byte list, from cursor_ on (nearest first), while q is not below
    // `until`. Returns false when the search is over: the goal reached, or
    // the rest too far back or too deep; true when the list has no more
    // candidates from `until` on.
    bool walk(int64_t p, int shift, int64_t until, uint32_t four, int limit, int stop)
    {
        while (cursor_ >= 0) {
            const int64_t r = cursor_;
            const int64_t q = r - shift;
            if (q < until)
                return true;
            if (p - q > kMaxDistance) {
                cursor_ = -1;
                return false;
            }
            const Link4 l = link4(r);
            cursor_ = l.back == 0 ? -1 : r - l.back;
            if (q >= newest_ || load32(in_ + q) != four)
                continue;
            // Both lie in the window, so fewer than 32768 positions of the
            // prefix come between them: the 16-bit difference is exact.
            const uint16_t rank = shift == 0 ? l.rank : link4(q).rank;
            if (uint16_t(newestRank_ - rank) >= level_.chainLimit) {
                // This one and every older one lie deeper than a search goes.
                cursor_ = -1;
                return false;
            }
            if (in_[q + matchLen_] != in_[p + matchLen_])
                continue;
            const int length = matchLength(p, q, 4, limit);
            if (length > matchLen_) {
                matchLen_ = length;
                matchPos_ = q;
                if (matchLen_ >= stop)
                    return false;
            }
        }
        return true;
    }

    void putLiteral(int64_t &p, int &runLen, size_t &runIndex, bool record)
    {
        if (runLen == 127) {
            tokens_[runIndex] = 127;
            runLen = 0;
        }
        if (runLen == 0) {
            runIndex = tokens_.size();
            tokens_.push_back(0);
        }
        if (record)
            insertPosition(p);
        tokens_.push_back(in_[p]);
        ++litFreq_[in_[p]];
        ++runLen;
        ++p;
    }

    void parse()
    {
        int64_t p = 0;
        int runLen = 0;
        size_t runIndex = 0;
        while (p + 3 <= len_ - 1) {
            longestMatch(p, level_.firstGoal, true);
            if (matchLen_ >= 3 && matchLen_ < level_.secondGoal) {
                const int keptLen = matchLen_;
                const int64_t keptPos = matchPos_;
                longestMatch(p, level_.secondGoal, false, keptLen);
                if (matchLen_ <= keptLen) {
                    matchLen_ = keptLen;
                    matchPos_ = keptPos;
                }
            }
            if (matchLen_ >= 3 && matchLen_ < level_.lazyLimit) {
                const int keptLen = matchLen_;
                const int64_t keptPos = matchPos_;
                longestMatch(p + 1, level_.lazyLimit, true, keptLen);
                if (matchLen_ > keptLen) {
                    // A longer match one byte later: p goes out as a literal.
                    putLiteral(p, runLen, runIndex, true);
                } else {
                    matchLen_ = keptLen;
                    matchPos_ = keptPos;
                }
            }
            if (matchLen_ == 3 && p - matchPos_ > 4096)
                matchLen_ = 2;
            if (matchLen_ < 3) {
                putLiteral(p, runLen, runIndex, true);
                continue;
            }
            if (runLen > 0) {
                tokens_[runIndex] = uint8_t(runLen);
                runLen = 0;
            }
            const int distance = int(p - matchPos_);
            tokens_.push_back(128);
            tokens_.push_back(uint8_t(distance >> 8));
            tokens_.push_back(uint8_t(distance & 255));
            tokens_.push_back(uint8_t(matchLen_ - 3));
            ++distFreq_[distanceCode(distance, 29)];
            ++litFreq_[257 + lengthCodeIndex(matchLen_)];
            for (int k = 0; k < matchLen_; ++k) {
                insertPosition(p + k);
                if (p + k == len_ - 3)
                    break;
            }
            p += matchLen_;
        }
        while (p < len_)
            putLiteral(p, runLen, runIndex, false);
        if (runLen > 0)
            tokens_[runIndex] = uint8_t(runLen);
        tokens_.push_back(0);
        litFreq_[256] = 1;
    }

    // ---- output ----

    void putByte(uint8_t b) { out_.push_back(char(b)); }

    void putBits(uint32_t value, int bits)
    {
        bitBuf_ += value << bitCount_;
        bitCount_ += bits;
        while (bitCount_ > 7) {
            putByte(uint8_t(bitBuf_ & 255));
            bitBuf_ >>= 8;
            bitCount_ -= 8;
        }
    }

    static uint32_t reversed(uint32_t code, int bits)
    {
        uint32_t r = 0;
        for (int k = 0; k < bits; ++k) {
            r = (r << 1) | (code & 1);
            code >>= 1;
        }
        return r;
    }

    void putCode(uint32_t code, int bits) { putBits(reversed(code, bits), bits); }

    void flushBits()
    {
        if (bitCount_ > 0) {
            putByte(uint8_t(bitBuf_ & 255));
            bitBuf_ = 0;
            bitCount_ = 0;
        }
    }

    int64_t fixedSize() const
    {
        int64_t f = 0;
        for (int s = 0; s <= 143; ++s)
            f += 8 * litFreq_[s];
        for (int s = 144; s <= 255; ++s)
            f += 9 * litFreq_[s];
        f += 7 * litFreq_[256];
        for (int s = 257; s <= 279; ++s)
            f += (7 + kLenExtra[s - 257]) * litFreq_[s];
        for (int s = 280; s <= 287; ++s)
            f += (8 + kLenExtra[s - 257]) * litFreq_[s];
        for (int c = 0; c <= 31; ++c)
            f += (5 + kDistExtra[c]) * distFreq_[c];
        return (f + 3) / 8 + 1;
    }

    int64_t dynamicSize()
    {
        litCode_.assign(288, {});
        distCode_.assign(32, {});
        if (!buildLengths(litCode_, litFreq_, 287, 15) || !buildLengths(distCode_, distFreq_, 29, 15))
            return kNoDynamic;
        blCount_.assign(19, 0);
        lastLit_ = 287;
        lastDist_ = 29;
        auto count = [this](int symbol, int, int) { ++blCount_[symbol]; };
        walkTree(litCode_, lastLit_, count);
        walkTree(distCode_, lastDist_, count);
        blCode_.assign(19, {});
        buildLengths(blCode_, blCount_, 18, 7);
        lastOrder_ = 0;
        for (int k = 0; k <= 18; ++k)
            if (blCode_[kCodeLenOrder[k]].len != 0)
                lastOrder_ = k;

        int64_t d = 0;
        for (int s = 0; s <= 256; ++s)
            d += litCode_[s].len * litFreq_[s];
        for (int s = 257; s <= 287; ++s)
            d += (litCode_[s].len + kLenExtra[s - 257]) * litFreq_[s];
        for (int c = 0; c <= 29; ++c)
            d += (distCode_[c].len + kDistExtra[c]) * distFreq_[c];
        d += 3 * lastOrder_;
        for (int s = 0; s <= 15; ++s)
            d += blCode_[s].len * blCount_[s];
        d += (blCode_[16].len + 2) * blCount_[16];
        d += (blCode_[17].len + 3) * blCount_[17];
        d += (blCode_[18].len + 7) * blCount_[18];
        return (d + 3) / 8 + 1;
    }

    void writeStored()
    {
        int64_t pos = 0;
        do {
            const int64_t n = std::min<int64_t>(65535, len_ - pos);
            const bool last = pos + n >= len_;
            putBits(last ? 1 : 0, 1);
            putBits(0, 2);
            flushBits();
            putByte(uint8_t(n & 255));
            putByte(uint8_t(n >> 8));
            putByte(uint8_t(~n & 255));
            putByte(uint8_t((~n >> 8) & 255));
            out_.append(reinterpret_cast<const char *>(in_ + pos), size_t(n));
            pos += n;
        } while (pos < len_);
    }

    void writeTokens(int distStart)
    {
        // The codes bit-reversed once, so that each goes out with one
        // putBits.
        std::array<uint32_t, 288> lit{};
        std::array<uint32_t, 32> dist{};
        for (size_t s = 0; s < 288; ++s)
            lit[s] = reversed(uint32_t(litCode_[s].code), litCode_[s].len);
        for (size_t c = 0; c < 32; ++c)
            dist[c] = reversed(uint32_t(distCode_[c].code), distCode_[c].len);
        size_t t = 0;
        for (;;) {
            const uint8_t token = tokens_[t++];
            if (token == 0) {
                putBits(lit[256], litCode_[256].len);
                flushBits();
                return;
            }
            if (token == 128) {
                const int distance = tokens_[t] * 256 + tokens_[t + 1];
                const int length = tokens_[t + 2] + 3;
                t += 3;
                const int li = lengthCodeIndex(length);
                putBits(lit[size_t(257 + li)], litCode_[size_t(257 + li)].len);
                putBits(uint32_t(length - kLenBase[size_t(li)]), kLenExtra[size_t(li)]);
                const int dc = distanceCode(distance, distStart);
                putBits(dist[size_t(dc)], distCode_[size_t(dc)].len);
                putBits(uint32_t(distance - kDistBase[size_t(dc)]), kDistExtra[size_t(dc)]);
                continue;
            }
            for (int k = 0; k < token; ++k) {
                const uint8_t b = tokens_[t++];
                putBits(lit[b], litCode_[b].len);
            }
        }
    }

    std::string output()
    {
        const int64_t storedSize = len_ + 5;
        const int64_t fixed = fixedSize();
        const int64_t dynamic = dynamicSize();
        enum { Stored, Fixed, Dynamic } kind = Stored;
        int64_t best = storedSize;
        if (fixed < best) {
            kind = Fixed;
            best = fixed;
        }
        if (dynamic < best)
            kind = Dynamic;

        out_.clear();
        out_.reserve(size_t(std::min(best, storedSize)) + 8);
        putByte(0x78);
        putByte(0x5E);
        if (kind == Stored) {
            writeStored();
        } else if (kind == Fixed) {
            putBits(1, 1);
            putBits(1, 2);
            std::vector<int> lengths(288);
            for (int s = 0; s <= 287; ++s)
                lengths[s] = s <= 143 ? 8 : s <= 255 ? 9 : s <= 279 ? 7 : 8;
            litCode_.assign(288, {});
            codesFromLengths(litCode_, lengths, 287);
            std::vector<int> distLengths(32, 5);
            distCode_.assign(32, {});
            codesFromLengths(distCode_, distLengths, 31);
            writeTokens(31);
        } else {
            putBits(1, 1);
            putBits(2, 2);
            putBits(uint32_t(lastLit_ + 1 - 257), 5);
            putBits(uint32_t(lastDist_), 5);
            putBits(uint32_t(std::max(lastOrder_ + 1 - 4, 0)), 4);
            for (int k = 0; k <= std::max(lastOrder_, 3); ++k)
                putBits(uint32_t(blCode_[kCodeLenOrder[k]].len), 3);
            auto send = [this](int symbol, int extra, int bits) {
                putCode(uint32_t(blCode_[symbol].code), blCode_[symbol].len);
                if (bits > 0)
                    putBits(uint32_t(extra), bits);
            };
            int last = lastLit_;
            walkTree(litCode_, last, send);
            last = lastDist_;
            walkTree(distCode_, last, send);
            writeTokens(lastDist_);
        }
        const uint32_t adler = adler32(std::string_view(reinterpret_cast<const char *>(in_), size_t(len_)));
        for (int shift = 24; shift >= 0; shift -= 8)
            putByte(uint8_t((adler >> shift) & 255));
        return std::move(out_);
    }

    const uint8_t *in_;
    int64_t len_;
    Level level_;

    int bucketBits_ = 0;
    std::vector<int32_t> &buckets3_, &buckets4_;
    const std::unique_ptr<uint16_t[]> &back3_;
    const std::unique_ptr<Link4[]> &links4_;
    int64_t cursor_ = -1;
    int64_t inserted_ = 0; // positions below it are recorded
    int64_t searched_ = -1; // the position whose newest_ is known, -1 none
    int64_t newest_ = 0;
    uint16_t newestRank_ = 0;
    int matchLen_ = 2;
    int64_t matchPos_ = 0;

    std::vector<uint8_t> &tokens_;
    std::vector<int64_t> litFreq_ = std::vector<int64_t>(288, 0);
    std::vector<int64_t> distFreq_ = std::vector<int64_t>(32, 0);
    std::vector<int64_t> blCount_;
    std::vector<CodeRecord> litCode_, distCode_, blCode_;
    int lastLit_ = 0, lastDist_ = 0, lastOrder_ = 0;

    std::string out_;
    uint32_t bitBuf_ = 0;
    int bitCount_ = 0;
};

} // namespace

namespace detail {

std::vector<int> huffmanCodeLengths(const std::vector<int64_t> &freq, int bitLimit)
{
    if (freq.empty())
        return {};
    std::vector<CodeRecord> table(freq.size());
    if (!buildLengths(table, freq, int(freq.size()) - 1, bitLimit))
        return {};
    std::vector<int> lengths(freq.size());
    for (size_t s = 0; s < freq.size(); ++s)
        lengths[s] = table[s].len;
    return lengths;
}

} // namespace detail

uint32_t adler32(std::string_view data)
{
    uint32_t a = 1, b = 0;
    size_t i = 0;
    while (i < data.size()) {
        // 5552 bytes keep both sums below 2^32 before the reduction.
        const size_t block = std::min<size_t>(5552, data.size() - i);
        for (size_t k = 0; k < block; ++k) {
            a += uint8_t(data[i + k]);
            b += a;
        }
        a %= 65521;
        b %= 65521;
        i += block;
    }
    return (b << 16) | a;
}

std::string deflateCompress(std::string_view in, int quality)
{
    if (quality < 0 || quality > 5)
        throw std::out_of_range("deflateCompress: quality must be 0 to 5");
    // Positions are kept in 32 bits.
    if (in.size() > size_t(INT32_MAX))
        throw std::length_error("deflateCompress: input of 2 GB or more");
    thread_local WorkArea area;
    std::string out = Deflater(in, kLevels[size_t(quality)], area).run();
    // The token buffer of a large stream is not kept for the next.
    constexpr size_t kTokensKept = size_t(1) << 20;
    if (area.tokens.capacity() > kTokensKept)
        std::vector<uint8_t>().swap(area.tokens);
    return out;
}

} // namespace vel::pdf
