// The bar-code encoders: pattern tables and check characters of EAN-13,
// EAN-8, Code 128, Code 39, Interleaved 2 of 5 and POSTNET.
#include "pdf/resources/barcode/symbology.h"

#include <array>

namespace vel::pdf::barcode {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// EAN left-hand patterns, set A (odd parity) and set B (even parity).
constexpr std::array<std::string_view, 10> kEanA = {
    "0001101", "0011001", "0010011", "0111101", "0100011",
    "0110001", "0101111", "0111011", "0110111", "0001011",
};
constexpr std::array<std::string_view, 10> kEanB = {
    "0100111", "0110011", "0011011", "0100001", "0011101",
    "0111001", "0000101", "0010001", "0001001", "0010111",
};
// Parity of the six left-hand digits of EAN-13 by the first digit.
constexpr std::array<std::string_view, 10> kEan13Parity = {
    "AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
    "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA",
};

// Code 128: widths of bar, space, bar, ... in modules for the values 0 to
// 106 (six elements of 11 modules; the stop seven elements of 13).
constexpr std::array<std::string_view, 107> kCode128Widths = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312",
    "132212", "221213", "221312", "231212", "112232", "122132", "122231", "113222",
    "123122", "123221", "223211", "221132", "221231", "213212", "223112", "312131",
    "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321",
    "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121",
    "313121", "211331", "231131", "213113", "213311", "213131", "311123", "311321",
    "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224",
    "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113",
    "114311", "411113", "411311", "113141", "114131", "311141", "411131", "211412",
    "211214", "211232", "2331112",
};

const std::array<std::string, 107> &code128Patterns()
{
    // Built once on first call (a function-local static), turning each width string into a module
    // string: "212222" becomes "11" "0" "11" "00" "11" "00", that is "11011001100", 11 modules;
    // the stop "2331112" gives 13.
    static const std::array<std::string, 107> patterns = [] {
        std::array<std::string, 107> p;
        for (size_t v = 0; v < kCode128Widths.size(); ++v) {
            char module = '1';
            for (char w : kCode128Widths[v]) {
                p[v].append(size_t(w - '0'), module);
                // Elements alternate starting with a bar, so the colour flips after each width
                // digit.
                module = module == '1' ? '0' : '1';
            }
        }
        return p;
    }();
    return patterns;
}

// Code 39: the nine elements of each table character (bar, space, bar, ...;
// capitals are wide), in the order of Code39Chars.
constexpr std::array<std::string_view, 44> kCode39 = {
    "bwbWBwBwb", "BwbWbwbwB", "bwBWbwbwB", "BwBWbwbwb", "bwbWBwbwB", // 0-4
    "BwbWBwbwb", "bwBWBwbwb", "bwbWbwBwB", "BwbWbwBwb", "bwBWbwBwb", // 5-9
    "BwbwbWbwB", "bwBwbWbwB", "BwBwbWbwb", "bwbwBWbwB", "BwbwBWbwb", // A-E
    "bwBwBWbwb", "bwbwbWBwB", "BwbwbWBwb", "bwBwbWBwb", "bwbwBWBwb", // F-J
    "BwbwbwbWB", "bwBwbwbWB", "BwBwbwbWb", "bwbwBwbWB", "BwbwBwbWb", // K-O
    "bwBwBwbWb", "bwbwbwBWB", "BwbwbwBWb", "bwBwbwBWb", "bwbwBwBWb", // P-T
    "BWbwbwbwB", "bWBwbwbwB", "BWBwbwbwb", "bWbwBwbwB", "BWbwBwbwb", // U-Y
    "bWBwBwbwb", "bWbwbwBwB", "BWbwbwBwb", "bWBwbwBwb",              // Z - . blank
    "bWbWbWbwb", "bWbWbwbWb", "bWbwbWbWb", "bwbWbWbWb", "bWbwBwBwb", // $ / + % *
};

