// The document file: header, objects, page objects and content streams,
// the reserved objects 1 to 3, catalog, information, cross-reference table
// and trailer, the version raise, write failures and opening the file.
#include "pdf/core/ostrel.h"
#include "pdf/support/ostrel_access.h"
#include "pdf/support/pdftools.h"
#include "platform/launcher.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

using vel::Ostrel;
using vel::OstrelTestAccess;

namespace {

// The cross-reference table of a file: the offsets of objects 1 to n.
struct Xref {
    // Byte offset of the "xref" keyword, or -1 when the file has no table. The trailer check
    // compares it with the startxref number.
    int64_t tableOffset = -1;
    // Each entry is a fixed 20-byte slice: a 10-digit offset, a blank, a 5-digit generation, a
    // blank, a flag and a two-byte line end.
    std::vector<std::string> entries; // 20 bytes each, the free entry first
};

// Takes the last "\nxref\n" in the file and reads a single subsection that starts at object 0. Its
// entries are cut as fixed 20-byte slices, so a one-byte line end would misalign every entry after
// the first.
Xref readXref(const std::string &file)
{
    Xref x;
    size_t start = file.rfind("\nxref\n");
    if (start == std::string::npos)
        return x;
    // The +1 skips the newline found by rfind, so the offset points at the 'x' of "xref".
    x.tableOffset = int64_t(start) + 1;
    size_t p = start + 6;
    size_t nl = file.find('\n', p);
    // The +2 skips the "0 " of the subsection line; for "0 9" the count is 9.
    int count = std::stoi(file.substr(p + 2, nl - p - 2));
    p = nl + 1;
    for (int i = 0; i < count; ++i, p += 20)
        x.entries.push_back(file.substr(p, 20));
    return x;
}

// Returns the text from the offset up to, but not including, "endobj". The expected strings
// therefore end with the newline written before endobj.
std::string objectText(const std::string &file, int64_t offset)
{
    size_t end = file.find("endobj", size_t(offset));
    return file.substr(size_t(offset), end - size_t(offset));
}

// Each test writes into its own temporary folder. finish ends the document, requires qpdfCheck to
// exit with 0 and then returns the raw bytes for inspection.
class OstrelFileTest : public ::testing::Test {
protected:
    pdftest::TempDir dir;
    std::string path = dir.file("doc.pdf");

    std::string finish(Ostrel &w)
    {
        w.EndDoc();
        auto check = pdftest::qpdfCheck(path);
        EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
        return pdftest::readFile(path);
    }
};

} // namespace

