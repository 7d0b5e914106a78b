// DrawBarCode: the frame (zoom clamp, text band, heights, saved state), the
// operators each symbology writes, and the texts that nothing can encode.
#include "barcode_access.h"

#include <algorithm>
#include <cmath>
#include <map>

using namespace vel;
using barcodetest::Rect;

namespace {

class BarcodeDoc : public ::testing::Test {
protected:
    void SetUp() override
    {
        Ostrel::setDefaults("Agenzia Prova", "05/03/2021");
        path = dir.file("bar.pdf");
        w.BeginDoc(path);
        w.BeginPage();
    }
    std::string content() const { return a.pageContent(); }
    // Everything written by one call.
    std::string drawn(int32_t type, const std::string &code, bool show = false, float zoom = 0,
                      float height = 0, bool check = false, float *width = nullptr)
    {
        const std::string before = content();
        const float wd = w.DrawBarCode(type, code, 10, 20, show, zoom, height, check);
        if (width)
            *width = wd;
        return content().substr(before.size());
    }
    std::string finish()
    {
        w.EndDoc();
        const auto r = pdftest::qpdfCheck(path);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        return pdftest::readFile(path);
    }

    pdftest::TempDir dir;
    std::string path;
    Ostrel w;
    OstrelBarcodeTestAccess a{w};
};

std::vector<Rect> heightOf(const std::vector<Rect> &rs, double h)
{
    std::vector<Rect> out;
    for (const auto &r : rs)
        if (std::abs(r.h - h) < 0.002)
            out.push_back(r);
    return out;
}

size_t count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

constexpr float kCm = 72.0f / 2.54f;

} // namespace

TEST_F(BarcodeDoc, ZoomIsClampedAndSizesAreUserUnits)
{
    w.SetScale(3, 1);
    struct Case {
        float zoom;
        float z;
    };
    for (const Case c : {Case{0, 0.8f}, Case{0.5f, 0.8f}, Case{0.8f, 0.8f}, Case{1, 1}, Case{1.5f, 1.5f},
                         Case{2, 2}, Case{3, 2}}) {
        SCOPED_TRACE(c.zoom);
        EXPECT_NEAR(w.DrawBarCode(0, "400638133393", 1, 1, false, c.zoom), 113 * 0.936 * c.z / kCm, 1e-5);
        EXPECT_NEAR(w.DrawBarCode(5, "9638507", 1, 1, false, c.zoom), 85 * 0.936 * c.z / kCm, 1e-5);
        // Code 128 "1234": start, two pairs, check, stop.
        EXPECT_NEAR(w.DrawBarCode(4, "1234", 1, 1, false, c.zoom), (10 + 4 * 11 + 13 + 9) * 0.72 * c.z / kCm,
                    1e-5);
        // POSTNET "12345": 32 bars of one pitch and 5 bar widths each side.
        EXPECT_NEAR(w.DrawBarCode(3, "12345", 1, 1, false, c.zoom),
                    (10 * 1.44 + 32 * 3.6) * c.z / kCm, 1e-5);
    }
    // The operators are in points whatever the unit: a module of 0.936 pt.
    const auto rs = barcodetest::rects(drawn(0, "400638133393", false, 1));
    ASSERT_FALSE(rs.empty());
    EXPECT_NEAR(rs[0].w, 0.936, 0.0005);
    EXPECT_NEAR(rs[0].x, 10 * kCm + 11 * 0.936, 0.002);
    EXPECT_NEAR(rs[0].y, 20 * kCm, 0.002);
    EXPECT_NEAR(rs[0].h, 64.8, 0.0005);
}

TEST_F(BarcodeDoc, Ean13GuardsReachIntoTheTextBand)
{
    // Zoom 1, points: module 0.936, band 4.68, default bar height 64.8.
    const auto rs = barcodetest::rects(drawn(0, "4006381333930", true, 1));
    const auto guards = heightOf(rs, 64.8 + 4.68);
    ASSERT_EQ(guards.size(), 6u);
    const double base = 10 + 11 * 0.936;
    const double at[] = {0, 2, 46, 48, 92, 94};
    for (size_t k = 0; k < 6; ++k)
        EXPECT_NEAR(guards[k].x, base + at[k] * 0.936, 0.002) << k;
    const auto data = heightOf(rs, 64.8);
    EXPECT_EQ(data.size() + guards.size(), rs.size());
    // Data modules lie in the two halves, never on a guard.
    for (const auto &r : data) {
        const long m = std::lround((r.x - base) / 0.936);
        EXPECT_TRUE((m >= 3 && m <= 44) || (m >= 50 && m <= 91)) << m;
    }
}

