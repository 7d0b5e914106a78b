// Lexical helpers of the PDF reader: skipping values, dictionary keys and
// references, all bounded by the text they are given.
#include "pdf/resources/reader/pdflex.h"

#include <vector>

namespace vel::pdf::lex {

// Comments run only to the line end, and the CR or LF that ends one is taken as white space on the
// next pass. So "% a\n/Key" gives the position of the slash.
std::size_t skipSpace(std::string_view text, std::size_t pos)
{
    while (pos < text.size()) {
        char c = text[pos];
        if (isWhite(c)) {
            ++pos;
        } else if (c == '%') {
            while (pos < text.size() && text[pos] != '\n' && text[pos] != '\r')
                ++pos;
        } else {
            break;
        }
    }
    return pos;
}

std::size_t skipLiteralString(std::string_view text, std::size_t pos)
{
    // Depth starts at zero and the "(" at pos makes it one, so the string ends at the ")" that
    // brings it back to zero. "(a(b)c)" ends behind the last ")". In "(a\)b)" the first ")" is
    // escaped and does not count.
    std::size_t depth = 0;
    for (; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c == '\\') {
            // A backslash as the last character moves pos past the end, so the loop stops and npos
            // is returned.
            ++pos; // the escaped character, whatever it is
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0)
                return pos + 1;
        }
    }
    return npos;
}

namespace {

std::size_t skipHexString(std::string_view text, std::size_t pos)
{
    // The search starts behind the "<", and the first ">" ends the string; nothing in between is
    // checked.
    std::size_t end = text.find('>', pos + 1);
    return end == npos ? npos : end + 1;
}

std::size_t skipRegular(std::string_view text, std::size_t pos)
{
    while (pos < text.size() && isRegular(text[pos]))
        ++pos;
    return pos;
}

} // namespace

std::size_t skipValue(std::string_view text, std::size_t pos)
{
    // Open brackets of the containers being skipped: '<' for "<<", '[', '{'.
    std::vector<char> open;
    pos = skipSpace(text, pos);
    // The loop takes one token per pass and goes on while a container is open. A lone number takes
    // one pass. "<< /A [1 2] >>" takes seven passes and ends behind the ">>".
    do {
        pos = skipSpace(text, pos);
        if (pos >= text.size())
            return npos;
        char c = text[pos];
        if (c == '(') {
            pos = skipLiteralString(text, pos);
        } else if (c == '<') {
            if (pos + 1 < text.size() && text[pos + 1] == '<') {
                open.push_back('<');
                pos += 2;
            } else {
                pos = skipHexString(text, pos);
            }
        } else if (c == '[' || c == '{') {
            open.push_back(c);
            ++pos;
        } else if (c == '>' || c == ']' || c == '}' || c == ')') {
            // ")" maps to 0, which matches no open bracket, so a stray ")" never closes anything.
            const char wanted = c == '>' ? '<' : c == ']' ? '[' : c == '}' ? '{' : 0;
            // ">>" is stepped over as two characters; a single ">" is stepped over as one.
            pos += (c == '>' && pos + 1 < text.size() && text[pos + 1] == '>') ? 2 : 1;
            // A closer ends the container it belongs to; a stray one is
            // stepped over as a token of its own.
            if (!open.empty() && open.back() == wanted)
                open.pop_back();
        } else if (c == '/') {
            // A name is its slash plus the regular characters behind it; "/" alone ends right
            // after the slash.
            pos = skipRegular(text, pos + 1);
        } else {
            // Only regular characters reach here, because skipSpace has consumed "%" and every
            // other delimiter has its own branch; numbers and keywords such as true, null or R are
            // such runs.
            pos = skipRegular(text, pos);
        }
        // Only the string skips can give npos here.
        if (pos == npos)
            return npos;
    } while (!open.empty());
    return pos;
}

