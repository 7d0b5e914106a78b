#pragma once
// A page of a template under construction: text in UTF-8 placed in
// centimetres from the top-left corner, every word checked against the write
// zones of the page so that no template wording lands where a document
// writes.
#include "pdf/core/ostrel.h"
#include "writezones.h"

#include <string>
#include <string_view>
#include <vector>

namespace vel::templates {

enum Style { Regular = 0, Bold = 1, Italic = 2 };

inline constexpr float kLeft = 1.2f;     // left margin of the wording
inline constexpr float kRightEdge = 19.8f; // right margin of the wording
// The margins no drawing of a template crosses (the documents keep their
// own texts inside the same right margin).
inline constexpr float kPageLeft = 0.5f;
inline constexpr float kPageRight = 20.0f;
inline constexpr const char *kInk = "#000000";
inline constexpr const char *kHeading = "#1F3864";
inline constexpr const char *kShade = "#E8EDF5";
inline constexpr const char *kRule = "#7F7F7F";

class Page {
public:
    Page(Ostrel &pdf, const std::string &file, int page, std::vector<std::string> &faults);

    void font(const char *family, float size, int style = Regular);
    void color(const char *rgb);

    // Text beginning at x with its baseline at y; answers where it ends.
    float text(float x, float y, std::string_view utf8);
    // Text ending at xr.
    void right(float xr, float y, std::string_view utf8);
    // Text centred on the page.
    void center(float y, std::string_view utf8);
    // Text beginning at x, its size lowered (to 5 points at least) until it
    // ends before xmax.
    void fit(float x, float y, float xmax, std::string_view utf8);
    // Text wrapped into lines of at most width, the first baseline at y, one
    // line every leading; answers the baseline after the last line. A line
    // whose baseline would pass maxY is a fault of the layout.
    float para(float x, float y, float width, std::string_view utf8, float leading,
               float maxY = 28.8f);
    // A paragraph over the whole width of the wording.
    float para(float y, std::string_view utf8, float leading = 0.36f, float maxY = 28.8f)
    {
        return para(kLeft, y, kRightEdge - kLeft, utf8, leading, maxY);
    }
    // A section heading: bold, in the heading colour, then the font before.
    void heading(float x, float y, std::string_view utf8, float size = 8);

    void line(float x1, float y1, float x2, float y2, float width = 0.02f,
              const char *rgb = kRule);
    void box(float x, float y, float w, float h, float width = 0.02f, const char *rgb = kRule);
    void shade(float x, float y, float w, float h, const char *rgb = kShade);
    // A small square to tick by hand, its top-left corner at x, y.
    void tickBox(float x, float y, float side = 0.28f);

    float size() const { return size_; }

private:
    void place(float x, float y, const std::string &bytes);
    // A fault when the drawing from x1 to x2 crosses the margins.
    void inside(float x1, float x2, const std::string &what);
    // A fault when a rule from x1, y1 to x2, y2 crosses a write zone: a
    // value's room ends at the template's rules as well as its words.
    void ruled(float x1, float y1, float x2, float y2, float width, const char *what);

    Ostrel &pdf_;
    std::string file_;
    int page_;
    std::vector<WriteZone> zones_;
    std::vector<std::string> &faults_;
    std::string family_ = "Arial";
    float size_ = 9;
    int style_ = Regular;
};

} // namespace vel::templates
