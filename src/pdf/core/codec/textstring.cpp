#include "pdf/core/codec/textstring.h"

namespace vel::pdf {

namespace {

// The characters of PDFDocEncoding that are not at their own code point:
// the accents at 18-1F and the punctuation, ligatures and letters at 80-A0.
struct Remapped {
    unsigned char code;
    char32_t cp;
};
constexpr Remapped kRemapped[] = {
    {0x18, 0x02D8}, {0x19, 0x02C7}, {0x1A, 0x02C6}, {0x1B, 0x02D9}, {0x1C, 0x02DD}, {0x1D, 0x02DB},
    {0x1E, 0x02DA}, {0x1F, 0x02DC}, {0x80, 0x2022}, {0x81, 0x2020}, {0x82, 0x2021}, {0x83, 0x2026},
    {0x84, 0x2014}, {0x85, 0x2013}, {0x86, 0x0192}, {0x87, 0x2044}, {0x88, 0x2039}, {0x89, 0x203A},
    {0x8A, 0x2212}, {0x8B, 0x2030}, {0x8C, 0x201E}, {0x8D, 0x201C}, {0x8E, 0x201D}, {0x8F, 0x2018},
    {0x90, 0x2019}, {0x91, 0x201A}, {0x92, 0x2122}, {0x93, 0xFB01}, {0x94, 0xFB02}, {0x95, 0x0141},
    {0x96, 0x0152}, {0x97, 0x0160}, {0x98, 0x0178}, {0x99, 0x017D}, {0x9A, 0x0131}, {0x9B, 0x0142},
    {0x9C, 0x0153}, {0x9D, 0x0161}, {0x9E, 0x017E}, {0xA0, 0x20AC},
};

void putUnit(std::string &out, char32_t unit)
{
    out += char((unit >> 8) & 0xFF);
    out += char(unit & 0xFF);
}

} // namespace

int pdfDocCode(char32_t cp)
{
    // Tab, line feed and carriage return are the only controls with a code;
    // 7F and AD are undefined, and A0 holds the euro sign.
    if (cp == 0x09 || cp == 0x0A || cp == 0x0D)
        return int(cp);
    if (cp >= 0x20 && cp <= 0x7E)
        return int(cp);
    if (cp >= 0xA1 && cp <= 0xFF && cp != 0xAD)
        return int(cp);
    for (const auto &r : kRemapped) {
        if (r.cp == cp)
            return r.code;
    }
    return -1;
}

std::string encodeTextString(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    bool plain = true;
    for (char32_t cp : text) {
        const int code = pdfDocCode(cp);
        if (code < 0) {
            plain = false;
            break;
        }
        out += char(code);
    }
    if (plain)
        return out;
    return encodeUtf16TextString(text);
}

std::string encodeUtf16TextString(std::u32string_view text)
{
    std::string out("\xFE\xFF");
    out.reserve(2 + 2 * text.size());
    for (char32_t cp : text) {
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            cp = 0xFFFD;
        if (cp > 0xFFFF) {
            cp -= 0x10000;
            putUnit(out, 0xD800 + (cp >> 10));
            putUnit(out, 0xDC00 + (cp & 0x3FF));
        } else {
            putUnit(out, cp);
        }
    }
    return out;
}

} // namespace vel::pdf
