// Document properties and their XMP packet, viewer preferences, page
// rotation and transitions, page labels, scripts and the outline of the
// document-title entry.
#include "pdf/core/ostrel.h"
#include "pdf/support/ostrel_access.h"
#include "pdf/support/pdftools.h"
#include "platform/cp1252.h"

#include <gtest/gtest.h>

using vel::Ostrel;
using vel::OstrelTestAccess;

namespace {

// Each test gets a fresh temporary folder and a writer whose document SetUp has already opened.
// Members are built in declaration order, so `dir` must come before `path`, which is computed from
// it, and `w` must come before `a`, which binds to it.
class OstrelPropertiesTest : public ::testing::Test {
protected:
    pdftest::TempDir dir;
    std::string path = dir.file("props.pdf");
    Ostrel w;
    OstrelTestAccess a{w};

    // SetUp opens the document, so every test body writes into an open document. A test that reads
    // the output ends it through finish().
    void SetUp() override { w.BeginDoc(path); }

    // Ends the document and runs qpdf's check on the result. The check uses EXPECT, not ASSERT, so
    // a structural failure is reported but the caller's content assertions still run on the
    // returned bytes.
    std::string finish()
    {
        w.EndDoc();
        auto check = pdftest::qpdfCheck(path);
        EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
        return pdftest::readFile(path);
    }

    // The catalog: the object whose first line starts "<< /Type /Catalog".
    static std::string catalog(const std::string &file)
    {
        // The slice runs from the catalog dictionary to the next "endobj". If the catalog is
        // absent, p is npos and substr throws std::out_of_range instead of returning text.
        size_t p = file.find("<< /Type /Catalog");
        return file.substr(p, file.find("endobj", p) - p);
    }

    // The metadata stream's data.
    static std::string packet(const std::string &file)
    {
        size_t p = file.find("<?xpacket begin=");
        size_t e = file.find("<?xpacket end='r'?>", p);
        // The 19 added to e is the length of "<?xpacket end='r'?>", so the slice includes the
        // closing instruction.
        return file.substr(p, e + 19 - p);
    }
};

} // namespace

// With no property set, the catalog ends with an empty ViewerPreferences entry and has no
// PageMode, PageLayout or Outlines. The title falls back to "(senza titolo)".
TEST_F(OstrelPropertiesTest, DefaultsOfAProgramDocument)
{
    const std::string file = finish();
    const std::string cat = catalog(file);
    EXPECT_NE(cat.find("\n/ViewerPreferences <<  >>\n>>\n"), std::string::npos) << cat;
    EXPECT_EQ(cat.find("/PageMode"), std::string::npos);
    EXPECT_EQ(cat.find("/PageLayout"), std::string::npos);
    EXPECT_EQ(cat.find("/Outlines"), std::string::npos);
    // In the information dictionary the parentheses of the fallback title are escaped as \( and
    // \), and each entry ends with a CR. The packet below carries the same title unescaped.
    EXPECT_NE(file.find("/Title (\\(senza titolo\\))\r"), std::string::npos);
    EXPECT_NE(file.find("/Subject ()\r/Keywords ()\r>>"), std::string::npos);
    const std::string xmp = packet(file);
    EXPECT_NE(xmp.find("<pdf:Title>(senza titolo)</pdf:Title>"), std::string::npos);
    EXPECT_NE(xmp.find("<dc:title>(senza titolo)</dc:title>"), std::string::npos);
}

TEST_F(OstrelPropertiesTest, SetDocPropertyKeepsEmptyNames)
{
    // The first call fills every field. The second passes only a title.
    w.SetDocProperty("Tutto", "Oggetto", "Autore", "Creatore", "Produttore", "chiavi");
    w.SetDocProperty("Solo titolo");
    const std::string file = finish();
    // pdfinfo pads each label so that values start after 17 columns. That is why the expected
    // lines carry runs of spaces.
    auto info = pdftest::pdfinfo(path).out;
    EXPECT_NE(info.find("Title:           Solo titolo"), std::string::npos) << info;
    EXPECT_NE(info.find("Author:          Autore"), std::string::npos);
    EXPECT_NE(info.find("Creator:         Creatore"), std::string::npos);
    EXPECT_NE(info.find("Producer:        Produttore"), std::string::npos);
    // After the one-argument call, Subject and Keywords are written empty, while Author, Creator
    // and Producer keep the values of the first call.
    EXPECT_NE(file.find("/Subject ()\r/Keywords ()"), std::string::npos);
}

