// Standard fonts: choosing and registering them, their font objects, the
// width tables (compared with the AFM files they come from) and measuring.
#include "pdf/core/fontmetrics.h"
#include "pdf/core/ostrel.h"
#include "pdf/support/ostrel_access.h"
#include "pdf/support/pdftools.h"
#include "support/installati.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using vel::Ostrel;
using vel::OstrelTestAccess;

namespace {

// SetUp opens a document for every test; finish ends it, requires qpdfCheck to pass and returns
// the bytes.
class OstrelFontTest : public ::testing::Test {
protected:
    pdftest::TempDir dir;
    std::string path = dir.file("fonts.pdf");
    Ostrel w;
    OstrelTestAccess a{w};

    void SetUp() override { w.BeginDoc(path); }

    std::string finish()
    {
        w.EndDoc();
        auto check = pdftest::qpdfCheck(path);
        EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
        return pdftest::readFile(path);
    }
};

} // namespace

TEST_F(OstrelFontTest, MeasuringArial)
{
    // With no font chosen, length and height are both 0.
    EXPECT_EQ(w.TextLength("Arial"), 0); // no font yet
    EXPECT_EQ(w.TextHeight(), 0);
    w.SetFont("Arial", 10);
    // At size 10 a length of 20 means the five glyph widths add up to 2000 thousandths of the
    // size.
    EXPECT_FLOAT_EQ(w.TextLength("Arial"), 20);
    EXPECT_FLOAT_EQ(w.TextHeight(), 12.21f);
    EXPECT_FLOAT_EQ(w.TextLength(""), 0);
    w.SetCharSpacing(0.5f);
    // Character spacing adds 0.5 for each of the 5 characters: 20 + 2.5 = 22.5. Scaling to 50 then
    // halves that to 11.25.
    EXPECT_FLOAT_EQ(w.TextLength("Arial"), 22.5f);
    w.SetTextHorizontalScaling(50);
    EXPECT_FLOAT_EQ(w.TextLength("Arial"), 11.25f);
    w.SetCharSpacing(0);
    w.SetTextHorizontalScaling(100);
    w.SetWordSpacing(2);
    // Word spacing applies to the blank: its width 278 at size 10 is 2.78, plus 2 gives 4.78.
    EXPECT_FLOAT_EQ(w.TextLength(" "), 4.78f);
    w.SetWordSpacing(0);
    w.SetScale(3);
    // After SetScale(3) the height becomes 12.21 / 28.35, about 0.4307.
    EXPECT_NEAR(w.TextHeight(), 0.4307f, 1e-4);
    finish();
}

TEST_F(OstrelFontTest, FamilyNamesAndStyles)
{
    // Case and blanks in the family name are ignored, and style 1 adds ",Bold" to the resource and
    // base names.
    w.SetFont("times new roman", 12, 1);
    EXPECT_EQ(a.fontResource(), "TimesNewRoman,Bold");
    EXPECT_EQ(a.baseFont(a.fontIndex()), "TimesNewRoman,Bold");
    EXPECT_FLOAT_EQ(w.TextHeight(), 13.284f);

    w.SetFont("Arial", 0, 0);
    const int32_t arial = a.fontIndex();
    // These spellings, including "Helvetica" and one with an inner blank, select the same entry as
    // "Arial".
    for (const char *name : {"Helvetica", "arial", "A rial", "ARIAL"}) {
        w.SetFont(name);
        EXPECT_EQ(a.fontIndex(), arial) << name;
    }
    // Styles 4, 8 and 16 are stored but do not select a different font entry.
    for (int style : {4, 8, 16}) {
        w.SetFont("Arial", 0, style);
        EXPECT_EQ(a.fontIndex(), arial);
        EXPECT_EQ(a.fontStyle(), style);
    }
    // Style 3 gives ",BoldItalic" and 2 gives ",Italic", and "courier" maps to CourierNew. Every
    // width there is 600, so 'i' is as wide as any other letter.
    w.SetFont("Arial", 0, 3);
    EXPECT_EQ(a.fontResource(), "Arial,BoldItalic");
    w.SetFont("courier", 0, 2);
    EXPECT_EQ(a.fontResource(), "CourierNew,Italic");
    EXPECT_EQ(a.width(a.fontIndex(), 'i'), 600);

    const int32_t count = a.fontCount();
    // Asking again for a font whose key and encoding already exist reuses the entry, so the count
    // stays the same.
    w.SetFont("Arial", 0, 3); // same key and encoding: no new entry
    EXPECT_EQ(a.fontCount(), count);
    finish();
}

