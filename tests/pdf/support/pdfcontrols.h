#pragma once
// Finds the control characters the texts of a PDF hold: in the strings its
// pages draw, in its document information and in the values of its form
// fields. A control byte in a drawn string shows as nothing, or as a box,
// and joins the words around it; in a property or a field it reaches the
// viewer's panels as it is. Header-only, on top of pdftools.h; the test
// program links zlib.
//
//   for (const std::string &f : pdftest::controlCharacters(path))
//       ADD_FAILURE() << f;
//
// The file is read in-process: its cross-reference tables, its objects, its
// pages' content streams inflated where they are compressed. A file beyond
// that (a cross-reference stream, encryption, another filter) is read as
// qpdf rewrites it in its QDF form instead (decrypted, every stream
// decoded). An escaped string counts as the bytes it stands for: "\r",
// "\n", "\t", "\b", "\f" and an octal escape below \040 are control bytes.
#include "pdf/support/pdftools.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pdftest {

namespace controls {

inline bool delimiter(char c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
           c == '/' || c == '%';
}
inline bool blank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// A token of PDF syntax: a string (its bytes decoded), a name, or another
// word (numbers, operators, keywords, dictionary and array brackets).
struct Token {
    enum Kind { End, Literal, Hex, Name, Other } kind = End;
    std::string text;
};

// Reads the token at `p` of `s` and moves past it; comments are skipped.
inline Token next(std::string_view s, std::size_t &p)
{
    for (;;) {
        while (p < s.size() && blank(s[p]))
            ++p;
        if (p < s.size() && s[p] == '%') {
            while (p < s.size() && s[p] != '\n' && s[p] != '\r')
                ++p;
            continue;
        }
        break;
    }
    Token t;
    if (p >= s.size())
        return t;
    const char c = s[p];
    if (c == '(') {
        t.kind = Token::Literal;
        int depth = 1;
        ++p;
        while (p < s.size()) {
            const char d = s[p++];
            if (d == '\\' && p < s.size()) {
                const char e = s[p++];
                switch (e) {
                case 'n': t.text += '\n'; break;
                case 'r': t.text += '\r'; break;
                case 't': t.text += '\t'; break;
                case 'b': t.text += '\b'; break;
                case 'f': t.text += '\f'; break;
                case '\r':   // a line continued: nothing
                    if (p < s.size() && s[p] == '\n')
                        ++p;
                    break;
                case '\n': break;
                default:
                    if (e >= '0' && e <= '7') {
                        int v = e - '0';
                        for (int k = 0; k < 2 && p < s.size() && s[p] >= '0' && s[p] <= '7'; ++k)
                            v = v * 8 + (s[p++] - '0');
                        t.text += static_cast<char>(v & 0xFF);
                    } else {
                        t.text += e;
                    }
                }
                continue;
            }
            if (d == '(')
                ++depth;
            else if (d == ')' && --depth == 0)
                break;
            t.text += d;
        }
        return t;
    }
    if (c == '<' && (p + 1 >= s.size() || s[p + 1] != '<')) {
        t.kind = Token::Hex;
        std::string digits;
        for (++p; p < s.size() && s[p] != '>'; ++p)
            if (std::isxdigit(static_cast<unsigned char>(s[p])))
                digits += s[p];
        ++p;
        if (digits.size() % 2)
            digits += '0';
        for (std::size_t i = 0; i < digits.size(); i += 2)
            t.text += static_cast<char>(std::strtol(digits.substr(i, 2).c_str(), nullptr, 16));
        return t;
    }
    if ((c == '<' || c == '>') && p + 1 < s.size() && s[p + 1] == c) {
        t.kind = Token::Other;
        t.text = s.substr(p, 2);
        p += 2;
        return t;
    }
    if (delimiter(c) && c != '/') {
        t.kind = Token::Other;
        t.text = c;
        ++p;
        return t;
    }
    t.kind = c == '/' ? Token::Name : Token::Other;
    const std::size_t from = p++;
    while (p < s.size() && !blank(s[p]) && !delimiter(s[p]))
        ++p;
    t.text = s.substr(from, p - from);
    return t;
}

// The bytes of a string as a message shows them: a control byte by its
// octal escape.
inline std::string shown(const std::string &bytes)
{
    std::string r = "(";
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) {
            char e[8];
            std::snprintf(e, sizeof e, "\\%03o", b);
            r += e;
        } else {
            r += c;
        }
    }
    return r + ")";
}