std::size_t findDictKey(std::string_view text, std::string_view key)
{
    // Find the "<<" that opens the dictionary, stepping over whatever comes
    // before it ("trailer", a line feed).
    std::size_t pos = 0;
    for (;;) {
        pos = skipSpace(text, pos);
        if (pos >= text.size())
            return npos;
        // compare with a count that runs past the end compares fewer characters, so a lone "<" at
        // the very end does not match.
        if (text.compare(pos, 2, "<<") == 0)
            break;
        std::size_t next = skipValue(text, pos);
        // A scan that makes no progress would repeat forever, so it ends the search instead.
        if (next == npos || next <= pos)
            return npos;
        pos = next;
    }
    // From here only the top level of this dictionary is scanned; a nested dictionary or array is
    // stepped over whole as a value.
    pos += 2;
    for (;;) {
        pos = skipSpace(text, pos);
        if (pos >= text.size() || text.compare(pos, 2, ">>") == 0)
            return npos;
        if (text[pos] == '/') {
            std::size_t end = skipRegular(text, pos + 1);
            // The name is compared whole, so Key "Type" does not match /Type1. Values are stepped
            // over without being compared, so a value /Page never matches Key "Page".
            if (text.substr(pos + 1, end - pos - 1) == key)
                return end;
            pos = end;
        } else {
            // Not a key where a key should be: step over it.
            std::size_t next = skipValue(text, pos);
            if (next == npos)
                return npos;
            pos = next;
            continue;
        }
        // Step over the value of the key.
        std::size_t next = skipValue(text, pos);
        if (next == npos)
            return npos;
        pos = next;
    }
}

// Only CR, LF and blank are folded, while tab, FF and NUL pass through unchanged; "a\r\n  b"
// becomes "a b".
std::string normalizeSpaces(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    auto blank = [&out] {
        if (out.empty() || out.back() != ' ')
            out.push_back(' ');
    };
    std::size_t pos = 0;
    while (pos < text.size()) {
        char c = text[pos];
        // "<<" is copied as it is so that it is not taken for the start of a hex string.
        if (c == '<' && pos + 1 < text.size() && text[pos + 1] == '<') {
            out.append("<<");
            pos += 2;
        } else if (c == '(' || c == '<') {
            std::size_t end = c == '(' ? skipLiteralString(text, pos) : skipHexString(text, pos);
            if (end == npos)
                end = text.size();
            out.append(text.substr(pos, end - pos));
            pos = end;
        } else if (c == '%') {
            while (pos < text.size() && text[pos] != '\n' && text[pos] != '\r')
                ++pos;
            // A comment leaves one blank, unless out already ends in one; the line end behind it
            // folds into that same blank.
            blank();
        } else if (c == '\r' || c == '\n' || c == ' ') {
            blank();
            ++pos;
        } else {
            out.push_back(c);
            ++pos;
        }
    }
    return out;
}

void forEachReference(std::string_view text,
                      const std::function<void(std::size_t, std::size_t, int32_t)> &found)
{
    // The last two tokens, when they were unsigned integers.
    struct Token {
        std::size_t start = 0;
        bool integer = false;
        int64_t value = 0;
    };
    // The window holds the last two tokens. A reference is an "R" word right behind two unsigned
    // integers, the first above zero. For "12 0 R", prev2 is 12, prev1 is 0, and "R" reports the
    // start of "12", the end behind "R", and 12.
    Token prev2, prev1;
    auto push = [&](Token t) {
        prev2 = prev1;
        prev1 = t;
    };
    std::size_t pos = 0;
    while ((pos = skipSpace(text, pos)) < text.size()) {
        const char c = text[pos];
        if (!isRegular(c)) {
            std::size_t end;
            if (c == '(')
                end = skipLiteralString(text, pos);
            else if (c == '<' && pos + 1 < text.size() && text[pos + 1] != '<')
                end = skipHexString(text, pos);
            else if (c == '/')
                end = skipRegular(text, pos + 1);
            else if ((c == '<' || c == '>') && pos + 1 < text.size() && text[pos + 1] == c)
                end = pos + 2;
            else
                end = pos + 1;
            if (end == npos)
                return;
            // Any delimiter token, string or name clears the window with an empty token, so "1 0
            // /R" and "1 [0 R" are not references.
            push({});
            pos = end;
            continue;
        }
        const std::size_t end = skipRegular(text, pos);
        const std::string_view word = text.substr(pos, end - pos);
        Token t;
        t.start = pos;
        if (word == "R" && prev1.integer && prev2.integer && prev2.value > 0 &&
            prev2.value <= INT32_MAX) {
            found(prev2.start, end, static_cast<int32_t>(prev2.value));
            push({});
            // Both slots are cleared so that the numbers of one reference cannot join a later
            // token; "1 0 R 2 R" gives one reference.
            push({});
            pos = end;
            continue;
        }
        // At most ten digits keep the value below 10^10, well inside int64_t; values above
        // INT32_MAX are refused at the R check.
        t.integer = word.size() <= 10;
        // A sign or decimal point makes a word non-integer, so "-1 0 R" and "1.0 0 R" are not
        // references.
        for (char d : word)
            if (!isDigit(d))
                t.integer = false;
        if (t.integer)
            for (char d : word)
                t.value = t.value * 10 + (d - '0');
        push(t);
        pos = end;
    }
}

} // namespace vel::pdf::lex