TEST_F(OstrelFileTest, EmptyDocumentLayout)
{
    Ostrel w;
    // BeginDoc returns the name it opened, here the path it was given.
    EXPECT_EQ(w.BeginDoc(path), path);
    const std::string file = finish(w);

    EXPECT_EQ(file.substr(0, 9), "%PDF-1.3\n");
    EXPECT_EQ(file.substr(9, 2), "% ");
    EXPECT_NE(file.find(" rel. 2.4.8\n"), std::string::npos);

    Xref x = readXref(file);
    // Nine entries: the free entry 0 plus objects 1 to 8. The document still holds one page
    // although BeginPage is never called.
    ASSERT_EQ(x.entries.size(), 9u);
    EXPECT_EQ(x.entries[0], "0000000000 65535 f\r\n");
    // Every entry is 20 bytes and points at the first digit of "n 0 obj".
    for (int i = 1; i <= 8; ++i) {
        const std::string &e = x.entries[size_t(i)];
        // Generation 00000, flag n and CR LF make up the 10 bytes after the offset.
        ASSERT_EQ(e.substr(10), " 00000 n\r\n") << i;
        int64_t off = std::stoll(e.substr(0, 10));
        // " 0 obj\n" is 7 characters, so for object 4 the 8 bytes "4 0 obj\n" are compared.
        EXPECT_EQ(file.substr(size_t(off), std::to_string(i).size() + 7),
                  std::to_string(i) + " 0 obj\n")
            << i;
    }
    // Objects in the order of writing: 4 page, 5 content, 6 metadata, 3, 2,
    // 1, 7 catalog, 8 information.
    std::vector<int64_t> offsets;
    // Objects 1 to 3 have the lowest numbers but are written after the page, its content and the
    // metadata. Sorting the offsets in this order checks the writing order, not the numbering.
    for (int i : {4, 5, 6, 3, 2, 1, 7, 8})
        offsets.push_back(std::stoll(x.entries[size_t(i)].substr(0, 10)));
    EXPECT_TRUE(std::is_sorted(offsets.begin(), offsets.end()));

    auto obj = [&](int n) { return objectText(file, std::stoll(x.entries[size_t(n)].substr(0, 10))); };
    EXPECT_EQ(obj(4), "4 0 obj\n<< /Type /Page /Parent 1 0 R /Contents 5 0 R\r/MediaBox [0 0 596 842]\r"
                      "/CropBox [0 0 596 842]\r/BleedBox [0 0 596 842]\r/Resources 2 0 R>>\n");
    // The content stream opens with a matrix that flips the y axis and moves the origin to the top
    // of the 842-point page.
    EXPECT_NE(obj(5).find("stream\n1 0 0 -1 0 842 cm \r\r"), std::string::npos);
    EXPECT_NE(obj(6).find("<< /Type /Metadata /Subtype /XML\n/Length "), std::string::npos);
    EXPECT_EQ(obj(3), "3 0 obj\n<<\r/ProcSet [/PDF /Text ]\r\r>>\n");
    EXPECT_EQ(obj(1), "1 0 obj\n<<\r/Type /Pages /Count 1\r/Kids [4 0 R ] \r>>\n");
    EXPECT_EQ(obj(7), "7 0 obj\n<< /Type /Catalog\r/Pages 1 0 R\r/Metadata 6 0 R\n"
                      "/ViewerPreferences <<  >>\n>>\n");
    EXPECT_NE(obj(8).find("/Title (\\(senza titolo\\))\r"), std::string::npos);

    // /Size 9 is the highest object number plus one. startxref must equal the offset readXref
    // found for the table.
    const std::string trailer = "trailer\n<< /Size 9 /Info 8 0 R /Root 7 0 R\n>>\nstartxref\n"
                                + std::to_string(x.tableOffset) + "\n%%EOF\n";
    ASSERT_GE(file.size(), trailer.size());
    EXPECT_EQ(file.substr(file.size() - trailer.size()), trailer);

    // An independent reader has to see the same page count, size and title.
    auto info = pdftest::pdfinfo(path);
    EXPECT_NE(info.out.find("Pages:           1"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Page size:       596 x 842 pts"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Title:           (senza titolo)"), std::string::npos) << info.out;
}

// With requireVersion(1) the header changes from 1.3 to 1.4 when the document ends. The header
// keeps its length, so no object moves.
TEST_F(OstrelFileTest, RequiredVersionRaisesTheHeaderInPlace)
{
    Ostrel w;
    OstrelTestAccess a(w);
    w.BeginDoc(path);
    a.requireVersion(1);
    const std::string file = finish(w);
    EXPECT_EQ(file.substr(0, 11), "%PDF-1.4\n% ");
    // The rewrite keeps every offset: the table still points at the objects.
    Xref x = readXref(file);
    // Entry 4 is the page object; its offset must still land on its "4 0 obj".
    int64_t off = std::stoll(x.entries[4].substr(0, 10));
    EXPECT_EQ(file.substr(size_t(off), 8), "4 0 obj\n");
}

TEST_F(OstrelFileTest, PagesWithMarginsClipAndAnnotations)
{
    Ostrel w;
    OstrelTestAccess a(w);
    w.BeginDoc(path);
    // Worked numbers: 20 and 10 take 30 from the width, 596 - 30 = 566. 30 and 40 take 70 from the
    // height, 842 - 70 = 772. The origin moves to x 20 and y 842 - 30 = 812, which the content
    // check below expects.
    w.SetMargins(20, 10, 30, 40);
    w.BeginPage();
    w.BeginPage(); // ends the first page itself
    a.addTextField("nome", "Mario");
    a.addTextField("cognome", "Rossi");
    a.addTextField("citta", "Roma");
    // After three fields the last number is still 5, the first page's content. Field widgets only
    // get numbers when the page ends.
    EXPECT_EQ(a.lastObject(), 5);
    w.EndPage();
    // The widgets come before their page: 6, 7, 8, then the page 9, its
    // content 10 and the annotation array 11.
    EXPECT_EQ(a.pageObject(2), 9);
    // At EndPage the widgets take 6 to 8, then the page takes 9, its content 10 and the annotation
    // array 11.
    EXPECT_EQ(a.lastObject(), 11);
    const std::string file = finish(w);
    Xref x = readXref(file);
    auto obj = [&](int n) { return objectText(file, std::stoll(x.entries[size_t(n)].substr(0, 10))); };
    // A widget written before its page already refers to the page's number 9.
    EXPECT_NE(obj(6).find(" /P 9 0 R >>"), std::string::npos) << obj(6);
    EXPECT_NE(obj(9).find("/Annots 11 0 R/Resources 2 0 R"), std::string::npos) << obj(9);
    EXPECT_EQ(obj(11), "11 0 obj\n[ 6 0 R 7 0 R 8 0 R  ]\n");
    EXPECT_NE(obj(5).find("1 0 0 -1 20 812 cm \r0 0 566 772 re W n\r"), std::string::npos);
    // The form dictionary sets NeedAppearances and lists the three widgets in the order they were
    // added.
    EXPECT_NE(file.find("/AcroForm <</NeedAppearances true /Fields [6 0 R 7 0 R 8 0 R ]"),
              std::string::npos);
    EXPECT_NE(pdftest::pdfinfo(path).out.find("Pages:           2"), std::string::npos);
}

