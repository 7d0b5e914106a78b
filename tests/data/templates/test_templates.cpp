// The templates the documents are printed over: valid files that the page
// import reads, of the page counts the documents import, A4 with the media
// box on every page, made the same way on every build, and with no wording
// where a document writes. The tick picture loads through the BMP reader.
#include "pdf/core/ostrel.h"
#include "pdf/support/pdftools.h"
#include "writezones.h"
#include "support/installati.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cctype>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vel::Ostrel;
using vel::templates::Rect;
using vel::templates::TemplateFile;
using vel::templates::templateFiles;
using vel::templates::WriteZone;
using vel::templates::zonesOf;

const fs::path kData = VEL_PROGRAM_DATA_DIR;

std::string templatePath(const std::string &file)
{
    return (kData / "stampe" / file).string();
}

class Templates : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::is_directory(kData / "stampe"))
            VEL_MANCA("the generated templates in " << kData);
    }
};

// The words pdftotext -bbox finds, page by page, in centimetres from the
// top-left corner.
struct Word {
    std::string text;
    Rect box;
};

std::vector<std::vector<Word>> wordsByPage(const std::string &path)
{
    const std::string xml = pdftest::pdftotext(path, {"-bbox"});
    std::vector<std::vector<Word>> pages;
    static const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    const float cm = 2.54f / 72.0f;
    std::size_t at = 0;
    while ((at = xml.find("<page ", at)) != std::string::npos) {
        const std::size_t end = xml.find("</page>", at);
        const std::string page = xml.substr(at, end - at);
        std::vector<Word> words;
        for (std::sregex_iterator it(page.begin(), page.end(), word), stop; it != stop; ++it) {
            const std::smatch &m = *it;
            words.push_back({m[5], Rect{std::stof(m[1]) * cm, std::stof(m[2]) * cm,
                                        std::stof(m[3]) * cm, std::stof(m[4]) * cm}});
        }
        pages.push_back(std::move(words));
        at = end;
    }
    return pages;
}

TEST_F(Templates, EveryFilePassesQpdfAndTheReaderCountsItsPages)
{
    for (const TemplateFile &t : templateFiles()) {
        SCOPED_TRACE(t.file);
        const std::string path = templatePath(t.file);
        const auto check = pdftest::qpdfCheck(path);
        EXPECT_EQ(check.exitCode, 0) << check.out << check.err;

        Ostrel pdf;
        std::string title;
        bool encrypted = true;
        EXPECT_EQ(pdf.GetInfo(path, &title, nullptr, nullptr, &encrypted), t.pages);
        EXPECT_EQ(pdf.ErrNumber(), 0) << pdf.ErrDescription();
        EXPECT_FALSE(encrypted);
        EXPECT_FALSE(title.empty());
    }
}

// Our own reading of the file layout the page import relies on.
TEST_F(Templates, ClassicCrossReferenceUnencryptedAndA4MediaBoxOnEveryPage)
{
    for (const TemplateFile &t : templateFiles()) {
        SCOPED_TRACE(t.file);
        const std::string bytes = pdftest::readFile(templatePath(t.file));
        ASSERT_EQ(bytes.rfind("%PDF-1.", 0), 0u);

        const std::size_t sx = bytes.rfind("startxref");
        ASSERT_NE(sx, std::string::npos);
        const long long offset = std::stoll(bytes.substr(sx + 9));
        ASSERT_GT(offset, 0);
        ASSERT_LT(std::size_t(offset), bytes.size());
        EXPECT_EQ(bytes.compare(std::size_t(offset), 4, "xref"), 0);
        EXPECT_EQ(bytes.find("/ObjStm"), std::string::npos);
        EXPECT_EQ(bytes.find("/Encrypt"), std::string::npos);
        EXPECT_EQ(bytes.find("/Type /XRef"), std::string::npos);

        // The objects "n 0 obj ... endobj", found by hand: a regular
        // expression recurses once per byte of a long object, past the
        // stack of a sanitizer build.
        int pages = 0;
        const std::string head = " 0 obj\n";
        for (std::size_t at = bytes.find(head); at != std::string::npos; at = bytes.find(head, at + 1)) {
            std::size_t start = at;
            while (start > 0 && std::isdigit(static_cast<unsigned char>(bytes[start - 1])))
                --start;
            const std::size_t close = bytes.find("endobj", at + head.size());
            if (start == at || close == std::string::npos)
                continue;
            const std::string body = bytes.substr(at + head.size(), close - at - head.size());
            const std::size_t type = body.find("/Type /Page");
            if (type == std::string::npos || body.compare(type, 12, "/Type /Pages") == 0)
                continue;
            ++pages;
            EXPECT_NE(body.find("/MediaBox [0 0 596 842]"), std::string::npos)
                << "page object " << bytes.substr(start, at - start);
        }
        EXPECT_EQ(pages, t.pages);
    }
}