TEST_F(BarcodeDoc, Ean13ComputesItsOwnCheckDigit)
{
    // Twelve digits, the right thirteenth and a wrong thirteenth draw the
    // same symbol; the text shows the computed digit.
    const std::string twelve = drawn(0, "400638133393");
    EXPECT_EQ(drawn(0, "4006381333931"), twelve);
    EXPECT_EQ(drawn(0, "4006381333930"), twelve);
    EXPECT_NE(drawn(0, "4006381333920"), twelve);
    // A non-digit counts as 0 in the bars.
    EXPECT_EQ(drawn(0, "4x0638133393"), drawn(0, "400638133393"));

    // A short code draws its missing digits as 0 and shows what exists.
    EXPECT_EQ(drawn(0, "40063"), drawn(0, "400630000000"));

    w.SetFont("Arial", 10);
    const float x = 5;
    w.DrawBarCode(0, "4006381333930", x, 20, true, 1);
    w.DrawBarCode(0, "4x0638133393", x, 150, true, 1);
    w.DrawBarCode(5, "9638507", x, 280, true, 1);
    w.DrawBarCode(0, "12", x, 400, true, 1);
    finish();
    const std::string text = pdftest::pdftotext(path, {"-raw"});
    EXPECT_NE(text.find("4 006381 333931"), std::string::npos) << text;
    EXPECT_NE(text.find("4 x06381 333931"), std::string::npos) << text;
    EXPECT_NE(text.find("9638 5074"), std::string::npos) << text;
    EXPECT_NE(text.find("1 2 3"), std::string::npos) << text; // "1", "2", check 3
}

TEST_F(BarcodeDoc, HeightRule)
{
    struct Case {
        int32_t type;
        bool show;
        float height;
        double bars;    // height of the data bars in points
        double module;  // width of one module in points
    };
    const Case cases[] = {
        {0, false, 0, 64.8 * 0.8, 0.936 * 0.8},
        {5, false, 0, 48.96 * 0.8, 0.936 * 0.8},
        {4, false, 0, 14.4 * 0.8, 0.72 * 0.8},
        {2, false, 0, 14.4 * 0.8, 0.72 * 0.8},
        {0, false, 30, 30, 0.936 * 0.8},
        {0, true, 30, 30 - 4.68 * 0.8, 0.936 * 0.8},       // Height holds bars and band
        {4, true, 3.744f, 0.72 * 0.8, 0.72 * 0.8},          // not above the band: one module
        {2, true, 2, 0.72 * 0.8, 0.72 * 0.8},
        {0, false, -5, 0.936 * 0.8, 0.936 * 0.8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.show << " " << c.height);
        const auto rs = barcodetest::rects(drawn(c.type, "12345678", c.show, 0, c.height));
        ASSERT_FALSE(rs.empty());
        const auto data = heightOf(rs, c.bars);
        EXPECT_FALSE(data.empty());
        for (const auto &r : rs) {
            if (c.type == 0 && c.show)
                EXPECT_TRUE(std::abs(r.h - c.bars) < 0.002 || std::abs(r.h - c.bars - 4.68 * 0.8) < 0.002);
            else
                EXPECT_NEAR(r.h, c.bars, 0.002);
            // Modules are whole multiples of the module (I 2 of 5: 1 or 3).
            const double m = r.w / c.module;
            EXPECT_NEAR(m, std::round(m), 0.01);
        }
    }
}

TEST_F(BarcodeDoc, ShowCodeKeepsTheWritersState)
{
    w.SetFont("Times", 12, 1);
    w.SetColorFill("Red");
    w.SetColorLine("Blue");
    w.SetLineWidth(2);
    const std::string font = a.fontResource();
    const int32_t fonts = a.fontCount();

    // Without the text nothing is saved, and no font is touched.
    for (int32_t type = 0; type <= 5; ++type) {
        const std::string d = drawn(type, "12345678");
        EXPECT_EQ(d.find(" rg"), std::string::npos) << type;
        EXPECT_EQ(a.fontCount(), fonts);
    }
    // With it the font changes while the text is written and comes back.
    for (int32_t type = 0; type <= 5; ++type) {
        SCOPED_TRACE(type);
        const std::string d = drawn(type, "12345678", true, 1.5f);
        EXPECT_NE(d.find("/CourierNew 15.12 Tf"), std::string::npos);
        EXPECT_EQ(a.stateDepth(), 0);
        EXPECT_EQ(a.fontResource(), font);
        EXPECT_FLOAT_EQ(a.fontSize(), 12);
        EXPECT_EQ(a.fillColor(), "#FF0000");
        EXPECT_EQ(a.lineColor(), "#0000FF");
        EXPECT_FLOAT_EQ(a.lineWidth(), 2);
    }
    finish();
}

