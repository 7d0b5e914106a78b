// Text output: the lines the line writer puts into the content, alignment,
// justification and fitting, word-wrapped boxes with their remainder,
// running text, the text-state setters, and text that must stay a valid
// PDF string whatever it holds.
#include "pdf/core/ostrel.h"
#include "pdf/support/ostrel_access.h"
#include "pdf/support/pdftools.h"
#include "platform/cp1252.h"

#include <gtest/gtest.h>

using vel::Ostrel;
using vel::OstrelTestAccess;

namespace {

std::vector<std::string> lines(const std::string &content)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos <= content.size()) {
        size_t cr = content.find('\r', pos);
        if (cr == std::string::npos)
            cr = content.size();
        if (cr > pos)
            out.push_back(content.substr(pos, cr - pos));
        pos = cr + 1;
    }
    return out;
}

// The "Tm" and "Tj" lines of the content, in order.
std::vector<std::string> textLines(const std::string &content)
{
    std::vector<std::string> out;
    for (const auto &l : lines(content))
        if (l.size() > 3 && (l.compare(l.size() - 3, 3, " Tm") == 0 || l.find(") Tj") != std::string::npos))
            out.push_back(l);
    return out;
}

class OstrelTextTest : public ::testing::Test {
protected:
    pdftest::TempDir dir;
    std::string path = dir.file("text.pdf");
    Ostrel w;
    OstrelTestAccess a{w};

    void SetUp() override
    {
        w.BeginDoc(path);
        w.SetFont("Arial", 10);
        w.BeginPage();
    }

    // Content written since the page began, without its colour lines.
    std::string content()
    {
        std::string c = a.pageContent();
        const std::string start = "\r0 0 0 rg\r0 0 0 RG";
        return c.rfind(start, 0) == 0 ? c.substr(start.size()) : c;
    }

    void finish()
    {
        w.EndDoc();
        auto check = pdftest::qpdfCheck(path);
        EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    }
};

} // namespace

TEST_F(OstrelTextTest, WorkedExampleWithAllRules)
{
    w.SetScale(3);
    w.SetFont("Arial", 10, 4 | 8 | 16);
    w.DrawText(2, 3, "Prova");
    const std::vector<std::string> expected = {
        "0 0 0 rg", "BT", "/Arial 10 Tf 10 TL", "1 0 0 -1 56.693 85.039 Tm", "(Prova) Tj", "ET",
        "0 0 0 rg", "q", "0 0 0 RG", "0.625 w ", "1 0 0 1 56.693 85.039 cm",
        "0 1.25 m 26.12 1.25 l S", "0 -8 m 26.12 -8 l S", "0 -3 m 26.12 -3 l S", "0 0 0 RG", "Q",
    };
    EXPECT_EQ(lines(content()), expected);
    // The position is after the text, on its baseline.
    EXPECT_NEAR(w.GetX(), 2 + 26.12f / 28.346457f, 1e-5);
    EXPECT_NEAR(w.GetY(), 3, 1e-6);
    finish();
}

TEST_F(OstrelTextTest, DrawTextLandsWherePdftotextFindsIt)
{
    w.SetScale(3);
    w.DrawText(2, 3, "Posizione");
    finish();
    const std::string bbox = pdftest::pdftotext(path, {"-bbox"});
    EXPECT_NE(bbox.find("xMin=\"56.693000\""), std::string::npos) << bbox;
    EXPECT_NE(bbox.find(">Posizione<"), std::string::npos);
}

TEST_F(OstrelTextTest, DrawTextAlignment)
{
    // "Arial" is 20 points wide at 10 points.
    struct {
        int align;
        const char *x;
    } cases[] = {{1, "100"}, {2, "80"},  {4, "90"}, {3, "100"},
                 {5, "100"}, {6, "100"}, {7, "100"}, {10, "80"}};
    for (auto c : cases) {
        w.DrawText(100, 50, "Arial", c.align);
        auto t = textLines(content());
        ASSERT_GE(t.size(), 2u);
        EXPECT_EQ(t[t.size() - 2], std::string("1 0 0 -1 ") + c.x + " 50 Tm") << c.align;
    }
    finish();
}

