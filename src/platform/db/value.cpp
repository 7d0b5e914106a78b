// Value, DbError and the text helpers the engines share (case folding,
// LIKE matching, identifier checks, hiding passwords).
#include "platform/db/backend.h"

#include <QList>
#include <QString>

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace vel::db {

// Callers that only know whether a key was broken use this form: true gives Kind::DuplicateKey and
// false gives Kind::Other, while code and sqlState are kept as given.
DbError::DbError(const std::string &message, int code, std::string sqlState, bool duplicateKey)
    : std::runtime_error(message), code_(code), sqlState_(std::move(sqlState)),
      kind_(duplicateKey ? Kind::DuplicateKey : Kind::Other)
{
}

// The kind is taken directly, so an engine can report a busy or locked database as well as a
// duplicate key.
DbError::DbError(const std::string &message, Kind kind, int code, std::string sqlState)
    : std::runtime_error(message), code_(code), sqlState_(std::move(sqlState)), kind_(kind)
{
}

Value::Value() = default;
Value::Value(std::nullptr_t) {}
Value::Value(int v) : v_(static_cast<long long>(v)) {}
Value::Value(long v) : v_(static_cast<long long>(v)) {}
Value::Value(long long v) : v_(v) {}
Value::Value(double v) : v_(v) {}
// A bool is stored as the integer 1 or 0, so isInteger() holds for it and toText() gives "1" or
// "0".
Value::Value(bool v) : v_(static_cast<long long>(v ? 1 : 0)) {}
Value::Value(std::string v) : v_(std::move(v)) {}
Value::Value(std::string_view v) : v_(std::string(v)) {}
// A null pointer leaves the value null, not empty text.
Value::Value(const char *v)
{
    if (v)
        v_ = std::string(v);
}

bool Value::isNull() const { return std::holds_alternative<std::monostate>(v_); }
bool Value::isText() const { return std::holds_alternative<std::string>(v_); }
// Both integers and doubles count as numbers, so a caller that needs exact integers tests
// isInteger() first.
bool Value::isNumber() const { return std::holds_alternative<long long>(v_) || std::holds_alternative<double>(v_); }
bool Value::isInteger() const { return std::holds_alternative<long long>(v_); }

namespace {

// NaN and the infinities are spelled out. Any other double gets the shortest text that reads back
// to the same value, so 0.1 gives "0.1" and 2.5 gives "2.5".
std::string formatDouble(double d)
{
    if (std::isnan(d))
        return "NaN";
    if (std::isinf(d))
        return d > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    std::string s(buf, r.ptr);
    // A negative zero is written as "0".
    if (s == "-0")
        s = "0";
    return s;
}

// The number at the start of a text, as VB's Val reads it: leading blanks
// skipped, an optional sign, digits with at most one "." and an exponent;
// whatever follows is ignored. No number at all gives 0.
double leadingNumber(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    s.remove_prefix(i);
    // from_chars takes a leading '-' but not a '+', so the '+' is dropped here. For example, "
    // +12.5abc" gives 12.5 and "abc" gives 0.
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    double d = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), d, std::chars_format::general);
    // A number too large for a double, such as "1e400", gives the largest double with its sign.
    if (r.ec == std::errc::result_out_of_range)
        return s.starts_with('-') ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    if (r.ec != std::errc())
        return 0;
    return d;
}

long long roundToInt(double d)
{
    if (std::isnan(d))
        return 0;
    // With the default rounding mode, 2.5 gives 2 and 3.5 gives 4.
    double r = std::nearbyint(d);  // half to even, as VB's CLng
    // 9.2233720368547758e18 is 2^63. A rounded value at or beyond either end is clamped, because
    // casting it to long long would be undefined.
    if (r >= 9.2233720368547758e18)
        return std::numeric_limits<long long>::max();
    if (r <= -9.2233720368547758e18)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(r);
}

}  // namespace