// Full-ASCII pairs of the codes 0 to 127 that are not in the table.
std::string fullAsciiPair(unsigned char c)
{
    // Returns only the two-character escapes; table characters fall through to the empty result,
    // and code39FullAscii handles them before calling here, so '$' (36) never reaches the "/D"
    // branch through that path.
    if (c == 0)
        return "%U";
    if (c >= 1 && c <= 26)
        return std::string("$") + char('A' + c - 1);
    if (c >= 27 && c <= 31)
        return std::string("%") + char('A' + c - 27);
    if (c >= 33 && c <= 44)
        return std::string("/") + char('A' + c - 33);
    if (c == 47)
        return "/O";
    if (c == 58)
        return "/Z";
    if (c >= 59 && c <= 63)
        return std::string("%") + char('F' + c - 59);
    if (c == 64)
        return "%V";
    if (c >= 91 && c <= 95)
        return std::string("%") + char('K' + c - 91);
    if (c == 96)
        return "%W";
    // A small letter maps to "+" and its capital: 'a' (97) gives "+A".
    if (c >= 97 && c <= 122)
        return std::string("+") + char(c - 32);
    if (c >= 123 && c <= 127)
        return std::string("%") + char('P' + c - 123);
    return {};
}

// Interleaved 2 of 5 and POSTNET digit patterns.
constexpr std::array<std::string_view, 10> kI2of5 = {
    "nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw", "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn",
};
constexpr std::array<std::string_view, 10> kPostnet = {
    "11000", "00011", "00101", "00110", "01001", "01010", "01100", "10001", "10010", "10100",
};

} // namespace

int digitAt(std::string_view Code, size_t k)
{
    // k is 1-based, so k == 0 and any k past the end both yield 0 instead of reading out of range.
    if (k < 1 || k > Code.size() || !isDigit(Code[k - 1]))
        return 0;
    return Code[k - 1] - '0';
}

int ean13CheckDigit(std::string_view Code)
{
    int sum = 0;
    // Odd positions weigh 1 and even ones 3: for "400638133393" the odd digits sum to 20 and the
    // even ones to 23, giving 20 + 69 = 89 and check digit 1.
    for (size_t k = 1; k <= 12; ++k)
        sum += digitAt(Code, k) * (k % 2 == 0 ? 3 : 1);
    // The outer % 10 turns a sum that is already a multiple of 10 into check digit 0 rather than
    // 10.
    return (10 - sum % 10) % 10;
}

int ean8CheckDigit(std::string_view Code)
{
    int sum = 0;
    // EAN-8 weights the other way round, odd positions 3: "7351353" gives 18 * 3 + 9 = 63 and
    // check digit 7.
    for (size_t k = 1; k <= 7; ++k)
        sum += digitAt(Code, k) * (k % 2 == 1 ? 3 : 1);
    return (10 - sum % 10) % 10;
}

std::string_view eanSetA(int Digit)
{
    // at() throws std::out_of_range for a Digit outside 0 to 9, a negative one included after the
    // size_t cast.
    return kEanA.at(size_t(Digit));
}

std::string_view eanSetB(int Digit)
{
    return kEanB.at(size_t(Digit));
}

std::string_view ean13Parity(int FirstDigit)
{
    return kEan13Parity.at(size_t(FirstDigit));
}

std::string_view code128Pattern(int Value)
{
    return code128Patterns().at(size_t(Value));
}

std::optional<std::vector<int>> code128Symbols(std::string_view Code)
{
    if (Code.empty())
        return std::nullopt;
    for (char ch : Code) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 32 || c > 126)
            return std::nullopt;
    }

    enum class Set { None, B, C };
    const size_t len = Code.size();
    // True when the n characters starting at 1-based position i all exist and are digits.
    auto digitsFrom = [&](size_t i, size_t n) { // 1-based i
        if (i + n - 1 > len)
            return false;
        for (size_t k = i; k < i + n; ++k)
            if (!isDigit(Code[k - 1]))
                return false;
        return true;
    };

    std::vector<int> symbols;
    Set set = Set::None;
    // The symbol at position k adds value * k to the check sum, while the start symbol adds its
    // value with weight 1.
    int k = 0;     // position of the symbol last added (the start counts 0)
    int sum = 0;
    size_t i = 1;
    while (i <= len) {
        // Once in set C the run test is skipped, so C lasts until a pair fails; in set B it runs
        // before every character, so a later digit run can still switch.
        if (set != Set::C) {
            // A run of digits long enough to pay for the switch goes to set C:
            // four at the start or at the end, six elsewhere.
            const size_t n = (i == 1 || i + 3 == len) ? 4 : 6;
            // Trace "AB1234": at i = 3, i + 3 == len asks only for four digits, so "1234" goes to
            // set C as 99 (weight 3), then 12 and 34. The symbols are 104 33 34 99 12 34 102, with
            // 720 % 103 = 102.
            if (digitsFrom(i, n)) {
                if (i == 1) {
                    symbols.push_back(code128::StartC);
                    sum = code128::StartC;
                } else {
                    symbols.push_back(code128::CodeC);
                    ++k;
                    sum += code128::CodeC * k;
                }
                set = Set::C;
            } else {
                if (i == 1) {
                    symbols.push_back(code128::StartB);
                    sum = code128::StartB;
                }
                set = Set::B;
            }
        }
        if (set == Set::C) {
            ++k;
            // A lone trailing digit or a non-digit cannot form a pair, so set C emits CodeB at
            // this weight, and the block below encodes the character in set B within the same
            // pass.
            if (digitsFrom(i, 2)) {
                const int pair = (Code[i - 1] - '0') * 10 + (Code[i] - '0');
                symbols.push_back(pair);
                sum += pair * k;
                i += 2;
            } else {
                symbols.push_back(code128::CodeB);
                sum += code128::CodeB * k;
                set = Set::B;
            }
        }
        // The i <= len test matters after a pair in set C has just consumed the last characters.
        if (set == Set::B && i <= len) {
            const int value = static_cast<unsigned char>(Code[i - 1]) - 32;
            symbols.push_back(value);
            ++k;
            sum += value * k;
            ++i;
        }
        // Reducing on every pass keeps sum small and leaves the final remainder unchanged.
        sum %= 103;
    }
    symbols.push_back(sum % 103);
    return symbols;
}

