// Paths and the graphics state: the painting operator of the option bits,
// lines, polylines, polygons, rectangles (plain and rounded), ellipses, arcs
// and curves with the position and rectangle they leave, line width, style
// and dash, transparency objects, transforms and spaces, and the writer's
// own stack of drawing states.
#include "test_paths_access.h"
#include "pdf/support/pdftools.h"

#include <functional>

using vel::Ostrel;
using vel::OstrelError;
using pdfgfx::PageTest;

namespace {

using Lines = std::vector<std::string>;

// Runs f and expects the run-time error number n.
template <class F> void expectError(int n, F f)
{
    try {
        f();
        ADD_FAILURE() << "no error, expected " << n;
    } catch (const OstrelError &e) {
        EXPECT_EQ(e.number(), n) << e.what();
    }
}

// ---- painting operator ------------------------------------------------------

struct PaintCase {
    int32_t options;
    const char *text;
};

class PaintPathTest : public PageTest, public ::testing::WithParamInterface<PaintCase> {};

// DrawCurve with an unknown type writes the painting line alone.
TEST_P(PaintPathTest, OptionBitsChooseTheOperator)
{
    w.DrawCurve(0, 1, 2, 3, 4, 5, 6, GetParam().options);
    EXPECT_EQ(lines(), Lines{GetParam().text}) << "options " << GetParam().options;
}

INSTANTIATE_TEST_SUITE_P(
    Options, PaintPathTest,
    ::testing::Values(PaintCase{0, "S"}, PaintCase{1, ""}, PaintCase{2, "h S"}, PaintCase{3, "h"},
                      PaintCase{4, "B*"}, PaintCase{5, "f*"}, PaintCase{6, "b*"},
                      PaintCase{7, "f*"}, PaintCase{8 + 16 + 64, "S"}, PaintCase{256 + 6, "b*"},
                      PaintCase{128, "W S"}, PaintCase{129, "W "}, PaintCase{130, "W h S"},
                      PaintCase{133, "W f*"}));

// ---- lines --------------------------------------------------------------------

using PathTest = PageTest;

TEST_F(PathTest, LineInCentimetres)
{
    w.SetScale(3);
    w.DrawLine(1, 1, 3, 1);
    EXPECT_EQ(lines(), (Lines{"28.346 28.346 m 85.039 28.346 l", "S"}));
    EXPECT_NEAR(w.GetX(), 3, 1e-5);
    EXPECT_NEAR(w.GetY(), 1, 1e-5);
    // The rectangle: points, y upward from the bottom of the page.
    EXPECT_NEAR(core.lastRect(0), 28.346457, 1e-3);
    EXPECT_NEAR(core.lastRect(1), 842 - 28.346457, 1e-3);
    EXPECT_NEAR(core.lastRect(2), 85.03937, 1e-3);
    EXPECT_NEAR(core.lastRect(3), 842 - 28.346457, 1e-3);
}

TEST_F(PathTest, MoveAndLineToContinueOnePath)
{
    w.DrawLine(0, 0, 1, 1);
    mark();
    w.MoveTo(4, 5);
    w.DrawLineTo(6, 7, 1);
    w.DrawLineTo(8, 9);
    EXPECT_EQ(lines(), (Lines{"4 5 m", "6 7 l", "", "8 9 l", "S"}));
    EXPECT_FLOAT_EQ(w.GetX(), 8);
    EXPECT_FLOAT_EQ(w.GetY(), 9);
    // Neither member records a rectangle: the line's stays.
    EXPECT_FLOAT_EQ(core.lastRect(2), 1);
    EXPECT_FLOAT_EQ(core.lastRect(3), 841);
}

TEST_F(PathTest, Polyline)
{
    w.DrawPolyline({1, 1, 2, 3, 4, 1});
    // Every point line is followed by a CR, so an empty line precedes the
    // painting operator.
    EXPECT_EQ(written(), "\r1 1 m\r2 3 l\r4 1 l\r\rS");
    EXPECT_FLOAT_EQ(w.GetX(), 4);
    EXPECT_FLOAT_EQ(w.GetY(), 1);
    EXPECT_FLOAT_EQ(core.lastRect(0), 1);
    EXPECT_FLOAT_EQ(core.lastRect(1), 839);
    EXPECT_FLOAT_EQ(core.lastRect(2), 4);
    EXPECT_FLOAT_EQ(core.lastRect(3), 841);

    // Closed, the position goes back to the first point.
    mark();
    w.DrawPolyline({7, 8, 9, 10}, 2);
    EXPECT_EQ(written(), "\r7 8 m\r9 10 l\r\rh S");
    EXPECT_FLOAT_EQ(w.GetX(), 7);
    EXPECT_FLOAT_EQ(w.GetY(), 8);
}

TEST_F(PathTest, EmptyPolylineDrawsNothing)
{
    w.MoveTo(5, 6);
    w.DrawLine(1, 2, 3, 4);
    mark();
    w.DrawPolyline({});
    w.DrawPolyline({}, 4 + 128);
    EXPECT_EQ(written(), "");
    EXPECT_FLOAT_EQ(w.GetX(), 3);
    EXPECT_FLOAT_EQ(w.GetY(), 4);
    EXPECT_FLOAT_EQ(core.lastRect(2), 3);
}

TEST_F(PathTest, PolylineWithoutLastYFailsBeforeWriting)
{
    expectError(9, [&] { w.DrawPolyline({1, 2, 3}); });
    EXPECT_EQ(written(), "");
}

// ---- polygons -----------------------------------------------------------------

struct PolygonCase {
    int16_t sides;
    int32_t options;
    Lines expected;
};

class PolygonTest : public PageTest, public ::testing::WithParamInterface<PolygonCase> {};

TEST_P(PolygonTest, VerticesAndClosing)
{
    const auto &c = GetParam();
    w.DrawPolygon(0, 0, 10, c.sides, c.options);
    EXPECT_EQ(lines(), c.expected) << "sides " << c.sides;
}

INSTANTIATE_TEST_SUITE_P(
    Sides, PolygonTest,
    ::testing::Values(
        // A square standing on a corner, clockwise on the page (y down).
        PolygonCase{4, 0, {"10 0 m", "0 10 l", "-10 0 l", "0 -10 l", "h S"}},
        // Negative sides start at the leftmost point.
        PolygonCase{-4, 0, {"-10 0 m", "0 -10 l", "10 0 l", "0 10 l", "h S"}},
        PolygonCase{2, 0, {"10 0 m", "-10 0 l", "h S"}},
        PolygonCase{1, 0, {"10 0 m", "h S"}},
        // Always closed: a fill becomes "b*".
        PolygonCase{3, 4, {"10 0 m", "-5 8.66 l", "-5 -8.66 l", "b*"}}));

TEST_F(PathTest, PolygonRectangleAndPosition)
{
    w.DrawPolygon(50, 60, -10, 6);
    EXPECT_FLOAT_EQ(core.lastRect(0), 40);
    EXPECT_FLOAT_EQ(core.lastRect(1), 792);
    EXPECT_FLOAT_EQ(core.lastRect(2), 60);
    EXPECT_FLOAT_EQ(core.lastRect(3), 772);
    EXPECT_FLOAT_EQ(w.GetX(), 50);
    EXPECT_FLOAT_EQ(w.GetY(), 60);
}

TEST_F(PathTest, PolygonWithoutSidesFailsBeforeWriting)
{
    expectError(11, [&] { w.DrawPolygon(0, 0, 10, 0); });
    EXPECT_EQ(written(), "");
}

// ---- rectangles -----------------------------------------------------------------

TEST_F(PathTest, PlainRectangle)
{
    w.SetScale(3);
    w.DrawRect(1, 2, 3, 4);
    EXPECT_EQ(lines(), (Lines{"28.346 56.693 85.039 113.386 re", "S"}));
    EXPECT_NEAR(w.GetX(), 1, 1e-5);
    EXPECT_NEAR(w.GetY(), 2, 1e-5);
    EXPECT_NEAR(core.lastRect(0), 28.346457, 1e-3);
    EXPECT_NEAR(core.lastRect(1), 842 - 56.692913, 1e-3);
    EXPECT_NEAR(core.lastRect(2), 113.38583, 1e-3);
    EXPECT_NEAR(core.lastRect(3), 842 - 170.07874, 1e-3);

    for (auto [options, op] : {std::pair{5, "f*"}, {4, "B*"}, {1, ""}}) {
        mark();
        w.DrawRect(1, 2, 3, 4, options);
        EXPECT_EQ(lines().back(), op) << options;
    }
}

// The radius of 2 on a 3 x 10 rectangle is cut to 1.5, half the smaller side.
const Lines kRounded3x10 = {
    "1.5 0 m",
    "1.5 0 l",
    "2.325 0 3 0.675 3 1.5 c",
    "3 8.5 l",
    "3 9.325 2.325 10 1.5 10 c",
    "1.5 10 l",
    "0.675 10 0 9.325 0 8.5 c",
    "0 1.5 l",
    "0 0.675 0.675 0 1.5 0 c",
    "S",
};

TEST_F(PathTest, RoundedRectangle)
{
    w.DrawRect(0, 0, 3, 10, 0, 2);
    EXPECT_EQ(lines(), kRounded3x10);
}

TEST_F(PathTest, RoundedRectangleCornerBits)
{
    // No corner bits: the block form with straight corners, not "re".
    w.DrawRect(0, 0, 3, 10, 0, 1, 0);
    EXPECT_EQ(lines(), (Lines{"0 0 m", "3 0 l", "3 10 l", "0 10 l", "0 0 l", "S"}));

    // Only the bottom right corner (bit 4), closed.
    mark();
    w.DrawRect(0, 0, 4, 4, 2, 1, 4);
    EXPECT_EQ(lines(), (Lines{"0 0 m", "4 0 l", "4 3 l", "4 3.55 3.55 4 3 4 c", "0 4 l", "0 0 l",
                              "h S"}));
}

TEST_F(PathTest, RoundedRectangleWithNegativeSides)
{
    // Drawn from the opposite corner, the outline is the same rounded one.
    w.DrawRect(3, 10, -3, -10, 0, 2);
    EXPECT_EQ(lines(), kRounded3x10);
    EXPECT_FLOAT_EQ(w.GetX(), 3);
    EXPECT_FLOAT_EQ(w.GetY(), 10);
    EXPECT_FLOAT_EQ(core.lastRect(0), 3);
    EXPECT_FLOAT_EQ(core.lastRect(1), 832);
    EXPECT_FLOAT_EQ(core.lastRect(2), 0);
    EXPECT_FLOAT_EQ(core.lastRect(3), 842);
}

// ---- ellipses, arcs, curves --------------------------------------------------------

TEST_F(PathTest, Ellipse)
{
    w.DrawEllipse(0, 0, 10, 20, 5);
    EXPECT_EQ(lines(), (Lines{"10 0 m", "10 -11.046 5.523 -20 0 -20 c",
                              "-5.523 -20 -10 -11.046 -10 0 c", "-10 11.046 -5.523 20 0 20 c",
                              "5.523 20 10 11.046 10 0 c", "f*"}));
    EXPECT_FLOAT_EQ(core.lastRect(0), -10);
    EXPECT_FLOAT_EQ(core.lastRect(1), 862);
    EXPECT_FLOAT_EQ(core.lastRect(2), 10);
    EXPECT_FLOAT_EQ(core.lastRect(3), 822);

    mark();
    w.DrawCircle(100, 50, 10);
    Lines circle = lines();
    ASSERT_EQ(circle.size(), 6u);
    EXPECT_EQ(circle[0], "110 50 m");
    EXPECT_EQ(circle[1], "110 44.477 105.523 40 100 40 c");
    EXPECT_FLOAT_EQ(w.GetX(), 100);
    EXPECT_FLOAT_EQ(w.GetY(), 50);
}

TEST_F(PathTest, FullCircleArcWithTheDefaults)
{
    w.DrawArc(0, 0, 10);
    Lines l = lines();
    // Centre, first point as a move, 361 points one degree apart, paint.
    ASSERT_EQ(l.size(), 364u);
    EXPECT_EQ(l[0], "0 0 m");
    EXPECT_EQ(l[1], "10 0 m");
    EXPECT_EQ(l[2], "10 0 l");
    EXPECT_EQ(l[2 + 90], "0 10 l"); // 90 degrees point down the page
    EXPECT_EQ(l[362], "10 0 l");
    EXPECT_EQ(l[363], "S");
    // The rectangle is the square around the circle whatever the ratio.
    mark();
    w.DrawArc(5, 5, 2, 0, 360, 0.5);
    EXPECT_FLOAT_EQ(core.lastRect(0), 3);
    EXPECT_FLOAT_EQ(core.lastRect(1), 839);
    EXPECT_FLOAT_EQ(core.lastRect(2), 7);
    EXPECT_FLOAT_EQ(core.lastRect(3), 835);
    EXPECT_FLOAT_EQ(w.GetX(), 5);
}

TEST_F(PathTest, ArcVariants)
{
    struct Case {
        float start, end, ratio;
        bool pie;
        int16_t quality;
        int32_t options;
        Lines expected;
    };
    const Case cases[] = {
        // A fill makes a pie slice even when Pie is false.
        {0, 90, 1, false, 45, 4, {"0 0 m", "10 0 l", "7.071 7.071 l", "0 10 l", "0 0 l", "B*"}},
        {0, 90, 1, true, 90, 0, {"0 0 m", "10 0 l", "0 10 l", "0 0 l", "S"}},
        // A negative step runs backwards; the ratio scales the vertical radius.
        {90, 0, 0.5, false, -45, 0, {"0 0 m", "0 5 m", "0 5 l", "7.071 3.536 l", "10 0 l", "S"}},
        // A step pointing away from the end angle draws no point.
        {0, 360, 1, false, -1, 0, {"0 0 m", "S"}},
    };
    for (const auto &c : cases) {
        mark();
        w.DrawArc(0, 0, 10, c.start, c.end, c.ratio, c.pie, c.quality, c.options);
        EXPECT_EQ(lines(), c.expected) << c.start << " to " << c.end << " step " << c.quality;
    }
}

TEST_F(PathTest, ArcFarFromZeroEndsWhereTheAngleStopsMoving)
{
    // At 1e9 a single-precision angle does not change by one degree: the
    // arc has its one point (move and line) instead of looping for ever.
    w.DrawArc(0, 0, 10, 1e9f, 2e9f, 1, false, 1, 1);
    Lines l = lines();
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0], "0 0 m");
    EXPECT_EQ(l[1].substr(l[1].size() - 2), " m");
    EXPECT_EQ(l[2].substr(l[2].size() - 2), " l");
    EXPECT_EQ(l[3], "");
}

