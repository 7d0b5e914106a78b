#pragma once
// Windows-1252, the single-byte code page of backup files, the scramblers,
// the settings file and the text of PDF standard fonts.
#include <cstddef>
#include <string>
#include <string_view>

namespace vel::cp1252 {

// UTF-8 text to cp1252 bytes; a character outside the code page becomes '?'.
// Invalid UTF-8 sequences also become '?'.
std::string fromUtf8(std::string_view utf8);

// cp1252 bytes to UTF-8. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same value,
// so every byte string survives a round trip.
std::string toUtf8(std::string_view bytes);

// The code point of the UTF-8 sequence that begins at s[i] (its lead byte
// and continuation bytes, as every reader of the program takes them): its
// length in bytes, or 0 when the bytes there are no such sequence.
std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t &cp);

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string &out, char32_t cp);

// Reads a UTF-8 text as fromUtf8 does, appending to `out`: runs of ASCII
// are copied whole, every other character goes to `altro(out, cp)`, and a
// byte that begins no UTF-8 sequence becomes '?'.
template <class Altro>
void appendFromUtf8(std::string &out, std::string_view s, Altro altro)
{
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t ascii = i;
        while (ascii < s.size() && static_cast<unsigned char>(s[ascii]) < 0x80)
            ++ascii;
        out.append(s.data() + i, ascii - i);
        if (ascii == s.size())
            return;
        i = ascii;
        char32_t cp = 0;
        const std::size_t n = decodeUtf8(s, i, cp);
        if (n == 0) {
            out += '?';
            ++i;
            continue;
        }
        i += n;
        altro(out, cp);
    }
}

// The Unicode code point of one cp1252 byte.
char32_t toUnicode(unsigned char byte);

// The cp1252 byte of a code point, or -1 when the code page has none.
int fromUnicode(char32_t cp);

} // namespace vel::cp1252
