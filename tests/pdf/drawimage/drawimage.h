// Shared pieces of the picture placement tests: access to the writer's image
// cache and page content, a page rendered by pdftoppm, and a document
// written around one drawing step and checked by qpdf.
#pragma once

#include "pdf/core/ostrel.h"
#include "pdf/support/pdftools.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <string>

namespace vel {

struct OstrelImagesTestAccess {
    explicit OstrelImagesTestAccess(Ostrel &o) : w(o) {}
    Ostrel &w;

    int32_t imageCount() const { return w.ImageCount; }
    std::string imagePath(int32_t i) const { return w.Images[size_t(i)].Path; }
    int32_t pixelWidth(int32_t i) const { return w.Images[size_t(i)].PixelWidth; }
    int32_t pixelHeight(int32_t i) const { return w.Images[size_t(i)].PixelHeight; }
    int16_t frameNumber(int32_t i) const { return w.Images[size_t(i)].FrameNumber; }
    const std::string &imageResources() const { return w.ImageResources; }
    std::string pageContent() const { return Ostrel::BufText(w.PageContent); }
    float lastRect(int i) const
    {
        return i == 0 ? w.LastRectX1 : i == 1 ? w.LastRectY1 : i == 2 ? w.LastRectX2 : w.LastRectY2;
    }
    float posX() const { return w.PosX; }
    float posY() const { return w.PosY; }
    int32_t lastObject() const { return w.LastObject; }
    int32_t writeImage(const std::string &kind, std::string pixels, std::string palette,
                       int32_t width, int32_t height, uint8_t bits, const std::string &name,
                       const std::string &space, const std::string &filter, const std::string &mask)
    {
        return w.WriteImage(kind, pixels, palette, width, height, bits, name, space, filter, mask);
    }
};

namespace imagetest {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};

inline std::ostream &operator<<(std::ostream &os, const Rgb &c)
{
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// A page rendered by pdftoppm as a binary PPM.
struct Render {
    int width = 0, height = 0;
    std::string pixels;

    Rgb at(int x, int y) const
    {
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        auto c = [&](size_t k) { return int(static_cast<unsigned char>(pixels[i + k])); };
        return {c(0), c(1), c(2)};
    }
};

// Renders page 1 at `dpi`; an empty render when pdftoppm fails.
inline Render renderPage(const std::string &pdf, const std::string &prefix, int dpi = 72)
{
    Render img;
    const pdftest::ToolResult r = pdftest::runTool(
        {"pdftoppm", "-r", std::to_string(dpi), "-singlefile", "-f", "1", "-l", "1", pdf, prefix});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "") << "poppler complained";
    const std::string bytes = pdftest::readFile(prefix + ".ppm");
    size_t pos = 0;
    auto token = [&]() {
        while (pos < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[pos])))
            ++pos;
        const size_t start = pos;
        while (pos < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[pos])))
            ++pos;
        return bytes.substr(start, pos - start);
    };
    if (token() != "P6")
        return img;
    img.width = std::atoi(token().c_str());
    img.height = std::atoi(token().c_str());
    if (token() != "255")
        return {};
    img.pixels = bytes.substr(pos + 1);
    if (img.pixels.size() < size_t(img.width) * size_t(img.height) * 3)
        return {};
    return img;
}

// Writes a one-page document at the point scale around `draw`, checks it with
// qpdf and returns its bytes.
inline std::string writeDocument(const std::string &path, const std::function<void(Ostrel &)> &draw)
{
    {
        Ostrel w;
        w.BeginDoc(path);
        w.BeginPage();
        draw(w);
        w.EndDoc();
    }
    const pdftest::ToolResult check = pdftest::qpdfCheck(path);
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    return pdftest::readFile(path);
}

inline size_t countOf(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

// The content lines recorded for the open page (each written after a CR).
inline std::vector<std::string> contentLines(const std::string &content)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i <= content.size(); ++i) {
        if (i == content.size() || content[i] == '\r') {
            if (i > start)
                lines.push_back(content.substr(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

} // namespace imagetest
} // namespace vel
