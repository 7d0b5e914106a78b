// AddFont: a real font embedded and used, and built font files that put the
// table reading to the test (widths, cmap, names, descriptor, failures).
#include "streams_access.h"
#include "ttfbuild.h"

#include <sstream>

using namespace vel;
using streamstest::DocFixture;

namespace {

// The "emb" column of the first font listed by pdffonts.
std::string embeddedColumn(const std::string &pdffontsOut)
{
    // pdffonts prints two header lines, so the loop stops with the third line, the first font,
    // held in `line`.
    std::istringstream lines(pdffontsOut);
    std::string line;
    for (int i = 0; i < 3 && std::getline(lines, line); ++i) {
    }
    std::istringstream fields(line);
    std::string name, type, encoding, emb;
    fields >> name >> type >> encoding >> emb;
    // Only the type and emb columns are returned, for example "TrueType yes".
    return type + " " + emb;
}

// The tests that use this path need the font installed there.
const char *const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class TrueTypeFont : public DocFixture {
protected:
    // Writes the built font, registers it and returns the alias.
    std::string add(const ttfbuild::Spec &spec, const std::string &alias = {}, bool embedded = true,
                    int32_t encoding = 0)
    {
        // A new file name for every call keeps AddFont from treating two built fonts as the same
        // file, which would return the first alias.
        const std::string file = dir.file("font" + std::to_string(++files_) + ".ttf");
        pdftest::writeFile(file, ttfbuild::build(spec));
        return w.AddFont(file, alias, embedded, encoding);
    }
    // The descriptor object of font entry written last (font object + 1).
    std::string descriptorOf(const std::string &pdf, const std::string &resource)
    {
        const std::string res = a.fontResources();
        // The object number follows "/", the name and a space, hence the skip of name length + 2.
        // stoi stops at the following space.
        const size_t at = res.find("/" + resource + " ");
        if (at == std::string::npos)
            return {};
        const int32_t obj = std::stoi(res.substr(at + resource.size() + 2));
        // The descriptor is taken to be the object right after the font object.
        return streamstest::objectText(pdf, obj + 1);
    }
    int files_ = 0;
};

// A font whose codes 'A' to 'D' map to glyphs 1 to 4 by a delta.
ttfbuild::Spec basicSpec()
{
    ttfbuild::Spec s;
    s.advances = {500, 610, 620, 630, 640};
    // Five advances cover glyphs 0 to 4, and every glyph gets the same box.
    s.glyphs.assign(5, ttfbuild::Glyph{1, 10, -50, 600, 700});
    // A delta of 1 − 'A' sends 'A' (65) to glyph 1 and 'D' (68) to glyph 4. Every other code stays
    // on glyph 0.
    s.segments = {{'A', 'D', int16_t(1 - 'A'), {}}};
    return s;
}

} // namespace

