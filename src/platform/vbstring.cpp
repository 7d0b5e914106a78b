/*
 * Implements the classic string and conversion functions over UTF-8 text. Lengths and positions
 * count code points, found by skipping continuation bytes (10xxxxxx), and byteOffset turns a
 * code-point index into a byte offset so that Left, Right and Mid slice the string_view without
 * decoding it. UCase tries a byte-level path for ASCII and Latin-1 letters and falls back to Qt's
 * per-QChar mapping otherwise, while LCase always goes through Qt. CInt and CLng round half to
 * even by hand and throw Overflow on NaN or outside the 16- or 32-bit range.
 */
#include "platform/vbstring.h"

#include <QString>

#include <cmath>

namespace vel::vb {

namespace {

// Byte offset of the n-th (0-based) code point, or s.size().
std::size_t byteOffset(std::string_view s, std::size_t n)
{
    std::size_t i = 0;
    // Each step passes one lead byte and then its continuation bytes. For "àb" (C3 A0 62) and n =
    // 1 the result is 2, and an n past the end stops at s.size().
    while (i < s.size() && n > 0) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            ++i;
        --n;
    }
    return i;
}

double roundHalfEven(double v)
{
    // nearbyint follows the current rounding mode, which is to-nearest-even
    // unless someone changed it; do it by hand to be independent of that.
    const double f = std::floor(v);
    const double diff = v - f;
    // Only exact halves go to the even neighbour: 2.5 has floor 2 and gives 2, 3.5 gives 4, and
    // -2.5 has floor -3, odd, so it gives -2.
    if (diff < 0.5)
        return f;
    if (diff > 0.5)
        return f + 1.0;
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

} // namespace

std::string LTrim(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    return std::string(s);
}

std::string RTrim(std::string_view s)
{
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return std::string(s);
}

std::string Trim(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return std::string(s);
}

std::string UCase(std::string_view s)
{
    // The letters of Western Europe, the common case, without a round trip
    // through UTF-16: ASCII, and U+00E0..U+00FE but the division sign,
    // whose capitals are 0x20 below them.
    {
        std::string r(s);
        bool semplice = true;
        for (std::size_t i = 0; i < r.size() && semplice; ++i) {
            const unsigned char c = static_cast<unsigned char>(r[i]);
            if (c < 0x80) {
                if (c >= 'a' && c <= 'z')
                    r[i] = static_cast<char>(c - 'a' + 'A');
            } else if (c == 0xC2 && i + 1 < r.size()) {
                // U+0080..U+00BF: none is a small letter but the micro sign.
                const unsigned char d = static_cast<unsigned char>(r[i + 1]);
                // A malformed pair or the micro sign sends the whole string to the Qt path.
                semplice = (d & 0xC0) == 0x80 && d != 0xB5;
                ++i;
            } else if (c == 0xC3 && i + 1 < r.size()) {
                // For the bytes A0..BE after a C3 lead (à..þ), the capital shares the lead byte
                // and sits 0x20 lower, so "à" (C3 A0) becomes "À" (C3 80).
                const unsigned char d = static_cast<unsigned char>(r[i + 1]);
                if ((d & 0xC0) != 0x80 || d == 0xBF)
                    semplice = false; // ÿ's capital is outside Latin-1
                else if (d >= 0xA0 && d != 0xB7)
                    r[i + 1] = static_cast<char>(d - 0x20);
                ++i;
            } else {
                // Any other lead byte, or a C2/C3 as the last byte, abandons the fast path; r is
                // discarded and the conversion restarts from s.
                semplice = false;
            }
        }
        if (semplice)
            return r;
    }
    // The classic upper-casing maps character by character: "ß" stays "ß".
    QString q = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    for (QChar &c : q) {
        // Only lower-case units change, one UTF-16 unit at a time; a null result leaves the
        // character as it was.
        if (c.isLower()) {
            const QChar u = c.toUpper();
            if (!u.isNull())
                c = u;
        }
    }
    return q.toStdString();
}

std::string LCase(std::string_view s)
{
    QString q = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    for (QChar &c : q)
        c = c.toLower();
    return q.toStdString();
}

std::size_t Len(std::string_view s)
{
    // Stray lead or invalid bytes each count as one character.
    std::size_t n = 0;
    for (char c : s) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    }
    return n;
}

std::string Left(std::string_view s, std::size_t n)
{
    return std::string(s.substr(0, byteOffset(s, n)));
}

std::string Right(std::string_view s, std::size_t n)
{
    // The last n are found as a start position: for "àbc" and n = 2, len is 3 and the slice starts
    // at the byte offset of code point 1.
    const std::size_t len = Len(s);
    if (n >= len)
        return std::string(s);
    return std::string(s.substr(byteOffset(s, len - n)));
}

std::string Mid(std::string_view s, std::size_t start, std::size_t length)
{
    // A start of 0 is taken as 1, the first character.
    if (start == 0)
        start = 1;
    const std::size_t from = byteOffset(s, start - 1);
    if (from >= s.size())
        return {};
    std::string_view rest = s.substr(from);
    if (length == std::string_view::npos)
        return std::string(rest);
    // length counts code points of the rest: Mid("àbc", 1, 2) gives "àb".
    return std::string(rest.substr(0, byteOffset(rest, length)));
}

std::string Replace(std::string_view s, std::string_view what, std::string_view with)
{
    // An empty pattern would match at every position, so the text comes back unchanged.
    if (what.empty())
        return std::string(s);
    std::string r;
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = s.find(what, pos);
        if (hit == std::string_view::npos)
            break;
        r.append(s.substr(pos, hit - pos));
        r.append(with);
        // The search resumes after the match, so the replacement is never searched again:
        // Replace("aaa", "aa", "b") gives "ba".
        pos = hit + what.size();
    }
    r.append(s.substr(pos));
    return r;
}

std::int16_t CInt(double v)
{
    // NaN fails every comparison and would pass the range check, so it is rejected first.
    if (std::isnan(v))
        throw Overflow("Overflow");
    const double r = roundHalfEven(v);
    // The range is checked on the rounded value: 32767.4 passes, while 32767.5 rounds to 32768 and
    // throws.
    if (r < -32768.0 || r > 32767.0)
        throw Overflow("Overflow");
    return static_cast<std::int16_t>(r);
}

std::int32_t CLng(double v)
{
    if (std::isnan(v))
        throw Overflow("Overflow");
    const double r = roundHalfEven(v);
    if (r < -2147483648.0 || r > 2147483647.0)
        throw Overflow("Overflow");
    return static_cast<std::int32_t>(r);
}

std::int16_t CInt(long long v)
{
    if (v < -32768 || v > 32767)
        throw Overflow("Overflow");
    return static_cast<std::int16_t>(v);
}

std::int32_t CLng(long long v)
{
    if (v < -2147483648LL || v > 2147483647LL)
        throw Overflow("Overflow");
    return static_cast<std::int32_t>(v);
}

} // namespace vel::vb
