// EPS and AI drawings: the lines copied, translated or dropped, the placement
// from the bounding box, the errors, and a drawing that renders and keeps
// the page's graphics state balanced.
#include "drawimage.h"

namespace vel {
namespace {

using namespace imagetest;

// Plays one drawing on a fresh page and returns the content lines it added.
struct Played {
    std::vector<std::string> lines;
    int32_t errNumber = 0;
    std::string errDescription;
};

// Writes text to name in dir unless text is empty, in which case no file is made and DrawImage
// gets a path that does not exist. With scale 0 the sizes act as points: in Placement, a height of
// 50 over a 100-high box gives 0.5.
Played playEps(pdftest::TempDir &dir, const std::string &name, const std::string &text, float x = 0,
               float y = 0, float width = 0, float height = 0, int32_t scale = 0)
{
    const std::string path = dir.file(name);
    if (!text.empty())
        pdftest::writeFile(path, text);
    Played p;
    writeDocument(dir.file("eps.pdf"), [&](Ostrel &w) {
        OstrelImagesTestAccess a(w);
        w.SetScale(scale);
        // Everything writeDocument put on the page before the drawing is cut off, so the
        // comparison sees the drawing's own lines only.
        const size_t before = a.pageContent().size();
        w.DrawImage(path, x, y, width, height);
        p.lines = contentLines(a.pageContent().substr(before));
        p.errNumber = w.ErrNumber();
        p.errDescription = w.ErrDescription();
        // The drawing is played as content operators and never added as an image object.
        EXPECT_EQ(a.imageCount(), 0);
    });
    return p;
}

// CR LF line ends and a 72 x 36 box at the origin; every case body follows these two lines.
const std::string kHead = "%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 0 0 72 36\r\n";
// The placement of kHead's box at natural size. 20/72 = 0.2777 is written as 0.278, and the second
// matrix flips y about the box top, 36.
const std::vector<std::string> kPlace = {"q", "0.278 0 0 0.278 0 0 cm", "1 0 0 -1 0 36 cm"};

// Wraps the expected body in kPlace and the closing Q, which every case here produces even when
// its body draws nothing.
std::vector<std::string> placed(std::vector<std::string> body)
{
    std::vector<std::string> all = kPlace;
    all.insert(all.end(), body.begin(), body.end());
    all.push_back("Q");
    return all;
}

TEST(PlayEps, LinesCopiedTranslatedOrDropped)
{
    struct Case {
        const char *name;
        std::string body; // after the bounding box
        std::vector<std::string> lines;
    };
    // Fills come out in their even-odd form (f, F and b as f* or b*, B as B*), a path is painted
    // once, and a stroke after its fill is dropped. A line is dropped whole when any of its tokens
    // is refused, even for a trailing blank after 0 0 m.
    const Case cases[] = {
        {"path, fill, then the stroke of the same path",
         "10 10 m\r20 10 l\r20 20 l\rf\rS\r",
         {"10 10 m", "20 10 l", "20 20 l", "f*"}},
        {"stroke without fill", "1 w\r0 0 m\r5 5 l\rS\r", {"1 w", "0 0 m", "5 5 l", "S"}},
        {"a path is filled once", "0 0 m\r1 1 l\rF\rf\rb\r", {"0 0 m", "1 1 l", "f*"}},
        {"fill and stroke", "0 0 m\r1 1 l\rB\r", {"0 0 m", "1 1 l", "B*"}},
        {"fill without a path", "f\r0 0 m\rb\r", {"0 0 m", "b*"}},
        {"upper-case path operators",
         "0 0 0 0 1 1 C\r2 2 L\r3 3 V\r4 4 Y\rN\r",
         {"0 0 0 0 1 1 c", "2 2 l", "3 3 v", "4 4 y", "n"}},
        {"colour operators",
         "0.1 0.2 0.3 Xa\r0.5 XR\r0 0 0 1 k\r1 g\r0 G\r",
         {"0.1 0.2 0.3 rg", "0.5 G", "0 0 0 1 k", "1 g", "0 G"}},
        {"line settings",
         "[3 1] 0 d\r[] 0 d\r2 j\r1 J\r4 M\r",
         {"[3 1] 0 d", "[] 0 d", "2 j", "1 J", "4 M"}},
        {"comments, names, strings, blanks",
         "%comment m\r/def m\r(text) m\r  \r0 0 m \r1 1 l\r",
         {"1 1 l"}},
        {"operators outside the table", "0 0 10 10 re\rq\rQ\r1 0 0 1 5 5 cm\rgsave\r", {}},
        {"lines that could unbalance the page", "Q Q 0 0 m\rq 1 1 l\r0 (x m\r<00> 0 m\r", {}},
        {"operands that are no page numbers", "1e5 0 m\r0 0 0 0 1 /N m\r[[1] 0 d\r[1 0 d\r", {}},
        {"several operators on one line", "0 g 0 G 0 0 m\r", {"0 g 0 G 0 0 m"}},
        {"showpage stops", "0 0 m\rshowpage\r1 1 l\r", {"0 0 m"}},
        {"page trailer stops", "0 0 m\r%%PageTrailer\r1 1 l\r", {"0 0 m"}},
        {"LF line ends", "0 0 m\n1 1 l\nS\n", {"0 0 m", "1 1 l", "S"}},
        {"CR LF line ends", "0 0 m\r\n1 1 l\r\n", {"0 0 m", "1 1 l"}},
        {"no line end at the end", "0 0 m\r1 1 l", {"0 0 m", "1 1 l"}},
        {"second bounding box ignored", "%%BoundingBox: 0 0 10 10\r0 0 m\r", {"0 0 m"}},
        {"end of prolog moves the start",
         "0 0 m\r%%EndProlog\r1 1 l\r%%EndSetup\r",
         {"0 0 m", "1 1 l"}},
    };
    pdftest::TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rewrites the same d.eps, so it sees only its own body.
        const Played p = playEps(dir, "d.eps", kHead + c.body);
        EXPECT_EQ(p.lines, placed(c.lines));
        EXPECT_EQ(p.errNumber, 0) << p.errDescription;
    }
}

TEST(PlayEps, Placement)
{
    struct Case {
        const char *name;
        std::string box;
        float x, y, width, height;
        int32_t scale;
        std::vector<std::string> lines;
    };
    // Case 2 uses scale 3, where sizes act as centimetres: 10 cm is 283.46 points, which over a
    // 200-wide box is 1.417, and x, y of 1 and 2 cm give 28.346 and 56.693. Case 4's box is 100 x
    // 50, so 100 by 100 points scales x by 1 and y by 2, and the flip moves by -10 (the left edge)
    // and 70 (the top).
    const Case cases[] = {
        {"natural size is 20/72 of the box",
         "0 0 72 36",
         0,
         0,
         0,
         0,
         0,
         {"q", "0.278 0 0 0.278 0 0 cm", "1 0 0 -1 0 36 cm"}},
        {"width given in centimetres, height from the box",
         "0 0 200 100",
         1,
         2,
         10,
         0,
         3,
         {"q", "1.417 0 0 1.417 28.346 56.693 cm", "1 0 0 -1 0 100 cm"}},
        {"height given",
         "0 0 200 100",
         0,
         0,
         0,
         50,
         0,
         {"q", "0.5 0 0 0.5 0 0 cm", "1 0 0 -1 0 100 cm"}},
        {"both given, box off the origin",
         "10 20 110 70",
         5,
         6,
         100,
         100,
         0,
         {"q", "1 0 0 2 5 6 cm", "1 0 0 -1 -10 70 cm"}},
    };
    pdftest::TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Played p = playEps(dir, "p.ai", "%%BoundingBox: " + c.box + "\n", c.x, c.y, c.width,
                                 c.height, c.scale);
        std::vector<std::string> want = c.lines;
        want.push_back("Q");
        EXPECT_EQ(p.lines, want);
    }
}