TEST_F(TrueTypeFont, DejaVuSansIsEmbeddedAndUsable)
{
    begin();
    const std::string alias = w.AddFont(kDejaVu);
    // With no alias given, the alias comes from the font's own name.
    EXPECT_EQ(alias, "DejaVuSans");
    EXPECT_EQ(w.ErrNumber(), 0) << w.ErrDescription();
    ASSERT_EQ(a.fontCount(), 1);
    EXPECT_TRUE(a.isTrueType(1));
    EXPECT_EQ(a.baseFont(1), "DejaVuSans");
    // Widths worked out independently from the font's tables (2048 units).
    // 128, 151 and 146 are the euro sign, the em dash and the right single
    // quote of WinAnsi; 129 has no character there and keeps glyph 0.
    struct W {
        int code, width;
    };
    for (const W x : {W{' ', 318}, W{'A', 684}, W{'a', 613}, W{0xE0, 613}, W{0xFF, 592}, W{0x80, 636},
                      W{0x97, 1000}, W{0x92, 318}, W{0x81, 600}, W{0, 600}})
        EXPECT_EQ(a.width(1, x.code), x.width) << x.code;
    EXPECT_EQ(a.descent(1), -236);
    // The height is the ascent plus the descent's magnitude: 928 + 236 = 1164.
    EXPECT_EQ(a.height(1), 928 + 236);

    w.BeginPage();
    w.SetFont(alias, 14);
    EXPECT_EQ(a.fontIndex(), 1);
    // \xE0 is à in WinAnsi, and pdftotext gives it back as the UTF-8 bytes C3 A0.
    w.DrawText(72, 72, "Citt\xE0 di prova");
    const std::string pdf = finish();

    const auto fonts = pdftest::pdffonts(path);
    ASSERT_EQ(fonts.exitCode, 0) << fonts.err;
    EXPECT_NE(fonts.out.find("DejaVuSans"), std::string::npos) << fonts.out;
    EXPECT_EQ(embeddedColumn(fonts.out), "TrueType yes") << fonts.out;
    EXPECT_NE(pdftest::pdftotext(path).find("Citt\xC3\xA0 di prova"), std::string::npos);

    const std::string descriptor = descriptorOf(pdf, "DejaVuSans");
    EXPECT_NE(descriptor.find("/FontName /DejaVuSans /Flags 32 /FontBBox ["), std::string::npos) << descriptor;
    EXPECT_NE(descriptor.find("/MissingWidth 600 /StemV 70 /ItalicAngle 0 /CapHeight 928 /XHeight 464 /Ascent 928 "
                              "/Descent -236 /MaxWidth 1874 /AvgWidth 507"),
              std::string::npos)
        << descriptor;
    EXPECT_NE(descriptor.find("/FontFile2 "), std::string::npos);
    // /Length1 is the length of the embedded font file before any filter, so this value ties the
    // test to the installed DejaVuSans.ttf.
    EXPECT_NE(pdf.find("/Length1 759720\n"), std::string::npos);
}

TEST_F(TrueTypeFont, WinAnsiPunctuationIsWrittenWithItsGlyphWidths)
{
    begin();
    const std::string alias = w.AddFont(kDejaVu);
    w.BeginPage();
    w.SetFont(alias, 14);
    w.DrawText(72, 72, "Prezzo 100 \x80 \x97 l\x92offerta");
    finish();

    // The /Widths array of the font object, as qpdf reads it back.
    const std::string res = a.fontResources();
    const size_t at = res.find("/DejaVuSans ");
    ASSERT_NE(at, std::string::npos) << res;
    // The offset 12 skips "/DejaVuSans " to reach the font's object number.
    const int32_t fontObj = std::stoi(res.substr(at + 12));
    const std::string font = pdftest::qpdfObject(path, fontObj);
    const size_t open = font.find("/Widths [");
    ASSERT_NE(open, std::string::npos) << font;
    // 9 is the length of "/Widths ["; the numbers are read up to the closing bracket.
    std::istringstream numbers(font.substr(open + 9, font.find(']', open) - open - 9));
    std::vector<int> widths;
    for (int v; numbers >> v;)
        widths.push_back(v);
    // 256 entries mean the array covers every code from 0 to 255.
    ASSERT_EQ(widths.size(), 256u) << font;
    EXPECT_EQ(widths[0x80], 636) << "euro sign";
    EXPECT_EQ(widths[0x97], 1000) << "em dash";
    EXPECT_EQ(widths[0x92], 318) << "right single quote";
    EXPECT_EQ(pdftest::qpdfCheck(path).exitCode, 0);
    EXPECT_NE(pdftest::pdftotext(path).find("Prezzo 100 \u20AC \u2014 l\u2019offerta"), std::string::npos);
}

