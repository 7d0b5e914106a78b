// The classic string and conversion helpers.
#include "platform/clock.h"
#include "platform/vbstring.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <cstdlib>

using namespace vel;

// Each case goes through both CInt and CLng, so every value must fit CInt after rounding. Ties go
// to the even neighbour, so -32768.5 becomes -32768 and still fits.
TEST(VbConversions, RoundHalfToEven)
{
    struct Case {
        double in;
        int out;
    } cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2},
        {2.4999, 2}, {2.5001, 3}, {-0.4, 0}, {32767.4, 32767}, {-32768.5, -32768},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(vb::CInt(c.in), c.out) << c.in;
        EXPECT_EQ(vb::CLng(c.in), c.out) << c.in;
    }
    // 2147483647 is the largest value CLng accepts; 2147483648.0 overflows below.
    EXPECT_EQ(vb::CLng(2147483647.0), 2147483647);
}

TEST(VbConversions, OverflowIsAnError)
{
    EXPECT_THROW(vb::CInt(32767.5), vb::Overflow);   // rounds to 32768
    // -32768.6 rounds to -32769, one below CInt's range.
    EXPECT_THROW(vb::CInt(-32768.6), vb::Overflow);
    // Integer arguments are range-checked too: 32768 is one past the top, while -32768 below is
    // the bottom itself.
    EXPECT_THROW(vb::CInt(32768LL), vb::Overflow);
    EXPECT_EQ(vb::CInt(-32768LL), -32768);
    EXPECT_THROW(vb::CLng(2147483648.0), vb::Overflow);
    // NaN has no integer to round to, so it is reported as Overflow.
    EXPECT_THROW(vb::CLng(std::nan("")), vb::Overflow);
}

TEST(VbStrings, CountCharactersNotBytes)
{
    // è and à take two UTF-8 bytes each, so these 11 characters are 13 bytes.
    const std::string s = "caffè città";
    EXPECT_EQ(vb::Len(s), 11u);
    EXPECT_EQ(vb::Left(s, 5), "caffè");
    EXPECT_EQ(vb::Right(s, 5), "città");
    // Mid counts from 1: start 5 is the è, and 3 characters take the è, the blank and the c.
    EXPECT_EQ(vb::Mid(s, 5, 3), "è c");
    EXPECT_EQ(vb::Mid(s, 7), "città");
    // A start or count past the end gives what is there instead of failing.
    EXPECT_EQ(vb::Mid(s, 20), "");
    EXPECT_EQ(vb::Left(s, 50), s);
    EXPECT_EQ(vb::Right(s, 0), "");
}

// Every letter of the Latin alphabets goes up as Qt's per-character rule
// takes it, whether a short cut serves it or not (µ and ÿ have capitals
// outside Latin-1; ß has none).
TEST(VbStrings, UpperCaseOfEveryLatinLetterIsQtsOwn)
{
    for (char32_t cp = 0x20; cp < 0x250; ++cp) {
        // DEL and the C1 controls have no case, so they are skipped.
        if (cp >= 0x7F && cp < 0xA0)
            continue;
        QString c = QString::fromUcs4(&cp, 1);
        const QString atteso = c.at(0).isLower() && !c.at(0).toUpper().isNull() ? QString(c.at(0).toUpper()) : c;
        // The letters on either side check that UCase changes the middle character and keeps its
        // neighbours.
        const std::string parola = "a" + c.toStdString() + "z";
        EXPECT_EQ(vb::UCase(parola), "A" + atteso.toStdString() + "Z") << "U+" << std::hex << static_cast<unsigned>(cp);
    }
}

TEST(VbStrings, CaseAndBlanks)
{
    EXPECT_EQ(vb::UCase("via dell'unità àèéìòù ß"), "VIA DELL'UNITÀ ÀÈÉÌÒÙ ß");
    EXPECT_EQ(vb::LCase("ÀB"), "àb");
    EXPECT_EQ(vb::Trim("  a b \t "), "a b \t");   // blanks only, not tabs
    EXPECT_EQ(vb::LTrim("  a "), "a ");
    EXPECT_EQ(vb::RTrim("  a "), "  a");
    EXPECT_EQ(vb::Replace("a'b''c", "'", "`"), "a`b``c");
    // An empty search string leaves the text unchanged.
    EXPECT_EQ(vb::Replace("abc", "", "x"), "abc");
}

TEST(Clock, FixedUntilReset)
{
    {
        // The clock stays fixed only while this object lives; the check after the block shows its
        // end restores the real clock.
        FixedClock fixed(2021, 11, 25, 9, 30, 7);
        EXPECT_TRUE(Clock::isFixed());
        EXPECT_EQ(Clock::now(), QDateTime(QDate(2021, 11, 25), QTime(9, 30, 7)));
        EXPECT_EQ(Clock::today(), QDate(2021, 11, 25));
    }
    EXPECT_FALSE(Clock::isFixed());
    EXPECT_LE(std::abs(Clock::now().secsTo(QDateTime::currentDateTime())), 5);
}
