// The PDF reader: cross-reference tables, objects and streams, the value
// parser, the page tree and the copying of objects into an output document.
#include "pdf/resources/reader/pdfreader.h"

#include "pdf/resources/reader/inflate.h"
#include "pdf/resources/reader/pdflex.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <unordered_set>

namespace vel::pdf {

using lex::isDigit;
using lex::isRegular;
using lex::isWhite;
using lex::npos;

namespace {

[[noreturn]] void raise(int32_t number, const std::string &what)
{
    // Every reader error leaves through here as a ReaderError that carries the numeric code and
    // the message.
    throw ReaderError(number, what);
}

// Rounds half to even, as the integer conversions of the format's numbers do.
// Values beyond 2^53 are clamped there; none of them is a usable offset
// or object number.
int64_t roundEven(double v)
{
    // 2^53 is the limit beyond which not every integer is a double. !(v < kLimit) also holds for
    // NaN, which gives 0. Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    constexpr double kLimit = 9007199254740992.0;
    if (!(v < kLimit))
        return v != v ? 0 : int64_t(kLimit);
    if (v < -kLimit)
        return -int64_t(kLimit);
    return static_cast<int64_t>(std::nearbyint(v));
}

std::string trimmed(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    // White space is judged by isWhite, so NUL bytes are trimmed too.
    while (b < e && isWhite(s[b]))
        ++b;
    while (e > b && isWhite(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}

// Parses a whole text as a decimal number ("12", "-3.5", ".5", "+1").
bool parseNumberText(std::string_view s, double &value)
{
    // A leading "+" is dropped, then ".5" becomes "0.5" and "-.5" becomes "-0.5". The fixed format
    // reads no exponent, and the whole text must be consumed, so "1e3" fails; infinities are
    // refused as well.
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    std::string buf(s);
    if (buf[0] == '.')
        buf.insert(0, "0");
    else if (buf.size() > 1 && buf[0] == '-' && buf[1] == '.')
        buf.insert(1, "0");
    auto [end, ec] = std::from_chars(buf.data(), buf.data() + buf.size(), value,
                                     std::chars_format::fixed);
    return ec == std::errc() && end == buf.data() + buf.size() && std::isfinite(value);
}

// The filter names of a /Filter value: a name, or an array of names.
std::vector<std::string> filterNames(const std::string &filter)
{
    // Each value other than a bracket becomes one entry with its slash. "[/FlateDecode
    // /DCTDecode]" gives two entries and "/FlateDecode" gives one.
    std::vector<std::string> names;
    std::string_view s = filter;
    std::size_t pos = 0;
    while ((pos = lex::skipSpace(s, pos)) < s.size()) {
        if (s[pos] == '[' || s[pos] == ']') {
            ++pos;
            continue;
        }
        std::size_t end = lex::skipValue(s, pos);
        if (end == npos)
            end = s.size();
        names.emplace_back(s.substr(pos, end - pos));
        pos = end;
    }
    return names;
}

// The first read of an object is this size; each further read doubles, up to kLargestChunk.
constexpr std::size_t kFirstChunk = 1024;
constexpr std::size_t kLargestChunk = std::size_t(1) << 20;
// The number of bytes byteAt caches, starting at the position that missed the cache.
constexpr std::size_t kWindow = 65536;

} // namespace

// Saves the parse state and puts it back when it goes out of scope.
class PdfReader::ParseStateGuard {
public:
    // The text is copied rather than moved, so a nested parse can replace ParseText freely. The
    // destructor restores it even when an exception leaves the scope.
    explicit ParseStateGuard(PdfReader &r) : r_(r), text_(r.ParseText), pos_(r.ParsePos) {}
    ~ParseStateGuard()
    {
        r_.ParseText = std::move(text_);
        r_.ParsePos = pos_;
    }

private:
    PdfReader &r_;
    std::string text_;
    std::size_t pos_;
};

// The size is taken once by seeking to the end, and every later read is bounded by it.
PdfReader::PdfReader(SourcePdfRecord &source, std::FILE *file) : source_(source), file_(file)
{
    if (!file_)
        raise(52, "Bad file name or number");
    if (fseeko(file_, 0, SEEK_END) != 0)
        raise(reader_err::InputPastEnd, "Cannot read the source file");
    fileSize_ = ftello(file_);
    if (fileSize_ < 0)
        raise(reader_err::InputPastEnd, "Cannot read the source file");
}

std::string PdfReader::readAt(int64_t offset, std::size_t n)
{
    std::string out;
    if (offset < 0 || offset >= fileSize_)
        return out;
    // The count is clamped to the bytes left: in a 1000-byte file, offset 990 with n 20 reads 10
    // bytes.
    n = static_cast<std::size_t>(std::min<int64_t>(int64_t(n), fileSize_ - offset));
    out.resize(n);
    if (fseeko(file_, offset, SEEK_SET) != 0)
        raise(reader_err::InputPastEnd, "Cannot read the source file");
    // A short read shrinks the result, so callers compare the size they got with the size they
    // asked for.
    out.resize(std::fread(out.data(), 1, n, file_));
    return out;
}

int PdfReader::byteAt(int64_t offset)
{
    if (offset < 0 || offset >= fileSize_)
        return -1;
    // On a miss the window is reloaded starting at offset, so a forward byte-by-byte scan reloads
    // once per 64 KiB.
    if (offset < windowStart_ || offset >= windowStart_ + int64_t(window_.size())) {
        windowStart_ = offset;
        window_ = readAt(offset, kWindow);
        if (window_.empty())
            return -1;
    }
    // The byte goes through unsigned char so that bytes 128 to 255 stay distinct from the -1 used
    // for end of file.
    return static_cast<unsigned char>(window_[static_cast<std::size_t>(offset - windowStart_)]);
}

// ---- parse procedures ----------------------------------------------------

void PdfReader::SetParseText(std::string Text)
{
    ParseText = std::move(Text);
    ParsePos = 0;
}

void PdfReader::SkipSpaces()
{
    // Only white space is skipped here, not comments, unlike lex::skipSpace.
    while (ParsePos < ParseText.size() && isWhite(ParseText[ParsePos]))
        ++ParsePos;
}

bool PdfReader::FindKey(std::string_view Key)
{
    // The search always starts at the beginning of ParseText, not at ParsePos. ParsePos moves only
    // on success, to just behind the key name.
    std::size_t at = lex::findDictKey(ParseText, Key);
    if (at == npos)
        return false;
    ParsePos = at;
    return true;
}

double PdfReader::ParseNumber()
{
    SkipSpaces();
    std::size_t start = ParsePos;
    // The run takes digits, "-" and "."; a "+" or an exponent ends it.
    while (ParsePos < ParseText.size() &&
           (isDigit(ParseText[ParsePos]) || ParseText[ParsePos] == '-' ||
            ParseText[ParsePos] == '.'))
        ++ParsePos;
    std::string run = ParseText.substr(start, ParsePos - start);
    // The longest leading part that reads as a number ("1-2" gives 1).
    while (!run.empty()) {
        double v = 0;
        if (parseNumberText(run, v))
            return v;
        run.pop_back();
    }
    // An empty run, or one with no readable prefix, gives 0.
    return 0;
}

int32_t PdfReader::ParseRef()
{
    SkipSpaces();
    // ParsePos is left behind whatever was read, even when 0 is returned.
    if (ParsePos >= ParseText.size() || !isDigit(ParseText[ParsePos]))
        return 0;
    const double first = ParseNumber();
    SkipSpaces();
    if (ParsePos >= ParseText.size() || !isDigit(ParseText[ParsePos]))
        return 0;
    ParseNumber();
    SkipSpaces();
    // "R" must not be followed by a regular character, so "12 0 RG" is not a reference.
    if (ParsePos < ParseText.size() && ParseText[ParsePos] == 'R' &&
        (ParsePos + 1 >= ParseText.size() || !isRegular(ParseText[ParsePos + 1]))) {
        ++ParsePos;
        const int64_t n = roundEven(first);
        // Object numbers that are zero or out of range give 0, the same value as "not a
        // reference".
        return n > 0 && n <= INT32_MAX ? static_cast<int32_t>(n) : 0;
    }
    return 0;
}

std::string PdfReader::ParseNumberOrRef()
{
    // There are three outcomes. A reference gives the normalized text of the referenced object,
    // one level deep: "8 0 R" with object 8 holding "512" gives "512". Two numbers without "R"
    // give an empty string. One number gives its rounded integer text, so "3.6" gives "4".
    const int64_t first = roundEven(ParseNumber());
    SkipSpaces();
    if (ParsePos < ParseText.size() && isDigit(ParseText[ParsePos])) {
        ParseNumber();
        SkipSpaces();
        if (ParsePos < ParseText.size() && ParseText[ParsePos] == 'R') {
            ++ParsePos;
            // A reference to an object number that cannot exist gives "null" without reading
            // anything.
            if (first <= 0 || first > INT32_MAX)
                return "null";
            return trimmed(lex::normalizeSpaces(GetObjectText(static_cast<int32_t>(first))));
        }
        return {};
    }
    return std::to_string(first);
}

void PdfReader::ParseRefArray(std::vector<int32_t> &Refs)
{
    SkipSpaces();
    if (ParsePos >= ParseText.size())
        return;
    if (ParseText[ParsePos] != '[') {
        // A value that is not an array is read as a single reference; Refs stays unchanged when it
        // is not one.
        int32_t n = ParseRef();
        if (n != 0)
            Refs.assign(1, n);
        return;
    }
    std::size_t end = lex::skipValue(ParseText, ParsePos);
    if (end == npos)
        end = ParseText.size();
    std::string_view inner(ParseText);
    inner = inner.substr(ParsePos + 1, end - ParsePos - 1);
    std::vector<int32_t> found;
    // Every reference inside the array counts, including those nested in inner arrays or
    // dictionaries.
    lex::forEachReference(inner, [&](std::size_t, std::size_t, int32_t n) { found.push_back(n); });
    ParsePos = end;
    // Refs stays unchanged when the array holds no reference.
    if (!found.empty())
        Refs = std::move(found);
}

void PdfReader::GetRefArray(const std::string &Text, std::vector<int32_t> &Refs)
{
    ParseStateGuard guard(*this);
    SetParseText(Text);
    SkipSpaces();
    // Only a text that starts with "[" is read; anything else leaves Refs as it was.
    if (ParsePos < ParseText.size() && ParseText[ParsePos] == '[')
        ParseRefArray(Refs);
}

std::string PdfReader::ParseValue(bool Deref)
{
    SkipSpaces();
    if (ParsePos >= ParseText.size())
        return {};
    const std::string_view text(ParseText);
    const char c = text[ParsePos];
    const std::size_t start = ParsePos;

    // A name keeps its slash and stops at the first delimiter, so in "/Type/Page" the value read
    // at /Page is "/Page".
    if (c == '/') {
        std::size_t end = start + 1;
        while (end < text.size() && isRegular(text[end]))
            ++end;
        ParsePos = end;
        return std::string(text.substr(start, end - start));
    }
    // Arrays and dictionaries come back as their raw text with spaces normalized, and nested
    // references are not followed; an unterminated one runs to the end.
    if (c == '[' || (c == '<' && start + 1 < text.size() && text[start + 1] == '<')) {
        std::size_t end = lex::skipValue(text, start);
        if (end == npos)
            end = text.size();
        ParsePos = end;
        return lex::normalizeSpaces(text.substr(start, end - start));
    }
    if (c == '(') {
        std::size_t end = lex::skipLiteralString(text, start);
        const bool closed = end != npos;
        if (!closed)
            end = text.size();
        ParsePos = end;
        // The text between the parentheses; \\, \( and \) lose their
        // backslash, other escapes stay as they are.
        std::string out;
        // The closing ")" is excluded when the string is closed.
        const std::size_t last = closed ? end - 1 : end;
        for (std::size_t i = start + 1; i < last; ++i) {
            if (text[i] == '\\' && i + 1 < last &&
                (text[i + 1] == '\\' || text[i + 1] == '(' || text[i + 1] == ')')) {
                // "(a\(b)" gives "a(b", while "\n" stays a backslash and an n.
                out.push_back(text[++i]);
            } else {
                out.push_back(text[i]);
            }
        }
        return out;
    }
    if (c == '<') {
        std::size_t end = text.find('>', start);
        if (end == npos)
            end = text.size();
        // For an unterminated hex string ParsePos stops at the end of the text.
        ParsePos = end < text.size() ? end + 1 : end;
        // Hexadecimal digits two at a time; only printable ASCII is kept.
        std::string digits;
        for (std::size_t i = start + 1; i < end; ++i)
            if (std::isxdigit(static_cast<unsigned char>(text[i])))
                digits.push_back(text[i]);
        std::string out;
        // Digits are taken in pairs: "<48 6>" gives "H", because the odd last digit is dropped.
        // Bytes outside 32 to 126 are dropped as well.
        for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
            int v = std::stoi(digits.substr(i, 2), nullptr, 16);
            if (v >= 32 && v <= 126)
                out.push_back(static_cast<char>(v));
        }
        return out;
    }
    if (isDigit(c)) {
        if (Deref)
            return ParseNumberOrRef();
        const int64_t first = roundEven(ParseNumber());
        SkipSpaces();
        if (ParsePos < text.size() && isDigit(text[ParsePos])) {
            const int64_t second = roundEven(ParseNumber());
            SkipSpaces();
            if (ParsePos < text.size() && text[ParsePos] == 'R') {
                ++ParsePos;
                // Both numbers are rounded, so "12 0 R" comes back exactly as "12 0 R".
                return std::to_string(first) + " " + std::to_string(second) + " R";
            }
            return {};
        }
        return std::to_string(first);
    }
    // Anything else gives an empty string: a leading sign as in "-1", or keywords such as true and
    // null.
    return {};
}

// ---- objects -------------------------------------------------------------

void PdfReader::ReadObject(int32_t ObjNum, std::string &Text, bool &IsStream, std::string &Bytes,
                           std::string &Filter)
{
    ParseStateGuard guard(*this);
    // On entry IsStream asks whether stream data is wanted; on return it tells whether the data
    // was read.
    const bool wantStream = IsStream;
    IsStream = false;
    Bytes.clear();
    Filter.clear();

    auto listed = source_.XrefOffsets.find(ObjNum);
    // An unlisted object and a free entry (offset 0) both give "null" rather than an error.
    if (ObjNum <= 0 || listed == source_.XrefOffsets.end() || listed->second <= 0) {
        Text = "null"; // an object the tables do not list, or list as free
        return;
    }
    const int64_t offset = listed->second;
    const std::string what = "object " + std::to_string(ObjNum);

    std::string buf = readAt(offset, kFirstChunk);
    std::size_t chunk = kFirstChunk;
    // Each call appends the next chunk at the end of buf, at 1024, 2048 and so on up to 1 MiB
    // bytes. It returns false once the file has ended.
    auto more = [&]() {
        std::string piece = readAt(offset + int64_t(buf.size()), chunk);
        chunk = std::min(chunk * 2, kLargestChunk);
        buf += piece;
        return !piece.empty();
    };

    // "n g obj", its number the one asked for.
    std::size_t p = 0;
    while (p < buf.size() && isWhite(buf[p]))
        ++p;
    std::size_t numStart = p;
    while (p < buf.size() && isDigit(buf[p]))
        ++p;
    // At most ten digits keep stoll from overflowing. A different number means the table points to
    // the wrong place.
    if (p == numStart || p - numStart > 10 || std::stoll(buf.substr(numStart, p - numStart)) != ObjNum)
        raise(reader_err::SubscriptOutOfRange, what + " is not at its offset");
    while (p < buf.size() && isWhite(buf[p]))
        ++p;
    // The generation digits are skipped, and their value is not checked.
    while (p < buf.size() && isDigit(buf[p]))
        ++p;
    while (p < buf.size() && isWhite(buf[p]))
        ++p;
    if (buf.compare(p, 3, "obj") != 0)
        raise(reader_err::SubscriptOutOfRange, what + " is not at its offset");
    p += 3;
    // The text starts behind "obj" and a CR LF, a blank and LF, or a lone
    // CR; a lone LF stays in the text.
    if (buf.compare(p, 2, "\r\n") == 0 || buf.compare(p, 2, " \n") == 0)
        p += 2;
    else if (buf.compare(p, 1, "\r") == 0)
        p += 1;
    const std::size_t start = p;

    // The value, then "stream", "endobj" or (when endobj is missing) anything.
    std::size_t valueEnd, keyword;
    // More is read until the value is complete and nine bytes follow the keyword position, enough
    // to test for "stream" or "endobj" and the byte after them. At the end of the file only a
    // complete value is required.
    for (;;) {
        valueEnd = lex::skipValue(buf, start);
        if (valueEnd != npos) {
            keyword = lex::skipSpace(buf, valueEnd);
            if (keyword + 9 <= buf.size())
                break;
        }
        if (!more()) {
            if (valueEnd == npos)
                raise(reader_err::InputPastEnd, what + " ends before its value does");
            keyword = lex::skipSpace(buf, valueEnd);
            break;
        }
    }
    // A keyword must be followed by a non-regular character or by the end of buf, so "streamX" is
    // not "stream".
    auto isWord = [&](std::size_t at, std::string_view word) {
        return buf.compare(at, word.size(), word) == 0 &&
               (at + word.size() >= buf.size() || !isRegular(buf[at + word.size()]));
    };
    const bool hasStream = isWord(keyword, "stream");
    // With neither keyword, the text ends right behind the value and whatever follows is ignored.
    std::size_t cut = (hasStream || isWord(keyword, "endobj")) ? keyword : valueEnd;
    // One CR LF, or one CR, right before the cut is dropped.
    if (cut >= start + 2 && buf.compare(cut - 2, 2, "\r\n") == 0)
        cut -= 2;
    else if (cut >= start + 1 && buf[cut - 1] == '\r')
        cut -= 1;
    Text = buf.substr(start, cut - start);

    // For a plain object, or when no data was asked for, only Text is set.
    if (!wantStream || !hasStream)
        return;
    SetParseText(Text);
    // Filter gets the raw value: a name with its slash, or the normalized array text.
    if (FindKey("Filter"))
        Filter = ParseValue(false);
    // A stream dictionary without /Length returns with IsStream false and no bytes.
    if (!FindKey("Length"))
        return;
    SkipSpaces();
    if (ParsePos >= ParseText.size() || !isDigit(ParseText[ParsePos]))
        raise(reader_err::InvalidCall, what + " has an invalid stream length");
    // ParseNumberOrRef follows an indirect length, so "/Length 8 0 R" reads the number held by
    // object 8.
    const std::string lengthText = trimmed(ParseNumberOrRef());
    double length = 0;
    // The length must be a non-negative whole number, so a referenced "3.5" is rejected.
    if (!parseNumberText(lengthText, length) || length < 0 || length != std::floor(length))
        raise(reader_err::InvalidCall, what + " has an invalid stream length");
    // The data starts behind "stream", blanks, and CR LF, LF or CR.
    std::size_t d = keyword + 6;
    while (d < buf.size() && buf[d] == ' ')
        ++d;
    if (buf.compare(d, 2, "\r\n") == 0)
        d += 2;
    else if (d < buf.size() && (buf[d] == '\n' || buf[d] == '\r'))
        d += 1;
    // The data position is a file offset: an object at 1000 with d at 60 starts its data at 1060.
    const int64_t dataStart = offset + int64_t(d);
    // The check is done in double before the cast to size_t, so a huge length cannot wrap.
    if (length > double(fileSize_ - dataStart))
        raise(reader_err::InputPastEnd, what + ": stream data runs past the end of the file");
    // The data is read from the file and not from buf, so it may be far longer than anything
    // buffered.
    Bytes = readAt(dataStart, static_cast<std::size_t>(length));
    if (Bytes.size() != static_cast<std::size_t>(length))
        raise(reader_err::InputPastEnd, what + ": stream data runs past the end of the file");
    IsStream = true;
}

std::string PdfReader::GetObjectText(int32_t ObjNum)
{
    std::string text, bytes, filter;
    bool isStream = false;
    // isStream starts false, so no stream data is read; only the text is kept.
    ReadObject(ObjNum, text, isStream, bytes, filter);
    return text;
}

std::string PdfReader::GetInheritedValue(const std::string &ObjText, std::string_view Key)
{
    ParseStateGuard guard(*this);
    // The key in the object itself wins; otherwise each /Parent is read in turn. The value found
    // is dereferenced, so a referenced /Resources gives that dictionary's text.
    std::unordered_set<int32_t> visited;
    std::string text = ObjText;
    for (;;) {
        SetParseText(text);
        if (FindKey(Key))
            return ParseValue(true);
        if (!FindKey("Parent"))
            return {};
        const int32_t parent = ParseRef();
        // The chain ends at a missing parent, or at a parent already seen.
        if (parent == 0 || !visited.insert(parent).second)
            return {}; // no parent, or a /Parent chain that loops
        text = GetObjectText(parent);
    }
}

// ---- cross-reference tables and page tree --------------------------------

bool PdfReader::ReadXref(int64_t Offset, int32_t &Root, int32_t &Info)
{
    ParseStateGuard guard(*this);
    // The function returns true only when a trailer holds /Encrypt. It returns false at the end of
    // the /Prev chain, at a loop, or where no "xref" keyword stands.
    std::unordered_set<int64_t> visited;
    auto skipWhite = [&](int64_t &p) {
        int c;
        while ((c = byteAt(p)) != -1 && isWhite(static_cast<char>(c)))
            ++p;
    };
    auto readDigits = [&](int64_t &p, int64_t &value) {
        int c;
        int digits = 0;
        value = 0;
        while ((c = byteAt(p)) != -1 && isDigit(static_cast<char>(c))) {
            // The ten-digit cap keeps value inside int64_t, which bounds the stoll below and the
            // INT32_MAX check.
            if (++digits > 10)
                raise(reader_err::InvalidCall, "Cross-reference subsection number too long");
            value = value * 10 + (c - '0');
            ++p;
        }
        return digits > 0;
    };

    for (;;) {
        if (Offset < 0 || !visited.insert(Offset).second)
            return false; // a /Prev chain that loops is followed once
        int64_t p = Offset;
        skipWhite(p);
        // Anything but the keyword (a cross-reference stream object, a wrong
        // offset) means there is no table to read.
        if (readAt(p, 4) != "xref")
            return false;
        p += 4;
        skipWhite(p);

        for (;;) {
            int c = byteAt(p);
            if (c != -1 && isDigit(static_cast<char>(c))) {
                int64_t first = 0, count = 0;
                readDigits(p, first);
                // Only blanks and tabs may stand between the first object number and the count.
                while ((c = byteAt(p)) == ' ' || c == '\t')
                    ++p;
                if (!readDigits(p, count))
                    raise(reader_err::InvalidCall, "Cross-reference subsection without a count");
                // "0 6" covers objects 0 to 5; the check keeps every object number inside int32_t.
                if (first + count - 1 > INT32_MAX)
                    raise(reader_err::InvalidCall, "Cross-reference subsection beyond the object numbers");
                skipWhite(p);
                // Entries are 20 bytes: a 10-digit offset, a blank, a 5-digit generation, a blank,
                // n or f, and a two-byte line end. Only 18 bytes are needed, so the last entry may
                // lack its line end.
                for (int64_t i = 0; i < count; ++i, p += 20) {
                    const std::string entry = readAt(p, 20);
                    if (entry.size() < 18)
                        raise(reader_err::InputPastEnd, "Cross-reference table ends early");
                    const char mark = entry[17];
                    bool ok = entry[10] == ' ' && entry[16] == ' ' && (mark == 'n' || mark == 'f');
                    // Only the offset digits are checked; the generation is not.
                    for (int k = 0; k < 10 && ok; ++k)
                        ok = isDigit(entry[k]);
                    if (!ok)
                        raise(reader_err::InvalidCall, "Invalid cross-reference entry");
                    const int32_t obj = static_cast<int32_t>(first + i);
                    // The newest section is read first and wins; a free
                    // entry means the object is not there.
                    if (source_.XrefOffsets.count(obj) == 0)
                        source_.XrefOffsets[obj] = mark == 'n' ? std::stoll(entry.substr(0, 10)) : 0;
                }
                skipWhite(p);
            } else if (c == 't') {
                // The trailer is read as at most 1025 bytes and cut at "startxref", so the keys of
                // what follows are not searched.
                std::string trailer = readAt(p, 1025);
                const std::size_t cut = trailer.find("startxref");
                if (cut != npos)
                    trailer.resize(cut);
                // An encrypted file stops the reading at once; the entries already read stay in
                // XrefOffsets.
                if (lex::findDictKey(trailer, "Encrypt") != npos)
                    return true;
                SetParseText(trailer);
                // Info and Root are set only while still 0, so the newest trailer wins, as with
                // the entries.
                if (Info == 0 && FindKey("Info"))
                    Info = ParseRef();
                if (Root == 0 && FindKey("Root"))
                    Root = ParseRef();
                if (!FindKey("Prev"))
                    return false;
                SkipSpaces();
                if (ParsePos >= ParseText.size() || !isDigit(ParseText[ParsePos]))
                    return false;
                // The next section's offset; break returns to the outer loop, which checks it
                // against the offsets already seen.
                Offset = roundEven(ParseNumber());
                break;
            } else {
                return false;
            }
        }
    }
}

void PdfReader::ReadPageTree(int32_t ObjNum)
{
    ParseStateGuard guard(*this);
    // Each /Pages node is walked once, so a tree that loops (or a node
    // named twice) cannot make the walk endless; the stack replaces
    // recursion, so a deep tree costs no call stack.
    std::unordered_set<int32_t> walked;
    // A node's kids, and the index of the next kid to visit.
    struct Node {
        std::vector<int32_t> kids;
        std::size_t next = 0;
    };
    std::vector<Node> stack;
    auto enter = [&](int32_t node, const std::string &text) {
        if (!walked.insert(node).second)
            return;
        SetParseText(text);
        Node n;
        if (FindKey("Kids"))
            ParseRefArray(n.kids);
        stack.push_back(std::move(n));
    };
    // The starting node is entered whatever its /Type.
    enter(ObjNum, GetObjectText(ObjNum));
    while (!stack.empty()) {
        Node &top = stack.back();
        if (top.next >= top.kids.size()) {
            stack.pop_back();
            continue;
        }
        // The kid is taken before enter may push onto the stack, and top is not used after that,
        // since push_back can move the nodes.
        const int32_t kid = top.kids[top.next++];
        const std::string text = GetObjectText(kid);
        SetParseText(text);
        // A kid without /Type is skipped.
        if (!FindKey("Type"))
            continue;
        const std::string type = ParseValue(false);
        if (type == "/Page") {
            // Pages are added in depth-first order of the kids arrays, and PageCount is kept equal
            // to the list size.
            source_.Pages.push_back({kid, 0, 0});
            source_.PageCount = static_cast<int32_t>(source_.Pages.size());
        } else if (type == "/Pages") {
            enter(kid, text);
        }
    }
}

void PdfReader::ReadSource(const std::function<void(const std::exception &)> &onError)
{
    int32_t root = 0, info = 0;
    // Each step catches its exception, hands it to onError and returns false. Later steps still
    // run, except after the two early returns below.
    auto step = [&](const std::function<void()> &body) {
        try {
            body();
            return true;
        } catch (const std::exception &e) {
            onError(e);
            return false;
        }
    };

    bool isPdf = true;
    step([&] {
        const std::string head = readAt(0, 1024);
        const std::size_t at = head.find("%PDF-");
        if (at == npos) {
            isPdf = false;
            raise(reader_err::InvalidFileFormat, "Invalid file format");
        }
        // "%PDF-1.7" has its minor digit at at + 7, which gives VersionRaise 4; a missing digit
        // gives -3.
        const char minor = at + 7 < head.size() ? head[at + 7] : ' ';
        source_.VersionRaise = isDigit(minor) ? minor - '0' - 3 : -3;
    });
    if (!isPdf)
        return;

    step([&] {
        const int64_t tailStart = std::max<int64_t>(0, fileSize_ - 1024);
        const std::string tail = readAt(tailStart, 1024);
        // The last "startxref" within the final 1024 bytes is used.
        const std::size_t at = tail.rfind("startxref");
        if (at == npos)
            raise(reader_err::InvalidFileFormat, "Invalid file format: no startxref");
        SetParseText(tail.substr(at + 9));
        SkipSpaces();
        if (ParsePos >= ParseText.size() || !isDigit(ParseText[ParsePos]))
            raise(reader_err::InvalidFileFormat, "Invalid file format: no startxref");
        const int64_t offset = roundEven(ParseNumber());
        source_.Encrypted = ReadXref(offset, root, info);
    });
    // For an encrypted file neither the info dictionary nor the page tree is read.
    if (source_.Encrypted)
        return;

    step([&] {
        if (info == 0)
            return;
        SetParseText(GetObjectText(info));
        const struct {
            const char *key;
            std::string *field;
        } fields[] = {{"Title", &source_.Title},
                      {"Author", &source_.Author},
                      {"Creator", &source_.Creator},
                      {"Producer", &source_.Producer},
                      {"Subject", &source_.Subject}};
        // ParseValue(false) decodes strings and leaves a reference as "n g R".
        for (const auto &f : fields)
            if (FindKey(f.key))
                *f.field = ParseValue(false);
    });

    step([&] {
        if (root == 0)
            return;
        SetParseText(GetObjectText(root));
        if (!FindKey("Pages"))
            return;
        // /Pages is used only when it is a reference.
        const int32_t pages = ParseRef();
        if (pages != 0)
            ReadPageTree(pages);
    });
}

// ---- page import ---------------------------------------------------------

PageForImport PdfReader::ReadPageForImport(int32_t pageObj)
{
    ParseStateGuard guard(*this);
    PageForImport page;
    const std::string pageText = GetObjectText(pageObj);

    // Resources are kept only when they are a dictionary, given inline or through a reference.
    std::string resources = trimmed(GetInheritedValue(pageText, "Resources"));
    if (resources.compare(0, 2, "<<") == 0)
        page.Resources = resources;

    // The media box: four numbers, split on white space.
    std::string box = trimmed(GetInheritedValue(pageText, "MediaBox"));
    // The box may be given inline or through a reference. Its elements must be plain numbers,
    // since they are split on white space: "[0 0 612 792]" works, but an element given as a
    // reference fails.
    if (box.size() < 2 || box.front() != '[' || box.back() != ']')
        raise(reader_err::InvalidCall, "The media box is not four numbers");
    std::vector<double> v;
    std::string_view inner = std::string_view(box).substr(1, box.size() - 2);
    for (std::size_t pos = 0; (pos = lex::skipSpace(inner, pos)) < inner.size();) {
        std::size_t end = pos;
        while (end < inner.size() && !isWhite(inner[end]))
            ++end;
        double x = 0;
        if (!parseNumberText(inner.substr(pos, end - pos), x))
            raise(reader_err::InvalidCall, "The media box is not four numbers");
        v.push_back(x);
        pos = end;
    }
    if (v.size() != 4)
        raise(reader_err::InvalidCall, "The media box is not four numbers");
    // The corners are reordered, so [612 792 0 0] gives X1 0, X2 612, Y1 0 and Y2 792.
    page.X1 = static_cast<float>(std::min(v[0], v[2]));
    page.X2 = static_cast<float>(std::max(v[0], v[2]));
    page.Y1 = static_cast<float>(std::min(v[1], v[3]));
    page.Y2 = static_cast<float>(std::max(v[1], v[3]));
    // !(x > 0) also catches NaN, and isfinite catches doubles beyond float range that became
    // infinity.
    if (!(page.X2 - page.X1 > 0) || !(page.Y2 - page.Y1 > 0) || !std::isfinite(page.X2 - page.X1) ||
        !std::isfinite(page.Y2 - page.Y1))
        raise(reader_err::InvalidCall, "The media box is empty");

    // The content: a reference, an array of references, or a reference to
    // an array of references.
    std::vector<int32_t> refs;
    SetParseText(pageText);
    if (FindKey("Contents")) {
        SkipSpaces();
        const std::size_t valuePos = ParsePos;
        if (ParsePos < ParseText.size() && ParseText[ParsePos] == '[') {
            ParseRefArray(refs);
        } else {
            // For "/Contents 5 0 R", target is object 5's text. A stream dictionary does not start
            // with "[", so ParsePos goes back and 5 is read as a single reference. An object
            // holding "[6 0 R 7 0 R]" gives both parts instead.
            const std::string target = trimmed(ParseNumberOrRef());
            if (!target.empty() && target.front() == '[') {
                GetRefArray(target, refs);
            } else {
                ParsePos = valuePos;
                ParseRefArray(refs);
            }
        }
    }

    // A single part is passed on as stored, with its filter and DecodeParms untouched.
    if (refs.size() == 1) {
        std::string text, bytes, filter;
        bool isStream = true;
        ReadObject(refs[0], text, isStream, bytes, filter);
        if (isStream) {
            page.HasContent = true;
            page.Content = std::move(bytes);
            page.Filter = std::move(filter);
            SetParseText(text);
            if (FindKey("DecodeParms"))
                page.DecodeParms = ParseValue(false);
        }
    } else if (refs.size() > 1) {
        // Several parts are joined into one unfiltered stream: each is
        // decoded first, and a line feed keeps the last token of one part
        // apart from the first of the next.
        page.HasContent = true;
        for (std::size_t i = 0; i < refs.size(); ++i) {
            std::string text, bytes, filter;
            bool isStream = true;
            // A part that is not a stream comes back with empty bytes and an empty filter.
            ReadObject(refs[i], text, isStream, bytes, filter);
            const std::vector<std::string> names = filterNames(filter);
            if (!names.empty()) {
                // Only a lone /FlateDecode passes, whether given as a name or as a one-name array.
                if (names.size() != 1 || names[0] != "/FlateDecode")
                    raise(reader_err::InvalidCall,
                          "Content stream filter " + filter + " is not supported");
                SetParseText(text);
                if (FindKey("DecodeParms")) {
                    std::string parms = trimmed(ParseValue(true));
                    // Dropping the "[" of an array puts its first dictionary at the top level,
                    // where findDictKey can find it.
                    if (!parms.empty() && parms.front() == '[')
                        parms.erase(0, 1);
                    SetParseText(parms);
                    if (FindKey("Predictor") && ParseNumber() > 1)
                        raise(reader_err::InvalidCall,
                              "Content stream predictors are not supported");
                }
                std::string decoded, error;
                if (!inflateStream(bytes, decoded, &error))
                    raise(reader_err::InvalidCall, "Content stream cannot be decoded: " + error);
                bytes = std::move(decoded);
            }
            if (i > 0)
                page.Content.push_back('\n');
            page.Content += bytes;
        }
    }
    return page;
}

// ---- copying -------------------------------------------------------------

CopyPlan PdfReader::PlanCopy(std::initializer_list<std::string_view> texts)
{
    // Objects enter the plan in post-order, each after the objects it refers to, except for a
    // reference back to an object still on the stack in a cycle.
    CopyPlan plan;
    std::unordered_set<int32_t> planned;
    struct Frame {
        CopyPlan::Object object;
        std::vector<int32_t> refs;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    auto refsOf = [](std::string_view text) {
        std::vector<int32_t> refs;
        lex::forEachReference(text, [&](std::size_t, std::size_t, int32_t n) { refs.push_back(n); });
        return refs;
    };
    // An object is marked planned before the objects it refers to are
    // visited, so a reference back to it ends the descent: each object is
    // read and written once however the objects refer to each other.
    auto visit = [&](int32_t n) {
        // Objects copied by an earlier commit are already in ObjectMap and are skipped.
        if (source_.ObjectMap.count(n) || !planned.insert(n).second)
            return;
        Frame f;
        f.object.Source = n;
        // IsStream set to true asks ReadObject for the stream data as well.
        f.object.IsStream = true;
        std::string filter;
        // An object the tables do not list is still planned, with the text "null".
        ReadObject(n, f.object.Text, f.object.IsStream, f.object.Bytes, filter);
        f.refs = refsOf(f.object.Text);
        stack.push_back(std::move(f));
    };
    for (std::string_view text : texts) {
        for (int32_t n : refsOf(text)) {
            visit(n);
            while (!stack.empty()) {
                // top is used before visit runs, which may push a frame and move the stack.
                Frame &top = stack.back();
                if (top.next < top.refs.size()) {
                    visit(top.refs[top.next++]);
                } else {
                    plan.Objects.push_back(std::move(top.object));
                    stack.pop_back();
                }
            }
        }
    }
    return plan;
}

void PdfReader::CommitCopy(SourcePdfRecord &source, CopyPlan &plan, ObjectWriter &writer)
{
    // Numbers are known before anything is written, so that an object can
    // name one that is written after it (a reference back in a cycle).
    const int32_t first = writer.nextObjectNumber();
    std::unordered_map<int32_t, int32_t> numbers;
    for (std::size_t i = 0; i < plan.Objects.size(); ++i)
        numbers[plan.Objects[i].Source] = first + static_cast<int32_t>(i);
    auto lookup = [&](int32_t n) -> int32_t {
        if (auto it = numbers.find(n); it != numbers.end())
            return it->second;
        if (auto it = source.ObjectMap.find(n); it != source.ObjectMap.end())
            return it->second;
        // 0 means unknown, and the reference is left as written.
        return 0;
    };
    for (auto &object : plan.Objects) {
        std::string text;
        std::size_t last = 0;
        lex::forEachReference(object.Text, [&](std::size_t start, std::size_t end, int32_t n) {
            const int32_t to = lookup(n);
            if (to == 0)
                return;
            text.append(object.Text, last, start - last);
            // The generation is always written as 0.
            text += std::to_string(to) + " 0 R";
            last = end;
        });
        text.append(object.Text, last);
        // Stream bytes go out raw, as read from the file, together with the dictionary text.
        const int32_t written = writer.writeObject(text, object.IsStream ? &object.Bytes : nullptr);
        // The writer must hand out numbers in sequence from nextObjectNumber, or the planned
        // numbers would be wrong.
        if (written != numbers[object.Source])
            throw std::logic_error("copied object written under an unexpected number");
        // ObjectMap grows after each write, so later plans skip objects that are already copied.
        source.ObjectMap[object.Source] = written;
    }
    plan.Objects.clear();
}

std::string PdfReader::RewriteRefs(const SourcePdfRecord &source, std::string_view text)
{
    std::string out;
    std::size_t last = 0;
    // Only references already in ObjectMap are replaced; all other text is copied as it stands.
    lex::forEachReference(text, [&](std::size_t start, std::size_t end, int32_t n) {
        auto it = source.ObjectMap.find(n);
        if (it == source.ObjectMap.end())
            return;
        out.append(text.substr(last, start - last));
        out += std::to_string(it->second) + " 0 R";
        last = end;
    });
    out.append(text.substr(last));
    return out;
}

void PdfReader::CopyObjectRefs(std::string &Text, ObjectWriter &writer)
{
    // The order matters: CommitCopy fills ObjectMap, which RewriteRefs then reads. Text itself is
    // rewritten but not written out.
    CopyPlan plan = PlanCopy({Text});
    CommitCopy(source_, plan, writer);
    Text = RewriteRefs(source_, Text);
}

} // namespace vel::pdf