TEST_F(OstrelFontTest, SymbolAndZapfDingbatsIgnoreStyles)
{
    // Styles leave Symbol and ZapfDingbats without a suffix, and another style picks the same
    // entry.
    w.SetFont("Symbol", 10, 3);
    EXPECT_EQ(a.fontResource(), "Symbol");
    const int32_t symbol = a.fontIndex();
    w.SetFont("symbol", 10, 0);
    EXPECT_EQ(a.fontIndex(), symbol);
    w.SetFont("Zapf Dingbats", 10, 1);
    EXPECT_EQ(a.fontResource(), "ZapfDingbats");
    const int32_t z = a.fontIndex();
    EXPECT_EQ(a.width(z, 183), 788);
    EXPECT_EQ(a.width(z, 184), 788);
    EXPECT_EQ(a.width(z, 254), 918);
    // Code 255 has width 0 in the ZapfDingbats table.
    EXPECT_EQ(a.width(z, 255), 0);
    const std::string file = finish();
    // These font objects end right after /LastChar, with no /Encoding entry.
    EXPECT_NE(file.find("/BaseFont /Symbol /FirstChar 0 /LastChar 255\n >>"), std::string::npos);
    EXPECT_NE(file.find("/BaseFont /ZapfDingbats /FirstChar 0 /LastChar 255\n >>"),
              std::string::npos);
}

TEST_F(OstrelFontTest, MacRomanIsASecondEntry)
{
    w.SetFont("Times", 10, 0, 0);
    const int32_t win = a.fontIndex();
    // The fourth argument 1 creates a separate entry with "MAC" in front of its resource name. It
    // keeps the widths but declares MacRomanEncoding as its base encoding.
    w.SetFont("Times", 10, 0, 1);
    EXPECT_NE(a.fontIndex(), win);
    EXPECT_EQ(a.fontResource(), "MACTimesNewRoman");
    EXPECT_EQ(a.width(a.fontIndex(), 'A'), a.width(win, 'A'));
    const std::string file = finish();
    EXPECT_NE(file.find("/Name /MACTimesNewRoman /BaseFont /TimesNewRoman /FirstChar 0 /LastChar 255\n"
                        "/Encoding << /Type /Encoding /BaseEncoding /MacRomanEncoding>>\n >>"),
              std::string::npos);
}

TEST_F(OstrelFontTest, SizeRules)
{
    // Without a size and with no earlier one the size is 10. Without a size it keeps the current
    // 14. After SetFontSize(0) the default 10 is used again.
    w.SetFont("Arial");
    EXPECT_FLOAT_EQ(a.fontSize(), 10);
    w.SetFont("Arial", 14);
    w.SetFont("Times");
    EXPECT_FLOAT_EQ(a.fontSize(), 14);
    w.SetFontSize(0);
    w.SetFont("Times");
    EXPECT_FLOAT_EQ(a.fontSize(), 10);
    finish();
}