TEST_F(PathTest, ArcWithZeroQualityTakesOneDegreeSteps)
{
    w.DrawArc(0, 0, 10, 0, 180, 1, false, 1);
    const std::string oneDegree = written();
    mark();
    w.DrawArc(0, 0, 10, 0, 180, 1, false, 0);
    EXPECT_EQ(written(), oneDegree);
}

TEST_F(PathTest, CurveTypes)
{
    w.DrawCurve(1, 1, 2, 3, 4, 5, 6);
    EXPECT_EQ(lines(), (Lines{"1 2 3 4 5 6 c", "S"}));
    EXPECT_FLOAT_EQ(w.GetX(), 5);
    EXPECT_FLOAT_EQ(w.GetY(), 6);
    mark();
    w.DrawCurve(2, 1, 2, 3, 4, 0, 0, 1);
    EXPECT_EQ(lines(), (Lines{"1 2 3 4 v", ""}));
    EXPECT_FLOAT_EQ(w.GetX(), 3);
    mark();
    w.DrawCurve(3, 7, 8, 9, 10);
    EXPECT_EQ(lines(), (Lines{"7 8 9 10 y", "S"}));
    EXPECT_FLOAT_EQ(w.GetY(), 10);
    // An unknown type paints only and keeps the position.
    mark();
    w.DrawCurve(4, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(lines(), Lines{"S"});
    EXPECT_FLOAT_EQ(w.GetX(), 9);
}

TEST(PathWithoutPage, MembersRunAndContentIsDropped)
{
    Ostrel w;
    vel::OstrelTestAccess core(w);
    w.DrawLine(1, 2, 3, 4);
    w.DrawArc(0, 0, 5);
    w.DrawPolyline({1, 1, 5, 5});
    w.SetDash("DASH");
    EXPECT_EQ(core.pageContent(), "");
    EXPECT_FLOAT_EQ(w.GetX(), 5);
    EXPECT_FLOAT_EQ(w.GetY(), 5);
}

// ---- line settings -------------------------------------------------------------------

TEST_F(PathTest, LineWidth)
{
    w.SetScale(3);
    w.SetLineWidth(0.5f);
    EXPECT_EQ(lines(), Lines{"14.173 w"});
    EXPECT_NEAR(gfx.lineWidth(), 14.173228, 1e-4);
    mark();
    w.SetLineWidth(-1);
    EXPECT_EQ(written(), "");
    EXPECT_NEAR(gfx.lineWidth(), 14.173228, 1e-4);
    w.SetLineWidth(0);
    EXPECT_EQ(lines(), Lines{"0 w"});
}

TEST_F(PathTest, LineStyle)
{
    struct Case {
        int32_t style;
        float miter;
        Lines expected;
    };
    const Case cases[] = {
        {0, 0, {"0 J", "0 j"}},
        {2 + 32, 4, {"1 J", "1 j", "4 M"}},
        {4 + 64, 0.5f, {"2 J", "2 j"}},
        {1 + 16, 1, {"0 J", "0 j", "1 M"}},
        // Bits 8 and 128 up are ignored.
        {8 + 128 + 256, 0, {"0 J", "0 j"}},
        // Two bits of one group: the higher one wins (no operand 3).
        {32 + 64, 0, {"2 J", "0 j"}},
        {1 + 2 + 4, 2.5f, {"0 J", "2 j", "2.5 M"}},
    };
    for (const auto &c : cases) {
        mark();
        w.SetLineStyle(c.style, c.miter);
        EXPECT_EQ(lines(), c.expected) << "style " << c.style;
    }
}

TEST_F(PathTest, DashPatterns)
{
    w.SetScale(3);
    struct Case {
        const char *pattern;
        float phase;
        const char *line;
    };
    const Case cases[] = {
        {"SOLID", 0, "[ ] 0 d"},
        {"", 3, "[ ] 0 d"},
        {" solid ", 5, "[ ] 0 d"},
        {"DASH", 0, "[2.835 ] 0 d"},
        {"dash", 5, "[2.835 ] 141.732 d"},
        {"DOT", 0, "[1.417 ] 0 d"},
        {"DashDot", 0, "[2.835 1.417 1.417 1.417 ] 0 d"},
        {"DASHDOTDOT", 0, "[2.835 1.417 1.417 1.417 1.417 1.417 ] 0 d"},
        // Lengths separated by ";": "0,5" reads as 0.
        {"1;0,5", 0, "[ 28.346 0 ] 0 d"},
        {" 1 ; 0.5 ", 1, "[ 28.346 14.173 ] 28.346 d"},
        // Arrays a reader refuses (no length above 0, a negative length)
        // draw solid.
        {"0", 0, "[ ] 0 d"},
        {"0;0", 2, "[ ] 0 d"},
        {"1;-1", 0, "[ ] 0 d"},
        {"dotted", 0, "[ ] 0 d"},
    };
    for (const auto &c : cases) {
        mark();
        w.SetDash(c.pattern, c.phase);
        EXPECT_EQ(lines(), Lines{c.line}) << "\"" << c.pattern << "\"";
    }
}

// ---- transparency ----------------------------------------------------------------------

TEST(Alpha, WritesOneGraphicsStateObjectPerCall)
{
    pdftest::TempDir dir;
    const std::string path = dir.file("alpha.pdf");
    Ostrel w;
    vel::OstrelTestAccess core(w);
    vel::OstrelGraphicsTestAccess gfx(w);
    w.BeginDoc(path);
    w.BeginPage();
    for (int16_t v : {50, 50, 150, -3})
        w.SetAlpha(v);
    EXPECT_EQ(gfx.gStateCount(), 4);
    EXPECT_EQ(gfx.gStateResources(),
              "/GSTATE_1 4 0 R /GSTATE_2 5 0 R /GSTATE_3 6 0 R /GSTATE_4 7 0 R ");
    const std::string content = core.pageContent();
    EXPECT_NE(content.find("\r/GSTATE_1 gs\r/GSTATE_2 gs\r/GSTATE_3 gs\r/GSTATE_4 gs"),
              std::string::npos);
    w.EndDoc();

    auto check = pdftest::qpdfCheck(path);
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    const std::string file = pdftest::readFile(path);
    EXPECT_EQ(file.substr(0, 9), "%PDF-1.4\n");
    const std::string half = "4 0 obj\n<</Type /ExtGState /ca 0.5 /CA 0.5 /BM /Normal >>\nendobj\n";
    EXPECT_NE(file.find(half), std::string::npos);
    EXPECT_NE(file.find("5 0 obj\n<</Type /ExtGState /ca 0.5 /CA 0.5 /BM /Normal >>"),
              std::string::npos);
    EXPECT_NE(file.find("6 0 obj\n<</Type /ExtGState /ca 1 /CA 1 /BM /Normal >>"),
              std::string::npos);
    EXPECT_NE(file.find("7 0 obj\n<</Type /ExtGState /ca 0 /CA 0 /BM /Normal >>"),
              std::string::npos);
    EXPECT_NE(file.find("/ExtGState << /GSTATE_1 4 0 R"), std::string::npos);
}

TEST(Alpha, NeedsAnOpenDocument)
{
    Ostrel w;
    vel::OstrelTestAccess core(w);
    vel::OstrelGraphicsTestAccess gfx(w);
    w.BeginPage();
    const std::string before = core.pageContent();
    expectError(52, [&] { w.SetAlpha(50); });
    EXPECT_EQ(gfx.gStateCount(), 0);
    EXPECT_EQ(gfx.gStateResources(), "");
    EXPECT_EQ(core.pageContent(), before);
}

// ---- transforms and spaces --------------------------------------------------------------

TEST_F(PathTest, Transforms)
{
    w.SetScale(3);
    struct Case {
        const char *what;
        std::function<void()> call;
        Lines expected;
    };
    const Case cases[] = {
        {"rotation 90", [&] { w.AxisRotation(90); }, {"0 -1 1 0 0 0 cm"}},
        {"rotation 30", [&] { w.AxisRotation(30); }, {"0.866 -0.5 0.5 0.866 0 0 cm"}},
        {"rotation 0.6", [&] { w.AxisRotation(0.6f); }, {"1 -0.01 0.01 1 0 0 cm"}},
        // Angles rounding to whole turns write nothing.
        {"rotation 0.4", [&] { w.AxisRotation(0.4f); }, {}},
        {"rotation 359.6", [&] { w.AxisRotation(359.6f); }, {}},
        {"rotation -720", [&] { w.AxisRotation(-720); }, {}},
        {"scaling", [&] { w.AxisScaling(2, 0.5f); }, {"2 0 0 0.5 0 0 cm"}},
        // A zero factor would collapse the space: left out.
        {"scaling 0", [&] { w.AxisScaling(0, 1); }, {}},
        {"scaling tiny", [&] { w.AxisScaling(1, 0.0004f); }, {}},
        {"skewing", [&] { w.AxisSkewing(45, 0); }, {"1 1 0 1 0 0 cm"}},
        {"skewing singular", [&] { w.AxisSkewing(45, 45); }, {}},
        {"translation", [&] { w.AxisTranslation(1, 2); }, {"1 0 0 1 28.346 56.693 cm"}},
        {"space defaults", [&] { w.BeginSpace(); }, {"q"}},
        {"space", [&] { w.BeginSpace(1, 2, 2, 3, 90); },
         {"q", "2 0 0 3 28.346 56.693 cm", "0 -1 1 0 0 0 cm"}},
        {"space rotated", [&] { w.BeginSpace(0, 0, 1, 1, 30); },
         {"q", "0.866 -0.5 0.5 0.866 0 0 cm"}},
        // A zero scale keeps the old one; only the origin moves.
        {"space zero scale", [&] { w.BeginSpace(1, 2, 0, 5); }, {"q", "1 0 0 1 28.346 56.693 cm"}},
        {"space zero scale only", [&] { w.BeginSpace(0, 0, 0, 0); }, {"q"}},
        {"end space", [&] { w.EndSpace(); }, {"Q"}},
    };
    for (const auto &c : cases) {
        mark();
        c.call();
        EXPECT_EQ(lines(), c.expected) << c.what;
    }
}

TEST_F(PathTest, TranslationAndSpacesMoveThePositionToTheOrigin)
{
    for (auto call : {std::function<void()>([&] { w.AxisTranslation(1, 1); }),
                      std::function<void()>([&] { w.BeginSpace(); }),
                      std::function<void()>([&] { w.BeginSpace(3, 4, 2, 2, 10); })}) {
        w.MoveTo(5, 6);
        call();
        EXPECT_FLOAT_EQ(w.GetX(), 0);
        EXPECT_FLOAT_EQ(w.GetY(), 0);
    }
    // Scaling, skewing and rotation leave it.
    w.MoveTo(5, 6);
    w.AxisScaling(2, 2);
    w.AxisSkewing(10, 0);
    w.AxisRotation(45);
    EXPECT_FLOAT_EQ(w.GetX(), 5);
}

TEST_F(PathTest, RotationBeyondTheIntegerRangeOverflows)
{
    expectError(6, [&] { w.AxisRotation(1e10f); });
    expectError(6, [&] { w.BeginSpace(0, 0, 1, 1, -1e10f); });
}

// ---- the state stack ----------------------------------------------------------------------

TEST_F(PathTest, RestoreWithAnEmptyStackDoesNothing)
{
    gfx.restoreState();
    EXPECT_EQ(written(), "");
    EXPECT_EQ(gfx.stateDepth(), 0);
}

TEST_F(PathTest, RestoreInANewWriterWritesTheThinnestLine)
{
    gfx.saveState();
    gfx.restoreState();
    EXPECT_EQ(lines(), (Lines{"0 0 0 RG", "0 0 0 rg", "0 w"}));
    // No font was chosen before the save: none is chosen by the restore.
    EXPECT_EQ(core.fontResources(), "");
    EXPECT_EQ(gfx.fontFamily(), "");
}

TEST_F(PathTest, RestoreBringsBackTheSavedState)
{
    w.SetScale(3);
    w.SetColorFill("Hatch;red");
    w.SetColorLine("blue");
    w.SetColorText("green");
    w.SetLineWidth(0.1f);
    w.SetFont("Times", 12, 1);
    w.MoveTo(2, 3);
    gfx.saveState();
    EXPECT_EQ(gfx.stateDepth(), 1);

    w.SetColorFill("yellow");
    w.SetColorLine("%50");
    w.SetColorText("red");
    w.SetLineWidth(1);
    w.SetFont("Courier", 8);
    w.SetScale(0);
    w.MoveTo(10, 10);
    mark();
    gfx.restoreState();

    Lines l = lines();
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[0], "0 0 1 RG");
    EXPECT_EQ(l[1], "/xxCSxx cs 1 0 0 /HATCH scn");
    EXPECT_EQ(l[2], "2.835 w");
    EXPECT_EQ(gfx.stateDepth(), 0);
    EXPECT_NEAR(core.scaleFactor(), 28.346457, 1e-4);
    EXPECT_NEAR(w.GetX(), 2, 1e-5);
    EXPECT_NEAR(w.GetY(), 3, 1e-5);
    EXPECT_EQ(gfx.fillColor(), "HATCH");
    EXPECT_EQ(gfx.fillPatternColor(), "#FF0000");
    EXPECT_EQ(gfx.lineColor(), "#0000FF");
    EXPECT_EQ(gfx.textColor(), "#008000");
    EXPECT_EQ(gfx.fontFamily(), "Times");
    EXPECT_FLOAT_EQ(core.fontSize(), 12);
    EXPECT_EQ(core.fontStyle(), 1);
}

