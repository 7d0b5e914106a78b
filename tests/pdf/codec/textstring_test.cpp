// Text strings: PDFDocEncoding when every character has a code there, else
// UTF-16BE with its byte-order mark.
#include "pdf/core/codec/textstring.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace vel::pdf;

// Each case pairs an input with the exact bytes expected. One character without a PDFDocEncoding
// code turns the whole text into UTF-16BE. In the "€ 中" case the euro sign therefore takes two
// bytes, not its one-byte code.
TEST(TextString, EncodingOfSampleTexts)
{
    struct Case {
        const char *what;
        std::u32string in;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"empty", U"", ""},
        {"ASCII as it stands", U"Agenzia (prova) 1", "Agenzia (prova) 1"},
        {"Latin-1 letters keep their codes", U"Città perché", "Citt\xE0 perch\xE9"},
        {"euro sign", U"100 €", "100 \xA0"},
        {"dashes and quotes", U"— – ‘’ “”", "\x84 \x85 \x8F\x90 \x8D\x8E"},
        {"bullet, ellipsis, trade mark", U"• … ™", "\x80 \x83 \x92"},
        {"letters of the 80-9F row", U"ŠšŽžŒœŸŁłı", "\x97\x9D\x99\x9E\x96\x9C\x98\x95\x9B\x9A"},
        {"accents at 18-1F", U"˘ˇˆ˙˝˛˚˜", "\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F"},
        {"tab, line feed, carriage return", U"a\tb\nc\rd", "a\tb\nc\rd"},
        {"no-break space: UTF-16", U"a\u00A0b", std::string("\xFE\xFF\0a\0\xA0\0b", 8)},
        {"soft hyphen: UTF-16", U"\u00AD", std::string("\xFE\xFF\0\xAD", 4)},
        {"delete: UTF-16", U"\x7F", std::string("\xFE\xFF\0\x7F", 4)},
        {"other controls: UTF-16", U"\x01", std::string("\xFE\xFF\0\x01", 4)},
        {"one foreign character turns the whole text", U"€ 中", std::string("\xFE\xFF\x20\xAC\0 \x4E\x2D", 8)},
        {"past U+FFFF: a surrogate pair", U"\U0001F600", std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6)},
    };
    // EXPECT_EQ does not stop the loop, so every failing case is reported, labelled by its what
    // text.
    for (const auto &c : cases)
        EXPECT_EQ(encodeTextString(c.in), c.out) << c.what;
}

TEST(TextString, CodesAreOneToOneAndLeaveTheUndefinedOnesOut)
{
    // Every code point with a code, and the code it gets: no code is given
    // twice, and the codes PDFDocEncoding leaves undefined are never used.
    std::set<int> used;
    int assigned = 0;
    // pdfDocCode returns a negative value for a code point without a code. Only the range below
    // 0x10000 is scanned.
    for (char32_t cp = 0; cp < 0x10000; ++cp) {
        const int code = pdfDocCode(cp);
        if (code < 0)
            continue;
        ++assigned;
        // insert().second is false when the code is already in the set, which means two code
        // points share it.
        EXPECT_TRUE(used.insert(code).second) << "code " << code << " given twice";
    }
    const std::set<int> undefined = {0,  1,  2,  3,  4,  5,  6,  7,  8,  11,  12,  14,  15,
                                     16, 17, 18, 19, 20, 21, 22, 23, 127, 159, 173};
    // The list holds 24 undefined codes, so 232 code points must get a code. Together with the
    // one-to-one check and the check below, each defined code is reached exactly once.
    EXPECT_EQ(assigned, 256 - int(undefined.size()));
    for (int code : undefined)
        EXPECT_EQ(used.count(code), 0u) << code;
}