std::string Value::toText() const
{
    // An integer is written in decimal, a double through formatDouble, and a null value gives
    // empty text.
    if (auto i = std::get_if<long long>(&v_))
        return std::to_string(*i);
    if (auto d = std::get_if<double>(&v_))
        return formatDouble(*d);
    if (auto s = std::get_if<std::string>(&v_))
        return *s;
    return {};
}

long long Value::toInt() const
{
    if (auto i = std::get_if<long long>(&v_))
        return *i;
    if (auto d = std::get_if<double>(&v_))
        return roundToInt(*d);
    if (auto s = std::get_if<std::string>(&v_)) {
        // Whole numbers exactly (no trip through double for big keys).
        std::string_view t = *s;
        while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
            t.remove_prefix(1);
        if (!t.empty() && t.front() == '+')
            t.remove_prefix(1);
        long long v = 0;
        auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        // The integer is kept when the text ends after it or goes on with anything but ".", "e" or
        // "E". So "12abc" gives 12, while "12.7" goes through leadingNumber and rounds to 13, and
        // "1e3" gives 1000. A whole number too big for long long fails here and ends up clamped by
        // roundToInt.
        if (r.ec == std::errc() && (r.ptr == t.data() + t.size() || (*r.ptr != '.' && *r.ptr != 'e' && *r.ptr != 'E')))
            return v;
        return roundToInt(leadingNumber(*s));
    }
    return 0;
}

double Value::toDouble() const
{
    if (auto i = std::get_if<long long>(&v_))
        return static_cast<double>(*i);
    if (auto d = std::get_if<double>(&v_))
        return *d;
    // Text is read as VB's Val reads it, so "3,5" gives 3 because the comma ends the number.
    if (auto s = std::get_if<std::string>(&v_))
        return leadingNumber(*s);
    return 0;
}

// The alternative and the value must both match, so Value(1), Value(1.0) and Value("1") are all
// different.
bool Value::operator==(const Value &other) const { return v_ == other.v_; }

namespace detail {

// Only ASCII letters, '_' and digits are accepted, and a digit never comes first in a part. With
// allowQualified, a dot separates parts: "a.b" passes, while ".a", "a.", "a..b" and "1a" fail.
bool isIdentifier(std::string_view name, bool allowQualified)
{
    if (name.empty())
        return false;
    bool atStart = true;
    for (char c : name) {
        if (c == '.' && allowQualified && !atStart) {
            atStart = true;
            continue;
        }
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        bool digit = c >= '0' && c <= '9';
        if (!(letter || (digit && !atStart)))
            return false;
        atStart = false;
    }
    return !atStart;
}

void checkIdentifier(std::string_view name, bool allowQualified)
{
    if (!isIdentifier(name, allowQualified))
        throw DbError("Nome di tabella o colonna non valido: \"" + std::string(name) + "\"");
}

// Only ASCII letters are folded, so accented letters must match exactly, and names of different
// lengths never match.
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// Full case folding may change the length, since "ß" folds to "ss". The result is code points, the
// form likeMatch takes.
std::u32string foldCase(std::string_view utf8)
{
    QString q = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toCaseFolded();
    std::u32string out;
    out.reserve(static_cast<size_t>(q.size()));
    for (char32_t c : q.toUcs4())
        out.push_back(c);
    return out;
}

std::string upperUtf8(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toUpper().toStdString();
}

// Classic LIKE with % (any run) and _ (one character); the escape character,
// when given, makes the next pattern character literal. Iterative with one
// backtrack point, so patterns cannot blow up.
bool likeMatch(std::u32string_view text, std::u32string_view pattern, char32_t escape)
{
    // starP keeps the last '%' seen and starT the text position it had taken up to. On a mismatch,
    // the '%' takes one more character and matching resumes after it. For "abc" against "a%c": 'b'
    // fails against 'c', the '%' takes it, and 'c' then matches, so the result is true.
    size_t t = 0, p = 0;
    size_t starP = std::u32string_view::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            char32_t pc = pattern[p];
            // An escape character that is the pattern's last character is matched as an ordinary
            // one. An escaped character that differs from the text goes to the backtrack.
            if (escape && pc == escape && p + 1 < pattern.size()) {
                if (pattern[p + 1] == text[t]) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (pc == U'%') {
                starP = p++;
                starT = t;
                continue;
            } else if (pc == U'_' || pc == text[t]) {
                ++p;
                ++t;
                continue;
            }
        }
        if (starP == std::u32string_view::npos)
            return false;
        p = starP + 1;
        t = ++starT;
    }
    // Trailing '%' signs match the empty rest of the text.
    while (p < pattern.size() && pattern[p] == U'%')
        ++p;
    return p == pattern.size();
}