// True when a string a page draws holds a control byte.
inline bool drawnHoldsControl(const std::string &bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) < 0x20)
            return true;
    return false;
}

// True when a text string (a property, a field's value) holds a control
// character: in UTF-16BE (FE FF first) a unit below U+0020 or of
// U+007F..U+009F; in PDFDocEncoding a byte below 0x18 or 0x7F (0x18..0x1F
// are accents there).
inline bool textHoldsControl(const std::string &bytes)
{
    if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') {
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const unsigned u = static_cast<unsigned char>(bytes[i]) << 8 | static_cast<unsigned char>(bytes[i + 1]);
            if (u < 0x20 || (u >= 0x7F && u < 0xA0))
                return true;
        }
        return false;
    }
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) < 0x18 || c == 0x7F)
            return true;
    return false;
}

// A reference "N G R" read after the tokens at p; 0 when there is none.
inline int reference(std::string_view s, std::size_t &p)
{
    std::size_t q = p;
    const Token n = next(s, q);
    const Token g = next(s, q);
    const Token r = next(s, q);
    if (n.kind != Token::Other || g.kind != Token::Other || r.text != "R" ||
        !std::isdigit(static_cast<unsigned char>(n.text[0])))
        return 0;
    p = q;
    return std::atoi(n.text.c_str());
}

// A PDF file as this checker reads it: its objects through the
// cross-reference tables of every update, the last trailer's entries, and
// the data of a stream, inflated when it is compressed. `ok` is false for
// what it does not read (a cross-reference stream, an encrypted file, a
// filter other than Flate, a broken table).
class File {
public:
    explicit File(std::string bytes) : s_(std::move(bytes))
    {
        const std::size_t start = s_.rfind("startxref");
        if (start == std::string::npos)
            return;
        std::size_t at = std::strtoul(s_.c_str() + start + 9, nullptr, 10);
        std::set<std::size_t> read;
        bool last = true;
        while (read.insert(at).second) {
            if (s_.compare(at, 4, "xref") != 0)
                return;
            std::size_t p = at + 4;
            // Subsections "first count" and their 20-byte entries, until "trailer".
            for (;;) {
                Token t = next(s_, p);
                if (t.kind == Token::Other && t.text == "trailer")
                    break;
                if (t.kind != Token::Other || !std::isdigit(static_cast<unsigned char>(t.text[0])))
                    return;
                const long first = std::atol(t.text.c_str());
                const long count = std::atol(next(s_, p).text.c_str());
                while (p < s_.size() && blank(s_[p]))
                    ++p;
                for (long k = 0; k < count; ++k, p += 20) {
                    if (p + 18 > s_.size())
                        return;
                    const int number = static_cast<int>(first + k);
                    if (s_[p + 17] == 'n' && !offsets_.count(number))
                        offsets_[number] = std::strtoul(s_.c_str() + p, nullptr, 10);
                    else if (s_[p + 17] == 'f')
                        offsets_.emplace(number, std::string::npos);
                }
            }
            // The trailer: the last one's /Info and /Root, and /Prev.
            std::size_t p2 = p;
            long prev = -1;
            int depth = 0;
            for (Token t = next(s_, p2); t.kind != Token::End; t = next(s_, p2)) {
                if (t.text == "<<")
                    ++depth;
                else if (t.text == ">>" && --depth == 0)
                    break;
                else if (depth == 1 && t.kind == Token::Name) {
                    if (t.text == "/Encrypt")
                        return;
                    if (t.text == "/Prev")
                        prev = std::atol(next(s_, p2).text.c_str());
                    else if (last && t.text == "/Info")
                        info_ = reference(s_, p2);
                    else if (last && t.text == "/Root")
                        root_ = reference(s_, p2);
                }
            }
            last = false;
            if (prev < 0)
                break;
            at = static_cast<std::size_t>(prev);
        }
        ok_ = root_ != 0;
    }

    bool ok() const { return ok_; }
    int info() const { return info_; }
    int root() const { return root_; }
    // The numbers of the objects the file holds.
    std::vector<int> objects() const
    {
        std::vector<int> v;
        for (const auto &[number, offset] : offsets_)
            if (offset != std::string::npos)
                v.push_back(number);
        return v;
    }