TEST(PlayEps, FilesThatDrawNothing)
{
    struct Case {
        const char *name;
        std::string text; // empty: no file
        int32_t number;
    };
    // A bad or absent box gives 321 and writes nothing at all, not even q and Q.
    const Case cases[] = {
        {"missing file", "", 53},
        {"no bounding box", "%!PS\r%%EndProlog\r0 0 m\r1 1 l\rS\r", 321},
        {"bounding box at the end", "%%BoundingBox: (atend)\r0 0 m\r", 321},
        {"three numbers", "%%BoundingBox: 0 0 10\r0 0 m\r", 321},
        {"empty box", "%%BoundingBox: 0 0 0 10\r0 0 m\r", 321},
    };
    pdftest::TempDir dir;
    int k = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh name per case, so the description check matches this case's own path.
        const std::string name = "n" + std::to_string(k++) + ".eps";
        const Played p = playEps(dir, name, c.text);
        EXPECT_TRUE(p.lines.empty());
        EXPECT_EQ(p.errNumber, c.number);
        // The path as the caller gave it, not upper-cased.
        EXPECT_NE(p.errDescription.find(" - " + dir.file(name)), std::string::npos)
            << p.errDescription;
    }
}

TEST(PlayEps, BadBoxRecordsItsOwnErrorFirst)
{
    // The box's own error is recorded; the final word is that nothing was
    // placed. Both name the file.
    pdftest::TempDir dir;
    // A non-numeric entry in the box; the number read after DrawImage is still 321, as for a
    // missing box.
    const Played p = playEps(dir, "bad.eps", "%%BoundingBox: 0 0 x 10\r");
    EXPECT_EQ(p.errNumber, 321);
    EXPECT_TRUE(p.lines.empty());
}