TEST_F(TrueTypeFont, Codes128To159TakeTheGlyphsOfTheirWinAnsiCharacters)
{
    // Glyph 1 at U+0080, glyph 2 (wide, tall) at U+20AC, glyph 3 at U+2014.
    ttfbuild::Spec s;
    s.advances = {500, 610, 620, 630};
    s.glyphs = {{1, 0, 0, 100, 100}, {1, 0, 0, 200, 200}, {1, -40, -60, 900, 950}, {1, 0, 0, 300, 300}};
    // The segments are listed in ascending order of their start code.
    s.segments = {{0x80, 0x80, int16_t(1 - 0x80), {}},
                  {0x2014, 0x2014, int16_t(3 - 0x2014), {}},
                  {0x20AC, 0x20AC, int16_t(uint16_t(2 - 0x20AC)), {}}};
    struct Case {
        const char *alias;
        uint16_t cmapEncoding;
        int32_t encoding;
        int euro, emDash;
        const char *box;
    };
    const Case cases[] = {
        // WinAnsi: the characters of the codes, and their glyphs widen the box.
        {"Ansi", 1, 0, 620, 630, "/FontBBox [-40 -60 900 950]"},
        // MacRoman gives other characters to these codes: the Unicode code
        // points of the same value stand.
        {"Mac", 1, 1, 610, 500, "/FontBBox [0 0 200 200]"},
        // A symbol font's codes are no WinAnsi characters.
        {"Simboli", 0, 0, 610, 500, "/FontBBox [0 0 200 200]"},
    };
    begin();
    for (const Case &c : cases) {
        s.cmapEncoding = c.cmapEncoding;
        add(s, c.alias, true, c.encoding);
        EXPECT_EQ(w.ErrNumber(), 0) << c.alias << " " << w.ErrDescription();
        // For Ansi, code 0x80 is the euro sign and reaches glyph 2 (620). For Mac and Simboli it
        // stands for U+0080, glyph 1 (610). 0x97 then stands for U+0097, which has no glyph, hence
        // 500.
        EXPECT_EQ(a.width(a.fontCount(), 0x80), c.euro) << c.alias;
        EXPECT_EQ(a.width(a.fontCount(), 0x97), c.emDash) << c.alias;
        EXPECT_EQ(a.width(a.fontCount(), 0x81), 500) << c.alias << ": no WinAnsi character, glyph 0";
    }
    const std::string pdf = finish();
    for (const Case &c : cases) {
        // Registrations made with encoding 1 get a MAC prefix on their resource name.
        const std::string resource = std::string(c.encoding == 1 ? "MAC" : "") + c.alias;
        const std::string d = descriptorOf(pdf, resource);
        // The box grows only with the glyphs that codes 0 to 255 reach. Glyph 2, reached only
        // through the euro sign, widens it for Ansi alone.
        EXPECT_NE(d.find(c.box), std::string::npos) << c.alias << d;
    }
}

TEST_F(TrueTypeFont, SameFileTwiceReturnsTheFirstAlias)
{
    begin();
    const std::string first = w.AddFont(kDejaVu, "Corpo");
    const int32_t objects = a.lastObject();
    // The same file returns the alias of its first registration, whatever alias is passed, and
    // nothing is written again.
    EXPECT_EQ(w.AddFont(kDejaVu), "Corpo");
    EXPECT_EQ(w.AddFont(kDejaVu, "Corpo"), "Corpo");
    EXPECT_EQ(a.fontCount(), 1);
    EXPECT_EQ(a.lastObject(), objects) << "nothing written a second time";
    // Other options are another registration.
    EXPECT_EQ(w.AddFont(kDejaVu, "Corpo2", false), "Corpo2");
    EXPECT_EQ(a.fontCount(), 2);
    finish();
}

TEST_F(TrueTypeFont, NotEmbeddedWritesNoFontFile)
{
    begin();
    const std::string alias = w.AddFont(kDejaVu, "Leggero", false);
    // Widths are read even when the file is not embedded.
    EXPECT_EQ(a.width(1, 'A'), 684);
    w.BeginPage();
    w.SetFont(alias, 12);
    w.DrawText(72, 72, "Non incorporato");
    const std::string pdf = finish();
    EXPECT_EQ(pdf.find("/FontFile2"), std::string::npos);
    EXPECT_EQ(pdf.find("/Length1"), std::string::npos);
    const auto fonts = pdftest::pdffonts(path);
    EXPECT_EQ(embeddedColumn(fonts.out), "TrueType no") << fonts.out;
}

TEST_F(TrueTypeFont, MissingFileIsRecordedAndAddsNothing)
{
    begin();
    const std::string missing = dir.file("assente.ttf");
    EXPECT_EQ(w.AddFont(missing), "");
    // Error 53 comes with the AddFont source, and the description ends with " - " followed by the
    // missing path.
    EXPECT_EQ(w.ErrNumber(), 53);
    EXPECT_EQ(w.ErrSource(), "Ostrel.AddFont");
    const std::string desc = w.ErrDescription();
    EXPECT_EQ(desc.substr(desc.size() - missing.size() - 3), " - " + missing);
    EXPECT_EQ(a.fontCount(), 0);
    finish();
}