// Reserved characters become entities, the packet is UTF-8, and its byte
// count is the packet's real length.
TEST_F(OstrelPropertiesTest, XmpPacketIsWellFormedUtf8WithItsByteCount)
{
    // fromUtf8 gives Windows-1252 bytes, the form SetDocProperty takes here. The subject holds the
    // control byte 0x01, which the packet drops (see the Subject check below).
    w.SetDocProperty(vel::cp1252::fromUtf8("Rossi & Figli <S.r.l.> \"più\" €"),
                     vel::cp1252::fromUtf8("oggetto\x01 con controllo"));
    // The packet is built through the test access before EndDoc, so its text can be checked
    // without locating it in the file.
    const std::string xmp = a.buildXmpMetadata();
    EXPECT_NE(xmp.find("<pdf:Title>Rossi &amp; Figli &lt;S.r.l.&gt; \"più\" €</pdf:Title>"),
              std::string::npos)
        << xmp;
    EXPECT_NE(xmp.find("<pdf:Subject>oggetto con controllo</pdf:Subject>"), std::string::npos);
    const std::string head = "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d' bytes='";
    // rfind(head, 0) == 0 holds only when the packet starts with head.
    ASSERT_EQ(xmp.rfind(head, 0), 0u);
    // stoul reads the digits after head and stops at the closing quote.
    const size_t count = std::stoul(xmp.substr(head.size()));
    EXPECT_EQ(count, xmp.size());
    // The body (lines 2 to 35 with their CRs) plus 64 for a four-digit count.
    const size_t body = xmp.size() - xmp.find('\r') - 1;
    // The 64 is the first line: the 56 characters of head, four digits, "'?>" and a CR.
    EXPECT_EQ(count, body + 64);
    // The last 20 bytes are a CR followed by the 19-byte end instruction.
    EXPECT_EQ(xmp.substr(xmp.size() - 20), "\r<?xpacket end='r'?>");

    const std::string file = finish();
    EXPECT_NE(file.find(packet(file)), std::string::npos);
    // pdfinfo -meta prints the metadata stream as stored, so the entity must survive in the file.
    auto meta = pdftest::runTool({"pdfinfo", "-meta", path});
    EXPECT_NE(meta.out.find("Rossi &amp; Figli"), std::string::npos) << meta.out << meta.err;
}

// A property is handed to the writer as Windows-1252 bytes when every
// letter has one, byte for byte as before, else as a UTF-16BE text string.
TEST(OstrelPropertyText, Windows1252WhenItFitsElseUtf16)
{
    // A description printed on failure, the UTF-8 input, and the bytes PropertyText must return.
    struct Caso {
        const char *cosa;
        std::string utf8, byte;
    };
    // Non-Windows-1252 inputs become FE FF followed by UTF-16BE code units. For example, Ș
    // (U+0218) plus A gives 02 18 00 41. The emoji needs the surrogate pair D83D DE00. þÿ fits the
    // code page, but as the bytes FE FF it would look like a byte-order mark, so it is encoded as
    // UTF-16 instead.
    const Caso casi[] = {
        {"empty", "", ""},
        {"the code page's letters", "AGENZIA CITTÀ D'ORO € Œ “x” (1)",
         vel::cp1252::fromUtf8("AGENZIA CITTÀ D'ORO € Œ “x” (1)")},
        {"Ș", "ȘA", std::string("\xFE\xFF\x02\x18\0A", 6)},
        {"Ł, in PDFDocEncoding but not in the code page", "Ł", std::string("\xFE\xFF\x01\x41", 4)},
        {"张", "张", std::string("\xFE\xFF\x5F\x20", 4)},
        {"past U+FFFF", "😀", std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6)},
        {"þÿ would read as the byte-order mark", "þÿ", std::string("\xFE\xFF\0\xFE\0\xFF", 6)},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(Ostrel::PropertyText(c.utf8), c.byte) << c.cosa;
}