TEST_F(OstrelTextTest, BlankTextWritesNothing)
{
    w.DrawText(10, 20, "abc");
    const float x1 = a.lastRect(0);
    const std::string before = a.pageContent();
    w.DrawText(30, 40, "   ");
    EXPECT_EQ(a.pageContent(), before);
    EXPECT_EQ(a.lastRect(0), x1);
    EXPECT_FLOAT_EQ(w.GetX(), 30);
    EXPECT_FLOAT_EQ(w.GetY(), 40);
    // A new line still advances, so that an empty line is a line break.
    w.SetXY(15, 40);
    w.WriteTextLn("");
    EXPECT_FLOAT_EQ(w.GetX(), 0);
    EXPECT_FLOAT_EQ(w.GetY(), 40 + 12.21f);
    finish();
}

TEST_F(OstrelTextTest, LastTextRectangle)
{
    w.DrawText(10, 100, "Arial");
    // y upward, margins ignored: 842 - 100 + descent (-2.21), height 12.21.
    EXPECT_FLOAT_EQ(a.lastRect(0), 10);
    EXPECT_FLOAT_EQ(a.lastRect(1), 739.79f);
    EXPECT_FLOAT_EQ(a.lastRect(2), 30);
    EXPECT_FLOAT_EQ(a.lastRect(3), 752);
    finish();
}

TEST_F(OstrelTextTest, WordWrapAndRemainder)
{
    // The words are 16.68 wide ("ccc" 15, "fff" 8.34), a blank 2.78: five
    // words fit in 100.
    const std::string text = "aaa bbb ccc ddd eee fff";
    EXPECT_EQ(w.DrawTextBox(0, 0, 100, 0, text), "");
    auto t = textLines(content());
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0], "1 0 0 -1 0 10 Tm"); // first baseline: one line down, raised by the descent
    EXPECT_EQ(t[1], "(aaa bbb ccc ddd eee) Tj");
    EXPECT_EQ(t[2], "1 0 0 -1 0 22.21 Tm");
    EXPECT_EQ(t[3], "(fff) Tj");
    EXPECT_FLOAT_EQ(w.GetY(), 2 * 12.21f);

    // A box one line high keeps the rest, marked as a continued paragraph.
    const std::string rest = w.DrawTextBox(0, 100, 100, 12.21f, text + "\r\nseconda");
    EXPECT_EQ(rest, std::string("\0fff\r\nseconda", 13));
    // A cut at a paragraph end gives the next paragraph unmarked.
    EXPECT_EQ(w.DrawTextBox(0, 200, 100, 12.21f, "uno\r\ndue\r\ntre"), "due\r\ntre");
    // Continuing: the first line is measured with the indentation but drawn
    // without it.
    const std::string before = content();
    EXPECT_EQ(w.DrawTextBox(0, 300, 100, 0, rest, 20), "");
    auto cont = textLines(content().substr(before.size()));
    ASSERT_EQ(cont.size(), 4u);
    EXPECT_EQ(cont[0], "1 0 0 -1 0 310 Tm");
    EXPECT_EQ(cont[2], "1 0 0 -1 20 322.21 Tm"); // "seconda" starts a paragraph: indented
    finish();
}

