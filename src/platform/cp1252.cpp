/*
 * Converts between Windows-1252 bytes and Unicode through one 32-entry table for bytes 0x80 to
 * 0x9F, since every other byte equals its code point. toUtf8 and fromUtf8 pass each character
 * through toUnicode or fromUnicode, while decodeUtf8 and appendUtf8 do the UTF-8 byte work.
 */
#include "platform/cp1252.h"

namespace vel::cp1252 {

namespace {

// 0x80..0x9F; the undefined slots keep their own value.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

char32_t toUnicode(unsigned char byte)
{
    // Only 0x80..0x9F differ from Latin-1: byte 0x80 reads kHigh[0], 0x20AC, while 0xE9 stays
    // 0xE9.
    if (byte >= 0x80 && byte < 0xA0)
        return kHigh[byte - 0x80];
    return byte;
}

int fromUnicode(char32_t cp)
{
    // Code points outside the table's range map straight back. The rest are found by a linear
    // search of the 32 slots, so the undefined slots, which hold their own values, round-trip too.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp)
            return 0x80 + i;
    return -1;
}

std::string toUtf8(std::string_view bytes)
{
    std::string out;
    // Bytes from 0x80 up take two or three UTF-8 bytes each.
    out.reserve(bytes.size() + bytes.size() / 4);
    for (unsigned char b : bytes)
        appendUtf8(out, toUnicode(b));
    return out;
}

std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t &cp)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F;
        extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F;
        extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
        cp = c & 0x07;
        extra = 3;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k <= extra; ++k) {
        // A sequence cut short by the end of s, or a byte that is not a continuation byte, yields
        // 0.
        if (i + k >= s.size())
            return 0;
        const unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x02, then 0x82, then 0x20AC.
        cp = (cp << 6) | (cc & 0x3F);
    }
    return extra + 1;
}

void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string fromUtf8(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    appendFromUtf8(out, s, [](std::string &o, char32_t cp) {
        const int b = fromUnicode(cp);
        o += b < 0 ? '?' : static_cast<char>(b);
    });
    return out;
}

} // namespace vel::cp1252