    // The object's text after "obj", up to its stream or "endobj".
    std::string_view body(int number) const
    {
        const auto it = offsets_.find(number);
        if (it == offsets_.end() || it->second == std::string::npos || it->second >= s_.size())
            return {};
        std::size_t from = s_.find("obj", it->second);
        if (from == std::string::npos)
            return {};
        from += 3;
        const std::size_t end = std::min(s_.find("endobj", from), s_.find("stream", from));
        return std::string_view(s_).substr(from, (end == std::string::npos ? s_.size() : end) - from);
    }

    // The data of the object's stream, inflated; false when it cannot be
    // read.
    bool stream(int number, std::string &data) const
    {
        const std::string_view b = body(number);
        const std::size_t at = static_cast<std::size_t>(b.data() - s_.data()) + b.size();
        if (b.empty() || s_.compare(at, 6, "stream") != 0)
            return false;
        std::size_t from = at + 6;
        if (s_.compare(from, 2, "\r\n") == 0)
            from += 2;
        else if (from < s_.size() && s_[from] == '\n')
            ++from;
        long length = -1;
        bool flate = false;
        std::size_t p = 0;
        int depth = 0;
        for (Token t = next(b, p); t.kind != Token::End; t = next(b, p)) {
            if (t.text == "<<")
                ++depth;
            else if (t.text == ">>")
                --depth;
            else if (depth == 1 && t.text == "/Length") {
                if (const int r = reference(b, p))
                    length = std::atol(std::string(body(r)).c_str());
                else
                    length = std::atol(next(b, p).text.c_str());
            } else if (depth == 1 && t.text == "/Filter") {
                Token f = next(b, p);
                if (f.text == "[") {
                    f = next(b, p);
                    if (next(b, p).text != "]")
                        return false;
                }
                if (f.text != "/FlateDecode" && f.text != "/Fl")
                    return false;
                flate = true;
            } else if (depth == 1 && (t.text == "/DecodeParms" || t.text == "/DP")) {
                return false;
            }
        }
        if (length < 0 || from + static_cast<std::size_t>(length) > s_.size())
            return false;
        data.assign(s_, from, static_cast<std::size_t>(length));
        return !flate || inflate(data);
    }

private:
    static bool inflate(std::string &data)
    {
        z_stream z{};
        if (inflateInit(&z) != Z_OK)
            return false;
        std::string out;
        char buffer[65536];
        z.next_in = reinterpret_cast<Bytef *>(data.data());
        z.avail_in = static_cast<uInt>(data.size());
        int r = Z_OK;
        while (r == Z_OK) {
            z.next_out = reinterpret_cast<Bytef *>(buffer);
            z.avail_out = sizeof buffer;
            r = ::inflate(&z, Z_NO_FLUSH);
            out.append(buffer, sizeof buffer - z.avail_out);
            if (r == Z_BUF_ERROR && z.avail_in == 0)
                break;
        }
        inflateEnd(&z);
        if (r != Z_STREAM_END)
            return false;
        data = std::move(out);
        return true;
    }

    std::string s_;
    std::map<int, std::size_t> offsets_;
    int info_ = 0, root_ = 0;
    bool ok_ = false;
};

// The entries of a dictionary that name other objects: the value of each
// key in `keys` at its top level, a reference or an array of them.
inline std::map<std::string, std::vector<int>> references(std::string_view body, std::set<std::string> keys)
{
    std::map<std::string, std::vector<int>> r;
    std::size_t p = 0;
    int depth = 0;
    for (Token t = next(body, p); t.kind != Token::End; t = next(body, p)) {
        if (t.text == "<<" || t.text == "[")
            ++depth;
        else if (t.text == ">>" || t.text == "]")
            --depth;
        else if (depth == 1 && t.kind == Token::Name && keys.count(t.text)) {
            std::vector<int> &v = r[t.text];
            if (const int n = reference(body, p)) {
                v.push_back(n);
                continue;
            }
            std::size_t q = p;
            if (next(body, q).text != "[")
                continue;
            p = q;
            for (int n = reference(body, p); n != 0; n = reference(body, p))
                v.push_back(n);
            q = p;
            if (next(body, q).text == "]")
                p = q;
        }
    }
    return r;
}