TEST_F(OstrelTextTest, BoxEdgeCases)
{
    // Empty text: one empty line, nothing drawn, Y one line down.
    EXPECT_EQ(w.DrawTextBox(0, 0, 100, 50, ""), "");
    EXPECT_TRUE(textLines(content()).empty());
    EXPECT_FLOAT_EQ(w.GetY(), 12.21f);

    // A word wider than the box stands alone on its line.
    EXPECT_EQ(w.DrawTextBox(0, 100, 10, 0, "lunghissima x"), "");
    auto t = textLines(content());
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[1], "(lunghissima) Tj");
    EXPECT_EQ(t[3], "(x) Tj");

    // A box lower than one line still draws one line.
    std::string rest = w.DrawTextBox(0, 200, 100, 1, "uno\r\ndue");
    EXPECT_EQ(rest, "due");

    // Trailing CR LF gives a final blank line; CR LF CR LF one blank line.
    w.DrawTextBox(0, 300, 100, 0, "a\r\n");
    EXPECT_FLOAT_EQ(w.GetY(), 300 + 2 * 12.21f);
    w.DrawTextBox(0, 400, 100, 0, "a\r\n\r\nb");
    EXPECT_FLOAT_EQ(w.GetY(), 400 + 3 * 12.21f);
    finish();
}

TEST_F(OstrelTextTest, OutlinedBox)
{
    w.DrawTextBox(10, 20, 30, 40, "x", 0, 9, 0);
    auto l = lines(content());
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[0], "10 20 30 40 re");
    EXPECT_EQ(l[1], "S");
    finish();
}

TEST_F(OstrelTextTest, JustifiedLines)
{
    // Runs of blanks collapse; the gap spreads the free space over the
    // blanks; the paragraph's last line and a one-word line stay left.
    EXPECT_EQ(w.DrawTextBox(0, 0, 100, 0, "aaa  bbb ccc ddd eee fff\r\nuno", 0, 64 + 8), "");
    auto t = textLines(content());
    ASSERT_EQ(t.size(), 6u);
    // Free space: 100 - (4 x 16.68 + 15) - 4 x 2.78 = 7.16, over 4 blanks.
    EXPECT_EQ(t[1], "1.79 Tw (aaa bbb ccc ddd eee) Tj 0 Tw");
    EXPECT_EQ(t[3], "(fff) Tj");
    EXPECT_EQ(t[5], "(uno) Tj");
    // Without justification the blanks stay and are measured.
    w.DrawTextBox(0, 100, 200, 0, "aaa  bbb");
    EXPECT_EQ(textLines(content()).back(), "(aaa  bbb) Tj");
    finish();
}

TEST_F(OstrelTextTest, ShrinkAndStretchToFit)
{
    // "Arial" is 20 wide.
    w.DrawTextBox(0, 0, 10, 0, "Arial", 0, 128);
    EXPECT_EQ(textLines(content()).back(), "50 Tz (Arial) Tj 100 Tz");
    w.DrawTextBox(0, 50, 40, 0, "Arial", 0, 128); // narrower: untouched
    EXPECT_EQ(textLines(content()).back(), "(Arial) Tj");
    w.DrawTextBox(0, 100, 40, 0, "Arial", 0, 256); // always fit stretches
    EXPECT_EQ(textLines(content()).back(), "200 Tz (Arial) Tj  100 Tz");
    // With bit 128 a whole paragraph is one line.
    w.DrawTextBox(0, 150, 10, 0, "Arial Arial", 0, 128);
    EXPECT_EQ(textLines(content()).back(), "23.375 Tz (Arial Arial) Tj 100 Tz");
    finish();
}

TEST_F(OstrelTextTest, VerticalAlignment)
{
    // Two lines in a 100 high box at y 0; line advance 12.21, descent -2.21.
    w.DrawTextBox(0, 0, 20, 100, "aaa bbb", 0, 16 + 1);
    auto t = textLines(content());
    EXPECT_EQ(t[2], "1 0 0 -1 0 97.79 Tm"); // last baseline at the bottom less the descent
    w.DrawTextBox(0, 0, 20, 100, "aaa bbb", 0, 32 + 16 + 1);
    t = textLines(content());
    EXPECT_EQ(t[4], "1 0 0 -1 0 47.79 Tm"); // centred block; 32 wins over 16
    EXPECT_EQ(t[6], "1 0 0 -1 0 60 Tm");
    finish();
}