// Letters outside Windows-1252 reach the information and the metadata packet
// whole, never "?", in plain and in protected files. Their UTF-16 strings
// escape the bytes 28, 29, 5C, 0D and 0A of letters such as Ĩ, ĩ, Ŝ, č and
// Ċ, which a reader would otherwise take for delimiters or line ends.
TEST(OstrelPropertyText, LettersOutsideTheCodePageKeepEveryLetter)
{
    // The title holds a literal backslash and parentheses besides letters whose UTF-16 code units
    // contain delimiter bytes. Both kinds must come out escaped.
    const std::string titolo = "ȘTEFĂNESCU (Ĩĩ) Ŝ\\č Ċ 张 😀";
    // The author combines letters outside the code page with XML-reserved characters. This checks
    // UTF-16 encoding and entity escaping together.
    const std::string autore = "ŁÓDŹ & Figli <S.r.l.>";
    // -1 skips SetProtection and 0 calls it, so the same checks run on a plain and a protected
    // file.
    for (int protezione : {-1, 0}) {
        SCOPED_TRACE(protezione);
        pdftest::TempDir dir;
        const std::string path = dir.file("lettere.pdf");
        // The agency as a print run's documents take it.
        Ostrel::setDefaults(Ostrel::PropertyText(autore), "05/03/2021");
        {
            // The inner block ends the writer's lifetime before the defaults are cleared and the
            // file is read.
            Ostrel w;
            w.BeginDoc(path);
            if (protezione >= 0)
                w.SetProtection(protezione, "proprietario");
            w.SetDocProperty(Ostrel::PropertyText(titolo), Ostrel::PropertyText("oggetto Ș"));
            w.EndDoc();
        }
        // setDefaults is shared by every writer built afterwards. Clearing it keeps later tests
        // from inheriting this author.
        Ostrel::setDefaults({}, {});
        const auto check = pdftest::qpdfCheck(path);
        EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
        // The leading newline lets the first line of pdfinfo's output match the "\n"-prefixed
        // pattern like every other line.
        const std::string info = "\n" + pdftest::pdfinfo(path).out;
        // Creator and Producer are also expected to show the author, so the default set at 141
        // reaches all three entries.
        for (const auto &[nome, valore] : {std::pair<std::string, std::string>{"Title", titolo},
                                          {"Subject", "oggetto Ș"},
                                          {"Author", autore},
                                          {"Creator", autore},
                                          {"Producer", autore}})
            EXPECT_NE(info.find("\n" + nome + ":" + std::string(16 - nome.size(), ' ') + valore + "\n"),
                      std::string::npos)
                << nome << "\n" << info;
        // No '?' anywhere in the output means no letter was replaced during conversion.
        EXPECT_EQ(info.find('?'), std::string::npos) << info;
        if (protezione < 0) {
            const std::string meta = pdftest::runTool({"pdfinfo", "-meta", path}).out;
            EXPECT_NE(meta.find("<pdf:Title>" + titolo + "</pdf:Title>"), std::string::npos) << meta;
            EXPECT_NE(meta.find("<pdf:Author>ŁÓDŹ &amp; Figli &lt;S.r.l.&gt;</pdf:Author>"), std::string::npos)
                << meta;
            EXPECT_NE(meta.find("<dc:creator>ŁÓDŹ &amp; Figli &lt;S.r.l.&gt;</dc:creator>"), std::string::npos)
                << meta;
            const std::string file = pdftest::readFile(path);
            const std::size_t inizio = file.find("<?xpacket begin=");
            // This repeats the fixture's packet() slicing, which a plain TEST cannot call.
            const std::string xmp = file.substr(inizio, file.find("<?xpacket end='r'?>", inizio) + 19 - inizio);
            // The count must equal the packet's UTF-8 byte size, which exceeds its letter count
            // because of the multibyte letters.
            EXPECT_EQ(std::stoul(xmp.substr(xmp.find("bytes='") + 7)), xmp.size());
        }
    }
}