int code39Value(char TableChar)
{
    // The position in Code39Chars is the value, so '*' gives 43; a character outside the table
    // gives -1.
    const size_t at = Code39Chars.find(TableChar);
    return at == std::string_view::npos ? -1 : int(at);
}

std::string_view code39Pattern(char TableChar)
{
    const int v = code39Value(TableChar);
    return v < 0 ? std::string_view() : kCode39[size_t(v)];
}

std::string code39FullAscii(unsigned char Ch)
{
    if (Ch > 127)
        return {};
    const char c = char(Ch);
    // Digits, capitals and the seven symbols are table characters that encode as themselves;
    // everything else up to 127 uses a two-character escape.
    if (isDigit(c) || (c >= 'A' && c <= 'Z') || std::string_view("-. $/+%").find(c) != std::string_view::npos)
        return std::string(1, c);
    return fullAsciiPair(Ch);
}

int i2of5CheckDigit(std::string_view Code)
{
    int sum = 0;
    int weight = 3;
    // Walks from the rightmost character with weight 3 first: "123" gives 3*3 + 2*1 + 1*3 = 14 and
    // check 6. Empty Code skips the loop and gives 0.
    for (size_t k = Code.size(); k >= 1; --k) {
        sum += digitAt(Code, k) * weight;
        weight = weight == 3 ? 1 : 3;
    }
    return (10 - sum % 10) % 10;
}

std::string i2of5Elements(std::string_view Code, bool AddCheck)
{
    std::string digits(Code);
    if (AddCheck)
        digits += char('0' + i2of5CheckDigit(Code));
    // The symbol needs whole pairs, and a leading 0 leaves the weighted check sum unchanged.
    if (digits.size() % 2 == 1)
        digits.insert(digits.begin(), '0');
    std::string elements = "nnnn";
    // Each pair gives ten elements, bar and space alternating: "12" interleaves "wnnnw" with
    // "nwnnw" into "wnnwnnnnww".
    for (size_t k = 1; k + 1 <= digits.size(); k += 2) {
        const std::string_view bars = kI2of5[size_t(digitAt(digits, k))];
        const std::string_view spaces = kI2of5[size_t(digitAt(digits, k + 1))];
        for (size_t e = 0; e < 5; ++e) {
            elements += bars[e];
            elements += spaces[e];
        }
    }
    elements += "wnnn";
    return elements;
}

std::string postnetBars(std::string_view Code)
{
    std::vector<int> digits;
    // Always five digits, so a short Code is padded with 0s by digitAt.
    for (size_t k = 1; k <= 5; ++k)
        digits.push_back(digitAt(Code, k));
    // The sixth character is skipped as a separator, so ten characters give nine digits.
    if (Code.size() == 10)
        for (size_t k = 7; k <= 10; ++k)
            digits.push_back(digitAt(Code, k));
    int sum = 0;
    std::string bars = "1";
    for (int d : digits) {
        sum += d;
        bars += kPostnet[size_t(d)];
    }
    // The check makes the digit sum a multiple of 10: "12345" sums to 15, so the check is 5 and
    // the string has 1 + 25 + 5 + 1 = 32 bars.
    bars += kPostnet[size_t((10 - sum % 10) % 10)];
    bars += "1";
    return bars;
}

} // namespace vel::pdf::barcode