TEST_F(OstrelTextTest, RunningText)
{
    w.SetXY(10, 100);
    w.WriteText("base");
    const float afterBase = w.GetX();
    w.WriteText("su", 1); // raised, 66 per cent
    auto t = lines(content());
    bool found = false;
    for (const auto &l : t)
        if (l == "/Arial 6.6 Tf 6.6 TL")
            found = true;
    EXPECT_TRUE(found);
    // Raised: 100 + 6.6 x 0.221 - 12.21 / 2.
    EXPECT_EQ(textLines(content())[2], "1 0 0 -1 " + Ostrel::NumberToText(afterBase) + " 95.354 Tm");
    EXPECT_FLOAT_EQ(a.fontSize(), 10);
    EXPECT_FLOAT_EQ(w.GetY(), 100);
    w.WriteText("giu", 0, 10); // plain ignores the percentage
    EXPECT_NE(content().find("/Arial 10 Tf 10 TL\r1 0 0 -1"), std::string::npos);
    w.WriteTextLn("fine");
    EXPECT_FLOAT_EQ(w.GetX(), 0);
    EXPECT_FLOAT_EQ(w.GetY(), 112.21f);
    finish();
}

TEST_F(OstrelTextTest, TextStateSetters)
{
    w.SetCharSpacing(1.5f);
    w.SetWordSpacing(2);
    w.SetTextHorizontalScaling(80);
    w.SetTextMode(3);
    EXPECT_EQ(lines(content()), (std::vector<std::string>{"1.5 Tc", "2 Tw", "80 Tz", "3 Tr"}));
    EXPECT_THROW(w.SetTextMode(40000), vel::OstrelError);
    w.SetTextLineSpacing(-1);
    EXPECT_FLOAT_EQ(a.lineSpacing(), 1);
    w.SetTextLineSpacing(0);
    EXPECT_FLOAT_EQ(a.lineSpacing(), 0);
    // With spacing 0 every line lands on the same baseline, and nothing hangs.
    w.DrawTextBox(0, 0, 20, 100, "aaa bbb ccc");
    // A new page resets the text state.
    w.BeginPage();
    EXPECT_FLOAT_EQ(a.lineSpacing(), 1);
    finish();
}

TEST_F(OstrelTextTest, AnyTextIsAValidPdfString)
{
    const std::string utf8 = "Perché (sì) \\ àèìòù € ) (( Ω\r\nfine";
    const std::string bytes = vel::cp1252::fromUtf8(utf8);
    w.DrawText(10, 50, bytes);
    w.DrawTextBox(10, 100, 300, 0, bytes);
    std::string all;
    for (int c = 1; c < 256; ++c)
        all += char(c);
    w.DrawText(10, 200, all);
    finish();
    const std::string text = pdftest::pdftotext(path);
    EXPECT_NE(text.find("Perché (sì) \\ àèìòù € ) (( ?"), std::string::npos) << text;
}

TEST_F(OstrelTextTest, TextNeedsAFontAndAScale)
{
    Ostrel plain;
    pdftest::TempDir d;
    plain.BeginDoc(d.file("nofont.pdf"));
    plain.BeginPage();
    try {
        plain.DrawText(1, 1, "x");
        FAIL() << "no error";
    } catch (const vel::OstrelError &e) {
        EXPECT_EQ(e.number(), vel::ostrel_err::SubscriptOutOfRange);
    }
    plain.EndDoc();
    EXPECT_EQ(pdftest::qpdfCheck(d.file("nofont.pdf")).exitCode, 0);

    // A zero scale factor raises before anything is written; the document
    // can still be finished.
    w.SetScale(255, 0);
    EXPECT_THROW(w.DrawText(1, 1, "x"), vel::OstrelError);
    EXPECT_THROW(w.DrawTextBox(1, 1, 10, 10, "x"), vel::OstrelError);
    w.SetScale(0);
    w.DrawText(1, 20, "ok");
    finish();
}