TEST_F(OstrelFileTest, FlateContentStreamLengthCountsTheCompressedBytes)
{
    Ostrel w;
    OstrelTestAccess a(w);
    w.BeginDoc(path);
    // With mode 2 the content stream is written with a FlateDecode filter, as the check below
    // requires.
    a.setCompressionMode(2);
    w.SetFont("Arial", 12);
    w.BeginPage();
    for (int i = 0; i < 20; ++i)
        w.DrawText(10, 20 + 15 * float(i), "Riga di prova numero " + std::to_string(i));
    const std::string file = finish(w);
    Xref x = readXref(file);
    // Object 6 is taken as the page's content stream in this layout.
    const std::string content = objectText(file, std::stoll(x.entries[6].substr(0, 10)));
    ASSERT_NE(content.find("<<\n/Filter [/FlateDecode ]\n/Length "), std::string::npos) << content;
    size_t lp = content.find("/Length ") + 8;
    int64_t length = std::stoll(content.substr(lp));
    // ">>\rstream\n" is 10 characters, so data marks the first compressed byte. The byte count up
    // to "\nendstream" must equal /Length.
    size_t data = content.find(">>\rstream\n") + 10;
    size_t end = content.find("\nendstream\n");
    EXPECT_EQ(int64_t(end - data), length);
    // Text extraction has to decompress the stream, so finding the last line shows the data is
    // complete.
    EXPECT_NE(pdftest::pdftotext(path).find("Riga di prova numero 19"), std::string::npos);
}

TEST_F(OstrelFileTest, EmptyStreamObject)
{
    Ostrel w;
    OstrelTestAccess a(w);
    w.BeginDoc(path);
    // A stream object written right after BeginDoc gets 4, the first number after the reserved 1
    // to 3.
    int32_t n = a.writeStreamObject("");
    EXPECT_EQ(n, 4);
    const std::string file = finish(w);
    // An empty stream still has /Length 0 and a newline between stream and endstream.
    EXPECT_NE(file.find("4 0 obj\n<<\n/Length 0 >>\rstream\n\nendstream\nendobj\n"), std::string::npos);
}

TEST(OstrelStrings, EscapeAndLiteralStrings)
{
    // Parentheses and backslash get a backslash, and CR and LF become \r and \n. pdfString adds
    // the outer parentheses, so an empty text gives "()".
    EXPECT_EQ(OstrelTestAccess::escapeString("a(b)\\c\r\n"), "a\\(b\\)\\\\c\\r\\n");
    Ostrel w;
    OstrelTestAccess a(w);
    EXPECT_EQ(a.pdfString(""), "()");
    EXPECT_EQ(a.pdfString("((x"), "(\\(\\(x)");
}

TEST_F(OstrelFileTest, DestinationPagesAreCorrected)
{
    Ostrel w;
    OstrelTestAccess a(w);
    w.BeginDoc(path);
    for (int i = 0; i < 3; ++i)
        w.BeginPage();
    // With 3 pages: 9, past the end, and -1 both become the last page 3. -5 becomes page 1, and 2
    // is kept. destPage takes the position of the destination in the order added, counting from 1.
    a.addDest(9, "/FitB", "/nove");
    a.addDest(-1, "/FitB", "/ultima");
    a.addDest(-5, "/FitB", "/negativa");
    a.addDest(2, "/XYZ 0 842 0", "/seconda");
    const std::string file = finish(w);
    EXPECT_EQ(a.destPage(1), 3);
    EXPECT_EQ(a.destPage(2), 3);
    EXPECT_EQ(a.destPage(3), 1);
    EXPECT_EQ(a.destPage(4), 2);
    const std::string last = std::to_string(a.pageObject(3));
    EXPECT_NE(file.find("/nove [" + last + " 0 R /FitB] \n"), std::string::npos);
    EXPECT_NE(file.find("/seconda [" + std::to_string(a.pageObject(2)) + " 0 R /XYZ 0 842 0] "),
              std::string::npos);
    // The named destinations appear in a /Dests entry.
    EXPECT_NE(file.find("\r/Dests "), std::string::npos);
}

