#pragma once
// Test access to the private colour and drawing-state members of vel::Ostrel
// (the class names this struct as a friend), and a small fixture that reads
// back what the drawing members put into the open page.
#include "pdf/core/ostrel.h"
#include "pdf/support/ostrel_access.h"
#include "pdf/support/pdftools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vel {

struct OstrelGraphicsTestAccess {
    explicit OstrelGraphicsTestAccess(Ostrel &o) : w(o) {}
    Ostrel &w;

    // ParseColor: the parsed colour and its base colour.
    std::pair<std::string, std::string> parseColor(const std::string &color)
    {
        std::string c = color, base = "stale";
        w.ParseColor(c, base);
        return {c, base};
    }
    std::string colorToRGB(const std::string &c) { return w.ColorToRGB(c); }
    std::string colorComponent(uint8_t v)
    {
        std::string t;
        w.ColorComponent(v, t);
        return t;
    }

    const std::string &fillColor() const { return w.FillColor; }
    const std::string &fillPatternColor() const { return w.FillPatternColor; }
    const std::string &lineColor() const { return w.LineColor; }
    const std::string &linePatternColor() const { return w.LinePatternColor; }
    const std::string &textColor() const { return w.TextColor; }
    const std::string &textPatternColor() const { return w.TextPatternColor; }
    float lineWidth() const { return w.LineWidth; }
    int32_t stateDepth() const { return w.StateDepth; }
    int32_t gStateCount() const { return w.GStateCount; }
    const std::string &gStateResources() const { return w.GStateResources; }
    const std::string &fontFamily() const { return w.FontFamily; }
    void setTilingUncolored(bool on) { w.TilingUncolored = on; }

    void saveState() { w.SaveState(); }
    void restoreState() { w.RestoreState(); }
};

} // namespace vel

namespace pdfgfx {

// A writer with an open document and page: lines() gives the content lines
// written since the last mark(), each without its leading CR.
class PageTest : public ::testing::Test {
protected:
    pdftest::TempDir dir;
    vel::Ostrel w;
    vel::OstrelTestAccess core{w};
    vel::OstrelGraphicsTestAccess gfx{w};
    size_t marked = 0;

    void SetUp() override
    {
        w.BeginDoc(dir.file("page.pdf"));
        w.BeginPage();
        mark();
    }

    void mark() { marked = core.pageContent().size(); }

    // The raw text written since the mark: every line preceded by CR.
    std::string written() const { return core.pageContent().substr(marked); }

    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        const std::string text = written();
        if (text.empty())
            return out;
        size_t p = 1; // skip the CR of the first line
        for (;;) {
            size_t cr = text.find('\r', p);
            out.push_back(text.substr(p, cr == std::string::npos ? cr : cr - p));
            if (cr == std::string::npos)
                break;
            p = cr + 1;
        }
        return out;
    }
};

} // namespace pdfgfx