// Properties long enough to pass 32,767 characters must not overflow the
// count: the count widens with them.
TEST_F(OstrelPropertiesTest, LongPropertiesKeepAnExactCount)
{
    // The title appears in both pdf:Title and dc:title, so the packet passes 80,000 bytes and its
    // count needs five digits.
    w.SetDocProperty(std::string(40000, 'x'), std::string(30000, 'y'));
    const std::string xmp = a.buildXmpMetadata();
    const std::string head = "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d' bytes='";
    EXPECT_EQ(std::stoul(xmp.substr(head.size())), xmp.size());
    // finish() also requires the file with these long strings to pass qpdf's check.
    finish();
}

TEST_F(OstrelPropertiesTest, ViewerPreferencesAndLayout)
{
    // Three flags are combined. The catalog must show OneColumn layout plus HideMenubar and
    // CenterWindow, in that order.
    w.SetViewerPreferences(8192 + 16 + 256);
    const std::string cat = catalog(finish());
    EXPECT_NE(cat.find("\n/PageLayout /OneColumn\n/ViewerPreferences << /HideMenubar true "
                       "/CenterWindow true  >>\n>>\n"),
              std::string::npos)
        << cat;
}

TEST_F(OstrelPropertiesTest, PageModes)
{
    // Each case gives the flags, the PageMode line expected ("" for none), and the minor version
    // digit expected in the header.
    struct {
        int32_t flags;
        const char *line;  // "" for none
        char version;
    } cases[] = {{1, "/PageMode /FullScreen", '3'}, {2, "", '3'},
                 {4, "/PageMode /UseThumbs", '3'},  {8, "/PageMode /UseOC", '5'},
                 {128, "", '4'},                    {3, "", '3'}};
    for (auto c : cases) {
        // Each case uses its own writer on the same path, overwriting the previous file.
        Ostrel v;
        const std::string p = dir.file("mode.pdf");
        v.BeginDoc(p);
        v.SetViewerPreferences(c.flags);
        v.EndDoc();
        const std::string file = pdftest::readFile(p);
        const std::string cat = catalog(file);
        if (*c.line)
            EXPECT_NE(cat.find(std::string("\n") + c.line + "\n"), std::string::npos) << c.flags;
        else
            EXPECT_EQ(cat.find("/PageMode"), std::string::npos) << c.flags;
        // Byte 7 is the digit after "%PDF-1.".
        EXPECT_EQ(file[7], c.version) << c.flags;
        EXPECT_EQ(pdftest::qpdfCheck(p).exitCode, 0);
    }
    // This closes and checks the fixture's own document, which SetUp opened and the loop never
    // used.
    finish();
}

TEST_F(OstrelPropertiesTest, OutlinesWithBookmarks)
{
    w.SetViewerPreferences(2);
    w.BeginPage();
    // A new writer already holds the title entry as bookmark 1 (see AbortMakesTheTitleBookmark),
    // so this one is reported as "@2".
    EXPECT_EQ(w.AddBookmark("Capitolo", 1), "@2");
    const std::string file = finish();
    const std::string cat = catalog(file);
    EXPECT_NE(cat.find("/Outlines "), std::string::npos);
    EXPECT_NE(cat.find("\n/PageMode /UseOutlines\n"), std::string::npos);
    auto json = pdftest::runTool({"qpdf", "--json", "--json-key=outlines", path}).out;
    EXPECT_NE(json.find("Capitolo"), std::string::npos) << json;
}

