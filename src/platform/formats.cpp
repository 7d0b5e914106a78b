/*
 * Converts numbers and dates between doubles or QDate and two text forms: Italian text for display
 * (dots group thousands, a comma marks decimals, dd/mm/yyyy) and classic text through
 * std::to_chars and std::from_chars. The Italian writers rest on classic digit strings:
 * numeroItaliano rounds the decimal digits itself with incrementDigits, then groups them with
 * groupThousands. leggiNumero splits typed text into integer and fraction digits, rebuilds a
 * classic string in parseParts and reads it through leggiClassico.
 */
#include "platform/formats.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace vel::fmt {

namespace {

// Only spaces and tabs are stripped, so a newline or other whitespace stays and later fails the
// digit checks.
std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// An empty string counts as all digits, which lets parseParts accept a missing part, as in ",5" or
// "5,".
bool allDigits(std::string_view s)
{
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Adds one to a string of decimal digits ("199" -> "200", "99" -> "100").
void incrementDigits(std::string &digits)
{
    // Walks from the last digit: each nine becomes zero and carries left, and the first other
    // digit takes the carry. All nines leave all zeros, so a leading 1 is inserted.
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            return;
        }
    }
    digits.insert(digits.begin(), '1');
}

std::string groupThousands(std::string_view digits)
{
    std::string r;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A dot goes before each digit whose remaining count, itself included, is a multiple of
        // three. For "1234567" (n=7), dots come before i=1 and i=4.
        if (i > 0 && (n - i) % 3 == 0)
            r.push_back('.');
        r.push_back(digits[i]);
    }
    return r;
}

// "1.234.567": one to three digits, then groups of three after dots.
bool isGrouped(std::string_view s)
{
    const std::size_t dot = s.find('.');
    // The first group must have one to three digits, and each later group exactly a dot and three
    // digits. So "12.345" passes, while "1234.5" and "1.23.4" fail.
    if (dot == std::string_view::npos || dot == 0 || dot > 3 || !allDigits(s.substr(0, dot)))
        return false;
    std::string_view rest = s.substr(dot);
    while (!rest.empty()) {
        if (rest.size() < 4 || rest[0] != '.' || !allDigits(rest.substr(1, 3)))
            return false;
        rest.remove_prefix(4);
    }
    return true;
}

std::optional<double> parseParts(bool negative, std::string_view intDigits, std::string_view fracDigits)
{
    // A bare sign or a lone comma leaves nothing to read. An absent integer part becomes "0", so
    // ",5" is read as "0.5".
    if (intDigits.empty() && fracDigits.empty())
        return std::nullopt;
    if (!allDigits(intDigits) || !allDigits(fracDigits))
        return std::nullopt;
    std::string classic(intDigits.empty() ? "0" : intDigits);
    if (!fracDigits.empty()) {
        classic.push_back('.');
        classic.append(fracDigits);
    }
    auto v = leggiClassico(classic);
    if (!v)
        return std::nullopt;
    return negative ? -*v : *v;
}

} // namespace

std::string numeroItaliano(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    if (!std::isfinite(value))
        return std::isnan(value) ? "0" : (value < 0 ? "-∞" : "∞");
    // the shortest decimal text that reads back as the value, then rounded
    // as decimal text, so 2.345 rounds up as the user sees it
    std::array<char, 512> buf{};
    // With no precision, the fixed form gives the shortest digits that read back as the value.
    // Rounding then looks at the first dropped digit: 2.345 at two decimals gives frac "345",
    // frac[2] is '5', so "234" becomes "235", shown as "2,35".
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value), std::chars_format::fixed);
    std::string text(buf.data(), res.ptr);
    const std::size_t dot = text.find('.');
    std::string intPart = dot == std::string::npos ? text : text.substr(0, dot);
    std::string frac = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    if (frac.size() > static_cast<std::size_t>(decimals)) {
        const bool up = frac[static_cast<std::size_t>(decimals)] >= '5';
        frac.resize(static_cast<std::size_t>(decimals));
        if (up) {
            // The increment runs over integer and fraction digits together, so a carry can cross
            // the comma. 9.995 at two decimals gives "999"+1 = "1000", split into "10" and "00".
            std::string all = intPart + frac;
            incrementDigits(all);
            intPart = all.substr(0, all.size() - frac.size());
            frac = all.substr(all.size() - frac.size());
        }
    }
    // Short fractions are padded with zeros, so 1234.5 at two decimals turns frac "5" into "50".
    frac.resize(static_cast<std::size_t>(decimals), '0');
    // The minus sign is kept only when the rounded digits are not all zero, so -0.004 prints
    // "0,00".
    const bool zero = intPart.find_first_not_of('0') == std::string::npos
        && frac.find_first_not_of('0') == std::string::npos;
    std::string r = (value < 0 && !zero) ? "-" : "";
    r += groupThousands(intPart);
    if (decimals > 0) {
        r.push_back(',');
        r += frac;
    }
    return r;
}