// Wherever a key ("pwd" or "password", in any case) starts a word and is followed by optional
// blanks and "=", its value is replaced by "***". The value runs up to ';' or the end of the line,
// or covers a whole braced value. For example, "UID=a;PWD={x}}y};" becomes "UID=a;PWD=***;".
std::string hideSecrets(std::string text)
{
    static const char *const keys[] = {"pwd", "password"};
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    for (const char *key : keys) {
        size_t klen = std::char_traits<char>::length(key);
        size_t pos = 0;
        while (pos + klen <= text.size()) {
            bool hit = true;
            for (size_t i = 0; i < klen && hit; ++i)
                hit = lower(text[pos + i]) == key[i];
            // The key counts only when no letter or digit comes before it, so "mypwd=" is left as
            // it is.
            bool boundary = pos == 0 || !std::isalnum(static_cast<unsigned char>(text[pos - 1]));
            if (!hit || !boundary) {
                ++pos;
                continue;
            }
            size_t eq = pos + klen;
            while (eq < text.size() && text[eq] == ' ')
                ++eq;
            if (eq >= text.size() || text[eq] != '=') {
                ++pos;
                continue;
            }
            size_t start = eq + 1;
            size_t end = start;
            if (end < text.size() && text[end] == '{') {
                // ODBC braces: "}}" stands for one "}" inside the value.
                ++end;
                while (end < text.size()) {
                    if (text[end] == '}') {
                        if (end + 1 < text.size() && text[end + 1] == '}') {
                            end += 2;
                            continue;
                        }
                        ++end;
                        break;
                    }
                    ++end;
                }
            } else {
                while (end < text.size() && text[end] != ';' && text[end] != '\n' && text[end] != '\r')
                    ++end;
            }
            text.replace(start, end - start, "***");
            // The search goes on after the stars, so they are not scanned again.
            pos = start + 3;
        }
    }
    return text;
}

// The text is cut at each ';' that is outside quotes. Each piece is trimmed, and pieces left empty
// are dropped, so "a;;b -- x;\n" gives "a" and "b".
std::vector<std::string> splitScript(std::string_view script)
{
    std::vector<std::string> out;
    std::string cur;
    auto flush = [&] {
        size_t b = cur.find_first_not_of(" \t\r\n");
        if (b != std::string::npos) {
            size_t e = cur.find_last_not_of(" \t\r\n");
            out.push_back(cur.substr(b, e - b + 1));
        }
        cur.clear();
    };
    for (size_t i = 0; i < script.size(); ++i) {
        char c = script[i];
        if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
            while (i < script.size() && script[i] != '\n')
                ++i;
            // A comment is replaced by a newline, so the words on either side of it stay apart.
            cur.push_back('\n');
            continue;
        }
        if (c == '\'' || c == '"') {
            char q = c;
            cur.push_back(c);
            for (++i; i < script.size(); ++i) {
                cur.push_back(script[i]);
                if (script[i] == q) {
                    // A doubled quote, as in 'it''s', stays inside the literal and does not end
                    // it.
                    if (i + 1 < script.size() && script[i + 1] == q) {
                        cur.push_back(script[++i]);
                        continue;
                    }
                    break;
                }
            }
            continue;
        }
        if (c == ';') {
            flush();
            continue;
        }
        cur.push_back(c);
    }
    flush();
    return out;
}

}  // namespace detail
}  // namespace vel::db