// Every page comes through the page import whole: the imported copy reads
// as the template does.
TEST_F(Templates, EveryPageImportsWithItsText)
{
    pdftest::TempDir dir;
    for (const TemplateFile &t : templateFiles()) {
        SCOPED_TRACE(t.file);
        const std::string out = dir.file("imported.pdf");
        const std::string source = templatePath(t.file);
        {
            Ostrel pdf;
            pdf.SetScale(3, 1);
            pdf.SetPaperSize(0);
            pdf.BeginDoc(out);
            for (int page = 1; page <= t.pages; ++page) {
                pdf.BeginPage();
                pdf.ImportPage(source, page, 0, 0, 0, 0);
                pdf.EndPage();
            }
            pdf.EndDoc();
            EXPECT_EQ(pdf.ErrNumber(), 0) << pdf.ErrDescription();
        }
        EXPECT_EQ(pdftest::qpdfCheck(out).exitCode, 0);
        const auto original = wordsByPage(source);
        const auto imported = wordsByPage(out);
        ASSERT_EQ(imported.size(), std::size_t(t.pages));
        for (int page = 0; page < t.pages; ++page) {
            ASSERT_EQ(imported[page].size(), original[page].size()) << "page " << page + 1;
            for (std::size_t w = 0; w < original[page].size(); ++w) {
                EXPECT_EQ(imported[page][w].text, original[page][w].text);
                EXPECT_NEAR(imported[page][w].box.x1, original[page][w].box.x1, 0.01);
                EXPECT_NEAR(imported[page][w].box.y1, original[page][w].box.y1, 0.01);
            }
        }
    }
}

TEST_F(Templates, NoTemplateWordStandsWhereADocumentWrites)
{
    for (const TemplateFile &t : templateFiles()) {
        const auto pages = wordsByPage(templatePath(t.file));
        ASSERT_EQ(pages.size(), std::size_t(t.pages)) << t.file;
        for (int page = 1; page <= t.pages; ++page) {
            SCOPED_TRACE(t.file + " page " + std::to_string(page));
            const std::vector<Word> &words = pages[page - 1];
            // A page the extractor cannot read would pass the check below
            // without proving anything.
            EXPECT_GT(words.size(), 10u);
            for (const WriteZone &z : zonesOf(t.file, page))
                for (const Word &w : words)
                    EXPECT_FALSE(w.box.overlaps(z.rect))
                        << "\"" << w.text << "\" (" << w.box.x1 << ", " << w.box.y1 << " - "
                        << w.box.x2 << ", " << w.box.y2 << ") lies in the zone of " << z.what;
        }
    }
}

