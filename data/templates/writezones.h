#pragma once
// Where the printed documents write over the template pages: one rectangle
// per text or form field, in centimetres from the top-left corner of the A4
// page, y downward. The template generator keeps its own wording out of these
// rectangles, and the template tests check the finished files against them.
#include <string>
#include <vector>

namespace vel::templates {

struct Rect {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;   // left, top, right, bottom

    bool overlaps(const Rect &o, float slack = 0.01f) const
    {
        return x1 < o.x2 - slack && o.x1 < x2 - slack && y1 < o.y2 - slack
               && o.y1 < y2 - slack;
    }
};

struct WriteZone {
    std::string file;        // template file name, as it ships in stampe/
    int page = 0;            // 1-based page of that file
    Rect rect;
    std::string what;        // what the document writes there
    bool field = false;      // a form field, which sits on its own underline
};

// One centimetre in points and back.
constexpr float kPointCm = 2.54f / 72.0f;

// The box a line of text takes: it begins at x, its baseline is at y, it is
// width long; ascent and descent are generous for the standard fonts.
Rect textBox(float x, float y, float sizePt, float width);

// Every write zone of every template page.
const std::vector<WriteZone> &writeZones();

// The zones of one page.
std::vector<WriteZone> zonesOf(const std::string &file, int page);

// The template files and their page counts, in the order they are made.
struct TemplateFile {
    std::string file;
    int pages = 0;
};
const std::vector<TemplateFile> &templateFiles();

} // namespace vel::templates