TEST_F(BarcodeDoc, UnknownTypesAndUnencodableTextsDrawNothing)
{
    struct Case {
        int32_t type;
        std::string code;
    };
    const Case cases[] = {
        {6, "123"},
        {-1, "123"},
        {4, ""},
        {4, "AB\xC6" "CD"},   // 198 has no Code 128 pattern
        {4, "\xC6"},
        {4, "A\x1F"},
        {4, "caff\xE8"},
        {1, "CODE\xE8"},      // Code 39 has nothing above 127
        {1, "\x80"},
    };
    w.SetFont("Arial", 10);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.code);
        for (bool show : {false, true}) {
            float width = -1;
            const std::string d = drawn(c.type, c.code, show, 1, 0, true, &width);
            EXPECT_EQ(width, 0);
            EXPECT_EQ(d.find(" re f*"), std::string::npos);
            EXPECT_EQ(d.find(" l S"), std::string::npos);
            EXPECT_EQ(d.find("Tj"), std::string::npos);
            if (!show) { // with the text the saved state is set back, line width included
                EXPECT_EQ(d, "");
            }
            EXPECT_EQ(a.stateDepth(), 0);
        }
    }
    finish();
}

TEST_F(BarcodeDoc, StateIsRestoredAfterAnError)
{
    w.SetFont("Arial", 9);
    w.SetColorFill("Green");
    // A zero scale leaves no user unit to measure the symbol in.
    w.SetScale(255, 0);
    try {
        w.DrawBarCode(4, "1234", 1, 1, true);
        ADD_FAILURE() << "no error";
    } catch (const OstrelError &e) {
        EXPECT_EQ(e.number(), 11);
    }
    EXPECT_EQ(a.stateDepth(), 0);
    EXPECT_EQ(a.fillColor(), "#008000");
    w.SetScale(0);

    // A writer without an output file fails when the text font is written.
    for (int32_t type = 0; type <= 5; ++type) {
        SCOPED_TRACE(type);
        Ostrel lone;
        OstrelBarcodeTestAccess la{lone};
        lone.BeginPage();
        lone.SetColorFill("Red");
        lone.SetLineWidth(3);
        EXPECT_THROW(lone.DrawBarCode(type, "1234", 1, 1, true), OstrelError);
        EXPECT_EQ(la.stateDepth(), 0);
        EXPECT_EQ(la.fillColor(), "#FF0000");
        EXPECT_FLOAT_EQ(la.lineWidth(), 3);
    }
}

TEST_F(BarcodeDoc, Code39StrokesItsBarsAndRestoresTheLineWidth)
{
    w.SetLineWidth(1.25f);
    const double n = 0.72 * 0.8;

    struct Case {
        std::string code;
        bool check;
        int tableChars;   // start, data pairs, check, stop
        double narrows;   // width
    };
    const Case cases[] = {
        {"", false, 0, 19},
        {"", true, 0, 19},
        {"A", false, 3, 10 + 16 + 16 + 2 + 16 + 9},
        {"A", true, 4, 10 + 16 + 16 + 2 + 16 + 2 + 16 + 9},
        {"a", false, 4, 10 + 16 + 32 + 2 + 16 + 9},          // "+A"
        {"\x01", false, 4, 10 + 16 + 32 + 2 + 16 + 9},       // "$A"
        {"*", false, 4, 10 + 16 + 32 + 2 + 16 + 9},          // "/J", never a stop
        {"$/+%", false, 6, 10 + 16 + 64 + 2 + 16 + 9},       // themselves
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        float width = 0;
        const std::string d = drawn(1, c.code, false, 0, 0, c.check, &width);
        EXPECT_NEAR(width, c.narrows * n, 1e-4);
        const auto ls = barcodetest::lines(d);
        ASSERT_FALSE(ls.empty());
        EXPECT_EQ(ls.back(), "1.25 w");
        EXPECT_EQ(count(d, " l S"), size_t(5 * c.tableChars));
        EXPECT_EQ(count(d, " re f*"), 0u);
        EXPECT_FLOAT_EQ(a.lineWidth(), 1.25f);
        // Each bar: its width, then a vertical line at its middle from the
        // top of the bars down.
        for (size_t k = 0; k + 1 < ls.size(); k += 2) {
            const auto wd = barcodetest::numbers(ls[k]);
            const auto ln = barcodetest::numbers(ls[k + 1]);
            ASSERT_EQ(wd.size(), 1u) << ls[k];
            ASSERT_EQ(ln.size(), 2u) << ls[k + 1];
            EXPECT_TRUE(std::abs(wd[0] - n) < 0.001 || std::abs(wd[0] - 3 * n) < 0.001) << ls[k];
            EXPECT_NEAR(ln[1], 20, 0.001);
            EXPECT_NE(ls[k + 1].find(" 31.52 l S"), std::string::npos) << ls[k + 1]; // 20 + 14.4 x 0.8
        }
    }
}

