// The bar-code encoders on their own: pattern tables, check characters and
// the set switching of Code 128.
#include "pdf/resources/barcode/symbology.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace vel::pdf::barcode;

namespace {

// Modules of a Code 128 value recomputed from its pattern: dark runs and
// light runs alternate, starting dark.
int darkModules(std::string_view pattern)
{
    return int(std::count(pattern.begin(), pattern.end(), '1'));
}

// The check symbol a reader computes: the start value once, each following
// symbol times its position.
int code128Check(const std::vector<int> &withoutCheck)
{
    long sum = withoutCheck[0];
    for (size_t k = 1; k < withoutCheck.size(); ++k)
        sum += long(withoutCheck[k]) * long(k);
    return int(sum % 103);
}

} // namespace

TEST(BarcodeTables, Code128PatternsAreWellFormedAndDistinct)
{
    std::set<std::string> seen;
    for (int v = 0; v <= 106; ++v) {
        const std::string_view p = code128Pattern(v);
        SCOPED_TRACE(v);
        EXPECT_EQ(p.size(), v == 106 ? 13u : 11u);
        EXPECT_EQ(p.front(), '1');
        EXPECT_EQ(p.back(), v == 106 ? '1' : '0');
        // Every symbol has three bars and three spaces; the bars of a
        // symbol take an even number of modules (the parity rule).
        int runs = 1;
        for (size_t k = 1; k < p.size(); ++k)
            runs += p[k] != p[k - 1];
        EXPECT_EQ(runs, v == 106 ? 7 : 6);
        if (v != 106) {
            EXPECT_EQ(darkModules(p) % 2, 0);
        }
        seen.insert(std::string(p));
    }
    EXPECT_EQ(seen.size(), 107u);
    EXPECT_EQ(code128Pattern(104), "11010010000"); // Start B
    EXPECT_EQ(code128Pattern(105), "11010011100"); // Start C
    EXPECT_EQ(code128Pattern(106), "1100011101011"); // Stop
}

TEST(BarcodeTables, Code39PatternsHaveThreeWideElements)
{
    std::set<std::string> seen;
    for (char c : Code39Chars) {
        const std::string_view p = code39Pattern(c);
        SCOPED_TRACE(std::string(1, c));
        ASSERT_EQ(p.size(), 9u);
        EXPECT_EQ(std::count_if(p.begin(), p.end(), [](char e) { return e == 'B' || e == 'W'; }), 3);
        for (size_t e = 0; e < 9; ++e)
            EXPECT_EQ(e % 2 == 0, p[e] == 'b' || p[e] == 'B') << "bars and spaces alternate";
        seen.insert(std::string(p));
    }
    EXPECT_EQ(seen.size(), 44u);
    EXPECT_EQ(code39Value('*'), 43);
    EXPECT_EQ(code39Value('%'), 42);
    EXPECT_EQ(code39Value('a'), -1);
}

TEST(BarcodeTables, EanRightHandIsSetAInverted)
{
    // Set B read backwards is the standard's set C, the complement of set A.
    for (int d = 0; d <= 9; ++d) {
        std::string c(eanSetB(d).rbegin(), eanSetB(d).rend());
        std::string a(eanSetA(d));
        for (char &ch : a)
            ch = ch == '1' ? '0' : '1';
        EXPECT_EQ(c, a) << d;
    }
    EXPECT_EQ(ean13Parity(0), "AAAAAA");
    EXPECT_EQ(ean13Parity(4), "ABAABB");
}

TEST(BarcodeCheckDigits, Ean)
{
    struct Case {
        const char *code;
        int check;
    };
    const Case ean13[] = {
        {"400638133393", 1},
        {"4006381333930", 1},  // the thirteenth digit is never read
        {"978020137962", 4},
        {"501234567890", 0},
        {"4x0638133393", 1},  // a non-digit counts as 0, as in "400638133393"
        {"", 0},
        {"12", 3},            // missing digits count as 0
    };
    for (const auto &c : ean13)
        EXPECT_EQ(ean13CheckDigit(c.code), c.check) << c.code;
    const Case ean8[] = {
        {"9638507", 4},
        {"96385070", 4},      // nor the eighth of EAN-8
        {"5512345", 7},
        {"", 0},
    };
    for (const auto &c : ean8)
        EXPECT_EQ(ean8CheckDigit(c.code), c.check) << c.code;
}