TEST_F(OstrelFontTest, UnknownFamiliesGetArialMetricsUnderTheirOwnName)
{
    // An unknown family keeps its own name as the resource but uses Arial as its base font, with
    // the style suffix.
    w.SetFont("Verdana", 10, 1);
    EXPECT_EQ(a.fontResource(), "Verdana");
    EXPECT_EQ(a.baseFont(a.fontIndex()), "Arial,Bold");
    const int32_t verdana = a.fontIndex();
    // Another style of the same unknown family reuses its entry, while Arial Bold gets an entry of
    // its own.
    w.SetFont("Verdana", 10, 0);
    EXPECT_EQ(a.fontIndex(), verdana);
    w.SetFont("Arial", 10, 1);
    EXPECT_NE(a.fontIndex(), verdana);

    // Blanks are removed; characters that would end a PDF name are encoded,
    // so the font object and the text operators stay valid.
    w.SetFont("My (Font)/X", 10);
    // Blanks are dropped, and "(", ")" and "/" become #28, #29 and #2F.
    EXPECT_EQ(a.fontResource(), "My#28Font#29#2FX");
    // A name made only of blanks gives an empty resource name; text drawn with it must still be
    // extractable.
    w.SetFont("   ", 10);
    EXPECT_EQ(a.fontResource(), "");
    w.BeginPage();
    w.DrawText(10, 20, "senza nome");
    w.SetFont("My (Font)/X", 10);
    w.DrawText(10, 40, "nome strano");
    finish();
    const std::string text = pdftest::pdftotext(path);
    EXPECT_NE(text.find("senza nome"), std::string::npos);
    EXPECT_NE(text.find("nome strano"), std::string::npos);
}

TEST_F(OstrelFontTest, PdffontsListsTheStandardFontsWithWinAnsi)
{
    w.BeginPage();
    struct {
        const char *family;
        int style;
    } fonts[] = {{"Arial", 0}, {"Arial", 1}, {"Times", 0}, {"Times", 1}, {"CourierNew", 0}};
    float y = 20;
    for (auto f : fonts) {
        w.SetFont(f.family, 10, f.style);
        w.DrawText(10, y += 20, "testo");
    }
    finish();
    auto r = pdftest::pdffonts(path);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Each name ends in a blank, so "Arial " cannot match the line of "Arial,Bold". rfind(base, 0)
    // == 0 tests that a line starts with it.
    for (const char *base : {"Arial ", "Arial,Bold ", "TimesNewRoman ", "TimesNewRoman,Bold ",
                             "CourierNew "}) {
        std::istringstream lines(r.out);
        std::string line;
        bool found = false;
        while (std::getline(lines, line))
            if (line.rfind(base, 0) == 0) {
                found = true;
                EXPECT_NE(line.find("Type 1"), std::string::npos) << line;
                EXPECT_NE(line.find("WinAnsi"), std::string::npos) << line;
            }
        EXPECT_TRUE(found) << base << "\n" << r.out;
    }
}