TEST_F(BarcodeDoc, InterleavedTwoOfFiveWidths)
{
    const double n = 0.72 * 0.8;
    struct Case {
        std::string code;
        bool check;
        size_t bars;
        double narrows;
    };
    const Case cases[] = {
        // "012345": start, three pairs (each digit 3 narrow + 2 wide), stop.
        {"12345", false, 2 + 3 * 5 + 2, 5 + 4 + 3 * 18 + 6 + 5},
        // "123457": the check digit instead of the leading 0.
        {"12345", true, 2 + 3 * 5 + 2, 5 + 4 + 3 * 18 + 6 + 5},
        {"", false, 4, 5 + 4 + 6 + 5},
        {"7", false, 2 + 5 + 2, 5 + 4 + 18 + 6 + 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        float width = 0;
        const auto rs = barcodetest::rects(drawn(2, c.code, false, 0, 0, c.check, &width));
        EXPECT_EQ(rs.size(), c.bars);
        EXPECT_NEAR(width, c.narrows * n, 1e-4);
        ASSERT_FALSE(rs.empty());
        EXPECT_NEAR(rs[0].x, 10 + 5 * n, 0.002);
    }
}

TEST_F(BarcodeDoc, PostnetBarsReadBack)
{
    // Drawn on the page, read back from the written content stream.
    struct Case {
        std::string code;
        std::string digits; // what the bars carry, without the check digit
    };
    const Case cases[] = {
        {"12345-6789", "123456789"},
        {"12345", "12345"},
        {"123456789", "12345"},   // nine characters: no separator, five digits
        {"9x", "90000"},
    };
    float y = 20;
    for (const auto &c : cases) {
        w.DrawBarCode(3, c.code, 10, y, true, 1);
        y += 40;
    }
    const std::string pdf = finish();
    const std::string stream = pdftest::qpdfObject(path, a.pageObject(1) + 1, true);
    const auto all = barcodetest::rects(stream);

    // POSTNET's own reading: weights 7 4 2 1 0 of the full bars, 11 = 0.
    const int weights[] = {7, 4, 2, 1, 0};
    y = 20;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        std::vector<Rect> rs;
        for (const auto &r : all)
            if (r.y >= y - 0.01 && r.y < y + 20)
                rs.push_back(r);
        ASSERT_EQ(rs.size(), 2 + 5 * (c.digits.size() + 1));
        double x = 10 + 5 * 1.44;
        for (const auto &r : rs) {
            EXPECT_NEAR(r.x, x, 0.002);
            EXPECT_NEAR(r.w, 1.44, 0.001);
            EXPECT_NEAR(r.y + r.h, y + 9, 0.002) << "bars stand on one baseline";
            EXPECT_TRUE(std::abs(r.h - 9) < 0.001 || std::abs(r.h - 3.6) < 0.001) << r.h;
            x += 3.6;
        }
        EXPECT_NEAR(rs.front().h, 9, 0.001);
        EXPECT_NEAR(rs.back().h, 9, 0.001);
        std::string read;
        int sum = 0;
        for (size_t d = 0; d < c.digits.size() + 1; ++d) {
            int v = 0, full = 0;
            for (int b = 0; b < 5; ++b)
                if (rs[1 + d * 5 + size_t(b)].h > 5) {
                    v += weights[b];
                    ++full;
                }
            EXPECT_EQ(full, 2);
            if (v == 11)
                v = 0;
            sum += v;
            if (d < c.digits.size())
                read += char('0' + v);
        }
        EXPECT_EQ(read, c.digits);
        EXPECT_EQ(sum % 10, 0) << "check digit";
        y += 40;
    }
    // The caller's text, 14.4 points and the band below the top.
    const std::string text = pdftest::pdftotext(path, {"-raw"});
    EXPECT_NE(text.find("12345-6789"), std::string::npos) << text;
    EXPECT_NE(text.find("9x"), std::string::npos) << text;
}
