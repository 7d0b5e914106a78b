// A document that uses every shape, the line settings, transparency,
// transforms, spaces and clipping: it must pass qpdf --check, render without
// complaints from poppler, and show each shape in its colour where it was
// drawn (pixels sampled from a pdftoppm rendering).
#include "test_paths_access.h"

#include <cstdlib>

using vel::Ostrel;

namespace {

// One pixel as read from the rendering, each channel from 0 to 255.
struct Rgb {
    int r, g, b;
};

// A binary PPM (P6, maxval 255) as pdftoppm writes it.
struct Image {
    int width = 0, height = 0;
    std::string pixels;

    // Reads the header as whitespace-separated tokens (magic, width, height, maxval) and takes the
    // rest as pixel bytes. It fails on any other magic or maxval, and when fewer than width ×
    // height × 3 bytes follow.
    bool load(const std::string &bytes)
    {
        size_t pos = 0;
        auto token = [&]() {
            while (pos < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[pos])))
                ++pos;
            size_t start = pos;
            while (pos < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[pos])))
                ++pos;
            return bytes.substr(start, pos - start);
        };
        if (token() != "P6")
            return false;
        width = std::atoi(token().c_str());
        height = std::atoi(token().c_str());
        if (token() != "255")
            return false;
        // Exactly one whitespace byte separates maxval from the pixels, so pos + 1 is the first
        // pixel byte even when that byte could itself read as whitespace.
        pixels = bytes.substr(pos + 1);
        return width > 0 && height > 0 && pixels.size() >= size_t(width) * size_t(height) * 3;
    }

    // Pixels are stored row by row, three bytes each. x and y must lie inside the image; the
    // caller asserts this before calling.
    Rgb at(int x, int y) const
    {
        size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        auto c = [&](size_t k) { return int(static_cast<unsigned char>(pixels[i + k])); };
        return {c(0), c(1), c(2)};
    }
};

// A sample at x centimetres lands on pixel x / 2.54 × 50. So the rectangle sample at 3 cm, 2.5 cm
// reads pixel (59, 49).
constexpr int kDpi = 50;