// Text the documents themselves write must come out where the zone table
// expects it: a word placed at a zone's position falls inside that zone.
TEST_F(Templates, ZonesHoldTheTextWrittenAtTheirPositions)
{
    pdftest::TempDir dir;
    const std::string out = dir.file("zones.pdf");
    struct Probe {
        float x, y;
        const char *family;
        float size;
    };
    // The agency block of the natural-person declaration and the total of
    // the risk sheet, as the documents write them.
    const Probe probes[] = {{12.5f, 4.2f, "Times", 10}, {19.2f, 19.8f, "Times", 14},
                            {1.8f, 20.65f, "Arial", 9}};
    {
        Ostrel pdf;
        pdf.SetScale(3, 1);
        pdf.SetPaperSize(0);
        pdf.BeginDoc(out);
        pdf.BeginPage();
        for (const Probe &p : probes) {
            pdf.SetFont(p.family, p.size, 1);
            pdf.DrawText(p.x, p.y, "Wg", 1);
        }
        pdf.EndPage();
        pdf.EndDoc();
    }
    const auto words = wordsByPage(out);
    ASSERT_EQ(words.size(), 1u);
    ASSERT_EQ(words[0].size(), 3u);
    const Rect zones[] = {vel::templates::textBox(12.5f, 4.2f, 10, 7.0f),
                          vel::templates::textBox(19.2f, 19.8f, 14, 1.4f),
                          vel::templates::textBox(1.8f, 20.65f, 9, 7.2f)};
    for (int i = 0; i < 3; ++i) {
        const Rect &w = words[0][i].box;
        EXPECT_GE(w.y1, zones[i].y1) << i;
        EXPECT_LE(w.y2, zones[i].y2) << i;
        EXPECT_GE(w.x1, zones[i].x1 - 0.01f) << i;
    }
}

TEST_F(Templates, EveryZoneLiesOnAPageOfItsTemplate)
{
    for (const WriteZone &z : vel::templates::writeZones()) {
        int pages = 0;
        for (const TemplateFile &t : templateFiles())
            if (t.file == z.file)
                pages = t.pages;
        EXPECT_GE(z.page, 1) << z.file << " " << z.what;
        EXPECT_LE(z.page, pages) << z.file << " " << z.what;
        EXPECT_LT(z.rect.x1, z.rect.x2) << z.file << " " << z.what;
        EXPECT_LT(z.rect.y1, z.rect.y2) << z.file << " " << z.what;
        EXPECT_LE(z.rect.x2, 21.0f) << z.file << " " << z.what;
    }
}

// A second run of the generator writes the very same bytes.
TEST_F(Templates, GeneratorIsReproducible)
{
    pdftest::TempDir dir;
    const auto run = pdftest::runTool({VEL_TEMPLATE_GENERATOR, dir.path()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const TemplateFile &t : templateFiles())
        EXPECT_EQ(pdftest::readFile((fs::path(dir.path()) / "stampe" / t.file).string()),
                  pdftest::readFile(templatePath(t.file)))
            << t.file;
    EXPECT_EQ(pdftest::readFile((fs::path(dir.path()) / "ok1.bmp").string()),
              pdftest::readFile((kData / "ok1.bmp").string()));
}

TEST_F(Templates, TickPictureLoadsThroughTheBmpReader)
{
    pdftest::TempDir dir;
    const std::string out = dir.file("tick.pdf");
    {
        Ostrel pdf;
        pdf.SetScale(3, 1);
        pdf.SetPaperSize(1);
        pdf.BeginDoc(out);
        pdf.BeginPage();
        pdf.DrawImage((kData / "ok1.bmp").string(), 0.3f, 4.4f);
        EXPECT_EQ(pdf.ErrNumber(), 0) << pdf.ErrDescription();
        pdf.EndPage();
        pdf.EndDoc();
    }
    EXPECT_EQ(pdftest::qpdfCheck(out).exitCode, 0);
    // One 12 x 12 RGB picture: small enough for a row of the document list.
    const auto list = pdftest::runTool({"pdfimages", "-list", out});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    EXPECT_TRUE(std::regex_search(list.out, std::regex(R"(image\s+12\s+12\s+rgb\s+3\s+8)")))
        << list.out;
}

} // namespace
