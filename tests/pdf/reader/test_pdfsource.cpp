// The PDF reader on small files built byte by byte: the parse procedures,
// cross-reference sections and their /Prev chains, objects and streams, the
// page tree, page import preparation and object copying, including the
// malformed cases that must end with an error or an empty result, never a
// loop or a read outside the file.
#include "pdf/resources/reader/inflate.h"
#include "pdf/resources/reader/pdfreader.h"
#include "pdf/support/pdftools.h"
#include "pdfbuild.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include <map>
#include <string>
#include <vector>

namespace {

using pdftest::MemFile;
using pdftest::PdfBuild;
using vel::pdf::CopyPlan;
using vel::pdf::ObjectWriter;
using vel::pdf::PdfReader;
using vel::pdf::ReaderError;
using vel::pdf::SourcePdfRecord;

// Records the objects written into an output document whose next free
// number starts at `next`.
struct RecordingWriter : ObjectWriter {
    // Numbers are handed out consecutively from `first`; the default of 4 is used where the
    // starting number does not matter.
    explicit RecordingWriter(int32_t first = 4) : next(first) {}
    // Reports the number the next write will get without taking it.
    int32_t nextObjectNumber() const override { return next; }
    int32_t writeObject(const std::string &text, const std::string *stream) override
    {
        // A null stream pointer records a plain object; otherwise the stream bytes are copied.
        objects[next] = {text, stream ? *stream : std::string(), stream != nullptr};
        return next++;
    }
    struct Written {
        std::string text;
        std::string stream;
        bool isStream;
    };
    int32_t next;
    std::map<int32_t, Written> objects;
};

// A reader over a built file, with its cross-reference tables read.
struct Opened {
    // Members are built in declaration order: the MemFile and the record exist before the reader
    // takes them, and `errors` exists before the constructor body reads the file. Reordering the
    // fields would break this.
    explicit Opened(const std::string &bytes) : file(bytes), reader(source, file.file)
    {
        // The callback collects each problem's message; tests look at `errors` instead of catching
        // exceptions.
        reader.ReadSource([this](const std::exception &e) { errors.push_back(e.what()); });
    }
    MemFile file;
    SourcePdfRecord source;
    PdfReader reader;
    std::vector<std::string> errors;
};

// A one-page document: catalog 1, pages 2, page 3 with content 4 and font 5.
PdfBuild onePage(const std::string &pageExtra = " /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >>")
{
    // No cross-reference section yet, so callers can add objects and updates before calling
    // section().
    PdfBuild b;
    b.obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 595 842] >>");
    b.obj(3, "<< /Type /Page /Parent 2 0 R" + pageExtra + " >>");
    b.stream(4, "BT /F1 12 Tf 72 720 Td (Hi) Tj ET");
    b.obj(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    return b;
}

// A one-page document with its cross-reference section.
std::string onePageFile()
{
    PdfBuild b = onePage();
    // /Size 6 covers objects 0 to 5.
    b.section("/Size 6 /Root 1 0 R");
    return b.data;
}

// ---- parse procedures ----------------------------------------------------

TEST(PdfReaderParse, FindKeyMatchesWholeKeysOfTheDictionaryOnly)
{
    Opened o(onePageFile());
    PdfReader &r = o.reader;
    const struct {
        const char *text;
        const char *key;
        const char *valueAfter; // ParseValue(false) behind the key; null: not found
    } cases[] = {
        {"<< /Subtype /Type1 /Type /Font >>", "Type", "/Font"},
        {"<< /Font << /F1 << /Type /Font >> >> /Type /Page >>", "Type", "/Page"},
        {"<< /Length1 5000 /Length 300 >>", "Length", "300"},
        {"<< /Title (/Type /Fake) /Type /Page >>", "Type", "/Page"},
        {"<< /Kids [ /Type ] >>", "Type", nullptr},
        {"<< /Type1 /X >>", "Type", nullptr},
        {"trailer\n<< /Size 6 /Root 1 0 R >>", "Root", "1 0 R"},
        {"<< /Group << /Type /Group /S /Transparency >> /Type /Page >>", "Type", "/Page"},
        {"<< /A 1 % a comment with /Type\n /B 2 >>", "Type", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // FindKey searches the text set here, and ParseValue then reads the value behind the key
        // that was found.
        r.SetParseText(c.text);
        const bool found = r.FindKey(c.key);
        // The cases show that keys inside nested dictionaries, arrays, strings and comments are
        // not matched, and neither are longer names such as /Type1 or /Length1.
        ASSERT_EQ(found, c.valueAfter != nullptr);
        if (found) {
            EXPECT_EQ(r.ParseValue(false), c.valueAfter);
        }
    }
}

TEST(PdfReaderParse, ParseValueByFirstCharacter)
{
    Opened o(onePageFile());
    PdfReader &r = o.reader;
    const struct {
        const char *text;
        bool deref;
        std::string expected;
    } cases[] = {
        {"/FlateDecode>>", false, "/FlateDecode"},
        {"[ 0 0\r\n  595   842 ]", false, "[ 0 0 595 842 ]"},
        {"(a \\(b and \\\\ c\\n)", false, "a (b and \\ c\\n"},
        {"(balanced (inner) text)", false, "balanced (inner) text"},
        {"<41 62\n63>", false, "Abc"},
        {"<FEFF00410042>", false, "AB"},
        {"5 0 R", false, "5 0 R"},
        {"5 0 R", true, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
        {"12.5", false, "12"},
        {"13.5", false, "14"},
        {"-3", false, ""},
        {"true", false, ""},
        {"<< /A (x\ny) >>", false, "<< /A (x\ny) >>"},
        {"99 0 R", true, "null"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        r.SetParseText(c.text);
        EXPECT_EQ(r.ParseValue(c.deref), c.expected);
    }
}

TEST(PdfReaderParse, ReferenceArraysSkipWhatIsNotAReference)
{
    Opened o(onePageFile());
    PdfReader &r = o.reader;
    const struct {
        const char *text;
        std::vector<int32_t> expected;
    } cases[] = {
        {"[4 0 R 5 0 R]", {4, 5}},
        {"[4 0 R /Name (6 0 R) 7 0 R [8 0 R] 9 0 R]", {4, 7, 8, 9}},
        {"[1 2 3]", {}},
        {"3 0 R", {3}},
        {"[]", {}},
        {"[4 0 R", {4}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<int32_t> refs;
        r.SetParseText(c.text);
        r.ParseRefArray(refs);
        EXPECT_EQ(refs, c.expected);
    }
    std::vector<int32_t> refs;
    // Unlike ParseRefArray on "3 0 R", GetRefArray gives nothing for a lone reference.
    r.GetRefArray("4 0 R", refs);
    EXPECT_TRUE(refs.empty()) << "a single reference is not an array";
}

// ---- cross-reference sections --------------------------------------------

TEST(PdfReaderXref, SubsectionsFillExactlyTheirObjects)
{
    PdfBuild b;
    for (int n = 1; n <= 5; ++n)
        b.obj(n, "<< /N " + std::to_string(n) + " >>");
    b.obj(15, "(fifteen)");
    b.obj(16, "(sixteen)");
    // The section lists objects 0-5 and 15-16 as two subsections; /Size 40 runs far past the last
    // listed object.
    b.section("/Size 40 /Root 1 0 R");
    Opened o(b.data);
    std::vector<int32_t> listed;
    // The free entry of object 0 has offset 0, so offset > 0 leaves only the objects in use.
    for (const auto &[n, offset] : o.source.XrefOffsets)
        if (offset > 0)
            listed.push_back(n);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<int32_t>{1, 2, 3, 4, 5, 15, 16}));
    // The text between "obj" and "endobj" is returned with its LF line ends.
    EXPECT_EQ(o.reader.GetObjectText(16), "\n(sixteen)\n");
    // Unlisted numbers inside /Size, the last number below /Size, and the free object 0 all read
    // as "null".
    EXPECT_EQ(o.reader.GetObjectText(10), "null");
    EXPECT_EQ(o.reader.GetObjectText(39), "null");
    EXPECT_EQ(o.reader.GetObjectText(0), "null");
}

TEST(PdfReaderXref, NewestSectionWinsAlongThePrevChain)
{
    PdfBuild b = onePage();
    b.obj(6, "<< /Title (old) >>");
    // The second section's trailer gets /Prev pointing here, so the newer /Info, 7, must be the
    // one used.
    b.section("/Size 7 /Root 1 0 R /Info 6 0 R");
    // Update: object 5 replaced and a new information dictionary.
    b.obj(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    b.obj(7, "<< /Title (new) /Author <4D65> >>");
    b.section("/Size 8 /Root 1 0 R /Info 7 0 R");
    Opened o(b.data);
    EXPECT_TRUE(o.errors.empty());
    EXPECT_EQ(o.source.Title, "new");
    // /Author is the hex string <4D65>, decoded to "Me".
    EXPECT_EQ(o.source.Author, "Me");
    EXPECT_NE(o.reader.GetObjectText(5).find("/Courier"), std::string::npos);
    EXPECT_EQ(o.source.PageCount, 1);
}

TEST(PdfReaderXref, FreeEntryOfANewerSectionHidesTheOlderObject)
{
    PdfBuild b = onePage();
    b.obj(6, "(kept)");
    b.section("/Size 7 /Root 1 0 R");
    b.obj(6, "(deleted)");
    // Object 6's newest entry is marked free even though its offset points at "(deleted)"; the
    // older "(kept)" must not show through either.
    b.section("/Size 7 /Root 1 0 R", {{6, 'f'}});
    Opened o(b.data);
    EXPECT_EQ(o.reader.GetObjectText(6), "null");
}

TEST(PdfReaderXref, EncryptAnywhereInTheChainRefusesTheFile)
{
    PdfBuild b = onePage();
    b.obj(6, "<< /Filter /Standard >>");
    // /Encrypt appears only in the older trailer; the newer one reached by startxref lacks it.
    b.section("/Size 7 /Root 1 0 R /Encrypt 6 0 R");
    b.obj(7, "(update)");
    b.section("/Size 8 /Root 1 0 R");
    Opened o(b.data);
    EXPECT_TRUE(o.source.Encrypted);
    EXPECT_EQ(o.source.PageCount, 0);
}

TEST(PdfReaderXref, PrevChainThatLoopsIsReadOnce)
{
    PdfBuild b = onePage();
    const long at = b.section("/Size 6 /Root 1 0 R");
    // Point the section's /Prev at itself.
    const std::size_t trailer = b.data.find("/Root 1 0 R", static_cast<std::size_t>(at));
    b.data.insert(trailer, "/Prev " + std::to_string(at) + " ");
    // The startxref offset is unchanged: the inserted text lies behind it.
    Opened o(b.data);
    EXPECT_TRUE(o.errors.empty());
    EXPECT_EQ(o.source.PageCount, 1);
}

TEST(PdfReaderXref, FilesWithoutUsableTableGiveNoPages)
{
    const struct {
        const char *name;
        std::string bytes;
        bool error;
    } cases[] = {
        {"cross-reference stream",
         "%PDF-1.5\n1 0 obj\n<< /Type /XRef /Size 2 /W [1 2 1] /Length 0 >>\nstream\n\nendstream\n"
         "endobj\nstartxref\n9\n%%EOF\n",
         false},
        {"not a PDF", "GIF89a and more bytes", true},
        {"no startxref (truncated)", onePage().data, true},
        {"startxref beyond the file", onePage().data + "startxref\n999999\n%%EOF\n", false},
        {"random bytes after header", "%PDF-1.4\n\x01\x02\x03 startxref 10 %%EOF", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Opened o(c.bytes);
        EXPECT_EQ(o.source.PageCount, 0);
        EXPECT_FALSE(o.source.Encrypted);
        // Only the non-PDF and the truncated file report errors; the other unusable files just
        // give no pages.
        EXPECT_EQ(!o.errors.empty(), c.error);
    }
}

// ---- objects and streams -------------------------------------------------

TEST(PdfReaderObject, TextEndsBeforeTheEndOfLineThatPrecedesEndobj)
{
    PdfBuild b = onePage();
    // With CR LF or CR the text comes back without the surrounding line ends; with LF alone they
    // are kept.
    b.obj(6, "(crlf)", "\r\n");
    b.obj(7, "(cr)", "\r");
    b.obj(8, "(lf)", "\n");
    b.section("/Size 9 /Root 1 0 R");
    Opened o(b.data);
    EXPECT_EQ(o.reader.GetObjectText(6), "(crlf)");
    EXPECT_EQ(o.reader.GetObjectText(7), "(cr)");
    EXPECT_EQ(o.reader.GetObjectText(8), "\n(lf)\n");
}

TEST(PdfReaderObject, StreamsWithIndirectLengthLongDictionariesAndChunkSplits)
{
    PdfBuild b = onePage();
    // The length is an indirect reference to object 7 ("10"), and CR LF follows the stream
    // keyword.
    b.obj(6, "<< /Length 7 0 R >>\nstream\r\nABCDEFGHIJ\nendstream");
    b.obj(7, "10");
    std::string pad(1500, ' ');
    // 1500 bytes of padding make the dictionary longer than a 1,024-byte chunk; /Length1 comes
    // before /Length and must not be taken for it.
    b.obj(8, "<< /Pad (" + pad + ") /Length1 5000 /Length 3 >>\nstream\nxyz\nendstream");
    b.obj(9, "<< /Length 1 >>\nstream\n!\nendstream");
    // An object whose "endobj" straddles the first 1,024-byte chunk.
    std::string text = "(" + std::string(1024 - 11 - 3, 'a') + ")";
    b.obj(10, text);
    b.section("/Size 11 /Root 1 0 R");
    Opened o(b.data);
    const struct {
        int32_t n;
        std::string bytes;
    } cases[] = {{6, "ABCDEFGHIJ"}, {8, "xyz"}, {9, "!"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.n);
        // Starting values "stale" and true check that the filter is reset to empty for streams
        // that have none.
        std::string t, bytes, filter = "stale";
        bool isStream = true;
        o.reader.ReadObject(c.n, t, isStream, bytes, filter);
        EXPECT_TRUE(isStream);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(filter, "");
    }
    EXPECT_EQ(o.reader.GetObjectText(10), "\n" + text + "\n");
}

TEST(PdfReaderObject, MalformedObjectsRaiseErrors)
{
    const struct {
        const char *name;
        std::string body;
    } cases[] = {
        {"stream longer than the file", "<< /Length 100000 >>\nstream\nabc\nendstream"},
        {"negative length", "<< /Length -4 >>\nstream\nabc\nendstream"},
        {"length not a number", "<< /Length /Big >>\nstream\nabc\nendstream"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuild b = onePage();
        b.obj(6, c.body);
        b.section("/Size 7 /Root 1 0 R");
        Opened o(b.data);
        std::string t, bytes, filter;
        bool isStream = true;
        EXPECT_THROW(o.reader.ReadObject(6, t, isStream, bytes, filter), ReaderError);
    }
    // An offset that does not lead to the object, and a file cut inside one.
    PdfBuild b = onePage();
    b.section("/Size 6 /Root 1 0 R");
    // Object 1's entry follows the free entry of object 0.
    b.data.replace(b.data.find("65535 f\r\n") + 9, 10, "0000000001");
    Opened wrong(b.data);
    EXPECT_EQ(wrong.source.PageCount, 0);
    EXPECT_FALSE(wrong.errors.empty());
}

// ---- page tree and inheritance -------------------------------------------

TEST(PdfReaderPages, TreeOrderLoopsAndInheritance)
{
    PdfBuild b;
    b.obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    // The kids list page 3, node 4, a non-page annotation, the root itself and node 4 again;
    // /Count 3 and /MediaBox is a reference.
    b.obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 7 0 R 2 0 R 4 0 R] /Count 3"
             " /MediaBox 9 0 R /Resources << /Font << >> >> >>");
    b.obj(3, "<< /Type /Page /Parent 2 0 R >>");
    // Node 4 lists itself among its kids.
    b.obj(4, "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R 4 0 R] >>");
    b.obj(5, "<< /Type /Page /Parent 4 0 R /MediaBox [0 0 100 200] >>");
    // Page 6's /Parent is 8, whose parents 10 and 8 loop, so it has no way up to node 2.
    b.obj(6, "<< /Type /Page /Parent 8 0 R >>");
    b.obj(7, "<< /Type /Annot >>");
    b.obj(8, "<< /Parent 10 0 R >>");
    b.obj(9, "[ 0 0\n612 792 ]");
    b.obj(10, "<< /Parent 8 0 R >>");
    b.section("/Size 11 /Root 1 0 R");
    Opened o(b.data);
    ASSERT_TRUE(o.errors.empty());
    std::vector<int32_t> pages;
    for (const auto &p : o.source.Pages)
        pages.push_back(p.PageObj);
    EXPECT_EQ(pages, (std::vector<int32_t>{3, 5, 6})) << "each /Pages node is walked once";

    PdfReader &r = o.reader;
    // The inherited box comes from node 2's reference to object 9, with its whitespace normalized.
    EXPECT_EQ(r.GetInheritedValue(r.GetObjectText(3), "MediaBox"), "[ 0 0 612 792 ]");
    EXPECT_EQ(r.GetInheritedValue(r.GetObjectText(5), "MediaBox"), "[0 0 100 200]");
    // Page 5 inherits /Resources two levels up: node 4 has none, node 2 does.
    EXPECT_EQ(r.GetInheritedValue(r.GetObjectText(5), "Resources"), "<< /Font << >> >>");
    // Inheritance follows the page's own /Parent chain, not the tree path by which page 6 was
    // found, so the loop through 8 and 10 yields nothing.
    EXPECT_EQ(r.GetInheritedValue(r.GetObjectText(6), "MediaBox"), "") << "a /Parent loop ends";
}

// ---- page import preparation ---------------------------------------------

TEST(PdfReaderImport, ContentPartsAreDecodedAndJoined)
{
    PdfBuild b = onePage(" /Contents [6 0 R 7 0 R 8 0 R] /Resources 9 0 R");
    // Two Flate parts, one with /Filter as a one-entry array and /DecodeParms [null], and a plain
    // part in between.
    b.stream(6, pdftest::zlibPack("q 1 0 0 1 0 0 cm"), " /Filter /FlateDecode");
    b.stream(7, "0 0 10 10 re f");
    b.stream(8, pdftest::zlibPack("Q"), " /Filter [/FlateDecode] /DecodeParms [null]");
    b.obj(9, "<< /Font\r\n<< /F1 5 0 R >> >>");
    b.section("/Size 10 /Root 1 0 R");
    Opened o(b.data);
    ASSERT_EQ(o.source.PageCount, 1);
    const auto page = o.reader.ReadPageForImport(o.source.Pages[0].PageObj);
    EXPECT_TRUE(page.HasContent);
    // The parts are decoded and joined with LF, so the result carries no filter.
    EXPECT_EQ(page.Content, "q 1 0 0 1 0 0 cm\n0 0 10 10 re f\nQ");
    EXPECT_EQ(page.Filter, "");
    // Resources reached through a reference come back with the CR LF normalized.
    EXPECT_EQ(page.Resources, "<< /Font << /F1 5 0 R >> >>");
    EXPECT_EQ(page.X2, 595);
    EXPECT_EQ(page.Y2, 842);
}

TEST(PdfReaderImport, SingleStreamKeepsItsFilterAndParameters)
{
    const std::string packed = pdftest::zlibPack("0 0 m 10 10 l S");
    PdfBuild b = onePage(" /Contents 6 0 R /MediaBox [10 20 110 220]");
    b.stream(6, packed, " /Filter /FlateDecode /DecodeParms << /Columns 1 >>");
    b.section("/Size 7 /Root 1 0 R");
    Opened o(b.data);
    const auto page = o.reader.ReadPageForImport(3);
    // A single content stream is passed on still compressed, with its filter and parameters.
    EXPECT_EQ(page.Content, packed);
    EXPECT_EQ(page.Filter, "/FlateDecode");
    EXPECT_EQ(page.DecodeParms, "<< /Columns 1 >>");
    // The box comes from the page's own /MediaBox rather than node 2's.
    EXPECT_EQ(page.Resources, "<< >>") << "a page without /Resources";
    EXPECT_EQ(page.X1, 10);
    EXPECT_EQ(page.Y1, 20);
    EXPECT_EQ(page.X2, 110);
    EXPECT_EQ(page.Y2, 220);
}

TEST(PdfReaderImport, ContentArrayReachedThroughAReference)
{
    PdfBuild b = onePage(" /Contents 6 0 R");
    b.obj(6, "[4 0 R\n7 0 R]");
    b.stream(7, "(second) Tj");
    b.section("/Size 8 /Root 1 0 R");
    Opened o(b.data);
    // The reference resolves to an array whose two entries, split by a line break, are joined.
    EXPECT_EQ(o.reader.ReadPageForImport(3).Content,
              "BT /F1 12 Tf 72 720 Td (Hi) Tj ET\n(second) Tj");
}

TEST(PdfReaderImport, UnusablePagesRaiseErrors)
{
    const struct {
        const char *name;
        std::string pageExtra;
        std::string obj6;
    } cases[] = {
        {"other filter in a content array", " /Contents [4 0 R 6 0 R]",
         "<< /Length 2 /Filter /ASCIIHexDecode >>\nstream\n41\nendstream"},
        {"two filters in a content array", " /Contents [4 0 R 6 0 R]",
         "<< /Length 2 /Filter [/ASCIIHexDecode /FlateDecode] >>\nstream\n41\nendstream"},
        {"predictor in a content array", " /Contents [4 0 R 6 0 R]",
         "<< /Length 2 /Filter /FlateDecode /DecodeParms << /Predictor 12 >> >>\nstream\n41\nendstream"},
        {"corrupt deflate data", " /Contents [4 0 R 6 0 R]",
         "<< /Length 4 /Filter /FlateDecode >>\nstream\nx\x9c\x01\x02\nendstream"},
        {"media box of three numbers", " /MediaBox [0 0 612]", "null"},
        {"media box with a name", " /MediaBox [0 0 612 /A]", "null"},
        {"empty media box", " /MediaBox [0 0 0 792]", "null"},
        {"media box missing", " /MediaBox 6 0 R", "null"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuild b = onePage(c.pageExtra);
        // Object 6 is written in every case and is simply unused by the media box cases.
        b.obj(6, c.obj6);
        b.section("/Size 7 /Root 1 0 R");
        Opened o(b.data);
        ASSERT_EQ(o.source.PageCount, 1);
        EXPECT_THROW(o.reader.ReadPageForImport(3), ReaderError);
    }
}

// ---- copying -------------------------------------------------------------

TEST(PdfReaderCopy, EachObjectOnceAndEveryReferenceRewritten)
{
    PdfBuild b = onePage();
    // Font 6 names descriptor 7 twice; 7 names file 8 (a stream with an
    // indirect length 9) and refers back to the font (a cycle).
    b.obj(6, "<< /Type /Font /FontDescriptor 7 0 R /ToUnicode 7 0 R /Name (6 0 R) >>");
    b.obj(7, "<< /FontFile 8 0 R /Back 6 0 R /Gen 5 3 R >>");
    b.obj(8, "<< /Length 9 0 R >>\nstream\nDATA\nendstream");
    b.obj(9, "4");
    b.section("/Size 10 /Root 1 0 R");
    Opened o(b.data);

    RecordingWriter out(1000);
    std::string text = "<< /Font << /F1 6 0 R /F2 5 0 R >> /Pair [6 0 R 5 0 R] >>";
    // The text is rewritten in place, each source reference replaced by its number in the output.
    o.reader.CopyObjectRefs(text, out);
    // Depth first: 9 (length), 8 (file), then 5 (font named by the
    // descriptor's generation-3 reference), 7, 6, all once.
    ASSERT_EQ(out.objects.size(), 5u);
    EXPECT_EQ(o.source.ObjectMap.at(9), 1000);
    EXPECT_EQ(o.source.ObjectMap.at(8), 1001);
    EXPECT_EQ(o.source.ObjectMap.at(5), 1002);
    EXPECT_EQ(o.source.ObjectMap.at(7), 1003);
    // Object 6 is written last even though it was named first: each object is written only after
    // what it refers to.
    EXPECT_EQ(o.source.ObjectMap.at(6), 1004);
    // The generation of "5 3 R" is ignored: the reference is to object 5, and every rewritten
    // reference has generation 0.
    EXPECT_EQ(text, "<< /Font << /F1 1004 0 R /F2 1002 0 R >> /Pair [1004 0 R 1002 0 R] >>");
    EXPECT_EQ(out.objects[1004].text,
              "\n<< /Type /Font /FontDescriptor 1003 0 R /ToUnicode 1003 0 R /Name (6 0 R) >>\n");
    // Object 7 names 1004 before object 6 is written, so a reference that closes a cycle gets the
    // number its target receives later.
    EXPECT_EQ(out.objects[1003].text, "\n<< /FontFile 1001 0 R /Back 1004 0 R /Gen 1002 0 R >>\n");
    // The stream's dictionary alone is the text; its bytes are kept apart, and the indirect length
    // is copied as object 1000.
    EXPECT_EQ(out.objects[1001].text, "\n<< /Length 1000 0 R >>\n");
    EXPECT_TRUE(out.objects[1001].isStream);
    EXPECT_EQ(out.objects[1001].stream, "DATA");
    EXPECT_EQ(out.objects[1000].text, "\n4\n");

    // A second copy of the same references writes nothing new.
    std::string again = "[6 0 R 9 0 R]";
    o.reader.CopyObjectRefs(again, out);
    EXPECT_EQ(out.objects.size(), 5u);
    EXPECT_EQ(again, "[1004 0 R 1000 0 R]");
}

TEST(PdfReaderCopy, AdjacentReferencesChangingWidth)
{
    PdfBuild b = onePage();
    for (int n = 1000; n <= 1002; ++n)
        b.obj(n, "(" + std::to_string(n) + ")");
    b.section("/Size 1003 /Root 1 0 R");
    const struct {
        int32_t first;
        const char *text;
        const char *expected;
    } cases[] = {
        {7, "[1000 0 R 1001 0 R 1002 0 R]", "[7 0 R 8 0 R 9 0 R]"},
        {7, "[1000 0 R\n1001 0 R]", "[7 0 R\n8 0 R]"},
        {2000, "[5 0 R 4 0 R]", "[2000 0 R 2001 0 R]"},
        {2000, "<</A 5 0 R/B 4 0 R>>", "<</A 2000 0 R/B 2001 0 R>>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Each case opens a new reader so that its ObjectMap starts empty and numbering restarts
        // at `first`.
        Opened o(b.data);
        RecordingWriter out(c.first);
        std::string text = c.text;
        o.reader.CopyObjectRefs(text, out);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(PdfReaderCopy, FailedReadWritesNothing)
{
    PdfBuild b = onePage();
    b.obj(6, "<< /Next 7 0 R >>");
    b.obj(7, "<< /Length 500 >>\nstream\nshort\nendstream");
    b.section("/Size 8 /Root 1 0 R");
    Opened o(b.data);
    RecordingWriter out;
    std::string text = "<< /A 5 0 R /B 6 0 R >>";
    // Object 5 comes first and reads fine, but object 7's length runs past the file; nothing is
    // written, mapped or rewritten, so the copy is all or nothing.
    EXPECT_THROW(o.reader.CopyObjectRefs(text, out), ReaderError);
    EXPECT_TRUE(out.objects.empty());
    EXPECT_TRUE(o.source.ObjectMap.empty());
    EXPECT_EQ(text, "<< /A 5 0 R /B 6 0 R >>");
}

// ---- files rewritten by qpdf --------------------------------------------

TEST(PdfReaderQpdf, RewrittenFilesReadAlike)
{
    // Two pages under a nested tree, a multi-part content, inherited box.
    PdfBuild b;
    b.obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.obj(2, "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 /MediaBox [0 0 595 842]"
             " /Resources << /Font << /F1 5 0 R >> >> >>");
    b.obj(3, "<< /Type /Page /Parent 2 0 R /Contents [4 0 R 7 0 R] >>");
    b.stream(4, pdftest::zlibPack("BT /F1 12 Tf 72 720 Td (One) Tj ET"), " /Filter /FlateDecode");
    b.obj(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.obj(6, "<< /Type /Pages /Parent 2 0 R /Kids [8 0 R] /Count 1 >>");
    b.stream(7, "0 0 10 10 re f");
    b.obj(8, "<< /Type /Page /Parent 6 0 R /Contents 9 0 R /MediaBox [0 0 300 400] >>");
    b.stream(9, "BT /F1 10 Tf 10 10 Td (Two) Tj ET");
    b.obj(10, "<< /Title (Modello) /Author (Agenzia) >>");
    b.section("/Size 11 /Root 1 0 R /Info 10 0 R");

    pdftest::TempDir dir;
    const std::string source = dir.file("source.pdf");
    pdftest::writeFile(source, b.data);
    // The built file must pass qpdf's check before any rewrite.
    ASSERT_EQ(pdftest::qpdfCheck(source).exitCode, 0) << pdftest::qpdfCheck(source).out;

    const struct {
        const char *name;
        std::vector<std::string> options;
        int pages;
    } cases[] = {
        {"as built", {}, 2},
        {"qdf", {"--qdf", "--object-streams=disable"}, 2},
        {"compressed, no object streams", {"--object-streams=disable", "--compress-streams=y"}, 2},
        {"linearized", {"--linearize", "--object-streams=disable"}, 2},
        {"object streams", {"--object-streams=generate"}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = source;
        if (!c.options.empty()) {
            path = dir.file("rewritten.pdf");
            std::vector<std::string> argv{"qpdf"};
            argv.insert(argv.end(), c.options.begin(), c.options.end());
            argv.push_back(source);
            argv.push_back(path);
            auto r = pdftest::runTool(argv);
            ASSERT_EQ(r.exitCode, 0) << r.err;
        }
        std::FILE *f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        SourcePdfRecord src;
        PdfReader reader(src, f);
        std::vector<std::string> errors;
        reader.ReadSource([&](const std::exception &e) { errors.push_back(e.what()); });
        // Errors become a failure, but the page count and pages are still checked.
        if (!errors.empty()) {
            ADD_FAILURE() << errors.front();
        }
        ASSERT_EQ(src.PageCount, c.pages);
        if (c.pages == 2) {
            EXPECT_EQ(src.Title, "Modello");
            EXPECT_EQ(src.Author, "Agenzia");
            EXPECT_EQ(src.VersionRaise, 1);
            // The first page's Flate part and plain part come back decoded and joined.
            const auto first = reader.ReadPageForImport(src.Pages[0].PageObj);
            EXPECT_EQ(first.Content, "BT /F1 12 Tf 72 720 Td (One) Tj ET\n0 0 10 10 re f");
            EXPECT_NE(first.Resources.find("/F1"), std::string::npos);
            EXPECT_EQ(first.X2, 595);
            const auto second = reader.ReadPageForImport(src.Pages[1].PageObj);
            EXPECT_EQ(second.X2, 300);
            EXPECT_EQ(second.Y2, 400);
            std::string content = second.Content;
            // qpdf may compress the second page's single stream, which then stays compressed and
            // is decoded here before comparing.
            if (second.Filter == "/FlateDecode") {
                ASSERT_TRUE(vel::pdf::inflateStream(second.Content, content));
            }
            // Exactly the 30 characters up to "Tj" are compared; the closing " ET" is not.
            EXPECT_EQ(content.substr(0, 30), "BT /F1 10 Tf 10 10 Td (Two) Tj");
        }
        std::fclose(f);
    }

    // An encrypted copy is refused.
    const std::string locked = dir.file("locked.pdf");
    // qpdf encrypts with user and owner passwords and 256-bit keys.
    ASSERT_EQ(pdftest::runTool({"qpdf", "--encrypt", "user", "owner", "256", "--", source, locked})
                  .exitCode,
              0);
    std::FILE *f = std::fopen(locked.c_str(), "rb");
    SourcePdfRecord src;
    PdfReader reader(src, f);
    // Errors are ignored; only the encryption flag and the page count matter.
    reader.ReadSource([](const std::exception &) {});
    EXPECT_TRUE(src.Encrypted);
    EXPECT_EQ(src.PageCount, 0);
    std::fclose(f);
}

// ---- the fuzzers' seed files ---------------------------------------------

TEST(PdfReaderCorpus, SeedFilesAreReadWithoutFaults)
{
    const std::filesystem::path corpus = VEL_READER_CORPUS;
    std::size_t pdfs = 0, streams = 0;
    for (const auto &entry : std::filesystem::directory_iterator(corpus / "fuzz_pdf_reader")) {
        SCOPED_TRACE(entry.path().string());
        std::FILE *f = std::fopen(entry.path().c_str(), "rb");
        ASSERT_NE(f, nullptr);
        SourcePdfRecord src;
        PdfReader reader(src, f);
        // Seed files may be malformed; each is read and each page's resources copied, and only
        // crashes or hangs count as failures, not the reader's errors.
        reader.ReadSource([](const std::exception &) {});
        // One writer per file, so resources shared by pages are written once through the record's
        // ObjectMap.
        RecordingWriter out;
        for (const auto &page : src.Pages) {
            try {
                std::string resources = reader.ReadPageForImport(page.PageObj).Resources;
                reader.CopyObjectRefs(resources, out);
            } catch (const ReaderError &) {
            }
        }
        std::fclose(f);
        ++pdfs;
    }
    for (const auto &entry : std::filesystem::directory_iterator(corpus / "fuzz_inflate")) {
        SCOPED_TRACE(entry.path().string());
        const std::string packed = pdftest::readFile(entry.path().string());
        std::string ours, theirs(1 << 20, '\0');
        // zlib decodes into a 1 MiB buffer; `size` goes in as the room and comes back as the
        // decoded length.
        uLongf size = static_cast<uLongf>(theirs.size());
        const bool zlibOk = uncompress(reinterpret_cast<Bytef *>(theirs.data()), &size,
                                       reinterpret_cast<const Bytef *>(packed.data()),
                                       packed.size()) == Z_OK;
        theirs.resize(size);
        // Only where zlib succeeds must the two agree; other seeds are just run.
        if (zlibOk) {
            EXPECT_TRUE(vel::pdf::inflateStream(packed, ours));
            EXPECT_EQ(ours, theirs);
        }
        ++streams;
    }
    // Empty seed directories would let the test pass without reading anything.
    EXPECT_GT(pdfs, 0u);
    EXPECT_GT(streams, 0u);
}

} // namespace