std::string interoItaliano(long long value)
{
    // The sign is taken from the classic text rather than by negating the value, so the lowest
    // long long is formatted without overflow.
    std::string digits = classico(value);
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative)
        digits.erase(0, 1);
    return (negative ? "-" : "") + groupThousands(digits);
}

std::string numeroTesto(double value)
{
    // fifteen significant digits, as the classic conversion shows a double
    std::array<char, 64> buf{};
    // The general format with precision 15 drops trailing zeros and uses an exponent for extreme
    // magnitudes, so 1e21 gives "1e+21", shown as "1E+21".
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::general, 15);
    std::string r(buf.data(), res.ptr);
    for (char &c : r) {
        if (c == '.')
            c = ',';
        else if (c == 'e')
            c = 'E';
    }
    if (r == "-0")
        r = "0";
    return r;
}

std::optional<double> leggiNumero(std::string_view text)
{
    text = trimBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    // With a comma, every dot before it is dropped without checking the group sizes, so "12.34,5"
    // reads as 1234.5. A dot after the comma fails allDigits.
    const std::size_t comma = text.find(',');
    if (comma != std::string_view::npos) {
        if (text.find(',', comma + 1) != std::string_view::npos)
            return std::nullopt;
        std::string intDigits;
        for (char c : text.substr(0, comma)) {
            if (c != '.')
                intDigits.push_back(c);
        }
        return parseParts(negative, intDigits, text.substr(comma + 1));
    }
    if (isGrouped(text)) {
        std::string intDigits;
        for (char c : text) {
            if (c != '.')
                intDigits.push_back(c);
        }
        return parseParts(negative, intDigits, {});
    }
    // Here a dot has failed the grouping shape, so a single dot is a decimal point. A second dot
    // gives nullopt.
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos)
        return parseParts(negative, text, {});
    if (text.find('.', dot + 1) != std::string_view::npos)
        return std::nullopt;
    return parseParts(negative, text.substr(0, dot), text.substr(dot + 1));
}

std::string dataItaliana(const QDate &date)
{
    if (!date.isValid())
        return {};
    char buf[16];
    // Day and month are zero-padded to two digits and the year to four.
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", date.day(), date.month(), date.year());
    return buf;
}

QDate leggiDataItaliana(std::string_view text)
{
    // leggiInteroClassico accepts a sign ("+5", "-5"), so allDigits is also checked on each field.
    // An impossible day such as 31/02 yields an invalid QDate.
    if (text.size() != 10 || text[2] != '/' || text[5] != '/')
        return {};
    const auto d = leggiInteroClassico(text.substr(0, 2));
    const auto m = leggiInteroClassico(text.substr(3, 2));
    const auto y = leggiInteroClassico(text.substr(6, 4));
    if (!d || !m || !y || !allDigits(text.substr(0, 2)) || !allDigits(text.substr(3, 2))
        || !allDigits(text.substr(6, 4)))
        return {};
    return QDate(static_cast<int>(*y), static_cast<int>(*m), static_cast<int>(*d));
}

std::string dataArchivio(const QDate &date)
{
    if (!date.isValid())
        return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", date.year(), date.month(), date.day());
    return buf;
}

QDate leggiDataArchivio(std::string_view text)
{
    // All eight characters are checked as digits first, so each field read below succeeds and is
    // dereferenced directly; 20210230 still gives an invalid QDate.
    if (text.size() != 8 || !allDigits(text))
        return {};
    const auto y = leggiInteroClassico(text.substr(0, 4));
    const auto m = leggiInteroClassico(text.substr(4, 2));
    const auto d = leggiInteroClassico(text.substr(6, 2));
    return QDate(static_cast<int>(*y), static_cast<int>(*m), static_cast<int>(*d));
}

std::string classico(double value)
{
    std::array<char, 64> buf{};
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    return std::string(buf.data(), res.ptr);
}

std::string classico(double value, int decimals)
{
    std::array<char, 512> buf{};
    // A negative decimal count is treated as zero. Fixed text too long for the buffer falls back
    // to the shortest form.
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed,
                             decimals < 0 ? 0 : decimals);
    if (res.ec != std::errc())
        return classico(value);
    return std::string(buf.data(), res.ptr);
}

std::string classico(long long value)
{
    std::array<char, 32> buf{};
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    return std::string(buf.data(), res.ptr);
}

std::optional<double> leggiClassico(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    // from_chars rejects a leading '+', so it is skipped here, while '-' is left for from_chars.
    // Any unread trailing text, blanks included, gives nullopt.
    if (text.front() == '+')
        text.remove_prefix(1);
    double v = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size())
        return std::nullopt;
    return v;
}

std::optional<long long> leggiInteroClassico(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    // Same rules as leggiClassico. A value out of the long long range gives nullopt through
    // from_chars's error.
    if (text.front() == '+')
        text.remove_prefix(1);
    long long v = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size())
        return std::nullopt;
    return v;
}

} // namespace vel::fmt