// A failed write is recorded, nothing more is written, and EndDoc raises
// the failure instead of closing a broken file as finished.
TEST(OstrelWriteFailure, EndDocReportsAFullDisk)
{
    // The same failure is checked with a small output and with a large one, 300 pages of 40 lines
    // each.
    for (int pages : {1, 300}) {
        Ostrel w;
        // /dev/full can be opened but fails every write for lack of space, so BeginDoc itself
        // reports no error.
        w.BeginDoc("/dev/full");
        EXPECT_EQ(w.ErrNumber(), 0);
        w.SetFont("Times", 11);
        for (int p = 0; p < pages; ++p) {
            w.BeginPage();
            for (int i = 0; i < 40; ++i)
                w.DrawText(1, 1 + float(i), "Una riga di testo che riempie il disco");
        }
        try {
            w.EndDoc();
            FAIL() << "EndDoc reported success, pages " << pages;
        } catch (const vel::OstrelError &e) {
            EXPECT_EQ(e.number(), vel::ostrel_err::DiskFull) << e.what();
        }
        EXPECT_EQ(w.ErrNumber(), vel::ostrel_err::DiskFull);
        // " - /dev/full" is 12 characters: the description ends with the failing path.
        EXPECT_EQ(w.ErrDescription().substr(w.ErrDescription().size() - 12), " - /dev/full");
    }
}

namespace {

// Counts the process's descriptors that point at the file, by reading each link under
// /proc/self/fd. This works only on Linux. Links that cannot be read are skipped. canonical needs
// the file to exist, which BeginDoc ensures.
int openDescriptorsFor(const std::string &path)
{
    int count = 0;
    const std::string target = std::filesystem::canonical(path).string();
    for (const auto &e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        auto link = std::filesystem::read_symlink(e.path(), ec);
        if (!ec && link.string() == target)
            ++count;
    }
    return count;
}

} // namespace

TEST_F(OstrelFileTest, DestroyingAWriterClosesItsOutput)
{
    {
        Ostrel w;
        w.BeginDoc(path);
        w.BeginPage();
        // The output stays open while a page is in progress.
        EXPECT_EQ(openDescriptorsFor(path), 1);
    }
    EXPECT_EQ(openDescriptorsFor(path), 0);
    Ostrel w;
    w.BeginDoc(path);
    // Abort resets the writer, and the descriptor count shows the file is closed without EndDoc.
    w.Abort(); // the reset closes it too
    EXPECT_EQ(openDescriptorsFor(path), 0);
}

TEST_F(OstrelFileTest, EmptyFileNameIsGeneratedInTheCurrentFolder)
{
    const auto previous = std::filesystem::current_path();
    // BeginDoc without a name creates the file in the current folder, so the folder is switched to
    // the temporary one and restored before any check can end the test.
    std::filesystem::current_path(dir.path());
    Ostrel w;
    const std::string name = w.BeginDoc();
    w.EndDoc();
    std::filesystem::current_path(previous);
    // The generated name is "~", uppercase hexadecimal digits and ".pdf". It is relative, so the
    // check joins it with the folder.
    EXPECT_TRUE(std::regex_match(name, std::regex("~[0-9A-F]+\\.pdf"))) << name;
    EXPECT_EQ(pdftest::qpdfCheck(dir.file(name)).exitCode, 0);
}

namespace {

// Records each target and reports a start without launching anything.
struct RecordingLauncher : vel::Launcher {
    std::vector<std::string> opened;
    vel::LaunchResult open(const std::string &target) override
    {
        opened.push_back(target);
        vel::LaunchResult r;
        r.started = true;
        return r;
    }
};

} // namespace

TEST_F(OstrelFileTest, OpenDocHandsThePathToTheLauncher)
{
    RecordingLauncher launcher;
    vel::Launcher::setInstance(&launcher);
    Ostrel w;
    // The name holds a blank and a semicolon, and it must reach the launcher as one unchanged
    // string.
    w.BeginDoc(dir.file("a b; rm -rf x.pdf"));
    w.EndDoc();
    w.OpenDoc();
    // The instance is reset before the asserts, since a failing ASSERT would return and leave a
    // pointer to this local object.
    vel::Launcher::setInstance(nullptr);
    ASSERT_EQ(launcher.opened.size(), 1u);
    EXPECT_EQ(launcher.opened[0], dir.file("a b; rm -rf x.pdf"));
}
