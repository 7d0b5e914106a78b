// Ostrel member PlayEPS: places an EPS or AI drawing as page operators.
//
// This is no PostScript interpreter. The file is read as text, line by line,
// and the lines of the flat page description that drawing programs write
// after their prolog are copied when they carry one of the path or
// graphics-state operators both languages share; a few operators whose names
// differ are translated. Every fill becomes an even-odd fill, a path is filled
// once, and a stroke that follows the fill of the same path is dropped.
//
// The drawing is placed from its %%BoundingBox: the first matrix scales and
// moves the box into the page's downward space, the second turns the file's
// upward y axis over so that the top of the box lies at the given position.
// Both live inside one q ... Q pair, and a copied line may hold nothing but
// numbers, dash-array brackets and the operators below, so that the drawing
// cannot unbalance the page's graphics state or leave a string or an inline
// image open.
#include "pdf/core/ostrel.h"

#include "pdf/resources/images/image.h"

#include <charconv>
#include <string_view>
#include <vector>

namespace vel {
namespace {

constexpr int32_t kTypeMismatch = 13;

// Operators copied unchanged: they set pending and clear painted.
bool isPathOrStateOperator(std::string_view op)
{
    static constexpr std::string_view ops[] = {"m", "l", "v", "y", "c", "k", "K", "g",
                                               "G", "J", "j", "w", "M", "d", "n"};
    for (std::string_view o : ops)
        if (o == op)
            return true;
    return false;
}

// Operators that may stand anywhere in a copied line: the ones above and the
// painting operators, all valid page operators as they are.
bool isCopyableOperator(std::string_view op)
{
    return isPathOrStateOperator(op) || op == "s" || op == "S" || op == "f" || op == "F" ||
           op == "b" || op == "B" || op == "h";
}

// A number as page content writes it: optional sign, digits with at most one
// decimal point, at least one digit (no exponent).
bool isContentNumber(std::string_view t)
{
    if (!t.empty() && (t[0] == '+' || t[0] == '-'))
        t.remove_prefix(1);
    bool digit = false, point = false;
    for (char c : t) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

std::vector<std::string_view> words(std::string_view s)
{
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t')
            ++j;
        if (j > i)
            out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// True when every word of the line (the last one, its operator, excepted) is
// a number or a copyable operator, with at most one level of dash-array
// brackets holding numbers only.
bool operandsAreSafe(std::string_view line)
{
    std::string spaced;
    for (char c : line) {
        if (c == '[' || c == ']') {
            spaced += ' ';
            spaced += c;
            spaced += ' ';
        } else {
            spaced += c;
        }
    }
    std::vector<std::string_view> w = words(spaced);
    if (w.empty())
        return false;
    w.pop_back();
    bool inArray = false;
    for (std::string_view t : w) {
        if (t == "[" || t == "]") {
            if (inArray == (t == "["))
                return false;
            inArray = !inArray;
        } else if (!isContentNumber(t) && (inArray || !isCopyableOperator(t))) {
            return false;
        }
    }
    return !inArray;
}

// The lines of a text: each ends at CR, CR LF or LF.
std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace

void Ostrel::PlayEPS(const std::string &filename, float DestX, float DestY, float ImgWidth,
                     float ImgHeight)
{
    std::string text;
    if (!ReadPictureFile(filename, filename, text))
        return;

    bool placed = false;  // "q" and the placement written
    bool started = false; // a start line was met after the placement
    bool stopped = false;
    bool pending = false; // a path or state operator copied since the last fill
    bool painted = false; // the current path was filled

    try {
        for (std::string_view line : splitLines(text)) {
            if (stopped)
                break;
            if (line.rfind("%%BoundingBox:", 0) == 0) {
                if (placed)
                    continue; // a second box would place the drawing twice
                try {
                    const std::vector<std::string_view> box = words(line.substr(14));
                    if (box.size() < 4)
                        Raise(ostrel_err::SubscriptOutOfRange);
                    float v[4];
                    for (int i = 0; i < 4; ++i) {
                        const std::string_view t = box[size_t(i)];
                        const char *end = t.data() + t.size();
                        const auto r = std::from_chars(t.data(), end, v[i]);
                        if (r.ec != std::errc() || r.ptr != end)
                            throw OstrelError(kTypeMismatch, "Type mismatch");
                    }
                    const float llx = v[0], lly = v[1];
                    const float w = v[2] - v[0], h = v[3] - v[1];
                    if (w == 0 || h == 0 || ScaleFactor == 0)
                        Raise(ostrel_err::DivisionByZero);
                    float width = ImgWidth, height = ImgHeight;
                    if (ImgWidth == 0 && ImgHeight == 0) {
                        width = w * 20 / (ScaleFactor * 72);
                        height = h * 20 / (ScaleFactor * 72);
                    } else if (ImgWidth == 0) {
                        width = ImgHeight * w / h;
                    } else if (ImgHeight == 0) {
                        height = ImgWidth * h / w;
                    }
                    const float sx = width * ScaleFactor / w;
                    const float sy = height * ScaleFactor / h;
                    PutContent("q");
                    placed = true;
                    PutContent(NumberToText(sx) + " 0 0 " + NumberToText(sy) + " " +
                               UnitsToText(DestX) + " " + UnitsToText(DestY) + " cm");
                    PutContent("1 0 0 -1 " + NumberToText(-llx) + " " + NumberToText(h + lly) +
                               " cm");
                    started = true;
                } catch (const std::exception &e) {
                    RecordImageError(e, filename);
                }
                continue;
            }
            if (line.rfind("%%EndSetup", 0) == 0 || line.rfind("%%EndProlog", 0) == 0) {
                started = placed;
                continue;
            }
            if (line.rfind("%%PageTrailer", 0) == 0 || line.rfind("showpage", 0) == 0) {
                stopped = true;
                continue;
            }
            if (!started)
                continue;
            const std::string_view t = trimmed(line);
            if (t.empty() || t[0] == '%' || t[0] == '/' || t[0] == '(')
                continue;

            // The operator: the last one or two characters after a blank.
            std::string_view op;
            const size_t n = line.size();
            if (n == 1 || (n >= 2 && line[n - 2] == ' '))
                op = line.substr(n - 1);
            else if (n > 2 && line[n - 3] == ' ')
                op = line.substr(n - 2);
            else
                continue;
            if (op == " " || !operandsAreSafe(line))
                continue;

            const std::string_view operands = line.substr(0, n - op.size());
            if (isPathOrStateOperator(op)) {
                PutContent(line);
                pending = true;
                painted = false;
            } else if (op == "s" || op == "S") {
                if (!painted)
                    PutContent(line);
            } else if (op == "Y" || op == "N" || op == "L" || op == "C" || op == "V") {
                PutContent(std::string(operands) + static_cast<char>(op[0] - 'A' + 'a'));
                pending = true;
            } else if (op == "f" || op == "F") {
                if (pending && !painted)
                    PutContent("f*");
                painted = true;
                pending = false;
            } else if (op == "b" || op == "B") {
                if (pending && !painted)
                    PutContent(std::string(op) + "*");
                painted = true;
                pending = false;
            } else if (op == "Xa") {
                PutContent(std::string(operands) + "rg");
            } else if (op == "XR") {
                PutContent(std::string(operands) + "G");
            }
        }
    } catch (const std::exception &e) {
        RecordImageError(e, filename);
    }

    if (placed)
        PutContent("Q");
    else
        RecordImageError(
            OstrelError(pdf::kImageErrBadFormat, pdf::imageErrorText(pdf::kImageErrBadFormat)),
            filename);
}

} // namespace vel