TEST_F(TrueTypeFont, GlyphsPastTheLastFullMetricTakeItsWidth)
{
    begin();
    ttfbuild::Spec s = basicSpec();
    s.advances = {500, 610, 620}; // glyphs 3 and 4 repeat the last metric
    add(s, "Metriche");
    EXPECT_EQ(w.ErrNumber(), 0) << w.ErrDescription();
    EXPECT_EQ(a.width(1, 'A'), 610);
    EXPECT_EQ(a.width(1, 'B'), 620);
    EXPECT_EQ(a.width(1, 'C'), 620);
    EXPECT_EQ(a.width(1, 'D'), 620);
    EXPECT_EQ(a.width(1, 'E'), 500) << "unmapped codes take glyph 0";
    finish();
}

TEST_F(TrueTypeFont, SymbolFontCodesTakeTheGlyphOfTheirRealCode)
{
    begin();
    ttfbuild::Spec s = basicSpec();
    s.cmapEncoding = 0;
    s.fullName = "Simboli Prova";
    // F041-F044 map to glyphs 1-4: the delta counts from the real codes.
    s.segments = {{0xF041, 0xF044, int16_t(uint16_t(1 - 0xF041)), {}}};
    // With cmapEncoding 0, code 'A' (0x41) is looked up as 0xF041, so it reaches glyph 1 (610),
    // and 'D' reaches glyph 4 (640).
    const std::string alias = add(s);
    // The alias keeps the full name with its space dropped.
    EXPECT_EQ(alias, "SimboliProva") << "the name comes from the symbol record";
    EXPECT_EQ(w.ErrNumber(), 0) << w.ErrDescription();
    EXPECT_EQ(a.width(1, 'A'), 610);
    EXPECT_EQ(a.width(1, 'D'), 640);
    const std::string pdf = finish();
    // Flags 4 is the Symbolic bit of the PDF font flags, where the ordinary fonts here get 32,
    // Nonsymbolic.
    EXPECT_NE(descriptorOf(pdf, alias).find("/Flags 4 "), std::string::npos);
}

TEST_F(TrueTypeFont, RangeOffsetsAndHighCodeSegments)
{
    begin();
    ttfbuild::Spec s = basicSpec();
    // 'a'-'c' through the glyph array (plus the segment's delta), then a
    // segment far above 255 that must not fold onto the low codes.
    s.segments = {{'a', 'c', 1, {1, 2, 0}}, {0x2010, 0x2014, int16_t(uint16_t(3 - 0x2010)), {}}};
    add(s, "Intervalli");
    EXPECT_EQ(a.width(1, 'a'), 620); // glyph 1 + 1
    EXPECT_EQ(a.width(1, 'b'), 630); // glyph 2 + 1
    EXPECT_EQ(a.width(1, 'c'), 500); // 0 stays the missing glyph
    for (int c = 0x10; c <= 0x14; ++c)
        EXPECT_EQ(a.width(1, c), 500) << c;
    finish();
}

TEST_F(TrueTypeFont, GlyphNumbersPast8191AreRead)
{
    begin();
    ttfbuild::Spec s;
    s.advances.assign(9001, 400);
    s.advances[9000] = 777;
    s.glyphs.assign(9001, ttfbuild::Glyph{1, 0, 0, 500, 500});
    s.glyphs[9000] = ttfbuild::Glyph{1, -20, -300, 900, 1200};
    // locFormat 1 writes 32-bit glyph offsets in the location table.
    s.locFormat = 1;
    // The delta sends 'Z' to glyph 9000, whose advance is 777.
    s.segments = {{'Z', 'Z', int16_t(9000 - 'Z'), {}}};
    const std::string alias = add(s, "Molti");
    EXPECT_EQ(w.ErrNumber(), 0) << w.ErrDescription();
    EXPECT_EQ(a.width(1, 'Z'), 777);
    const std::string pdf = finish();
    // Glyph 0's 500 × 500 box fits inside glyph 9000's box, so the font box equals glyph 9000's.
    EXPECT_NE(descriptorOf(pdf, alias).find("/FontBBox [-20 -300 900 1200]"), std::string::npos);
}

