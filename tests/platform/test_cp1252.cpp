/*
 * Checks conversion between Windows-1252 bytes and UTF-8 in both directions: every byte value
 * survives a round trip, sample characters map to their code-page bytes and back, and characters
 * the code page lacks, as well as input that is not valid UTF-8, become '?'.
 */
#include "platform/cp1252.h"

#include <gtest/gtest.h>

using namespace vel;

TEST(Cp1252, RoundTripsEveryByte)
{
    std::string all;
    // All 256 byte values in one string, so any value that fails to come back unchanged shows up.
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    EXPECT_EQ(cp1252::fromUtf8(cp1252::toUtf8(all)), all);
}

TEST(Cp1252, MapsTheWindowsSpecificRange)
{
    struct Case {
        const char *utf8;
        const char *bytes;
    } cases[] = {
        {"\xE2\x82\xAC", "\x80"},           // euro sign
        {"\xC2\xA6", "\xA6"},               // broken bar, the backup separator
        {"\xC3\xA0\xC3\xA8", "\xE0\xE8"},   // à è
        {"\xE2\x80\x99", "\x92"},           // right single quote
        {"\xC5\x92", "\x8C"},               // Œ
    };
    // Each pair is checked in both directions.
    for (const auto &c : cases) {
        EXPECT_EQ(cp1252::fromUtf8(c.utf8), c.bytes) << c.utf8;
        EXPECT_EQ(cp1252::toUtf8(c.bytes), c.utf8) << c.utf8;
    }
}

TEST(Cp1252, ReplacesWhatTheCodePageLacks)
{
    EXPECT_EQ(cp1252::fromUtf8("a\xD0\x96z"), "a?z");          // Cyrillic Zhe
    EXPECT_EQ(cp1252::fromUtf8("\xF0\x9F\x98\x80!"), "?!");    // emoji
    EXPECT_EQ(cp1252::fromUtf8("x\xC3"), "x?");                // cut sequence
    EXPECT_EQ(cp1252::fromUtf8("\xFFok"), "?ok");              // not UTF-8
}
