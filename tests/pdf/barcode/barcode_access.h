#pragma once
// Test access to the writer state that the bar-code members touch (the
// class names this struct as a friend), and helpers that read the filled
// rectangles and stroked lines of a content stream back.
#include "pdf/core/ostrel.h"
#include "pdf/support/pdftools.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

namespace vel {

struct OstrelBarcodeTestAccess {
    explicit OstrelBarcodeTestAccess(Ostrel &o) : w(o) {}
    Ostrel &w;

    int32_t stateDepth() const { return w.StateDepth; }
    std::string pageContent() const { return Ostrel::BufText(w.PageContent); }
    std::string fillColor() const { return w.FillColor; }
    std::string lineColor() const { return w.LineColor; }
    float lineWidth() const { return w.LineWidth; }
    std::string fontResource() const { return w.FontResource; }
    float fontSize() const { return w.FontSize; }
    int32_t fontCount() const { return w.FontCount; }
    float scaleFactor() const { return w.ScaleFactor; }
    int32_t pageObject(int32_t page) const { return w.PageObjects[size_t(page)]; }
};

} // namespace vel

namespace barcodetest {

// The content lines (PutContent puts a CR before each one).
inline std::vector<std::string> lines(const std::string &content)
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

// The numbers in front of the operator of a line ("1 2 3 4 re f*").
inline std::vector<double> numbers(const std::string &line)
{
    std::vector<double> out;
    const char *p = line.data();
    const char *end = p + line.size();
    while (p < end) {
        while (p < end && *p == ' ')
            ++p;
        double v = 0;
        auto r = std::from_chars(p, end, v);
        if (r.ec != std::errc())
            break;
        out.push_back(v);
        p = r.ptr;
    }
    return out;
}

struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
};

// Every "x y w h re f*" line, in order.
inline std::vector<Rect> rects(const std::string &content)
{
    std::vector<Rect> out;
    for (const auto &l : lines(content)) {
        if (l.size() < 6 || l.compare(l.size() - 6, 6, " re f*") != 0)
            continue;
        const auto n = numbers(l);
        if (n.size() == 4)
            out.push_back({n[0], n[1], n[2], n[3]});
    }
    return out;
}

} // namespace barcodetest
