// Windows metafiles: records played into path, colour and line operators,
// the placement from the window records, the object table, the records the
// player refuses, and a metafile that renders.
#include "drawimage.h"
#include "pdf/images/magick.h"

namespace vel {
namespace {

using namespace imagetest;
using vel::pdf::testing::put16;
using vel::pdf::testing::put32;

// A metafile built record by record; parameters are 16-bit words.
class Wmf {
public:
    // Record size is counted in 16-bit words and includes its own two words and the function word,
    // so three parameters give 6.
    Wmf &rec(uint16_t function, const std::vector<int> &params)
    {
        put32(records_, static_cast<uint32_t>(3 + params.size()));
        put16(records_, function);
        for (int p : params)
            put16(records_, static_cast<unsigned>(p) & 0xFFFF);
        return *this;
    }
    // Bytes go in as they stand, for the broken records the other helpers cannot build.
    Wmf &raw(const std::string &bytes)
    {
        records_ += bytes;
        return *this;
    }
    // The record holds y before x; extent likewise holds height before width.
    Wmf &origin(int x, int y) { return rec(0x020B, {y, x}); }
    Wmf &extent(int w, int h) { return rec(0x020C, {h, w}); }
    Wmf &fillMode(int mode) { return rec(0x0106, {mode}); }
    // Pen: style, width, colour red, green, blue.
    Wmf &pen(int style, int width, int r, int g, int b)
    {
        // After style and width comes a zero word, then the colour in two words: red in the low
        // byte and green in the high byte of the first, blue in the second.
        return rec(0x02FA, {style, width, 0, r | g << 8, b});
    }
    // Brush colour uses the pen's two-word layout, followed by a zero word.
    Wmf &brush(int style, int r, int g, int b) { return rec(0x02FC, {style, r | g << 8, b, 0}); }
    Wmf &select(int index) { return rec(0x012D, {index}); }
    // Used only to take a slot in the object table; selecting it adds no lines.
    Wmf &font() { return rec(0x02FB, {12, 0, 0, 0, 400, 0, 0, 0, 'A'}); }
    Wmf &remove(int index) { return rec(0x01F0, {index}); }
    Wmf &polygon(const std::vector<int> &xy, uint16_t function = 0x0324)
    {
        // The first parameter is the number of points, half the coordinate count.
        std::vector<int> p{static_cast<int>(xy.size() / 2)};
        p.insert(p.end(), xy.begin(), xy.end());
        return rec(function, p);
    }
    Wmf &polyline(const std::vector<int> &xy) { return polygon(xy, 0x0325); }
    Wmf &eof() { return rec(0x0000, {}); }

