// MD5 (RFC 1321) and RC4.
#include "pdf/core/codec/crypto.h"

#include <cstring>
#include <stdexcept>

namespace vel::pdf {
namespace {

// Step i of md5Transform adds kT[i] and rotates left by kShift[i]. Each row of kShift holds the
// four rotation amounts of one round, and each is repeated for that round's 16 steps.
constexpr uint32_t kT[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// Callers pass s from kShift only, so s is 4 to 23. Neither shift reaches 32, which would be
// undefined for a 32-bit value.
inline uint32_t rotl(uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

// Mixes one 64-byte block into the four-word state. The working copies are added back to state at
// the end, so each block builds on the result of all blocks before it.
void md5Transform(uint32_t state[4], const uint8_t block[64])
{
    uint32_t x[16];
    // Words are assembled low byte first from single bytes, so the result does not depend on the
    // host's byte order.
    for (int i = 0; i < 16; ++i)
        x[i] = uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 | uint32_t(block[4 * i + 2]) << 16 |
               uint32_t(block[4 * i + 3]) << 24;
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        // The four rounds differ in the mixing function f and in which message word g they read.
        // For example, step 17 reads x[(5 * 17 + 1) & 15] = x[6].
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) & 15;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
        }
        // The new value goes into b while a, b and c move one place along. After 64 steps every
        // register has been rewritten many times.
        const uint32_t next = b + rotl(a + f + x[g] + kT[i], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

} // namespace

std::array<uint8_t, 16> md5(std::string_view data)
{
    uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    const auto *bytes = reinterpret_cast<const uint8_t *>(data.data());
    // whole is the size rounded down to a multiple of 64. For 100 bytes, 64 are hashed here and 36
    // are left for the tail.
    const size_t whole = data.size() / 64 * 64;
    for (size_t i = 0; i < whole; i += 64)
        md5Transform(state, bytes + i);

    // The rest, the 0x80 marker, zeros and the bit count (64 bits, low byte
    // first) fill one or two final blocks.
    uint8_t tail[128] = {};
    const size_t rest = data.size() - whole;
    if (rest > 0)
        std::memcpy(tail, bytes + whole, rest);
    tail[rest] = 0x80;
    // The bit count needs the last 8 bytes of the final block. With rest 55 the marker sits at 55
    // and one block suffices. With rest 56 the marker takes byte 56, so a second block is needed.
    const size_t tailLen = rest < 56 ? 64 : 128;
    const uint64_t bitCount = uint64_t(data.size()) * 8;
    for (int k = 0; k < 8; ++k)
        tail[tailLen - 8 + k] = uint8_t(bitCount >> (8 * k));
    md5Transform(state, tail);
    if (tailLen == 128)
        md5Transform(state, tail + 64);

    std::array<uint8_t, 16> digest{};
    // The digest is the four state words, each written low byte first.
    for (int w = 0; w < 4; ++w)
        for (int k = 0; k < 4; ++k)
            digest[size_t(4 * w + k)] = uint8_t(state[w] >> (8 * k));
    return digest;
}

std::string md5String(std::string_view data)
{
    const auto digest = md5(data);
    return std::string(reinterpret_cast<const char *>(digest.data()), digest.size());
}

Rc4State rc4Schedule(std::string_view key)
{
    // The schedule indexes key[i % key.size()], which has no meaning for a size of zero.
    if (key.empty())
        throw std::invalid_argument("rc4: empty key");
    Rc4State st;
    for (int i = 0; i < 256; ++i)
        st.s[size_t(i)] = uint8_t(i);
    unsigned j = 0;
    for (size_t i = 0; i < 256; ++i) {
        // Short keys repeat: a 5-byte key feeds key[0..4], key[0..4], and so on over all 256
        // steps.
        j = (j + st.s[i] + uint8_t(key[i % key.size()])) & 255;
        std::swap(st.s[i], st.s[j]);
    }
    return st;
}

std::string rc4Apply(const Rc4State &state, std::string_view data)
{
    // The swaps work on a local copy, so the caller's state stays usable for any number of further
    // calls.
    auto s = state.s;
    std::string out(data.size(), '\0');
    unsigned i = 0, j = 0;
    for (size_t k = 0; k < data.size(); ++k) {
        i = (i + 1) & 255;
        j = (j + s[i]) & 255;
        std::swap(s[i], s[j]);
        // XOR with the keystream is its own inverse, so the same call both encrypts and decrypts.
        out[k] = char(uint8_t(data[k]) ^ s[(s[i] + s[j]) & 255]);
    }
    return out;
}

std::string rc4(std::string_view key, std::string_view data)
{
    return rc4Apply(rc4Schedule(key), data);
}

} // namespace vel::pdf