TEST(PathsDocument, EveryShapePassesTheCheckAndRenders)
{
    pdftest::TempDir dir;
    const std::string path = dir.file("shapes.pdf");
    {
        Ostrel w;
        w.BeginDoc(path);
        w.BeginPage();
        // The shapes below are placed in the same centimetres from the top left corner that the
        // samples use.
        w.SetScale(3);

        w.SetColorFill("red");
        w.DrawRect(1, 1, 4, 3, 5);
        w.SetColorFill("blue");
        w.DrawCircle(10, 3, 1.5f, 5);
        w.SetColorFill("lime");
        w.DrawPolygon(15, 3, 1.5f, 6, 5);
        w.SetColorFill("navy");
        w.DrawArc(3, 8, 1.5f, 0, 270, 1, true, 5, 5);
        w.SetColorFill("teal");
        w.DrawRect(7, 6.5f, 5, 3, 5, 1);
        w.SetColorFill("yellow");
        w.DrawEllipse(16, 8, 2.5f, 1, 5);

        w.SetLineWidth(0.3f);
        w.SetColorLine("maroon");
        w.DrawLine(1, 12, 8, 12);
        w.SetColorLine("purple");
        w.DrawPolyline({10, 11, 13, 13, 16, 11});
        // An empty point list must add nothing that breaks the document check.
        w.DrawPolyline({});
        w.SetColorLine("black");
        w.SetLineWidth(0.05f);
        w.SetLineStyle(2 + 32, 4);
        w.SetDash("DASHDOT", 0.1f);
        // One path across three members: the first two leave it unpainted.
        w.MoveTo(1, 15);
        w.DrawCurve(1, 3, 13, 5, 17, 7, 15, 1);
        w.DrawCurve(2, 8, 13, 9, 15, 0, 0, 1);
        w.DrawCurve(3, 10, 17, 11, 15);
        w.SetDash();
        w.SetLineStyle(0);

        // A turned square around a moved origin.
        w.BeginSpace(12, 15, 1, 1, 0);
        w.AxisRotation(45);
        w.AxisSkewing(5, 0);
        w.AxisScaling(1.2f, 1.2f);
        w.SetColorFill("orange");
        w.DrawRect(-1, -1, 2, 2, 5);
        w.EndSpace();
        // Called after EndSpace, outside any space; the document must still pass the check and
        // render.
        w.AxisTranslation(0, 0);

        // Half-transparent red over white.
        w.SetAlpha(50);
        // At 50 percent over white, each channel is half red plus half white: 255 stays 255 and 0
        // becomes about 128, which gives the expected (255, 128, 128).
        w.SetColorFill("red");
        w.DrawRect(1, 18, 4, 3, 5);
        w.SetAlpha(100);

        // A black rectangle that also clips the red one drawn after it.
        w.BeginSpace();
        w.DrawRect(7, 18, 4, 3, 128 + 5);
        w.SetColorFill("red");
        w.DrawRect(6, 17, 10, 10, 5);
        w.EndSpace();

        // A zero step and zero scales: the shapes after them still show.
        w.SetColorFill("black");
        w.DrawArc(3, 24, 1, 0, 360, 1, false, 0, 5);
        w.BeginSpace(0, 0, 0, 0);
        w.AxisScaling(0, 0);
        w.SetColorFill("gray");
        w.DrawRect(14, 22, 3, 3, 5);
        w.EndSpace();
        // The document must still pass the check with a rectangle drawn at this extreme scale.
        // SetScale(3) then puts back the scale the rest of the test uses.
        w.SetScale(255, 0);
        w.DrawRect(1, 1, 5, 5, 0, 1);
        w.SetScale(3);
        w.EndDoc();
    }

    // qpdf must report no error; its output is printed when it does.
    auto check = pdftest::qpdfCheck(path);
    ASSERT_EQ(check.exitCode, 0) << check.out << check.err;

    auto render = pdftest::runTool(
        {"pdftoppm", "-r", std::to_string(kDpi), "-singlefile", path, dir.file("shapes")});
    ASSERT_EQ(render.exitCode, 0) << render.err;
    // pdftoppm writes poppler's warnings about the content to stderr, so any text there fails the
    // test even when the exit code is 0.
    EXPECT_EQ(render.err, "") << "poppler complained about the content";
    Image img;
    ASSERT_TRUE(img.load(pdftest::readFile(dir.file("shapes.ppm"))));

    struct Sample {
        const char *what;
        float x, y; // centimetres from the top left corner
        Rgb color;
    };
    // Most points lie inside their shape. The gap, corner, clip, ellipse-side and blank-page
    // points lie outside any painted area, where the white page must show.
    const Sample samples[] = {
        {"rectangle", 3, 2.5f, {255, 0, 0}},
        {"circle", 10, 3, {0, 0, 255}},
        {"hexagon", 15, 3, {0, 255, 0}},
        {"pie slice", 2.3f, 8.7f, {0, 0, 128}},
        {"pie gap", 3.7f, 7.3f, {255, 255, 255}},
        {"rounded rectangle", 9.5f, 8, {0, 128, 128}},
        {"rounded corner", 7.1f, 6.6f, {255, 255, 255}},
        {"ellipse", 16, 8, {255, 255, 0}},
        {"beside the ellipse", 16, 9.5f, {255, 255, 255}},
        {"line", 4.5f, 12, {128, 0, 0}},
        {"polyline", 11.5f, 12, {128, 0, 128}},
        {"turned square", 12, 15, {255, 127, 0}},
        {"transparent red", 3, 19.5f, {255, 128, 128}},
        {"clipped red", 9, 19.5f, {255, 0, 0}},
        {"outside the clip", 13, 19.5f, {255, 255, 255}},
        {"arc with a zero step", 3, 24, {0, 0, 0}},
        {"after a zero scale", 15.5f, 23.5f, {128, 128, 128}},
        {"blank page", 18, 27, {255, 255, 255}},
    };
    for (const auto &s : samples) {
        // Truncation toward zero picks the pixel that contains the point.
        const int px = int(s.x / 2.54f * kDpi), py = int(s.y / 2.54f * kDpi);
        // Checked first, so that at() never indexes past the pixel bytes.
        ASSERT_LT(px, img.width);
        ASSERT_LT(py, img.height);
        const Rgb c = img.at(px, py);
        // A tolerance of 12 per channel allows small differences between the rendered colour and
        // the named one.
        EXPECT_NEAR(c.r, s.color.r, 12) << s.what;
        EXPECT_NEAR(c.g, s.color.g, 12) << s.what;
        EXPECT_NEAR(c.b, s.color.b, 12) << s.what;
    }
}

} // namespace