// The control characters of a file this checker reads (File::ok()); false
// when part of it cannot be read.
inline bool find(const File &f, std::vector<std::string> &found)
{
    // The pages, in order, through the page tree.
    std::vector<int> pages;
    std::set<int> seen;
    std::vector<int> nodes = references(f.body(f.root()), {"/Pages"})["/Pages"];
    std::reverse(nodes.begin(), nodes.end());
    while (!nodes.empty()) {
        const int n = nodes.back();
        nodes.pop_back();
        if (!seen.insert(n).second)
            continue;
        auto kids = references(f.body(n), {"/Kids"});
        if (kids.count("/Kids")) {
            nodes.insert(nodes.end(), kids["/Kids"].rbegin(), kids["/Kids"].rend());
        } else {
            pages.push_back(n);
        }
    }
    if (pages.empty())
        return false;
    for (std::size_t k = 0; k < pages.size(); ++k) {
        const std::vector<int> contents = references(f.body(pages[k]), {"/Contents"})["/Contents"];
        for (const int c : contents) {
            std::string data;
            if (!f.stream(c, data))
                return false;
            std::size_t p = 0;
            for (Token t = next(data, p); t.kind != Token::End; t = next(data, p)) {
                if (t.kind == Token::Other && t.text == "BI") {   // an inline image's data is no text
                    const std::size_t ei = data.find("EI", p);
                    p = ei == std::string::npos ? data.size() : ei + 2;
                    continue;
                }
                // Literal strings only: a hexadecimal one draws glyph numbers.
                if (t.kind == Token::Literal && drawnHoldsControl(t.text))
                    found.push_back("page " + std::to_string(k + 1) + ": " + shown(t.text));
            }
        }
    }
    // The information dictionary the last trailer names.
    if (f.info() != 0) {
        const std::string_view info = f.body(f.info());
        std::size_t p = 0;
        std::string key;
        for (Token t = next(info, p); t.kind != Token::End; t = next(info, p)) {
            if (t.kind == Token::Name)
                key = t.text;
            else if ((t.kind == Token::Literal || t.kind == Token::Hex) && textHoldsControl(t.text))
                found.push_back("information " + key + ": " + shown(t.text));
        }
    }
    // The values of the form fields: a string after /V, in any object.
    for (const int n : f.objects()) {
        const std::string_view b = f.body(n);
        std::size_t p = 0;
        for (Token t = next(b, p); t.kind != Token::End; t = next(b, p)) {
            if (t.kind != Token::Name || t.text != "/V")
                continue;
            const Token v = next(b, p);
            if ((v.kind == Token::Literal || v.kind == Token::Hex) && textHoldsControl(v.text))
                found.push_back("field value: " + shown(v.text));
        }
    }
    return true;
}

} // namespace controls

// The file in QDF form (qpdf --qdf: decrypted, every stream decoded); ""
// when qpdf cannot read it.
inline std::string qdf(const std::string &path)
{
    const ToolResult r = runTool(
        {"qpdf", "--qdf", "--object-streams=disable", "--normalize-content=n", "--decrypt", path, "-"});
    return r.exitCode == 0 || r.exitCode == 3 ? r.out : std::string();
}

// Where the texts of a file hold a control character, one line each
// ("page 2: (L'AGENZIA\011DI NICCOLÒ)"): the literal strings its pages'
// contents draw, the strings of its document information, and the values
// (/V) of its form fields. Empty when there is none.
inline std::vector<std::string> controlCharacters(const std::string &path)
{
    std::vector<std::string> found;
    if (const controls::File f(readFile(path)); f.ok() && controls::find(f, found))
        return found;
    found.clear();
    const controls::File q(qdf(path));
    if (!q.ok() || !controls::find(q, found))
        return {"cannot read the pages of " + path};
    return found;
}

// controlCharacters() once for each version of a file (its path, size and
// time of change), for the helpers that read the same file many times:
// nothing for a version already looked at.
inline std::vector<std::string> controlCharactersOnce(const std::string &path)
{
    static std::set<std::string> seen;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    const auto time = std::filesystem::last_write_time(path, ec);
    if (ec)
        return {};
    const std::string version =
        path + "|" + std::to_string(size) + "|" + std::to_string(time.time_since_epoch().count());
    if (!seen.insert(version).second)
        return {};
    return controlCharacters(path);
}

} // namespace pdftest
