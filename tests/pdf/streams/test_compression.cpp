// SetCompression and zzToFlateDecode, and documents written with every
// combination of stream filters.
#include "streams_access.h"

#include "pdf/core/codec/flate.h"
#include "support/installati.h"

#include <zlib.h>

using namespace vel;
using streamstest::DocFixture;

TEST(Compression, QualityIsCappedAtThree)
{
    struct Case {
        int quality;
        int expected;
    };
    // Each case uses a fresh writer so no quality carries over; 200, 4 and 3 all read back as 3,
    // while 2 and 0 stay as given, and the mode is stored unchanged beside it.
    for (const Case c : {Case{200, 3}, Case{4, 3}, Case{3, 3}, Case{2, 2}, Case{0, 0}}) {
        Ostrel w;
        OstrelStreamsTestAccess a(w);
        w.SetCompression(2, uint8_t(c.quality));
        EXPECT_EQ(a.compressionQuality(), c.expected) << c.quality;
        EXPECT_EQ(a.compressionMode(), 2);
    }
    Ostrel w;
    OstrelStreamsTestAccess a(w);
    // With no quality argument the stored quality is 3, the top of the range.
    w.SetCompression(31);
    EXPECT_EQ(a.compressionQuality(), 3);
    // Abort clears the compression mode back to 0.
    w.Abort();
    EXPECT_EQ(a.compressionMode(), 0);
}

TEST(Compression, ZzToFlateDecodeReportsAByteCount)
{
    Ostrel w;
    std::string data(5000, 'x');
    const std::string original = data;
    int32_t count = 12345;
    uint8_t quality = 3;
    w.zzToFlateDecode(data, count, quality);
    // The count starts at 12345 only to show it is overwritten with the compressed size, not added
    // to.
    EXPECT_EQ(count, int32_t(data.size()));
    EXPECT_EQ(data, pdf::deflateCompress(original, 3));

    std::string empty;
    w.zzToFlateDecode(empty, count, quality);
    // Even empty input produces compressed output, here 8 bytes.
    EXPECT_EQ(count, 8);

    // A quality past the level table raises error 9 before touching the data.
    std::string kept = "abc";
    // 6 is past the range; the failure must leave both the data and the count as they were, which
    // the two checks after the catch confirm.
    uint8_t tooHigh = 6;
    count = -1;
    try {
        w.zzToFlateDecode(kept, count, tooHigh);
        FAIL() << "no error";
    } catch (const OstrelError &e) {
        EXPECT_EQ(e.number(), 9);
    }
    EXPECT_EQ(kept, "abc");
    EXPECT_EQ(count, -1);
}

class FilteredDocument : public DocFixture {};

TEST_F(FilteredDocument, EveryFilterCombinationGivesAValidDocumentWithItsText)
{
    // 32 modes cover every combination of the five filter bits, 0 to 31; each mode gets its own
    // writer and file so one failure does not spoil the next.
    for (int mode = 0; mode < 32; ++mode) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        Ostrel doc;
        const std::string file = dir.file("mode" + std::to_string(mode) + ".pdf");
        doc.SetCompression(mode);
        doc.BeginDoc(file);
        doc.BeginPage();
        doc.SetFont("Arial", 12);
        doc.DrawText(72, 72, "Dichiarazione di prova");
        // The single high byte written here comes back from pdftotext as its two-byte UTF-8 form,
        // which is what the search below looks for.
        doc.DrawText(72, 100, "Modalit\xE0 " + std::to_string(mode));
        doc.EndDoc();
        const auto check = pdftest::qpdfCheck(file);
        EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
        const std::string text = pdftest::pdftotext(file);
        EXPECT_NE(text.find("Dichiarazione di prova"), std::string::npos) << text;
        EXPECT_NE(text.find("Modalit\xC3\xA0 " + std::to_string(mode)), std::string::npos) << text;
    }
}