TEST(BarcodeCode128, SymbolsAndSetSwitching)
{
    struct Case {
        const char *code;
        std::vector<int> symbols; // without the check
    };
    const Case cases[] = {
        {"1234", {105, 12, 34}},                  // four digits: Start C, two pairs
        {"A1234", {104, 33, 99, 12, 34}},         // letter in B, then C for four digits
        {"A12345", {104, 33, 17, 99, 23, 45}},    // letter and first digit in B
        {"12", {104, 17, 18}},                    // two digits stay in B
        {"123", {104, 17, 18, 19}},               // three digits too
        {"12345", {105, 12, 34, 100, 21}},        // odd digit goes back to B
        {"AB12x", {104, 33, 34, 17, 18, 88}},
        {"AB123456C", {104, 33, 34, 99, 12, 34, 56, 100, 35}},
        {" ~", {104, 0, 94}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const auto got = code128Symbols(c.code);
        ASSERT_TRUE(got.has_value());
        std::vector<int> expected = c.symbols;
        expected.push_back(code128Check(c.symbols));
        EXPECT_EQ(*got, expected);
    }
}

TEST(BarcodeCode128, RefusesWhatSetBCannotCarry)
{
    for (const char *code : {"", "AB\x1F", "A\x7F", "\xC6", "12\xC6" "34", "\xE8"}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(code128Symbols(code).has_value());
    }
}

TEST(BarcodeCode39, FullAsciiExtension)
{
    struct Case {
        unsigned char ch;
        const char *table;
    };
    const Case cases[] = {
        {'0', "0"},  {'Z', "Z"},  {'-', "-"},  {'.', "."},  {' ', " "},  {'$', "$"},
        {'/', "/"},  {'+', "+"},  {'%', "%"},  {'a', "+A"}, {'z', "+Z"}, {0, "%U"},
        {1, "$A"},   {26, "$Z"},  {27, "%A"},  {31, "%E"},  {'!', "/A"}, {'*', "/J"},
        {',', "/L"}, {':', "/Z"}, {';', "%F"}, {'?', "%J"}, {'@', "%V"}, {'[', "%K"},
        {'_', "%O"}, {'`', "%W"}, {'{', "%P"}, {127, "%T"}, {128, ""},   {0xE8, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.ch));
        EXPECT_EQ(code39FullAscii(c.ch), c.table);
        for (char t : code39FullAscii(c.ch))
            EXPECT_GE(code39Value(t), 0) << "every pair is made of table characters";
    }
}

TEST(BarcodeI2of5, ElementsAndCheckDigit)
{
    EXPECT_EQ(i2of5CheckDigit("12345"), 7);  // 5x3 + 4 + 3x3 + 2 + 1x3 = 33
    EXPECT_EQ(i2of5CheckDigit("1234"), 8);   // 4x3 + 3 + 2x3 + 1 = 22
    // Five digits without check: a leading 0 and three pairs.
    const std::string e = i2of5Elements("12345", false);
    EXPECT_EQ(e.size(), 4u + 3 * 10 + 4);
    EXPECT_EQ(e.substr(0, 4), "nnnn");
    EXPECT_EQ(e.substr(e.size() - 4), "wnnn");
    // The pair 0,1: bars of 0 (nnwwn) interleaved with spaces of 1 (wnnnw).
    EXPECT_EQ(e.substr(4, 10), "nwnnwnwnnw");
    // With the check digit the count is even: no leading 0.
    EXPECT_EQ(i2of5Elements("12345", true), i2of5Elements("123457", false));
    EXPECT_EQ(i2of5Elements("", false), "nnnnwnnn");
}

TEST(BarcodePostnet, BarsAndCheckDigit)
{
    // Frame bars, five digits of five bars, the check digit.
    const std::string b = postnetBars("12345");
    ASSERT_EQ(b.size(), 1u + 25 + 5 + 1);
    EXPECT_EQ(b.front(), '1');
    EXPECT_EQ(b.back(), '1');
    EXPECT_EQ(b.substr(1, 5), "00011");      // 1
    EXPECT_EQ(b.substr(26, 5), "01010");     // check 5 (sum 15)
    // Nine characters without separator: only the first five digits.
    EXPECT_EQ(postnetBars("123456789"), b);
    // Ten characters: ZIP+4 with the separator in sixth place.
    EXPECT_EQ(postnetBars("12345-6789").size(), 1u + 45 + 5 + 1);
    // A non-digit is read as 0.
    EXPECT_EQ(postnetBars("1234x"), postnetBars("12340"));
}