TEST_F(OstrelPropertiesTest, RotationAndTransitions)
{
    // Set with no page open, view 1 becomes the default rotation of 270 for later pages. Set on
    // the open page, view 2 gives that page alone 180.
    w.SetPageView(1); // every later page
    // Code 13 with duration 3 and 1.5 is written as /Dur 3 and a Dissolve transition with /D 1.5.
    // Code 0 at 246 removes it from the second page only.
    w.SetPageTransition(13, 3, 1.5f);
    w.BeginPage();
    w.BeginPage();
    w.SetPageView(2); // this page only
    w.SetPageTransition(0);
    w.BeginPage();
    const std::string file = finish();
    // Each page is cut from its dictionary start to the next one. The third runs to its endobj.
    size_t first = file.find("<< /Type /Page ");
    size_t second = file.find("<< /Type /Page ", first + 1);
    size_t third = file.find("<< /Type /Page ", second + 1);
    const std::string p1 = file.substr(first, second - first);
    const std::string p2 = file.substr(second, third - second);
    const std::string p3 = file.substr(third, file.find("endobj", third) - third);
    EXPECT_NE(p1.find("/Rotate 270\r"), std::string::npos);
    EXPECT_NE(p1.find("/Resources 2 0 R\r/Dur 3 /Trans << /Type /Trans /D 1.5 /S /Dissolve >> >>"),
              std::string::npos)
        << p1;
    EXPECT_NE(p2.find("/Rotate 180\r"), std::string::npos);
    EXPECT_EQ(p2.find("/Trans"), std::string::npos);
    EXPECT_NE(p3.find("/Rotate 270\r"), std::string::npos);
    EXPECT_NE(p3.find("/Trans"), std::string::npos);
}

// A code out of range gives no transition instead of an unclosed dictionary.
TEST_F(OstrelPropertiesTest, TransitionCodeOutOfRange)
{
    // Codes outside 0 to 17 clear the default transition instead of writing a partial dictionary.
    for (int code : {-1, 18, 1000}) {
        w.SetPageTransition(code);
        EXPECT_EQ(a.defaultTransition(), "") << code;
    }
    w.SetPageTransition(17);
    // With no duration given, /D is 1. Note the trailing space in the stored text.
    EXPECT_EQ(a.defaultTransition(), "<< /Type /Trans /D 1 /S /R >> ");
    // An out-of-range code after the valid 17 also clears the default, so the page gets no /Trans.
    w.SetPageTransition(99);
    w.BeginPage();
    const std::string file = finish();
    EXPECT_EQ(file.find("/Trans"), std::string::npos);
}

TEST_F(OstrelPropertiesTest, PageLabels)
{
    for (int i = 0; i < 3; ++i)
        w.BeginPage();
    // Pages 0 to 2 are closed, so the labels set next apply to the following page, index 3.
    w.EndPage();
    w.SetLabel(2, "A-", 5);
    // Style 0 adds no range and leaves the range already set at index 3. Style 2 is written as /R
    // with prefix and start, and style 1 as /D.
    w.SetLabel(0, "ignored");
    w.BeginPage();
    w.BeginPage();
    w.SetLabel(1); // the open page, index 4
    const std::string cat = catalog(finish());
    EXPECT_NE(cat.find("/PageLabels << /Nums [ 3 <<  /S /R /P (A-) /St 5 >> 4 <<  /S /D >>  ] >>"),
              std::string::npos)
        << cat;
}

TEST_F(OstrelPropertiesTest, Scripts)
{
    w.OnDocEvent(0, "perso();"); // before the page: lost
    w.BeginPage();
    w.OnDocEvent(0, "apri();");
    w.OnDocEvent(1, "chiudi();");
    w.OnDocEvent(2, "inizio();");
    // Two texts for event 8 are written back to back in a single stream, with no separator.
    w.OnDocEvent(8, "var a = 1;");
    w.OnDocEvent(8, "var b = 2;");
    w.OnDocEvent(4, "stampa();");
    // Code 9 produces nothing in the file.
    w.OnDocEvent(9, "nulla();");
    const std::string file = finish();
    EXPECT_EQ(file.find("perso"), std::string::npos);
    EXPECT_NE(file.find("stream\nvar a = 1;var b = 2;\nendstream"), std::string::npos);
    EXPECT_NE(file.find("(globalscript) << /S /JavaScript /JS "), std::string::npos);
    EXPECT_NE(file.find("\n/AA << /O << /Type /Action /S /JavaScript /JS "), std::string::npos);
    EXPECT_NE(file.find(" /WP << /Type /Action /S /JavaScript /JS "), std::string::npos);
    EXPECT_NE(file.find("/OpenAction << /S /JavaScript /JS "), std::string::npos);
    EXPECT_EQ(file.find("nulla"), std::string::npos);
    EXPECT_EQ(file.substr(0, 8), "%PDF-1.4"); // will-print needs 1.4
}