// Spot checks: each table is indexed by the byte code and holds widths in thousandths of the font
// size.
TEST(OstrelFontMetrics, SampleWidths)
{
    namespace fm = vel::pdf::fontmetrics;
    struct {
        const std::array<int16_t, 256> &table;
        int code;
        int width;
    } cases[] = {
        {fm::ArialRegular, ' ', 278},  {fm::ArialRegular, 'A', 667},  {fm::ArialRegular, 'a', 556},
        {fm::ArialRegular, '@', 1015}, {fm::ArialRegular, 128, 556},  {fm::ArialRegular, 149, 350},
        {fm::ArialBold, 'A', 722},     {fm::ArialBold, 'b', 611},     {fm::TimesRegular, ' ', 250},
        {fm::TimesRegular, 'A', 722},  {fm::TimesRegular, 'a', 444},  {fm::TimesRegular, 153, 980},
        {fm::TimesItalic, 'A', 611},   {fm::ArialRegular, 0, 272},    {fm::ArialBold, 31, 311},
        {fm::ArialItalic, 5, 259},     {fm::ArialBoldItalic, 5, 311}, {fm::TimesBold, 7, 333},
        {fm::ArialRegular, 127, 750},  {fm::TimesRegular, 157, 778},  {fm::ArialRegular, 175, 552},
        {fm::TimesRegular, 175, 500},  {fm::ArialBold, 177, 549},     {fm::TimesItalic, 181, 576},
        {fm::ArialRegular, 247, 549},  {fm::Symbol, ' ', 250},        {fm::Symbol, 97, 631},
        {fm::Symbol, 164, 167},        {fm::Symbol, 0, 332},          {fm::Symbol, 30, 600},
        {fm::Symbol, 240, 600},        {fm::ZapfDingbats, ' ', 278},  {fm::ZapfDingbats, 33, 974},
        {fm::ZapfDingbats, 120, 138},  {fm::ZapfDingbats, 172, 788},  {fm::ZapfDingbats, 211, 788},
        {fm::ZapfDingbats, 212, 894},  {fm::ZapfDingbats, 0, 600},    {fm::ZapfDingbats, 127, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.table[size_t(c.code)], c.width) << "code " << c.code;
}

namespace {

// Glyph names of Windows-1252, codes 32 to 255 ("" where the code has no
// character).
const char *const winAnsiNames[224] = {
    "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quotesingle",
    "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash", "zero",
    "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "colon", "semicolon",
    "less", "equal", "greater", "question", "at", "A", "B", "C", "D", "E", "F", "G", "H", "I",
    "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "bracketleft", "backslash", "bracketright", "asciicircum", "underscore", "grave", "a", "b",
    "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t",
    "u", "v", "w", "x", "y", "z", "braceleft", "bar", "braceright", "asciitilde", "",
    "Euro", "", "quotesinglbase", "florin", "quotedblbase", "ellipsis", "dagger", "daggerdbl",
    "circumflex", "perthousand", "Scaron", "guilsinglleft", "OE", "", "Zcaron", "", "",
    "quoteleft", "quoteright", "quotedblleft", "quotedblright", "bullet", "endash", "emdash",
    "tilde", "trademark", "scaron", "guilsinglright", "oe", "", "zcaron", "Ydieresis", "space",
    "exclamdown", "cent", "sterling", "currency", "yen", "brokenbar", "section", "dieresis",
    "copyright", "ordfeminine", "guillemotleft", "logicalnot", "hyphen", "registered", "",
    "degree", "", "twosuperior", "threesuperior", "acute", "", "paragraph", "periodcentered",
    "cedilla", "onesuperior", "ordmasculine", "guillemotright", "onequarter", "onehalf",
    "threequarters", "questiondown", "Agrave", "Aacute", "Acircumflex", "Atilde", "Adieresis",
    "Aring", "AE", "Ccedilla", "Egrave", "Eacute", "Ecircumflex", "Edieresis", "Igrave",
    "Iacute", "Icircumflex", "Idieresis", "Eth", "Ntilde", "Ograve", "Oacute", "Ocircumflex",
    "Otilde", "Odieresis", "multiply", "Oslash", "Ugrave", "Uacute", "Ucircumflex", "Udieresis",
    "Yacute", "Thorn", "germandbls", "agrave", "aacute", "acircumflex", "atilde", "adieresis",
    "aring", "ae", "ccedilla", "egrave", "eacute", "ecircumflex", "edieresis", "igrave", "iacute",
    "icircumflex", "idieresis", "eth", "ntilde", "ograve", "oacute", "ocircumflex", "otilde",
    "odieresis", "", "oslash", "ugrave", "uacute", "ucircumflex", "udieresis", "yacute", "thorn",
    "ydieresis",
};

// byName holds the widths by glyph name, byCode the widths of encoded glyphs by their code.
struct Afm {
    std::map<std::string, int> byName;
    std::map<int, int> byCode;
};

// Reads only character metric lines, the ones starting with "C ". A name keeps its first width,
// since emplace never overwrites, and a code keeps its last. Codes below 0 are recorded only by
// name. Lines without "WX " are skipped.
bool readAfm(const std::string &path, Afm &afm)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("C ", 0) != 0)
            continue;
        int code = std::stoi(line.substr(2));
        size_t wx = line.find("WX ");
        size_t n = line.find(" N ");
        if (wx == std::string::npos)
            continue;
        int width = std::stoi(line.substr(wx + 3));
        if (n != std::string::npos) {
            std::string name = line.substr(n + 3);
            name = name.substr(0, name.find(' '));
            // These two names are not recorded.
            if (name == "uni00A0" || name == "nbspace")
                continue;
            afm.byName.emplace(name, width);
        }
        if (code >= 0)
            afm.byCode[code] = width;
    }
    return true;
}

} // namespace

