// Page import of the writer: GetInfo's cache and errors, the form object
// ImportPage writes and the lines it draws, pixel-identical rendering of an
// imported template, and broken source files that must never crash, hang or
// spoil the output document.
#include "pdf/core/ostrel.h"
#include "pdf/reader/pdfbuild.h"
#include "pdf/support/ostrel_access.h"
#include "pdf/support/pdftools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using pdftest::PdfBuild;
using vel::Ostrel;
using vel::OstrelError;
using vel::OstrelTestAccess;

std::size_t countOf(const std::string &text, const std::string &what)
{
    std::size_t n = 0;
    // The search resumes one byte after each match, so overlapping matches are counted too.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The text of object n in a file the writer made (from "n 0 obj" to "endobj").
std::string objectText(const std::string &file, int n)
{
    // The leading line feed keeps "1 0 obj" from matching inside "11 0 obj". If "\nendobj" is
    // missing, find returns npos and substr takes the rest of the file.
    const std::string head = "\n" + std::to_string(n) + " 0 obj\n";
    std::size_t at = file.find(head);
    if (at == std::string::npos)
        return {};
    at += head.size();
    return file.substr(at, file.find("\nendobj", at) - at);
}

// A template page with text and graphics on an A4 page of the writer's size.
const char *kTemplateContent =
    "0.9 0.9 1 rg 40 700 516 100 re f\n"
    "0 0 0.6 RG 2 w 40 700 516 100 re S\n"
    "1 0 0 RG 0.5 w 40 650 m 556 650 l S\n"
    "BT /F1 18 Tf 60 760 Td (DICHIARAZIONE DEL CLIENTE) Tj ET\n"
    "BT /F2 11 Tf 60 620 Td (Il sottoscritto dichiara quanto segue:) Tj ET\n"
    "0.2 g 60 300 200 150 re f\n";

// Both pages inherit the MediaBox from the Pages node. Page 1 has one Flate stream and two fonts
// that share encoding object 7. Page 2 has a contents array made of a packed stream and a plain
// one. The header can be changed so that the version handling can be tested.
PdfBuild templateBuild(const std::string &header = "%PDF-1.4")
{
    PdfBuild b(header);
    b.obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.obj(2, "<< /Type /Pages /Kids [3 0 R 8 0 R] /Count 2 /MediaBox [0 0 596 842] >>");
    b.obj(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R\n"
             "   /Resources << /Font << /F1 5 0 R /F2 6 0 R >> /ProcSet [/PDF /Text] >> >>");
    b.stream(4, pdftest::zlibPack(kTemplateContent), " /Filter /FlateDecode");
    b.obj(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding 7 0 R >>");
    b.obj(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding 7 0 R >>");
    b.obj(7, "/WinAnsiEncoding");
    b.obj(8, "<< /Type /Page /Parent 2 0 R /Contents [9 0 R 10 0 R]"
             " /Resources << /Font << /F1 5 0 R >> >> >>");
    b.stream(9, pdftest::zlibPack("BT /F1 14 Tf 60 760 Td (Pagina due) Tj ET"),
             " /Filter /FlateDecode");
    b.stream(10, "0 0 1 rg 60 600 100 100 re f");
    b.obj(11, "<< /Title (Modello di prova) /Subject (Antiriciclaggio) /Author (Agenzia) >>");
    // Writes the cross-reference section and trailer; its return value is used further down as a
    // /Prev offset.
    b.section("/Size 12 /Root 1 0 R /Info 11 0 R");
    return b;
}

struct ImportFixture : ::testing::Test {
    pdftest::TempDir dir;

    std::string save(const std::string &name, const std::string &bytes)
    {
        const std::string path = dir.file(name);
        pdftest::writeFile(path, bytes);
        return path;
    }

    // A one-page document in centimetres whose page runs body.
    std::string writeDoc(const std::string &name, const std::function<void(Ostrel &)> &body)
    {
        Ostrel w;
        const std::string path = dir.file(name);
        w.BeginDoc(path);
        w.SetScale(3, 1);
        w.BeginPage();
        // The body runs after BeginPage and before EndDoc, so the page exists while it draws.
        body(w);
        w.EndDoc();
        return path;
    }

    void expectClean(const std::string &path)
    {
        auto r = pdftest::qpdfCheck(path);
        // qpdf's output is printed only when the check fails.
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    }

    // pdftoppm at 72 dpi, the PPM bytes of page 1.
    std::string render(const std::string &pdf, const std::string &prefix)
    {
        // Only page 1 is rendered, so the single output file is prefix-1.ppm. At 72 dpi one pixel
        // is one point.
        auto r = pdftest::runTool({"pdftoppm", "-r", "72", "-f", "1", "-l", "1", pdf, dir.file(prefix)});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return pdftest::readFile(dir.file(prefix + "-1.ppm"));
    }
};

// The source is taken hand-written, rewritten by qpdf and as QDF. The imported page must render
// exactly like the source page. Comparing the source with a blank page proves the match is not two
// empty pages.
TEST_F(ImportFixture, ImportedTemplateRendersPixelIdentical)
{
    const std::string built = save("template.pdf", templateBuild().data);
    const struct {
        const char *name;
        std::vector<std::string> qpdfOptions;
    } cases[] = {
        {"hand-written", {}},
        {"rewritten by qpdf", {"--object-streams=disable", "--compress-streams=y"}},
        {"qdf", {"--qdf", "--object-streams=disable"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string source = built;
        if (!c.qpdfOptions.empty()) {
            source = dir.file("rewritten.pdf");
            std::vector<std::string> argv{"qpdf"};
            argv.insert(argv.end(), c.qpdfOptions.begin(), c.qpdfOptions.end());
            argv.push_back(built);
            argv.push_back(source);
            ASSERT_EQ(pdftest::runTool(argv).exitCode, 0);
        }
        const std::string out =
            writeDoc("out.pdf", [&](Ostrel &w) { w.ImportPage(source, 1, 0, 0); });
        expectClean(out);
        const std::string expected = render(source, "src");
        ASSERT_GT(expected.size(), 1000u);
        ASSERT_NE(expected, render(writeDoc("blank.pdf", [](Ostrel &) {}), "blank"))
            << "the template must draw something";
        // EXPECT_TRUE on == is used instead of EXPECT_EQ, so a failure does not print two whole
        // PPM images.
        EXPECT_TRUE(render(out, "out") == expected) << "rendered pages differ";
    }
}

TEST_F(ImportFixture, FormObjectAndDrawingLines)
{
    const std::string source = save("template.pdf", templateBuild().data);
    Ostrel w;
    OstrelTestAccess a(w);
    const std::string out = dir.file("out.pdf");
    w.BeginDoc(out);
    w.SetScale(3, 1);
    w.BeginPage();
    const std::string before = a.pageContent();
    w.ImportPage(source, 1, 0, 0);
    // Importing at 0,0 with no size appends q, a flip of the 842-point page height, a Do of
    // /_PDF_1.1 and Q, each after a carriage return. The name joins the file's entry number and
    // the page number.
    EXPECT_EQ(a.pageContent(), before + "\rq\r1 0 0 -1 0 842 cm\r/_PDF_1.1 Do\rQ");
    // The drawn rectangle in points: x 0, y 842, x 596, y 0.
    EXPECT_NEAR(a.lastRect(0), 0, 0.001);
    EXPECT_NEAR(a.lastRect(1), 842, 0.001);
    EXPECT_NEAR(a.lastRect(2), 596, 0.001);
    EXPECT_NEAR(a.lastRect(3), 0, 0.001);
    w.ImportPage(source, 2, 0, 0);
    w.EndDoc();
    expectClean(out);

    const std::string file = pdftest::readFile(out);
    // Copied first: the encoding (7), the fonts (5, 6); then the form.
    const std::string packed = pdftest::zlibPack(kTemplateContent);
    // Copied objects are renumbered in the order they are written: the encoding becomes 4, the
    // fonts 5 and 6 and page 1's form 7.
    EXPECT_EQ(objectText(file, 4), "\n/WinAnsiEncoding\n");
    // The form takes the inherited MediaBox as its BBox and copies the packed stream unchanged,
    // keeping its filter. Its Length is therefore the packed size.
    EXPECT_EQ(objectText(file, 7),
              "<< /Type /XObject /Subtype /Form /FormType 1\n"
              "   /BBox [0 0 596 842 ]\n"
              "   /Resources << /Font << /F1 5 0 R /F2 6 0 R >> /ProcSet [/PDF /Text] >>\n"
              "   /Length " + std::to_string(packed.size()) + "\n"
              "   /Filter /FlateDecode\n"
              ">>\n"
              "stream\r\n" + packed + "\rendstream");
    // Page 2: two parts, one decoded, joined by a line feed, no filter; its
    // font is the copy page 1 already made.
    EXPECT_EQ(objectText(file, 8),
              "<< /Type /XObject /Subtype /Form /FormType 1\n"
              "   /BBox [0 0 596 842 ]\n"
              "   /Resources << /Font << /F1 5 0 R >> >>\n"
              "   /Length 70\n"
              ">>\n"
              "stream\r\nBT /F1 14 Tf 60 760 Td (Pagina due) Tj ET\n0 0 1 rg 60 600 100 100 re f"
              "\rendstream");
    // Both forms are listed as XObjects of the output page under their entry names.
    EXPECT_NE(file.find("/_PDF_1.1 7 0 R \r/_PDF_1.2 8 0 R \r"), std::string::npos);
}

TEST_F(ImportFixture, SamePageTwiceIsWrittenOnceAndDrawnTwice)
{
    const std::string source = save("template.pdf", templateBuild().data);
    const std::string out = writeDoc("out.pdf", [&](Ostrel &w) {
        w.ImportPage(source, 1, 0, 0);
        // Drawing the same page again, this time with a size, reuses the form and the fonts
        // already copied.
        w.ImportPage(source, 1, 2, 3, 5);
    });
    expectClean(out);
    const std::string file = pdftest::readFile(out);
    EXPECT_EQ(countOf(file, "/Subtype /Form"), 1u);
    EXPECT_EQ(countOf(file, "/_PDF_1.1 Do"), 2u);
    EXPECT_EQ(countOf(file, "/BaseFont /Helvetica-Bold"), 1u);
}

// Positions and sizes are in centimetres: 1 cm is 28.346 points. 10 cm wide is 283.465 pt, a scale
// of 283.465 / 596 = 0.476, so the height is 842 × 0.476 = 400.465 and the bottom lies at 842 −
// 400.465 = 441.535. 5 cm high is 141.732 pt, a scale of 0.168 and a width of 100.324. With x 1
// and y 2 the matrix gets f = 842 + 56.693 = 898.693.
TEST_F(ImportFixture, SizesFollowThePageProportions)
{
    PdfBuild b = templateBuild();
    const std::string source = save("template.pdf", b.data);
    const struct {
        float x, y, xDim, yDim;
        const char *cm;
        float rect[4];
    } cases[] = {
        // 10 units wide, the height from the page's proportions.
        {0, 0, 10, 0, "0.476 0 0 -0.476 0 400.465 cm", {0, 842, 283.465f, 441.535f}},
        {0, 0, 0, 5, "0.168 0 0 -0.168 0 141.732 cm", {0, 842, 100.324f, 700.268f}},
        {1, 2, 0, 0, "1 0 0 -1 28.346 898.693 cm", {28.346f, 785.307f, 624.346f, -56.693f}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cm);
        Ostrel w;
        OstrelTestAccess a(w);
        w.BeginDoc(dir.file("sizes.pdf"));
        w.SetScale(3, 1);
        w.BeginPage();
        const std::string before = a.pageContent();
        w.ImportPage(source, 1, c.x, c.y, c.xDim, c.yDim);
        EXPECT_EQ(a.pageContent(), before + "\rq\r" + c.cm + "\r/_PDF_1.1 Do\rQ");
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(a.lastRect(i), c.rect[i], 0.01) << i;
        w.EndDoc();
        expectClean(dir.file("sizes.pdf"));
    }
}

TEST_F(ImportFixture, GetInfoReadsOnceAndReportsItsFile)
{
    const std::string source = save("template.pdf", templateBuild("%PDF-1.6").data);
    Ostrel w;
    OstrelTestAccess a(w);
    std::string title, subject, author;
    bool encrypted = true;
    // Encrypted starts true, so the test proves that GetInfo writes false. The return value is the
    // page count.
    EXPECT_EQ(w.GetInfo(source, &title, &subject, &author, &encrypted), 2);
    EXPECT_EQ(title, "Modello di prova");
    EXPECT_EQ(subject, "Antiriciclaggio");
    EXPECT_EQ(author, "Agenzia");
    EXPECT_FALSE(encrypted);
    EXPECT_EQ(w.ErrNumber(), 0);

    // The entry is cached: the file is not read again.
    pdftest::writeFile(source, "no longer a PDF");
    // The file now holds no PDF, so this result can only come from the cache.
    EXPECT_EQ(w.GetInfo(source), 2);
    EXPECT_EQ(w.ErrNumber(), 0);

    // Drawing raises the document's version to the template's.
    pdftest::writeFile(source, templateBuild("%PDF-1.6").data);
    const std::string out = dir.file("out.pdf");
    w.BeginDoc(out);
    w.BeginPage();
    w.ImportPage(source, 1, 0, 0);
    EXPECT_EQ(a.requiredVersion(), 3);
    w.EndDoc();
    // The output header follows the template's 1.6 header.
    EXPECT_EQ(pdftest::readFile(out).substr(0, 9), "%PDF-1.6\n");
    expectClean(out);
}

TEST_F(ImportFixture, MissingFilesAndPagesDrawNothing)
{
    const std::string source = save("template.pdf", templateBuild().data);
    const std::string missing = dir.file("nessuno.pdf");
    Ostrel w;
    OstrelTestAccess a(w);
    w.BeginDoc(dir.file("out.pdf"));
    w.BeginPage();
    w.ImportPage(source, 1, 0, 0);
    const std::string drawn = a.pageContent();

    // Page 0, negative pages and pages past the count draw nothing and set no error.
    for (int page : {0, -1, 3}) {
        w.ImportPage(source, page, 0, 0);
        EXPECT_EQ(a.pageContent(), drawn) << page;
        EXPECT_EQ(w.ErrNumber(), 0) << page;
    }

    EXPECT_EQ(w.GetInfo(missing), 0);
    EXPECT_EQ(w.ErrNumber(), 53);
    EXPECT_EQ(w.ErrSource(), "Ostrel.GetInfo");
    const std::string tail = " - " + missing;
    // The description ends with " - " and the missing path.
    EXPECT_EQ(w.ErrDescription().substr(w.ErrDescription().size() - tail.size()), tail);
    w.ImportPage(missing, 1, 0, 0);
    EXPECT_EQ(a.pageContent(), drawn);
    w.EndDoc();
    expectClean(dir.file("out.pdf"));
}

TEST_F(ImportFixture, EncryptedTemplateIsRefusedEveryTime)
{
    const std::string plain = save("template.pdf", templateBuild().data);
    const std::string locked = dir.file("locked.pdf");
    // Encrypted with an empty user password, so the file opens without a password but is still
    // encrypted.
    ASSERT_EQ(pdftest::runTool({"qpdf", "--encrypt", "", "owner", "256", "--", plain, locked}).exitCode, 0);
    Ostrel w;
    OstrelTestAccess a(w);
    w.BeginDoc(dir.file("out.pdf"));
    w.BeginPage();
    const std::string before = a.pageContent();
    // The refusal is repeated on the second round, so a refused file is never cached as a readable
    // one.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(w.GetInfo(locked), 0);
        EXPECT_EQ(w.ErrNumber(), 321);
        w.ImportPage(locked, 1, 0, 0);
        EXPECT_EQ(a.pageContent(), before);
    }
    // A readable file after it gets entry 1.
    w.ImportPage(plain, 1, 0, 0);
    EXPECT_NE(a.pageContent().find("/_PDF_1.1 Do"), std::string::npos);
    w.EndDoc();
    expectClean(dir.file("out.pdf"));
}

TEST_F(ImportFixture, CrossReferenceStreamFileHasNoPages)
{
    const std::string plain = save("template.pdf", templateBuild().data);
    const std::string packed = dir.file("packed.pdf");
    // With object streams the reader finds no pages, yet this is reported as 0 pages with no
    // error.
    ASSERT_EQ(pdftest::runTool({"qpdf", "--object-streams=generate", plain, packed}).exitCode, 0);
    Ostrel w;
    OstrelTestAccess a(w);
    w.BeginDoc(dir.file("out.pdf"));
    w.BeginPage();
    const std::string before = a.pageContent();
    EXPECT_EQ(w.GetInfo(packed), 0);
    EXPECT_EQ(w.ErrNumber(), 0);
    w.ImportPage(packed, 1, 0, 0);
    EXPECT_EQ(a.pageContent(), before);
    w.EndDoc();
    expectClean(dir.file("out.pdf"));
}

TEST_F(ImportFixture, PageDetailsOfTheForm)
{
    // Inherited box and resources, no /Contents, a single stream with
    // /DecodeParms, a media box away from the origin given indirectly.
    PdfBuild b;
    b.obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 300 400]"
             " /Resources << /ProcSet [/PDF] >> >>");
    b.obj(3, "<< /Type /Page /Parent 2 0 R >>");
    b.obj(4, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R /Resources << >> >>");
    b.stream(6, pdftest::zlibPack("0 0 1 rg 0 0 50 50 re f"),
             " /Filter [/FlateDecode] /DecodeParms [<< /Columns 1 >>]");
    b.obj(5, "<< /Type /Page /Parent 2 0 R /MediaBox 7 0 R /Contents 8 0 R >>");
    b.obj(7, "[ 100\n200 400\n600 ]");
    b.stream(8, "0 1 0 rg 100 200 300 400 re f");
    b.section("/Size 9 /Root 1 0 R");
    const std::string source = save("details.pdf", b.data);

    const std::string out = writeDoc("out.pdf", [&](Ostrel &w) {
        w.ImportPage(source, 1, 0, 0);
        w.ImportPage(source, 2, 0, 0);
        w.ImportPage(source, 3, 1, 1);
    });
    expectClean(out);
    const std::string file = pdftest::readFile(out);
    // No contents give an empty stream with Length 0.
    EXPECT_NE(file.find("   /BBox [0 0 300 400 ]\n   /Resources << /ProcSet [/PDF] >>\n"
                        "   /Length 0\n>>\nstream\r\nendstream\nendobj"),
              std::string::npos);
    // Array-valued /Filter and /DecodeParms are copied as written.
    EXPECT_NE(file.find("   /Filter [/FlateDecode]\n   /DecodeParms [<< /Columns 1 >>]\n>>"),
              std::string::npos);
    // The indirect box is written on one line with single spaces.
    EXPECT_NE(file.find("   /BBox [100 200 400 600 ]\n"), std::string::npos);
    // Its corner is moved to the place drawn: 1 cm in, 1 cm + 400 points down.
    EXPECT_NE(file.find("\rq\r1 0 0 -1 -71.654 628.346 cm\r/_PDF_1.3 Do\rQ"), std::string::npos);
}

// ---- broken sources ------------------------------------------------------

struct BrokenSource {
    std::string name;
    std::string bytes;
    // Some broken files still hold pages; the default of 0 asks GetInfo for nothing.
    int32_t pages = 0; // pages GetInfo must still find
};

std::vector<BrokenSource> brokenSources()
{
    std::vector<BrokenSource> cases;
    const std::string good = templateBuild().data;
    // The cuts are: nothing at all, the header alone, a third, a half, and two cuts inside the
    // cross-reference section or trailer.
    for (std::size_t cut : {std::size_t(0), std::size_t(9), good.size() / 3, good.size() / 2,
                            good.size() - 30, good.size() - 6})
        cases.push_back({"truncated at " + std::to_string(cut), good.substr(0, cut)});
    // A fixed seed makes the noise the same on every run.
    std::mt19937 rng(7);
    std::string noise(3000, '\0');
    for (char &c : noise)
        c = static_cast<char>(rng());
    cases.push_back({"random bytes", noise});
    cases.push_back({"header and random bytes", "%PDF-1.4\n" + noise});
    std::string flipped = good;
    // Starting at byte 40 leaves the header intact; after that every 97th byte is XORed with 0x5A.
    for (std::size_t i = 40; i < flipped.size(); i += 97)
        flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
    cases.push_back({"bytes flipped throughout", flipped});

    // A one-page file whose objects 2, 3 and 4 are given by the caller, with content stream 5.
    auto loops = [](const std::string &pages, const std::string &page3, const std::string &extra) {
        PdfBuild b;
        b.obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
        b.obj(2, pages);
        b.obj(3, page3);
        b.obj(4, extra);
        b.stream(5, "0 0 1 rg 0 0 10 10 re f");
        b.section("/Size 6 /Root 1 0 R");
        return b.data;
    };
    // The Kids list contains the tree itself and node 4, which points back to 2; page 3 must still
    // be found.
    cases.push_back({"page tree that loops", loops("<< /Type /Pages /Kids [3 0 R 2 0 R 4 0 R] /MediaBox [0 0 100 100] >>",
                           "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>",
                           "<< /Type /Pages /Kids [2 0 R 4 0 R] >>"), 1});
    // The page's Parent chain goes 3, 4, 3, so inheriting values from it must stop.
    cases.push_back({"parent chain that loops",
                     loops("<< /Type /Pages /Kids [3 0 R] >>",
                           "<< /Type /Page /Parent 4 0 R /Contents 5 0 R >>",
                           "<< /Parent 3 0 R >>"), 1});
    cases.push_back({"resources that refer back to each other",
                     loops("<< /Type /Pages /Kids [3 0 R] /MediaBox [0 0 100 100] >>",
                           "<< /Type /Page /Parent 2 0 R /Contents 5 0 R /Resources 4 0 R >>",
                           "<< /Self 4 0 R /Page 3 0 R /Tree 2 0 R /Length 5 0 R >>"), 1});
    // Page 3's contents array ends with a stream that uses LZWDecode.
    cases.push_back({"content filter not supported",
                     loops("<< /Type /Pages /Kids [3 0 R] /MediaBox [0 0 100 100] >>",
                           "<< /Type /Page /Parent 2 0 R /Contents [5 0 R 4 0 R] >>",
                           "<< /Length 2 /Filter /LZWDecode >>\nstream\nab\nendstream")});
    // The MediaBox holds names instead of numbers.
    cases.push_back({"media box of text",
                     loops("<< /Type /Pages /Kids [3 0 R] /MediaBox [0 0 a4 b] >>",
                           "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>", "null")});
    {
        // The update's /Prev leads to the first section, whose trailer
        // leads back to the update (same length, so no offset moves).
        PdfBuild b = templateBuild();
        b.obj(12, "(update)");
        // The return value is the update's offset; the first trailer is made to point to it.
        const long at = b.section("/Size 13 /Root 1 0 R /Info 11 0 R");
        std::string back = "/Prev " + std::to_string(at);
        // Padding with spaces to the length of "/Info 11 0 R" keeps every byte offset in the file
        // valid.
        back.resize(std::string("/Info 11 0 R").size(), ' ');
        b.data.replace(b.data.find("/Info 11 0 R"), back.size(), back);
        cases.push_back({"prev chain that loops", b.data, 2});
    }
    return cases;
}

std::size_t openFiles()
{
    std::size_t n = 0;
    // Entries of /proc/self/fd count this process's open descriptors. The iterator's own
    // descriptor is counted in both counts.
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// Each broken source is read and each of its pages imported. Any OstrelError must carry a number
// and leave no objects behind. No descriptor may stay open, and the document must still accept
// text and pass qpdf's check.
TEST_F(ImportFixture, BrokenSourcesNeverSpoilTheDocument)
{
    for (const auto &c : brokenSources()) {
        SCOPED_TRACE(c.name);
        const std::string source = save("broken.pdf", c.bytes);
        const std::string out = dir.file("out.pdf");
        Ostrel w;
        w.BeginDoc(out);
        w.SetScale(3, 1);
        w.BeginPage();
        OstrelTestAccess a(w);
        // Counted after BeginDoc, so the output file's descriptor is included in both counts.
        const std::size_t filesOpen = openFiles();
        const int32_t pages = w.GetInfo(source);
        EXPECT_GE(pages, c.pages);
        bool thrown = false;
        // At least page 1 is tried, even when GetInfo finds no pages.
        for (int32_t p = 1; p <= std::max(pages, 1); ++p) {
            const int32_t lastObject = a.lastObject();
            try {
                w.ImportPage(source, p, 0, 0);
            } catch (const OstrelError &e) {
                thrown = true;
                EXPECT_NE(e.number(), 0);
                // The number of the last object must be unchanged after a failed import.
                EXPECT_EQ(a.lastObject(), lastObject) << "a failed import writes nothing";
            }
        }
        EXPECT_EQ(openFiles(), filesOpen) << "the source file is closed on every path";
        // Text drawn after the failures shows that the writer still works.
        w.SetFont("Arial", 10);
        w.DrawText(1, 1, "dopo");
        w.EndDoc();
        expectClean(out);
        EXPECT_TRUE(pages > 0 || w.ErrNumber() != 0 || thrown)
            << "a source without pages leaves an error";
    }
}

} // namespace
