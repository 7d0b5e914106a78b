// The writer's instance state: number texts, units and paper sizes, the table
// growth rule, the text buffer, Replace and Split, errors and the reset.
#include "pdf/core/ostrel.h"
#include "pdf/support/ostrel_access.h"
#include "pdf/support/pdftools.h"
#include "support/installati.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>

using vel::Ostrel;
using vel::OstrelTestAccess;

namespace {

struct NumberCase {
    float value;
    const char *text;
};

// Values round to three decimals, and trailing zeros and the point are dropped. A negative value
// that rounds to zero gives "0", never "-0". The row 12345.678f giving "12345.68" shows that large
// values keep fewer than three decimals.
const NumberCase numberCases[] = {
    {842, "842"},       {28.3464566f, "28.346"}, {-0.0004f, "0"},     {12345.678f, "12345.68"},
    {0.5f, "0.5"},      {-12.25f, "-12.25"},     {0.0004f, "0"},      {2.0005f, "2.001"},
    {-2.0005f, "-2.001"}, {0.0001f, "0"},        {100, "100"},        {283.46457f, "283.465"},
    {566.92914f, "566.929"}, {0, "0"},           {-0.0f, "0"},        {0.25f, "0.25"},
    {1234567, "1234567"}, {0.001f, "0.001"},     {-0.5f, "-0.5"},
};

// This table is shared by the default-locale test and the Italian-locale test, so both check
// identical texts.
void expectNumberTexts()
{
    for (const auto &c : numberCases)
        EXPECT_EQ(Ostrel::NumberToText(c.value), c.text) << "value " << c.value;
}

} // namespace

TEST(OstrelNumbers, RoundToThreeDecimalsShortestForm)
{
    expectNumberTexts();
}

// Qt sets the C locale from LANG; an Italian locale must not turn the
// decimal point into a comma. When the machine lacks the locale it is built
// into a temporary folder with localedef.
TEST(OstrelNumbers, IgnoreTheGlobalLocale)
{
    pdftest::TempDir dir;
    // setlocale returns null when the locale is not available.
    bool active = std::setlocale(LC_ALL, "it_IT.UTF-8") != nullptr;
    if (!active) {
        // localedef builds the locale into the temporary folder, and LOCPATH points the C library
        // there before retrying.
        auto r = pdftest::runTool(
            {"localedef", "-i", "it_IT", "-f", "UTF-8", dir.file("it_IT.UTF-8")});
        if (r.exitCode == 0) {
            setenv("LOCPATH", dir.path().c_str(), 1);
            active = std::setlocale(LC_ALL, "it_IT.UTF-8") != nullptr;
        }
    }
    if (!active) {
        // LOCPATH is cleared before VEL_MANCA so the environment does not keep pointing at the
        // temporary folder.
        unsetenv("LOCPATH");
        VEL_MANCA("the it_IT.UTF-8 locale (neither installed nor buildable)");
    }
    // This sets the C++ global locale too, so both the C and C++ number formatting follow the
    // Italian locale during the checks.
    std::locale previous = std::locale::global(std::locale("it_IT.UTF-8"));
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    EXPECT_STREQ(probe, "0,5"); // the locale really is in force
    expectNumberTexts();
    // This restores the C++ locale, the C locale and LOCPATH, so later tests format numbers with a
    // point.
    std::locale::global(previous);
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
}

TEST(OstrelNumbers, NonFiniteValuesGiveZero)
{
    // Non-finite values are written as "0", so no "inf" or "nan" token reaches the content.
    EXPECT_EQ(Ostrel::NumberToText(std::numeric_limits<float>::infinity()), "0");
    EXPECT_EQ(Ostrel::NumberToText(std::numeric_limits<float>::quiet_NaN()), "0");
}

TEST(OstrelUnits, ScaleModes)
{
    Ostrel w;
    OstrelTestAccess a(w);
    struct {
        int32_t mode;
        float factor;
    } cases[] = {{0, 1}, {1, 72}, {2, 2.8346455f}, {3, 28.346457f}};
    for (auto c : cases) {
        w.SetScale(c.mode);
        EXPECT_FLOAT_EQ(a.scaleFactor(), c.factor) << c.mode;
    }
    // Mode 255 takes the factor from the second argument. An unknown mode such as 7 keeps the
    // previous factor.
    w.SetScale(255, 5);
    EXPECT_FLOAT_EQ(a.scaleFactor(), 5);
    w.SetScale(7); // unknown: unchanged
    EXPECT_FLOAT_EQ(a.scaleFactor(), 5);
}

