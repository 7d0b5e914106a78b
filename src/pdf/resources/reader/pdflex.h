// Lexical helpers of the PDF reader: character classes, skipping one value
// (strings, nested dictionaries and arrays), finding a key of a dictionary
// and finding the references in a text. They work on texts of one char per
// byte and never read outside the text: a scan that runs out of text returns
// npos, and the caller decides whether more text can be had.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vel::pdf::lex {

inline constexpr std::size_t npos = std::string_view::npos;

// White space of the format: NUL, tab, LF, FF, CR and blank.
constexpr bool isWhite(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

constexpr bool isDelimiter(char c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
           c == '}' || c == '/' || c == '%';
}

constexpr bool isRegular(char c) { return !isWhite(c) && !isDelimiter(c); }

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Skips white space and comments from pos; returns the first other position
// (text.size() at the end).
std::size_t skipSpace(std::string_view text, std::size_t pos);

// End (one past) of the literal string whose "(" is at pos: escapes are
// stepped over and unescaped parentheses nest. npos when the text ends first.
std::size_t skipLiteralString(std::string_view text, std::size_t pos);

// End of the token or value that starts at pos (after white space): a
// dictionary or array with everything nested in it, a string, a name, or a
// run of regular characters (number, keyword). A lone delimiter (")", "]",
// ">>", "}") counts as one token. npos when the text ends inside the value.
// Nesting is counted, not recursed, so deep nesting costs no stack.
std::size_t skipValue(std::string_view text, std::size_t pos);

// Finds Key (the name without its slash) among the keys of the dictionary
// that the text holds: the first "<<" at the top level of the text opens it,
// and only its own keys count, whole names only ("Type" does not match
// /Type1, nor a /Type inside a nested dictionary or a string). Returns the
// position just behind the key, or npos.
std::size_t findDictKey(std::string_view text, std::string_view key);

// The text with comments removed and, outside strings, every CR and LF made
// a blank and every run of blanks made one blank.
std::string normalizeSpaces(std::string_view text);

// Calls found(start, end, objectNumber) for every reference "n g R" in the
// text, outside strings, names and comments; [start, end) spans the
// reference. Object numbers that do not fit 31 bits are not references.
void forEachReference(std::string_view text,
                      const std::function<void(std::size_t, std::size_t, int32_t)> &found);

} // namespace vel::pdf::lex