TEST_F(TrueTypeFont, DescriptorFlagsStyleAndBox)
{
    struct Case {
        const char *name;
        uint16_t weight;
        int32_t italic;
        uint32_t fixed;
        const char *baseFont;
        const char *flags;
        const char *stemAndAngle;
    };
    const Case cases[] = {
        {"Regular", 400, 0, 0, "Regular", "/Flags 32 ", "/StemV 70 /ItalicAngle 0 "},
        {"Grassetto", 700, 0, 0, "Grassetto,Bold", "/Flags 32 ", "/StemV 120 /ItalicAngle 0 "},
        {"Corsivo", 400, -12 * 65536, 0, "Corsivo,Italic", "/Flags 96 ", "/StemV 70 /ItalicAngle -12 "},
        {"Entrambi", 600, int32_t(-16.333 * 65536), 0, "Entrambi,BoldItalic", "/Flags 96 ",
         "/StemV 120 /ItalicAngle -16.33 "},
        {"Fisso", 500, 0, 1, "Fisso", "/Flags 33 ", "/StemV 70 /ItalicAngle 0 "},
    };
    begin();
    std::string pdfNames;
    // Weights 600 and 700 give ",Bold" and StemV 120, while 400 and 500 give 70. A nonzero italic
    // angle, a 16.16 fixed value, adds ",Italic" and 64 to the flags, and is written with at most
    // two decimals (−16.333 becomes −16.33). Fixed pitch adds 1.
    for (const Case &c : cases) {
        ttfbuild::Spec s = basicSpec();
        s.fullName = c.name;
        s.weight = c.weight;
        s.italicAngle = c.italic;
        s.fixedPitch = c.fixed;
        // Glyph 2 is composite: its box is left out; the box keeps 0,0.
        s.glyphs = {{1, 10, 20, 600, 700}, {1, 30, 40, 800, 900}, {-1, -500, -500, 5000, 5000}, {1, 0, 0, 0, 0},
                    {1, 0, 0, 0, 0}};
        add(s);
        EXPECT_EQ(w.ErrNumber(), 0) << c.name;
        EXPECT_EQ(a.baseFont(a.fontCount()), c.baseFont);
    }
    const std::string pdf = finish();
    for (const Case &c : cases) {
        // No alias was passed, so each full name is also the resource name the descriptor is found
        // by.
        const std::string d = descriptorOf(pdf, c.name);
        EXPECT_NE(d.find(c.flags), std::string::npos) << c.name << d;
        EXPECT_NE(d.find(c.stemAndAngle), std::string::npos) << c.name << d;
        EXPECT_NE(d.find("/FontBBox [0 0 800 900]"), std::string::npos) << c.name << d;
        EXPECT_NE(d.find("/CapHeight 800 /XHeight 400 /Ascent 800 /Descent -200 /MaxWidth 1000 /AvgWidth 500"),
                  std::string::npos)
            << c.name << d;
    }
}

TEST_F(TrueTypeFont, NamesFromTheFileAreWrittenAsPdfNames)
{
    begin();
    ttfbuild::Spec s = basicSpec();
    s.fullName = "Prova (Font)/#1";
    const std::string alias = add(s);
    // The alias keeps every character of the full name and drops only the space.
    EXPECT_EQ(alias, "Prova(Font)/#1");
    // In the PDF name, each delimiter and # becomes # and two hex digits: ( is 28, ) is 29, / is
    // 2F and # is 23.
    EXPECT_EQ(a.baseFont(1), "Prova#28Font#29#2F#231");
    w.BeginPage();
    w.SetFont(alias, 12);
    EXPECT_EQ(a.fontIndex(), 1) << "SetFont finds it by its own name";
    w.DrawText(72, 72, "ABCD");
    const std::string pdf = finish();
    EXPECT_NE(pdf.find("/Name /Prova#28Font#29#2F#231 /BaseFont /Prova#28Font#29#2F#231 "), std::string::npos);
}

