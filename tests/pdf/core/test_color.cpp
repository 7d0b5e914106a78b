// Colours of the writer: the colour syntax (hexadecimal, grey percentage,
// RGB and CMYK numbers, the colour names, pattern names with a base colour),
// the conversion into PDF numbers, and what the three setters store and write.
#include "test_paths_access.h"
#include "support/installati.h"

#include <clocale>
#include <locale>

using vel::Ostrel;
using vel::OstrelError;
using pdfgfx::PageTest;

namespace {

struct ParseCase {
    const char *input;
    const char *color;
    const char *base;
};

class ParseColorTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseColorTest, GivesColourAndBase)
{
    Ostrel w;
    vel::OstrelGraphicsTestAccess gfx(w);
    const ParseCase &c = GetParam();
    auto [color, base] = gfx.parseColor(c.input);
    EXPECT_EQ(color, c.color) << "input \"" << c.input << "\"";
    EXPECT_EQ(base, c.base) << "input \"" << c.input << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Syntax, ParseColorTest,
    ::testing::Values(
        ParseCase{"", "", ""},
        // "#": the first seven characters as they stand, letter case kept.
        ParseCase{"#ff8800", "#ff8800", ""}, ParseCase{"#FF0000;Hatch", "#FF0000", ""},
        ParseCase{"#12", "#12", ""},
        // "%": grey by ink coverage, 255 - floor(n x 255 / 100).
        ParseCase{"%0", "#FFFFFF", ""}, ParseCase{"%25", "#C0C0C0", ""},
        ParseCase{"%50", "#808080", ""}, ParseCase{"%75", "#404040", ""},
        ParseCase{"%100", "#000000", ""}, ParseCase{"% 5 0", "#808080", ""},
        ParseCase{"%", "#FFFFFF", ""}, ParseCase{"%50abc", "#808080", ""},
        // Levels outside 0-255 keep their lowest eight bits: 255 - 382 = -127.
        ParseCase{"%150", "#818181", ""},
        // "@": three channels rounded half to even, or four CMYK percentages.
        ParseCase{"@255;0;0", "#FF0000", ""}, ParseCase{"@127,6;0;0", "#800000", ""},
        ParseCase{"@256;0;-1", "#0000FF", ""}, ParseCase{"@127.5;128.5;0", "#808000", ""},
        ParseCase{"@0;0;0;0", "#FFFFFF", ""}, ParseCase{"@100;0;0;0", "#00FFFF", ""},
        ParseCase{"@0;0;0;100", "#000000", ""}, ParseCase{"@100;100;100;100", "#000000", ""},
        ParseCase{"@0;40;0;0", "#FF99FF", ""},
        ParseCase{"@1;2", "", ""}, ParseCase{"@1;2;3;4;5", "", ""},
        // Names: case and outer blanks ignored, an inner blank makes a pattern name.
        ParseCase{"White", "#FFFFFF", ""}, ParseCase{"  LightBlue  ", "#ADD8E6", ""},
        ParseCase{" light blue ", "LIGHT BLUE", ""}, ParseCase{"red;blue", "#FF0000", ""},
        // Pattern names with and without a base colour.
        ParseCase{"hatch", "HATCH", ""}, ParseCase{"Hatch;red", "HATCH", "#FF0000"},
        ParseCase{"Hatch; #ff0000 ;x", "HATCH", "#FF0000"}, ParseCase{"Hatch;Dots", "HATCH", "DOTS"},
        ParseCase{"Hatch;%50", "HATCH", "#808080"}, ParseCase{"Hatch;", "HATCH", ""},
        ParseCase{"Hatch; ", "HATCH", ""}, ParseCase{"stripes\xe0", "STRIPES\xc0", ""}));

