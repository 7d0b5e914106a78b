/*
 * Implements Page, which wraps the Ostrel PDF writer and checks each drawing before or while it is
 * drawn. Text is converted from UTF-8 to CP1252 bytes, measured with the current font, and passed
 * through place. place compares the word's box with the page's write zones and the margins, then
 * draws it. Rules and boxes are checked against the zones that are not fields. Every problem
 * becomes a message in the shared faults vector, and drawing goes on regardless. font records the
 * family, size and style so that fit and heading can restore them afterwards.
 */
#include "layout.h"

#include "platform/cp1252.h"

#include <algorithm>
#include <sstream>

namespace vel::templates {

namespace {

// The box a viewer gives a word of the standard fonts: ascent and descent as
// the text extractors measure them, a little widened.
Rect wordBox(float x, float y, float width, float size)
{
    // The top is 0.74 × size above the baseline and the bottom 0.22 × size below, converted from
    // points by kPointCm.
    return Rect{x, y - 0.74f * size * kPointCm, x + width, y + 0.22f * size * kPointCm};
}

// Splits the text on any whitespace, so runs of spaces and line breaks collapse; para rejoins the
// words with single spaces.
std::vector<std::string> words(const std::string &bytes)
{
    std::vector<std::string> out;
    std::istringstream in(bytes);
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

} // namespace

// The zones come from zonesOf for this file and page. Setting the font and colour here makes the
// stored fields match the state of the PDF writer.
Page::Page(Ostrel &pdf, const std::string &file, int page, std::vector<std::string> &faults)
    : pdf_(pdf), file_(file), page_(page), zones_(zonesOf(file, page)), faults_(faults)
{
    font("Arial", 9);
    color(kInk);
}

void Page::font(const char *family, float size, int style)
{
    family_ = family;
    size_ = size;
    style_ = style;
    pdf_.SetFont(family, size, style);
}

void Page::color(const char *rgb)
{
    pdf_.SetColorText(rgb);
}

// Empty text is skipped. Only the first zone the text overlaps is reported, because of the break.
// The text is drawn whether or not a fault was recorded.
void Page::place(float x, float y, const std::string &bytes)
{
    if (bytes.empty())
        return;
    const float width = pdf_.TextLength(bytes);
    const Rect r = wordBox(x, y, width, size_);
    for (const WriteZone &z : zones_) {
        if (r.overlaps(z.rect, 0)) {
            faults_.push_back(file_ + " page " + std::to_string(page_) + ": \""
                              + cp1252::toUtf8(bytes) + "\" at " + std::to_string(x) + ", "
                              + std::to_string(y) + " runs into the zone of " + z.what);
            break;
        }
    }
    inside(x, x + width, "\"" + cp1252::toUtf8(bytes) + "\"");
    pdf_.DrawText(x, y, bytes, 1);
}

void Page::inside(float x1, float x2, const std::string &what)
{
    if (x1 < kPageLeft - 0.001f || x2 > kPageRight + 0.001f)
        faults_.push_back(file_ + " page " + std::to_string(page_) + ": " + what + " from "
                          + std::to_string(x1) + " to " + std::to_string(x2) + " crosses the margins");
}

// Returns x plus the width measured with the current font.
float Page::text(float x, float y, std::string_view utf8)
{
    const std::string bytes = cp1252::fromUtf8(utf8);
    place(x, y, bytes);
    return x + pdf_.TextLength(bytes);
}

void Page::right(float xr, float y, std::string_view utf8)
{
    const std::string bytes = cp1252::fromUtf8(utf8);
    place(xr - pdf_.TextLength(bytes), y, bytes);
}

void Page::center(float y, std::string_view utf8)
{
    const std::string bytes = cp1252::fromUtf8(utf8);
    // Centres on x 10.5 cm; for example, text 8 cm wide starts at 6.5.
    place(10.5f - pdf_.TextLength(bytes) / 2, y, bytes);
}

// Lowers the size in steps of 0.25 while the text ends past xmax and the size is above 5. Starting
// from 8, the smallest size reached is 5. place measures the word box at the reduced size, and the
// original size is restored afterwards.
void Page::fit(float x, float y, float xmax, std::string_view utf8)
{
    const std::string bytes = cp1252::fromUtf8(utf8);
    const float keep = size_;
    float s = size_;
    while (s > 5 && x + pdf_.TextLength(bytes) > xmax) {
        s -= 0.25f;
        font(family_.c_str(), s, style_);
    }
    place(x, y, bytes);
    if (s != keep)
        font(family_.c_str(), keep, style_);
}

// Wraps greedily: a word moves to a new line when adding it would make the line wider than width.
// A single word wider than width still gets a line of its own. Each line past maxY is reported but
// still drawn. Empty text returns y unchanged.
float Page::para(float x, float y, float width, std::string_view utf8, float leading,
                 float maxY)
{
    const std::string bytes = cp1252::fromUtf8(utf8);
    std::string lineText;
    auto overflow = [&] {
        if (y > maxY + 0.001f)
            faults_.push_back(file_ + " page " + std::to_string(page_) + ": a paragraph runs to "
                              + std::to_string(y) + ", past " + std::to_string(maxY));
    };
    for (const std::string &w : words(bytes)) {
        const std::string candidate = lineText.empty() ? w : lineText + " " + w;
        if (!lineText.empty() && pdf_.TextLength(candidate) > width) {
            overflow();
            place(x, y, lineText);
            y += leading;
            lineText = w;
        } else {
            lineText = candidate;
        }
    }
    if (!lineText.empty()) {
        overflow();
        place(x, y, lineText);
        y += leading;
    }
    return y;
}

void Page::heading(float x, float y, std::string_view utf8, float size)
{
    // The family is copied because font() below overwrites family_. The heading always ends in the
    // ink colour, not the colour that was set before it.
    const std::string family = family_;
    const float keepSize = size_;
    const int keepStyle = style_;
    font("Arial", size, Bold);
    color(kHeading);
    text(x, y, utf8);
    color(kInk);
    font(family.c_str(), keepSize, keepStyle);
}

// Widens the rule by half its stroke on every side. It checks only zones that are not fields, so
// rules may cross field zones. It draws nothing itself.
void Page::ruled(float x1, float y1, float x2, float y2, float width, const char *what)
{
    const Rect r{std::min(x1, x2) - width / 2, std::min(y1, y2) - width / 2, std::max(x1, x2) + width / 2,
                 std::max(y1, y2) + width / 2};
    for (const WriteZone &z : zones_) {
        if (!z.field && r.overlaps(z.rect, 0)) {
            faults_.push_back(file_ + " page " + std::to_string(page_) + ": " + what + " from "
                              + std::to_string(x1) + ", " + std::to_string(y1) + " to " + std::to_string(x2) + ", "
                              + std::to_string(y2) + " crosses the zone of " + z.what);
            break;
        }
    }
}

void Page::line(float x1, float y1, float x2, float y2, float width, const char *rgb)
{
    inside(std::min(x1, x2) - width / 2, std::max(x1, x2) + width / 2, "a line");
    ruled(x1, y1, x2, y2, width, "a line");
    pdf_.SetColorLine(rgb);
    pdf_.SetLineWidth(width);
    pdf_.DrawLine(x1, y1, x2, y2);
}

// Each of the four sides is checked on its own, so the message names the side that crosses a zone.
void Page::box(float x, float y, float w, float h, float width, const char *rgb)
{
    inside(x - width / 2, x + w + width / 2, "a box");
    ruled(x, y, x + w, y, width, "the top of a box");
    ruled(x, y + h, x + w, y + h, width, "the bottom of a box");
    ruled(x, y, x, y + h, width, "the left side of a box");
    ruled(x + w, y, x + w, y + h, width, "the right side of a box");
    pdf_.SetColorLine(rgb);
    pdf_.SetLineWidth(width);
    pdf_.DrawRect(x, y, w, h, 0);
}

// A shade is checked against the margins only, not the zones. The fill colour is reset to white
// afterwards.
void Page::shade(float x, float y, float w, float h, const char *rgb)
{
    inside(x, x + w, "a shade");
    pdf_.SetColorFill(rgb);
    pdf_.DrawRect(x, y, w, h, 5);
    pdf_.SetColorFill("#FFFFFF");
}

void Page::tickBox(float x, float y, float side)
{
    box(x, y, side, side, 0.02f, kInk);
}

} // namespace vel::templates