TEST(OstrelUnits, PositionInCentimetres)
{
    Ostrel w;
    OstrelTestAccess a(w);
    // In centimetres, 2 × 28.346457 gives 56.692913 points internally. GetX converts back to 2,
    // and unitsToText rounds to "56.693".
    w.SetScale(3);
    w.SetXY(2, 3);
    EXPECT_NEAR(w.GetX(), 2, 1e-6);
    EXPECT_NEAR(w.GetY(), 3, 1e-6);
    EXPECT_NEAR(a.posX(), 56.692913f, 1e-4);
    EXPECT_EQ(a.unitsToText(2), "56.693");
}

TEST(OstrelUnits, PaperSizes)
{
    struct {
        int32_t code;
        float w, h;
    } cases[] = {{-8, 2384, 3371}, {-7, 3371, 2384}, {-2, 842, 1192}, {-1, 1192, 842},
                 {0, 596, 842},     {1, 842, 596},     {7, 298, 210},   {8, 612, 792},
                 {13, 1008, 612},   {16, 522, 756},    {17, 756, 522}};
    for (auto c : cases) {
        Ostrel w;
        w.SetPaperSize(c.code);
        EXPECT_FLOAT_EQ(w.GetPageWidth(), c.w) << c.code;
        EXPECT_FLOAT_EQ(w.GetPageHeight(), c.h) << c.code;
    }
    Ostrel w;
    // Code 9 sets a width of 792. The unknown codes 18 and 254 leave it unchanged.
    w.SetPaperSize(9);
    w.SetPaperSize(18); // unknown codes leave the size
    w.SetPaperSize(254);
    EXPECT_FLOAT_EQ(w.GetPageWidth(), 792);
    w.SetScale(3);
    // Code 255 takes width and height in the current unit, so 10 cm and 20 cm become 283.465 and
    // 566.929 points.
    w.SetPaperSize(255, 10, 20);
    OstrelTestAccess a(w);
    EXPECT_EQ(Ostrel::NumberToText(a.paperWidth()), "283.465");
    EXPECT_EQ(Ostrel::NumberToText(a.paperHeight()), "566.929");
}

TEST(OstrelUnits, PageSizeWithMargins)
{
    Ostrel w;
    // GetPageWidth(true) and GetPageHeight(true) subtract the margins from the default paper: 596
    // − 20 − 20 = 556 and 842 − 10 − 30 = 802.
    w.SetMargins(20, 20, 10, 30);
    EXPECT_FLOAT_EQ(w.GetPageWidth(true), 556);
    EXPECT_FLOAT_EQ(w.GetPageWidth(), 596);
    EXPECT_FLOAT_EQ(w.GetPageHeight(true), 802);
}

TEST(OstrelUnits, ZeroScaleFactorRaisesDivisionByZero)
{
    Ostrel w;
    // A factor of 0 is accepted, but any later conversion to user units throws DivisionByZero.
    w.SetScale(255, 0);
    try {
        w.GetX();
        FAIL() << "no error";
    } catch (const vel::OstrelError &e) {
        EXPECT_EQ(e.number(), vel::ostrel_err::DivisionByZero);
    }
    EXPECT_THROW(w.GetPageHeight(), vel::OstrelError);
}

TEST(OstrelTables, GrowthRule)
{
    pdftest::TempDir dir;
    {
        Ostrel w;
        OstrelTestAccess a(w);
        w.BeginDoc(dir.file("a.pdf"));
        w.BeginPage();
        // At default memory usage the page table has room for 10. It stays 10 through the tenth
        // page, and the eleventh grows it to 21.
        EXPECT_EQ(a.pageTableRoom(), 10u);
        for (int i = 2; i <= 10; ++i)
            w.BeginPage();
        EXPECT_EQ(a.pageTableRoom(), 10u);
        w.BeginPage();
        EXPECT_EQ(a.pageTableRoom(), 21u);
        w.EndDoc();
    }
    {
        Ostrel w;
        OstrelTestAccess a(w);
        // With a factor of 5, the first room is 50, and the 51st page grows it to 112.
        w.SetMemoryUsage(5);
        w.BeginDoc(dir.file("b.pdf"));
        for (int i = 1; i <= 50; ++i)
            w.BeginPage();
        EXPECT_EQ(a.pageTableRoom(), 50u);
        w.BeginPage();
        EXPECT_EQ(a.pageTableRoom(), 112u);
        w.EndDoc();
        EXPECT_EQ(pdftest::qpdfCheck(dir.file("b.pdf")).exitCode, 0);
    }
}