// The 35 names and their values, matched whatever the case.
TEST(ColorNames, EveryNameHasItsValue)
{
    const std::pair<const char *, const char *> names[] = {
        {"Black", "#000000"},      {"Gray", "#808080"},       {"Silver", "#C0C0C0"},
        {"White", "#FFFFFF"},      {"Maroon", "#800000"},     {"Red", "#FF0000"},
        {"Purple", "#800080"},     {"Fuchsia", "#FF00FF"},    {"Magenta", "#FF00FF"},
        {"Green", "#008000"},      {"Lime", "#00FF00"},       {"Olive", "#808000"},
        {"Yellow", "#FFFF00"},     {"Navy", "#000080"},       {"Blue", "#0000FF"},
        {"Teal", "#008080"},       {"Aqua", "#00FFFF"},       {"Cyan", "#00FFFF"},
        {"Orange", "#FF7F00"},     {"Azure", "#F0FFFF"},      {"Gold", "#FFD700"},
        {"LightBlue", "#ADD8E6"},  {"LightCyan", "#E0FFFF"},  {"LightGreen", "#90EE90"},
        {"LightPink", "#FFB6C1"},  {"LightYellow", "#FFFFE0"}, {"Tomato", "#FF6347"},
        {"Violet", "#EE82EE"},     {"Pink", "#FFC0CB"},       {"Ivory", "#FFFFF0"},
        {"DarkGray", "#A9A9A9"},   {"DarkCyan", "#008B8B"},   {"DarkBlue", "#00008B"},
        {"Brown", "#A52A2A"},      {"Beige", "#F5F5DC"},
    };
    Ostrel w;
    vel::OstrelGraphicsTestAccess gfx(w);
    for (const auto &[name, value] : names) {
        EXPECT_EQ(gfx.parseColor(name).first, value) << name;
        std::string lower = name;
        for (char &c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(gfx.parseColor(lower).first, value) << lower;
    }
}

TEST(ColorConversion, ComponentsAsPdfNumbers)
{
    Ostrel w;
    vel::OstrelGraphicsTestAccess gfx(w);
    EXPECT_EQ(gfx.colorToRGB("#FF0000"), "1 0 0");
    EXPECT_EQ(gfx.colorToRGB("#808080"), "0.502 0.502 0.502");
    EXPECT_EQ(gfx.colorToRGB("#ADD8E6"), "0.678 0.847 0.902");
    EXPECT_EQ(gfx.colorToRGB("#ff8800"), "1 0.533 0");
    EXPECT_EQ(gfx.colorToRGB("#000000"), "0 0 0");
    EXPECT_EQ(gfx.colorComponent(128), "0.502");
    EXPECT_EQ(gfx.colorComponent(255), "1");
    EXPECT_EQ(gfx.colorComponent(0), "0");
}

TEST(ColorConversion, BadDigitsAreATypeMismatch)
{
    Ostrel w;
    vel::OstrelGraphicsTestAccess gfx(w);
    for (const char *bad : {"#", "#GG0000", "#12 456", "#-1"}) {
        try {
            gfx.colorToRGB(bad);
            ADD_FAILURE() << bad << " converted";
        } catch (const OstrelError &e) {
            EXPECT_EQ(e.number(), 13) << bad;
        }
    }
}

// ---- the setters ------------------------------------------------------------

using ColorSetterTest = PageTest;

TEST_F(ColorSetterTest, WritesTheOperatorOfEachForm)
{
    struct Case {
        bool stroke;
        const char *color;
        const char *line;
    };
    const Case cases[] = {
        {false, "White", "1 1 1 rg"},
        {true, "%50", "0.502 0.502 0.502 RG"},
        {false, "#ff8800", "1 0.533 0 rg"},
        {true, "@255;0;0", "1 0 0 RG"},
        {false, "Hatch;red", "/xxCSxx cs 1 0 0 /HATCH scn"},
        {true, "Hatch;red", "/xxCSxx CS 1 0 0 /HATCH SCN"},
        {false, "Hatch", "/Pattern cs /HATCH scn"},
        {true, "dots", "/Pattern CS /DOTS SCN"},
        // A pattern name that a PDF name cannot hold as it is gets escaped.
        {false, " light blue ", "/Pattern cs /LIGHT#20BLUE scn"},
    };
    for (const auto &c : cases) {
        mark();
        if (c.stroke)
            w.SetColorLine(c.color);
        else
            w.SetColorFill(c.color);
        EXPECT_EQ(lines(), std::vector<std::string>{c.line}) << c.color;
    }
}

TEST_F(ColorSetterTest, StoresParsedColourAndBase)
{
    w.SetColorFill("Hatch;red");
    EXPECT_EQ(gfx.fillColor(), "HATCH");
    EXPECT_EQ(gfx.fillPatternColor(), "#FF0000");
    w.SetColorLine("%25");
    EXPECT_EQ(gfx.lineColor(), "#C0C0C0");

    // A base colour that is itself a pattern name: the colour changes, the
    // base stays and nothing is written.
    mark();
    w.SetColorFill("Hatch;Dots");
    EXPECT_EQ(written(), "");
    EXPECT_EQ(gfx.fillColor(), "HATCH");
    EXPECT_EQ(gfx.fillPatternColor(), "#FF0000");

    // A pattern without a base colour drops the base of the earlier one.
    w.SetColorFill("Dots");
    EXPECT_EQ(gfx.fillColor(), "DOTS");
    EXPECT_EQ(gfx.fillPatternColor(), "");
}

TEST_F(ColorSetterTest, TextColourIsStoredNotWritten)
{
    w.SetColorText("blue");
    EXPECT_EQ(written(), "");
    EXPECT_EQ(gfx.textColor(), "#0000FF");
    EXPECT_EQ(gfx.textPatternColor(), "");
    w.SetColorText("Hatch;@0;255;0");
    EXPECT_EQ(written(), "");
    EXPECT_EQ(gfx.textColor(), "HATCH");
    w.SetColorText("Hatch;green");
    EXPECT_EQ(gfx.textPatternColor(), "#008000");
    w.SetColorText("red");
    EXPECT_EQ(gfx.textPatternColor(), "");
}

TEST_F(ColorSetterTest, ColourlessInputChangesNothing)
{
    w.SetColorFill("red");
    w.SetColorLine("blue");
    w.SetColorText("green");
    mark();
    // Empty, blank, and "@" values with neither three nor four numbers.
    for (const char *none : {"", " ", "@1;2", "@"}) {
        w.SetColorFill(none);
        w.SetColorLine(none);
        w.SetColorText(none);
    }
    EXPECT_EQ(written(), "");
    EXPECT_EQ(gfx.fillColor(), "#FF0000");
    EXPECT_EQ(gfx.lineColor(), "#0000FF");
    EXPECT_EQ(gfx.textColor(), "#008000");
}

TEST_F(ColorSetterTest, UncolouredTilingSwitchesTheSettersOff)
{
    gfx.setTilingUncolored(true);
    w.SetColorFill("red");
    w.SetColorLine("red");
    w.SetColorText("red");
    gfx.setTilingUncolored(false);
    EXPECT_EQ(written(), "");
    EXPECT_EQ(gfx.fillColor(), "#000000");
    EXPECT_EQ(gfx.lineColor(), "#000000");
    EXPECT_EQ(gfx.textColor(), "#000000");
}

TEST_F(ColorSetterTest, ABadValueRaisesAndKeepsTheColour)
{
    w.SetColorFill("red");
    mark();
    try {
        w.SetColorFill("#XY0000");
        ADD_FAILURE() << "no error";
    } catch (const OstrelError &e) {
        EXPECT_EQ(e.number(), 13);
    }
    try {
        w.SetColorLine("Hatch;#zz");
        ADD_FAILURE() << "no error";
    } catch (const OstrelError &e) {
        EXPECT_EQ(e.number(), 13);
    }
    // A grey level beyond the 16-bit range overflows.
    try {
        w.SetColorFill("%-20000");
        ADD_FAILURE() << "no error";
    } catch (const OstrelError &e) {
        EXPECT_EQ(e.number(), 6);
    }
    EXPECT_EQ(written(), "");
    EXPECT_EQ(gfx.fillColor(), "#FF0000");
    EXPECT_EQ(gfx.lineColor(), "#000000");

    // The text writer applies the fill colour again after a text line; it
    // must still be the red set before the failed calls.
    w.SetFont("Arial", 10);
    mark();
    w.DrawText(1, 1, "x");
    ASSERT_FALSE(lines().empty());
    EXPECT_EQ(lines().back(), "1 0 0 rg");
}

TEST_F(ColorSetterTest, NumbersIgnoreTheLocale)
{
    // The program runs with the Italian locale, whose decimal separator is ",".
    const char *old = std::setlocale(LC_ALL, nullptr);
    const std::string kept = old ? old : "C";
    if (!std::setlocale(LC_ALL, "it_IT.UTF-8"))
        VEL_MANCA("the it_IT.UTF-8 locale");
    w.SetColorFill("@127.6;0;0");
    w.SetColorLine("%50");
    std::setlocale(LC_ALL, kept.c_str());
    EXPECT_EQ(lines(), (std::vector<std::string>{"0.502 0 0 rg", "0.502 0.502 0.502 RG"}));
}

} // namespace