    // With placeable set, 22 bytes go first, four fixed bytes then 18 filler bytes, then 18 header
    // bytes and the records; Placement shows both forms play alike.
    std::string bytes(bool placeable = false) const
    {
        std::string s;
        if (placeable)
            s = std::string("\xD7\xCD\xC6\x9A", 4) + std::string(18, '\x11');
        s += std::string("\x01\0\x09\0\0\x03", 6) + std::string(12, '\0');
        return s + records_;
    }

private:
    std::string records_;
};

struct Played {
    std::vector<std::string> lines;
    int32_t errNumber = 0;
};

// Unlike playEps there is no scale and no description; a width or height of 0 is taken from the
// window records.
Played playWmf(pdftest::TempDir &dir, const std::string &bytes, float x = 0, float y = 0,
               float width = 0, float height = 0)
{
    // Every call rewrites m.wmf, so no case sees another's records.
    const std::string path = dir.file("m.wmf");
    pdftest::writeFile(path, bytes);
    Played p;
    writeDocument(dir.file("wmf.pdf"), [&](Ostrel &w) {
        OstrelImagesTestAccess a(w);
        const size_t before = a.pageContent().size();
        w.DrawImage(path, x, y, width, height);
        p.lines = contentLines(a.pageContent().substr(before));
        p.errNumber = w.ErrNumber();
        EXPECT_EQ(a.imageCount(), 0);
    });
    return p;
}

using Lines = std::vector<std::string>;

// Any file that reaches its records gets one q and Q pair around them, even when nothing is drawn.
Lines wrapped(Lines body)
{
    body.insert(body.begin(), "q");
    body.push_back("Q");
    return body;
}

TEST(PlayWmf, Records)
{
    struct Case {
        const char *name;
        Wmf wmf;
        Lines lines; // between "q" and "Q"
        int32_t error = 0;
    };
    // Pen widths are multiplied by 3.6 here, so 20 gives 72 w. Points are written last to first.
    // With no fill mode record, fill and stroke is b. In the deleted-slot case the brush takes
    // slot 0 and the font slot 1; removing 0 frees it for the pen, so select(0) gives white and
    // 144 w while select(1) adds nothing.
    const Case cases[] = {
        {"polygon with a null brush and a solid pen: stroke and close",
         Wmf()
             .brush(1, 0, 0, 0)
             .pen(0, 20, 255, 0, 0)
             .select(0)
             .select(1)
             .polygon({0, 0, 10, 0, 10, 10})
             .eof(),
         {"[ ] 0 d", "1 0 0 RG", "72 w", "10 10 m", "10 0 l", "0 0 l", "s"}},
        {"fill mode 1 (alternate): even-odd fill and stroke",
         Wmf().fillMode(1).brush(0, 0, 255, 0).select(0).polygon({1, 2, 3, 4, 5, 6}).eof(),
         {"0 1 0 rg", "5 6 m", "3 4 l", "1 2 l", "b*"}},
        {"fill mode 2 (winding)",
         Wmf().fillMode(2).brush(0, 0, 255, 0).select(0).polygon({1, 2, 3, 4, 5, 6}).eof(),
         {"0 1 0 rg", "5 6 m", "3 4 l", "1 2 l", "b"}},
        {"null pen with a brush: fill only",
         Wmf().pen(5, 1, 0, 0, 0).select(0).fillMode(1).polygon({0, 0, 1, 1, 2, 0}).eof(),
         {"2 0 m", "1 1 l", "0 0 l", "f*"}},
        {"null pen and null brush: no painting",
         Wmf().pen(5, 1, 0, 0, 0).brush(1, 0, 0, 0).select(0).select(1).polygon({0, 0, 1, 1}).eof(),
         {"1 1 m", "0 0 l", "n"}},
        {"polyline strokes even with the null pen",
         Wmf().pen(5, 1, 0, 0, 0).select(0).polyline({0, 0, 7, -7}).eof(),
         {"7 -7 m", "0 0 l", "S"}},
        {"pen dashes by style",
         Wmf()
             .pen(1, 0, 0, 0, 0)
             .pen(2, 0, 0, 0, 0)
             .pen(3, 0, 0, 0, 0)
             .pen(4, 0, 0, 0, 0)
             .pen(6, 0, 0, 0, 0)
             .select(0)
             .select(1)
             .select(2)
             .select(3)
             .select(4)
             .eof(),
         {"[3 1] 0 d", "0 0 0 RG", "0 w", "[0.5 0.5] 0 d", "0 0 0 RG", "0 w", "[2 1 0.5 1] 0 d",
          "0 0 0 RG", "0 w", "[2 1 0.5 1 0.5 1] 0 d", "0 0 0 RG", "0 w", "0 0 0 RG", "0 w"}},
        {"polypolygon: each polygon its own subpath, one operator",
         Wmf().rec(0x0538, {2, 3, 2, 0, 0, 4, 0, 4, 4, 9, 9, 8, 8}).eof(),
         {"4 4 m", "4 0 l", "0 0 l", "8 8 m", "9 9 l", "b"}},
        {"a deleted slot is taken by the next object",
         Wmf()
             .brush(0, 1, 2, 3)
             .font()
             .remove(0)
             .pen(0, 40, 255, 255, 255)
             .select(0)
             .select(1)
             .eof(),
         {"[ ] 0 d", "1 1 1 RG", "144 w"}},
        {"text and other records draw nothing",
         Wmf().rec(0x0521, {3, 'a' | 'b' << 8, 'c', 5, 5}).rec(0x0418, {0, 0, 10, 10}).eof(),
         {}},
        {"nothing after the end record", Wmf().eof().polyline({0, 0, 1, 1}), {}},
        {"select of an index the table lacks",
         Wmf().select(3).polyline({0, 0, 1, 1}).eof(),
         {"1 1 m", "0 0 l", "S"},
         9},
        {"point count beyond the record", Wmf().rec(0x0324, {5, 0, 0, 1, 1}).eof(), {}, 9},
        {"record shorter than 3 words ends the playback and is recorded",
         Wmf().raw(std::string("\x02\0\0\0\x25\x03", 6)).polyline({0, 0, 1, 1}),
         {},
         59},
        {"record of size 0 ends the playback and is recorded",
         Wmf().polyline({0, 0, 1, 1}).raw(std::string(6, '\0')).polyline({2, 2, 3, 3}).eof(),
         {"1 1 m", "0 0 l", "S"},
         59},
        {"record running past the end of the file is recorded",
         Wmf().polyline({0, 0, 1, 1}).raw(std::string("\x40\0\0\0\x25\x03\x01\0", 8)),
         {"1 1 m", "0 0 l", "S"},
         62},
        {"record header cut by the end of the file is recorded",
         Wmf().polyline({0, 0, 1, 1}).raw(std::string("\x40\0\0", 3)),
         {"1 1 m", "0 0 l", "S"},
         62},
        {"a file that ends without the end record is complete",
         Wmf().polyline({0, 0, 1, 1}),
         {"1 1 m", "0 0 l", "S"}},
        {"empty polygon draws nothing", Wmf().polygon({}).eof(), {}},
    };
    pdftest::TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Played p = playWmf(dir, c.wmf.bytes());
        EXPECT_EQ(p.lines, wrapped(c.lines));
        // 9 marks a bad object index or point count, and playback goes on past it. 59 marks a
        // record under 3 words and ends playback. 62 marks a record that runs past the end of the
        // file, after the earlier records were drawn.
        EXPECT_EQ(p.errNumber, c.error);
    }
}

TEST(PlayWmf, Placement)
{
    pdftest::TempDir dir;
    // Origin (-100, -100), an extent of 200 x 100, then one polyline.
    const Wmf drawing = Wmf().origin(-100, -100).extent(200, 100).polyline({0, 0, 1, 1}).eof();
    // Natural size: the extent x 20/72 points; origin (-100, -100) moves by 100 100.
    const Played natural = playWmf(dir, drawing.bytes(), 5, 6);
    // Unlike an EPS, no matrix flips y.
    EXPECT_EQ(natural.lines,
              wrapped({"0.278 0 0 0.278 5 6 cm", "1 0 0 1 100 100 cm", "1 1 m", "0 0 l", "S"}));
    // The placeable header changes nothing.
    EXPECT_EQ(playWmf(dir, drawing.bytes(true), 5, 6).lines, natural.lines);
    // Width given, height from the extent's ratio.
    EXPECT_EQ(playWmf(dir, drawing.bytes(), 0, 0, 400, 0).lines,
              wrapped({"2 0 0 2 0 0 cm", "1 0 0 1 100 100 cm", "1 1 m", "0 0 l", "S"}));
    // Window records after the first select are ignored: no placement.
    const Wmf late =
        Wmf().brush(0, 0, 0, 0).select(0).origin(5, 5).extent(10, 10).polyline({0, 0, 1, 1}).eof();
    // The brush is still selected and filled; only the cm lines are gone.
    EXPECT_EQ(playWmf(dir, late.bytes()).lines, wrapped({"0 0 0 rg", "1 1 m", "0 0 l", "S"}));
    // The last window records before drawing count.
    const Wmf twice =
        Wmf().origin(1, 1).extent(10, 10).origin(2, 2).extent(20, 20).polyline({0, 0, 1, 1}).eof();
    // Origin (2, 2) wins, giving -2 -2, and extent 20 x 20 still gives 0.278.
    EXPECT_EQ(playWmf(dir, twice.bytes()).lines,
              wrapped({"0.278 0 0 0.278 0 0 cm", "1 0 0 1 -2 -2 cm", "1 1 m", "0 0 l", "S"}));
    // A zero extent places nothing and says so.
    const Played flat =
        playWmf(dir, Wmf().origin(0, 0).extent(0, 10).polyline({0, 0, 1, 1}).eof().bytes());
    // Error 11 is recorded and the records still play, with no cm line at all.
    EXPECT_EQ(flat.lines, wrapped({"1 1 m", "0 0 l", "S"}));
    EXPECT_EQ(flat.errNumber, 11);
}

TEST(PlayWmf, MissingAndShortFiles)
{
    pdftest::TempDir dir;
    writeDocument(dir.file("missing.pdf"), [&](Ostrel &w) {
        OstrelImagesTestAccess a(w);
        const size_t before = a.pageContent().size();
        // The description repeats the path as given, upper-case extension included, and the page
        // gets no lines, not even q and Q.
        w.DrawImage(dir.file("none.WMF"), 0, 0);
        EXPECT_EQ(w.ErrNumber(), 53);
        EXPECT_EQ(w.ErrDescription(), "File not found - " + dir.file("none.WMF"));
        EXPECT_EQ(a.pageContent().size(), before);
    });
    // Shorter than its header: nothing but the balanced pair.
    EXPECT_EQ(playWmf(dir, "\x01\0\x09\0").lines, wrapped({}));
}

TEST(PlayWmf, MetafileRenders)
{
    // A 100 x 100 window drawn into 100 x 100 points at (20, 20): a red
    // triangle filled and outlined in blue (pen width 1: 3.6 points).
    const Wmf wmf = Wmf()
                        .origin(0, 0)
                        .extent(100, 100)
                        .brush(0, 255, 0, 0)
                        .pen(0, 1, 0, 0, 255)
                        .select(0)
                        .select(1)
                        .polygon({10, 10, 90, 10, 10, 90})
                        .eof();
    pdftest::TempDir dir;
    // Written with the placeable header.
    pdftest::writeFile(dir.file("tri.wmf"), wmf.bytes(true));
    const std::string pdf = dir.file("tri.pdf");
    writeDocument(pdf, [&](Ostrel &w) {
        // 100 points over the 100-unit window is scale 1 without a flip, so metafile (x, y) lands
        // at page (20 + x, 20 + y).
        w.DrawImage(dir.file("tri.wmf"), 20, 20, 100, 100);
        EXPECT_EQ(w.ErrNumber(), 0) << w.ErrDescription();
        w.SetColorFill("lime");
        w.DrawRect(200, 20, 20, 20, 5);
    });
    const Render page = renderPage(pdf, dir.file("tri"));
    ASSERT_GT(page.width, 250);
    EXPECT_EQ(page.at(45, 45), (Rgb{255, 0, 0}));       // metafile (25, 25): inside
    EXPECT_EQ(page.at(100, 100), (Rgb{255, 255, 255})); // (80, 80): outside
    // Page (60, 30) is metafile (40, 10), on the edge from (10, 10) to (90, 10).
    EXPECT_EQ(page.at(60, 30), (Rgb{0, 0, 255}));       // on the top edge, y = 10
    EXPECT_EQ(page.at(210, 30), (Rgb{0, 255, 0}));      // drawn after, unaffected
}

} // namespace
} // namespace vel