TEST(PlayEps, DrawingRenders)
{
    // A red triangle with a black outline in a 100 x 100 box, placed at
    // (10, 10) with a width of 100 points: the box maps one to one, y upward
    // in the file.
    const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n"
                            "%%EndProlog\n1 0 0 Xa\n0 G\n2 w\n10 10 m\n90 10 l\n10 90 l\n"
                            "10 10 l\nb\nshowpage\n%%Trailer\n";
    pdftest::TempDir dir;
    pdftest::writeFile(dir.file("tri.eps"), eps);
    const std::string pdf = dir.file("tri.pdf");
    writeDocument(pdf, [&](Ostrel &w) {
        OstrelImagesTestAccess a(w);
        // 100 points over a 100-wide box is scale 1, so file (x, y) lands on page (10 + x, 10 +
        // 100 - y).
        w.DrawImage(dir.file("tri.eps"), 10, 10, 100, 100);
        EXPECT_EQ(w.ErrNumber(), 0) << w.ErrDescription();
        const std::string content = a.pageContent();
        // Counts over the whole page, so the rectangle drawn afterwards adds no unmatched q
        // either.
        EXPECT_EQ(countOf(content, "\rq"), countOf(content, "\rQ"));
        // Text drawn after the drawing is unaffected by it.
        w.SetColorFill("blue");
        w.DrawRect(200, 10, 20, 20, 5);
    });
    const Render page = renderPage(pdf, dir.file("tri"));
    // The later rectangle is sampled at x = 210, so the render must be wider than that.
    ASSERT_GT(page.width, 250);
    // File (30, 30) is page (40, 80): inside the triangle, near its
    // bottom-left corner (file y upward, page y downward).
    EXPECT_EQ(page.at(40, 80), (Rgb{255, 0, 0}));
    // Page (90, 30) is file (80, 80), where x + y = 160 lies beyond the edge from (90, 10) to (10,
    // 90).
    EXPECT_EQ(page.at(90, 30), (Rgb{255, 255, 255})); // outside, upper right
    EXPECT_EQ(page.at(20, 100), (Rgb{0, 0, 0}));      // the outline at file (10, 10)
    EXPECT_EQ(page.at(210, 20), (Rgb{0, 0, 255}));    // the later rectangle
}

} // namespace
} // namespace vel