TEST_F(PathTest, StatesNestBeyondTheFirstTableRoom)
{
    // Twelve saves grow the stack past its first room of ten entries.
    for (int i = 1; i <= 12; ++i) {
        w.SetLineWidth(float(i));
        gfx.saveState();
    }
    EXPECT_EQ(gfx.stateDepth(), 12);
    for (int i = 12; i >= 1; --i) {
        mark();
        gfx.restoreState();
        EXPECT_EQ(lines().back(), std::to_string(i) + " w");
    }
    EXPECT_EQ(gfx.stateDepth(), 0);
}

TEST_F(PathTest, RestoreWithAZeroScaleKeepsTheWidth)
{
    w.SetLineWidth(2);
    w.SetScale(255, 0);
    gfx.saveState();
    w.SetScale(0);
    w.SetLineWidth(5);
    mark();
    gfx.restoreState();
    EXPECT_EQ(lines().back(), "2 w");
    EXPECT_FLOAT_EQ(gfx.lineWidth(), 2);
    EXPECT_FLOAT_EQ(core.scaleFactor(), 0);
    // Drawing at a zero scale still writes plain numbers.
    mark();
    w.DrawRect(1, 1, 5, 5, 0, 1);
    w.DrawArc(1, 1, 1, 0, 10);
    for (const auto &line : lines())
        EXPECT_EQ(line.find_first_not_of("0123456789.- mlcreSh"), std::string::npos) << line;
}

} // namespace