TEST_F(TrueTypeFont, MacRomanRegistrationIsSelectedWithEncoding1)
{
    begin();
    const std::string alias = add(basicSpec(), "Mac", true, 1);
    EXPECT_EQ(alias, "Mac");
    w.BeginPage();
    // SetFont's fourth argument 1 picks the MacRoman registration, whose resource is MAC plus the
    // alias.
    w.SetFont("Mac", 12, 0, 1);
    EXPECT_EQ(a.fontIndex(), 1);
    EXPECT_EQ(a.fontResource(), "MACMac");
    w.DrawText(72, 72, "ABCD");
    const std::string pdf = finish();
    EXPECT_NE(pdf.find("/BaseEncoding /MacRomanEncoding"), std::string::npos);
}

TEST_F(TrueTypeFont, DamagedFilesAreRecordedAndStillGiveAnEntry)
{
    begin();
    // unitsPerEm 0: division by zero, every scaled value 0.
    ttfbuild::Spec zero = basicSpec();
    zero.unitsPerEm = 0;
    add(zero, "Zero");
    EXPECT_EQ(w.ErrNumber(), 11);
    EXPECT_EQ(w.ErrSource(), "Ostrel.AddFont");
    EXPECT_EQ(a.width(1, 'A'), 0);
    EXPECT_EQ(a.height(1), 0);

    // A file cut short: reads past its end fail with error 9.
    const std::string cut = dir.file("cut.ttf");
    pdftest::writeFile(cut, pdftest::readFile(kDejaVu).substr(0, 200));
    // A damaged file still returns its alias and adds an entry, with the error recorded.
    EXPECT_EQ(w.AddFont(cut, "Tagliato"), "Tagliato");
    EXPECT_EQ(w.ErrNumber(), 9);
    EXPECT_EQ(a.fontCount(), 2);

    // Not a font at all.
    const std::string text = dir.file("text.ttf");
    pdftest::writeFile(text, "questo non \xE8 un font");
    EXPECT_EQ(w.AddFont(text, "Testo"), "Testo");
    EXPECT_NE(w.ErrNumber(), 0);
    EXPECT_EQ(a.fontCount(), 3);
    finish();
}

TEST(GetBigEndian, SignedAndUnsignedReads)
{
    const std::string ff("\xFF\xFF\xFF\xFF", 4);
    const std::string mixed("\x12\x34\x80\x00", 4);
    struct Case {
        const std::string *bytes;
        int64_t offset;
        int size;
        bool isUnsigned;
        int32_t expected;
    };
    // Reads size bytes big-endian from offset. Signed reads extend the top bit of those bytes (FF
    // FF gives −1, 80 00 gives −32768); unsigned reads do not (65535, 32768).
    for (const Case c : {Case{&ff, 0, 4, false, -1}, Case{&ff, 0, 2, false, -1}, Case{&ff, 0, 2, true, 65535},
                         Case{&mixed, 0, 4, false, 0x12348000}, Case{&mixed, 2, 2, false, -32768},
                         Case{&mixed, 2, 2, true, 32768}, Case{&mixed, 0, 4, true, 0x12348000}})
        EXPECT_EQ(OstrelStreamsTestAccess::getBigEndian(*c.bytes, c.offset, c.size, c.isUnsigned), c.expected);

    // Returns the error number thrown, or 0 when the read succeeds.
    auto errorOf = [](const std::string &b, int64_t off, int size, bool u) {
        try {
            OstrelStreamsTestAccess::getBigEndian(b, off, size, u);
        } catch (const OstrelError &e) {
            return e.number();
        }
        return 0;
    };
    // Four FF bytes read unsigned exceed int32_t and give error 6. Reads that start before 0 or
    // run past the end give error 9.
    EXPECT_EQ(errorOf(ff, 0, 4, true), 6);
    EXPECT_EQ(errorOf(ff, 1, 4, false), 9);
    EXPECT_EQ(errorOf(ff, -1, 2, false), 9);
    EXPECT_EQ(errorOf(ff, 3, 2, false), 9);
}