TEST(OstrelTables, MemoryUsageBounds)
{
    Ostrel w;
    OstrelTestAccess a(w);
    w.SetMemoryUsage(4);
    // Values above 10 and 0 are ignored without error. A negative value throws Overflow. In every
    // case the factor stays 4.
    w.SetMemoryUsage(11); // above 10: ignored
    EXPECT_EQ(a.memoryFactor(), 4);
    w.SetMemoryUsage(0); // would leave the first table without room: ignored
    EXPECT_EQ(a.memoryFactor(), 4);
    try {
        w.SetMemoryUsage(-1);
        FAIL() << "no error";
    } catch (const vel::OstrelError &e) {
        EXPECT_EQ(e.number(), vel::ostrel_err::Overflow);
    }
    EXPECT_EQ(a.memoryFactor(), 4);
}

// With the factor refused at 0, a document still gets its tables.
TEST(OstrelTables, ZeroMemoryUsageStillWritesADocument)
{
    pdftest::TempDir dir;
    Ostrel w;
    // Because 0 is refused, the default factor stays in effect, so three pages with text still get
    // their tables.
    w.SetMemoryUsage(0);
    w.BeginDoc(dir.file("a.pdf"));
    w.SetFont("Arial");
    for (int i = 0; i < 3; ++i) {
        w.BeginPage();
        w.DrawText(10, 20, "pagina");
    }
    w.EndDoc();
    EXPECT_EQ(pdftest::qpdfCheck(dir.file("a.pdf")).exitCode, 0);
}

TEST(OstrelTexts, Split)
{
    using V = std::vector<std::string>;
    // Empty fields are kept, including a trailing one. An empty input gives one empty field, an
    // empty separator returns the whole input, and separators may span several characters.
    EXPECT_EQ(OstrelTestAccess::split("a|b||c|", "|"), (V{"a", "b", "", "c", ""}));
    EXPECT_EQ(OstrelTestAccess::split("", "|"), (V{""}));
    EXPECT_EQ(OstrelTestAccess::split("a|b", ""), (V{"a|b"}));
    EXPECT_EQ(OstrelTestAccess::split("a\r\n\r\nb", "\r\n"), (V{"a", "", "b"}));
}

TEST(OstrelTexts, ReplaceDoesNotRescanInsertedText)
{
    // Replacement scans left to right past each inserted text. So "((" gains exactly two
    // backslashes, and "aaa" replaces only its first "aa" to give "aa", never "a". An empty search
    // string returns the input.
    EXPECT_EQ(OstrelTestAccess::replace("((", "(", "\\("), "\\(\\(");
    EXPECT_EQ(OstrelTestAccess::replace("abc", "", "x"), "abc");
    EXPECT_EQ(OstrelTestAccess::replace("aaa", "aa", "a"), "aa");
}

TEST(OstrelTexts, BufferGrowsGeometrically)
{
    OstrelTestAccess::Buffer b;
    // The first append reserves exactly its 3 bytes.
    OstrelTestAccess::bufAppend(b, "abc");
    EXPECT_EQ(OstrelTestAccess::bufCapacity(b), 3);
    OstrelTestAccess::bufAppend(b, "de");
    EXPECT_EQ(OstrelTestAccess::bufCapacity(b), 8); // grows by the need: 3 + 5
    OstrelTestAccess::bufAppend(b, "f");
    // "f" fits in the 8 bytes already reserved, so the capacity is unchanged.
    EXPECT_EQ(OstrelTestAccess::bufCapacity(b), 8);
    EXPECT_EQ(OstrelTestAccess::bufText(b), "abcdef");
}