TEST_F(FilteredDocument, FlateContentStreamNamesItsFilterAndCountsItsBytes)
{
    w.SetCompression(2);
    begin();
    w.BeginPage();
    w.SetFont("Arial", 12);
    w.DrawText(72, 72, "Testo compresso");
    const std::string pdf = finish();
    // Takes the page's content stream to be the object right after the page object.
    const int32_t content = a.pageObject(1) + 1;
    const std::string obj = streamstest::objectText(pdf, content);
    EXPECT_EQ(obj.substr(0, 3), "<<\n");
    EXPECT_NE(obj.find("/Filter [/FlateDecode ]\n"), std::string::npos) << obj;
    const std::string data = streamstest::streamData(pdf, content);
    // The /Length value must equal the number of bytes between "stream\n" and "\nendstream"; the
    // dictionary ends with a carriage return before the stream keyword.
    EXPECT_NE(obj.find("/Length " + std::to_string(data.size()) + " >>\rstream\n"), std::string::npos);
    ASSERT_GE(data.size(), 2u);
    // The first two bytes are checked as the zlib header that uncompress below expects.
    EXPECT_EQ(data.substr(0, 2), "\x78\x5E");

    // The stream inflates to the page content.
    std::string out(100000, '\0');
    // 100000 bytes is only a buffer big enough for this one line of text; uncompress shrinks len
    // to the real size.
    uLongf len = uLongf(out.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef *>(out.data()), &len, reinterpret_cast<const Bytef *>(data.data()),
                         uLong(data.size())),
              Z_OK);
    out.resize(len);
    // The inflated content must start with the transform the writer puts first on each page,
    // followed by the drawn text.
    EXPECT_EQ(out.rfind("1 0 0 -1 0 842 cm ", 0), 0u) << out;
    EXPECT_NE(out.find("(Testo compresso) Tj"), std::string::npos) << out;
}

TEST_F(FilteredDocument, WithoutCompressionNoFilterIsWritten)
{
    begin();
    w.BeginPage();
    w.SetFont("Arial", 12);
    w.DrawText(72, 72, "Testo");
    const std::string pdf = finish();
    EXPECT_EQ(pdf.find("/Filter"), std::string::npos);
}

// Ghostscript stops at the first damaged stream under -dPDFSTOPONERROR, so
// it shows whether every ASCIIHex stream ends where the filter says: the
// text it extracts proves the page content was decoded.
TEST_F(FilteredDocument, AsciiHexStreamsRenderUnderGhostscript)
{
    if (pdftest::runTool({"gs", "--version"}).exitCode != 0)
        VEL_MANCA("Ghostscript (gs)");
    struct Case {
        const char *name;
        int mode;
        // Protection values add 4096, the 128-bit flag, to permission bits, as in the encryption
        // tests.
        int protection; // -1: none
    };
    const Case cases[] = {
        {"hex", 16, -1},
        {"flate-hex", 2 | 16, -1},
        {"every-filter", 31, -1},
        {"hex-encrypted", 16, 4096 + 3900},
        {"flate-hex-encrypted", 2 | 16, 60},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Ostrel doc;
        const std::string file = dir.file(std::string(c.name) + ".pdf");
        doc.SetCompression(c.mode);
        if (c.protection >= 0)
            doc.SetProtection(c.protection);
        doc.BeginDoc(file);
        doc.BeginPage();
        doc.SetFont("Arial", 12);
        doc.DrawText(72, 72, "Dichiarazione di prova");
        doc.DrawRect(72, 100, 200, 50);
        doc.EndDoc();

        const std::string bytes = pdftest::readFile(file);
        EXPECT_NE(bytes.find("/Filter [/ASCIIHexDecode "), std::string::npos);
        // Only without protection are the hex digits and their closing mark readable in the file;
        // encrypted stream bytes are not checked this way.
        if (c.protection < 0) {
            EXPECT_NE(bytes.find(">\nendstream"), std::string::npos) << "the hex digits end with the mark";
        }
        const auto check = pdftest::qpdfCheck(file);
        EXPECT_EQ(check.exitCode, 0) << check.out << check.err;

        const auto gs = pdftest::runTool({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-dPDFSTOPONERROR",
                                          "-sDEVICE=txtwrite", "-sOutputFile=-", file});
        EXPECT_EQ(gs.exitCode, 0) << gs.out << gs.err;
        EXPECT_NE(gs.out.find("Dichiarazione di prova"), std::string::npos) << gs.out << gs.err;
        // Searching for "rror" catches both "Error" and "error" in either output.
        EXPECT_EQ(gs.out.find("rror"), std::string::npos) << gs.out;
        EXPECT_EQ(gs.err.find("rror"), std::string::npos) << gs.err;
    }
}
