// Italian forms for the user and classic forms for files, under any locale.
#include "platform/formats.h"
#include "support/installati.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>

using namespace vel;

// Rounding works on the decimal value the user sees, so 2.675, whose nearest double lies just
// under the half, still gives 2,68. A result that rounds to zero prints with no minus sign, and a
// carry can add a digit and a group.
TEST(ItalianNumbers, FormatsWithGroupingAndDecimalComma)
{
    struct Case {
        double value;
        int decimals;
        const char *expected;
    } cases[] = {
        {1234.5, 2, "1.234,50"},
        {0, 2, "0,00"},
        {-0.004, 2, "0,00"},            // no "-0,00"
        {-1234.567, 2, "-1.234,57"},
        {2.345, 2, "2,35"},             // halves round up as the user reads them
        {2.675, 2, "2,68"},
        {0.125, 2, "0,13"},
        {999.995, 2, "1.000,00"},       // the carry reaches the grouping
        {1234567890.1, 2, "1.234.567.890,10"},
        {12, 0, "12"},
        {999999.5, 0, "1.000.000"},
        {0.5, 3, "0,500"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fmt::numeroItaliano(c.value, c.decimals), c.expected) << c.value;
    EXPECT_EQ(fmt::interoItaliano(1234567), "1.234.567");
    EXPECT_EQ(fmt::interoItaliano(-1000), "-1.000");
    EXPECT_EQ(fmt::interoItaliano(999), "999");
}

// numeroTesto writes at most fifteen significant digits with a decimal comma and no grouping, so
// 0.1 + 0.2, which differs from 0.3 only past that point, prints as "0,3", and negative zero
// prints as "0".
TEST(ItalianNumbers, TextConversionKeepsFifteenDigits)
{
    EXPECT_EQ(fmt::numeroTesto(1234.5), "1234,5");
    EXPECT_EQ(fmt::numeroTesto(3), "3");
    EXPECT_EQ(fmt::numeroTesto(0.1 + 0.2), "0,3");
    EXPECT_EQ(fmt::numeroTesto(-0.0), "0");
    EXPECT_EQ(fmt::numeroTesto(-2.5), "-2,5");
}

// leggiNumero trims outer spaces and takes an optional sign. Without a comma, a lone dot followed
// by exactly three digits groups thousands and any other dot is a decimal point; several dots must
// each group three digits. A second comma, a dot after the comma, stray letters, an inner space or
// no digits at all give nullopt.
TEST(ItalianNumbers, ReadsTypedNumbers)
{
    struct Case {
        const char *text;
        std::optional<double> expected;
    } cases[] = {
        {"1.234,50", 1234.5},
        {"1234,5", 1234.5},
        {"1234.50", 1234.5},      // one dot that does not group: a decimal point
        {"1.5", 1.5},
        {"1.234", 1234.0},        // a dot grouping three digits: thousands
        {"1.234.567", 1234567.0},
        {"12.34,5", 1234.5},      // with a comma every dot is grouping
        {" -7,25 ", -7.25},
        {"+3", 3.0},
        {",5", 0.5},
        {"0,00", 0.0},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1.23.4", std::nullopt},
        {"1,5.0", std::nullopt},
        {"12a", std::nullopt},
        {"-", std::nullopt},
        {"1 234", std::nullopt},
    };
    for (const auto &c : cases) {
        const auto v = fmt::leggiNumero(c.text);
        // ASSERT stops the case before a value is dereferenced when only one side has one.
        ASSERT_EQ(v.has_value(), c.expected.has_value()) << c.text;
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.expected) << c.text;
        }
    }
}

// dataItaliana writes dd/MM/yyyy with zero padding and gives empty text for an invalid date.
// Parsing needs two-digit day and month and rejects dates that do not exist, such as 29 February
// 2023. The archive form is yyyyMMdd, exactly eight digits.
TEST(ItalianDates, ConvertBothForms)
{
    EXPECT_EQ(fmt::dataItaliana(QDate(2021, 3, 5)), "05/03/2021");
    EXPECT_EQ(fmt::dataItaliana(QDate()), "");
    EXPECT_EQ(fmt::leggiDataItaliana("29/02/2024"), QDate(2024, 2, 29));
    EXPECT_FALSE(fmt::leggiDataItaliana("29/02/2023").isValid());
    EXPECT_FALSE(fmt::leggiDataItaliana("5/3/2021").isValid());
    EXPECT_FALSE(fmt::leggiDataItaliana("aa/03/2021").isValid());
    EXPECT_EQ(fmt::dataArchivio(QDate(2021, 11, 25)), "20211125");
    EXPECT_EQ(fmt::leggiDataArchivio("20211125"), QDate(2021, 11, 25));
    EXPECT_FALSE(fmt::leggiDataArchivio("2021112").isValid());
    EXPECT_FALSE(fmt::leggiDataArchivio("20211325").isValid());
}

// classico always writes '.'; its readers reject a comma and a leading space, the integer reader
// also rejects a decimal point, and a leading '+' is accepted.
TEST(ClassicNumbers, WriteAndReadWithoutLocale)
{
    EXPECT_EQ(fmt::classico(1234.5), "1234.5");
    EXPECT_EQ(fmt::classico(0.5, 2), "0.50");
    EXPECT_EQ(fmt::classico(-3LL), "-3");
    EXPECT_EQ(fmt::leggiClassico("1234.5"), 1234.5);
    EXPECT_FALSE(fmt::leggiClassico("1234,5"));
    EXPECT_FALSE(fmt::leggiClassico(" 1"));
    EXPECT_EQ(fmt::leggiInteroClassico("+42"), 42);
    EXPECT_FALSE(fmt::leggiInteroClassico("4.2"));
}

// Qt and the C library take the locale from LANG; under Italian settings
// printf writes "0,5". Our writers must not notice.
TEST(Locale, ItalianProcessLocaleChangesNothing)
{
    // Remember the current C locale so it can be restored at the end for the tests that follow.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "it_IT.UTF-8"))
        VEL_MANCA("the it_IT.UTF-8 locale (scripts/deps.sh generates it)");
    // Sets the C++ global locale as well as the C one, so the checks cover writers that use
    // either.
    std::locale::global(std::locale("it_IT.UTF-8"));

    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", 0.5);
    EXPECT_STREQ(buf, "0,5"); // the locale really is active

    EXPECT_EQ(fmt::classico(0.5), "0.5");
    EXPECT_EQ(fmt::classico(1234.5, 2), "1234.50");
    EXPECT_EQ(fmt::leggiClassico("0.5"), 0.5);
    EXPECT_EQ(fmt::numeroItaliano(1234.5), "1.234,50");
    EXPECT_EQ(fmt::leggiNumero("1.234,50"), 1234.5);
    EXPECT_EQ(fmt::numeroTesto(0.5), "0,5");

    // Put both locales back before leaving.
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, before.c_str());
}
