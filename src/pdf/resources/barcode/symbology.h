#pragma once
// The encoders of the six bar-code symbologies the PDF writer draws:
// EAN-13, EAN-8, Code 128 (sets B and C), Code 39 with its full-ASCII
// extension, Interleaved 2 of 5 and POSTNET. They turn the caller's text into
// module patterns and check characters; placing and drawing the modules is
// the writer's business (Ostrel::DrawBarCode).
//
// Texts are cp1252 bytes, one char per byte. Patterns are texts of
// characters, one per module or element:
//   EAN, Code 128   "1" dark module, "0" light module
//   Code 39         "b" narrow bar, "B" wide bar, "w" narrow space, "W" wide space
//   I 2 of 5        "n" narrow, "w" wide, bar and space alternating (bar first)
//   POSTNET         "1" full bar, "0" half bar
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel::pdf::barcode {

// ---- EAN-13 and EAN-8 -----------------------------------------------------

// Digit k (1-based) of Code: a character that is not a digit, or is
// missing, counts as 0.
int digitAt(std::string_view Code, size_t k);

// The check digit over the first twelve (EAN-13) or seven (EAN-8)
// characters; later characters are never read.
int ean13CheckDigit(std::string_view Code);
int ean8CheckDigit(std::string_view Code);

// Left-hand patterns of odd parity (set A) and even parity (set B); a
// right-hand digit is its set B pattern read backwards.
std::string_view eanSetA(int Digit);
std::string_view eanSetB(int Digit);
// Parity letters "A"/"B" of the six left-hand digits of EAN-13 for its first
// digit.
std::string_view ean13Parity(int FirstDigit);

// ---- Code 128 ---------------------------------------------------------------

namespace code128 {
constexpr int CodeC = 99;
constexpr int CodeB = 100;
constexpr int StartB = 104;
constexpr int StartC = 105;
constexpr int Stop = 106;
} // namespace code128

// The pattern of a Code 128 value 0 to 106 (11 modules; the stop, 106, 13).
std::string_view code128Pattern(int Value);

// The symbols of Code: the start symbol, the data symbols (set B and set C,
// switching to set C for runs of digits), and the check symbol; the stop is
// not included. Empty when Code is empty or holds a character outside 32 to
// 126, which set B cannot encode (198 included: its set B value 166 lies
// beyond the table).
std::optional<std::vector<int>> code128Symbols(std::string_view Code);

// ---- Code 39 ------------------------------------------------------------------

// The 44 characters of the table in value order; "*" (43) is start and stop.
constexpr std::string_view Code39Chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";

// Value and pattern (nine elements) of a table character; -1 / empty for a
// character outside the table.
int code39Value(char TableChar);
std::string_view code39Pattern(char TableChar);

// The table characters of one character of Code by the full-ASCII extension
// (a small letter is "+" and its capital, code 0 is "%U", ...); empty for a
// character above 127, which has no encoding.
std::string code39FullAscii(unsigned char Ch);

// ---- Interleaved 2 of 5 ----------------------------------------------------

// The check digit of Code: digits weighted from the right, three and one
// alternately (a character that is not a digit counts as 0).
int i2of5CheckDigit(std::string_view Code);

// The element string: start "nnnn", the digit pairs interleaved (the first
// digit of a pair gives the bars, the second the spaces) and stop "wnnn".
// With AddCheck the check digit is appended; an odd count gets a leading "0".
std::string i2of5Elements(std::string_view Code, bool AddCheck);

// ---- POSTNET ------------------------------------------------------------------

// The bar string: a full frame bar, the five digits (nine when Code has
// exactly ten characters, the sixth a separator), the check digit and a
// full frame bar.
std::string postnetBars(std::string_view Code);

} // namespace vel::pdf::barcode