TEST(OstrelContent, LinesOutsideAPageAreDropped)
{
    pdftest::TempDir dir;
    Ostrel w;
    OstrelTestAccess a(w);
    w.BeginDoc(dir.file("a.pdf"));
    // Content written while no page is open is discarded. Content on a page is stored behind a CR.
    a.putContent("dropped");
    w.BeginPage();
    a.putContent("kept");
    EXPECT_NE(a.pageContent().find("\rkept"), std::string::npos);
    EXPECT_EQ(a.pageContent().find("dropped"), std::string::npos);
    w.EndDoc();
}

TEST(OstrelState, VersionAndFileSize)
{
    pdftest::TempDir dir;
    Ostrel w;
    EXPECT_EQ(w.Version(), "2.4.8");
    EXPECT_EQ(w.FileSize(), 0);
    w.BeginDoc(dir.file("a.pdf"));
    // After BeginDoc, FileSize counts the bytes written so far, including the writer's comment
    // line.
    EXPECT_EQ(w.FileSize(), 9 + int64_t(std::string("% Ostrel PDF writer rel. 2.4.8\n").size()));
    w.EndDoc();
    // After EndDoc, FileSize matches the size of the file on disk.
    EXPECT_EQ(w.FileSize(), int64_t(pdftest::readFile(dir.file("a.pdf")).size()));
}

TEST(OstrelErrors, BeginDocOnAMissingFolderIsRecorded)
{
    pdftest::TempDir dir;
    Ostrel w;
    const std::string path = dir.file("missing/a.pdf");
    // BeginDoc returns the path even when the folder is missing. The failure is recorded in the
    // error fields, not thrown.
    EXPECT_EQ(w.BeginDoc(path), path);
    EXPECT_NE(w.ErrNumber(), 0);
    EXPECT_EQ(w.ErrSource(), "Ostrel.BeginDoc");
    const std::string tail = " - " + path;
    ASSERT_GE(w.ErrDescription().size(), tail.size());
    // The description ends with " - " followed by the path.
    EXPECT_EQ(w.ErrDescription().substr(w.ErrDescription().size() - tail.size()), tail);
    // The first object written later fails and the error reaches the caller.
    EXPECT_THROW(w.EndDoc(), vel::OstrelError);
    // Abort clears the number and keeps the texts.
    w.Abort();
    EXPECT_EQ(w.ErrNumber(), 0);
    EXPECT_EQ(w.ErrSource(), "Ostrel.BeginDoc");
}

TEST(OstrelState, CreationDateTakesThePrintDate)
{
    // The print date is read day first, so 05/03/2021 becomes D:20210305. The time varies, and the
    // zone suffix is fixed.
    Ostrel::setDefaults("Agenzia Rossi & C.", "05/03/2021");
    Ostrel w;
    OstrelTestAccess a(w);
    const std::string d = a.docCreationDate();
    ASSERT_EQ(d.size(), std::string("D:20210305hhmmssZ+01'00'").size());
    EXPECT_EQ(d.substr(0, 10), "D:20210305");
    EXPECT_EQ(d.substr(16), "Z+01'00'");
    EXPECT_EQ(a.docAuthor(), "Agenzia Rossi & C.");
    // Empty strings restore the plain defaults: no author, and the current date.
    Ostrel::setDefaults("", "");
    Ostrel plain;
    OstrelTestAccess b(plain);
    EXPECT_EQ(b.docAuthor(), "");
    EXPECT_NE(b.docCreationDate().substr(0, 10), "D:20210305");
}

TEST(OstrelState, AbortMakesTheTitleBookmark)
{
    Ostrel w;
    OstrelTestAccess a(w);
    // A new writer starts with one bookmark, the document title. SetDocProperty renames it, and
    // Abort puts back the fallback title.
    EXPECT_EQ(a.bookmarkCount(), 1);
    EXPECT_EQ(a.bookmarkTitle(1), "(senza titolo)");
    w.SetDocProperty("Dichiarazione");
    EXPECT_EQ(a.bookmarkTitle(1), "Dichiarazione");
    w.Abort();
    EXPECT_EQ(a.bookmarkCount(), 1);
    EXPECT_EQ(a.bookmarkTitle(1), "(senza titolo)");
}
