#pragma once
// The handful of classic string and conversion functions the shared
// procedures are written in terms of. Text is UTF-8; lengths and positions
// count characters (code points), 1-based as in the classic functions.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vel::vb {

// A conversion out of the range of its type (classic run-time error 6).
class Overflow : public std::overflow_error {
public:
    using std::overflow_error::overflow_error;
};

// Blanks (spaces only) removed at both ends, at the start, at the end.
std::string Trim(std::string_view s);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);

// Upper and lower case of every letter, accented letters included (à -> À).
std::string UCase(std::string_view s);
std::string LCase(std::string_view s);

// Length in characters.
std::size_t Len(std::string_view s);
// The first / last n characters (all of them when there are fewer).
std::string Left(std::string_view s, std::size_t n);
std::string Right(std::string_view s, std::size_t n);
// From the 1-based character start, at most length characters (the rest
// when length is npos); "" when start is past the end.
std::string Mid(std::string_view s, std::size_t start, std::size_t length = std::string_view::npos);

// Every occurrence of what replaced by with.
std::string Replace(std::string_view s, std::string_view what, std::string_view with);

// Round half to even, then range check (-32768..32767 and the 32-bit range):
// 2.5 -> 2, 3.5 -> 4, -2.5 -> -2. Throws Overflow outside the range.
std::int16_t CInt(double v);
std::int32_t CLng(double v);
// The same range checks for whole numbers.
std::int16_t CInt(long long v);
std::int32_t CLng(long long v);

} // namespace vel::vb