// The compiled tables against the AFM files they were generated from.
TEST(OstrelFontMetrics, MatchTheAfmFiles)
{
    namespace fm = vel::pdf::fontmetrics;
    // When the folder lacks the sans regular file, VEL_MANCA is called with the package name and
    // the folder.
    const std::string dir = VEL_URW_AFM_DIR;
    if (!std::filesystem::exists(dir + "/NimbusSans-Regular.afm"))
        VEL_MANCA("fonts-urw-base35 (" << dir << ")");

    struct {
        const char *file;
        const std::array<int16_t, 256> &table;
    } winAnsi[] = {
        {"NimbusSans-Regular.afm", fm::ArialRegular},   {"NimbusSans-Bold.afm", fm::ArialBold},
        {"NimbusSans-Regular.afm", fm::ArialItalic},    {"NimbusSans-Bold.afm", fm::ArialBoldItalic},
        {"NimbusRoman-Regular.afm", fm::TimesRegular},  {"NimbusRoman-Bold.afm", fm::TimesBold},
        {"NimbusRoman-Italic.afm", fm::TimesItalic},    {"NimbusRoman-BoldItalic.afm", fm::TimesBoldItalic},
    };
    for (const auto &t : winAnsi) {
        Afm afm;
        ASSERT_TRUE(readAfm(dir + "/" + t.file, afm)) << t.file;
        // Codes 32 to 255 are matched by glyph name through winAnsiNames, because the files do not
        // number glyphs by this encoding.
        for (int code = 32; code <= 255; ++code) {
            const std::string name = winAnsiNames[code - 32];
            if (name.empty())
                continue; // no character, or one of the writer's own values
            // A missing name stops this table at once. Otherwise operator[] below would insert a 0
            // and report a misleading width.
            ASSERT_TRUE(afm.byName.count(name)) << t.file << " " << name;
            EXPECT_EQ(t.table[size_t(code)], afm.byName[name]) << t.file << " code " << code;
        }
    }

    Afm symbol;
    ASSERT_TRUE(readAfm(dir + "/StandardSymbolsPS.afm", symbol));
    // Symbol is compared by code: 32 to 126, and 161 to 254 except 240.
    for (int code = 32; code <= 254; ++code)
        if (code <= 126 || (code >= 161 && code != 240)) {
            EXPECT_EQ(fm::Symbol[size_t(code)], symbol.byCode.at(code)) << "Symbol " << code;
        }
    Afm zapf;
    ASSERT_TRUE(readAfm(dir + "/D050000L.afm", zapf));
    // ZapfDingbats uses the same ranges as Symbol, plus 128 to 141.
    for (int code = 32; code <= 254; ++code)
        if (code <= 126 || (code >= 128 && code <= 141) || (code >= 161 && code != 240)) {
            EXPECT_EQ(fm::ZapfDingbats[size_t(code)], zapf.byCode.at(code)) << "Zapf " << code;
        }
}

TEST(OstrelFontReset, AbortForgetsTheCurrentEntry)
{
    pdftest::TempDir dir;
    Ostrel w;
    w.BeginDoc(dir.file("a.pdf"));
    w.SetFont("Arial", 10);
    EXPECT_GT(w.TextLength("abc"), 0);
    w.Abort();
    // Abort clears the current font, so measuring gives 0 again, as before any SetFont.
    EXPECT_EQ(w.TextLength("abc"), 0);
    EXPECT_EQ(w.TextHeight(), 0);
}
