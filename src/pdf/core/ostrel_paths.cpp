// Ostrel members for paths and the graphics state: lines, polylines, regular
// polygons, rectangles with rounded corners, ellipses, arcs and Bezier
// segments, the painting operator of the drawing option bits, line width,
// style and dash, transparency through graphics-state objects, coordinate
// transforms and spaces, and the writer's own stack of drawing states.
//
// Every member receives user units and writes points (UnitsToText). The page
// content runs in a space whose y grows downward from the top left corner
// inside the margins; the rectangle of the last drawn item (SetLastRect) is
// kept in the page's default space instead: points, y upward, margins not
// counted.
#include "pdf/core/ostrel.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vel {

namespace {

constexpr double kPi = 3.14159265358979323846;

double radians(double degrees)
{
    return degrees * kPi / 180.0;
}

// The control distance of a quarter ellipse drawn as one Bezier segment,
// 4/3 (sqrt 2 - 1), in single precision.
constexpr float kEllipseControl = 0.5522847f;

} // namespace

std::string Ostrel::PointText(float x, float Y)
{
    return UnitsToText(x) + " " + UnitsToText(Y);
}

void Ostrel::SetLastRect(float X1, float Y1, float X2, float Y2)
{
    LastRectX1 = X1;
    LastRectY1 = Y1;
    LastRectX2 = X2;
    LastRectY2 = Y2;
}

// The painting operator of the option bits 4 (fill, even-odd), 2 (close) and
// 1 (do not stroke), with "W " in front for bit 128 (clip). An empty text or a
// lone "h" leaves the path open, so that one path can run across several
// members; the line is written even when it is empty.
void Ostrel::PaintPath(int32_t Options)
{
    const bool fill = Options & 4, close = Options & 2, noStroke = Options & 1;
    const char *op;
    if (fill)
        op = noStroke ? "f*" : (close ? "b*" : "B*");
    else if (close)
        op = noStroke ? "h" : "h S";
    else
        op = noStroke ? "" : "S";
    PutContent((Options & 128) ? std::string("W ") + op : std::string(op));
}

// ---- lines and shapes ------------------------------------------------------

void Ostrel::MoveTo(float x, float Y)
{
    PutContent(PointText(x, Y) + " m");
    SetXY(x, Y);
}

void Ostrel::DrawLine(float X1, float Y1, float X2, float Y2, int32_t Options)
{
    PutContent(PointText(X1, Y1) + " m " + PointText(X2, Y2) + " l");
    PaintPath(Options);
    SetXY(X2, Y2);
    SetLastRect(X1 * ScaleFactor, PaperHeight - Y1 * ScaleFactor, X2 * ScaleFactor,
                PaperHeight - Y2 * ScaleFactor);
}

void Ostrel::DrawLineTo(float x, float Y, int32_t Options)
{
    PutContent(PointText(x, Y) + " l");
    PaintPath(Options);
    SetXY(x, Y);
}

void Ostrel::DrawPolyline(const std::vector<float> &Points, int32_t Options)
{
    // No points make no path: nothing is written and the position and the
    // last rectangle stay as they were.
    if (Points.empty())
        return;
    // A missing y value is an error before anything is written.
    if (Points.size() % 2 != 0)
        Raise(ostrel_err::SubscriptOutOfRange);

    std::string block;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (size_t i = 0; i < Points.size(); i += 2) {
        const float x = Points[i], y = Points[i + 1];
        block += PointText(x, y);
        block += i == 0 ? " m" : " l";
        block += '\r';
        const float rx = x * ScaleFactor, ry = PaperHeight - y * ScaleFactor;
        if (i == 0) {
            minX = maxX = rx;
            minY = maxY = ry;
        } else {
            minX = std::min(minX, rx);
            maxX = std::max(maxX, rx);
            minY = std::min(minY, ry);
            maxY = std::max(maxY, ry);
        }
    }
    PutContent(block);
    PaintPath(Options);
    const size_t last = (Options & 2) ? 0 : Points.size() - 2;
    SetXY(Points[last], Points[last + 1]);
    SetLastRect(minX, minY, maxX, maxY);
}

void Ostrel::DrawPolygon(float x, float Y, float Ray, int16_t Sides, int32_t Options)
{
    if (Sides == 0)
        Raise(ostrel_err::DivisionByZero);
    const float r = std::fabs(Ray);
    const float step = 360.0f / float(Sides);
    const float sigma = step > 0 ? 1.0f : -1.0f;

    std::string block = PointText(x + sigma * r, Y) + " m";
    // The angle runs in single precision, which fixes where the vertices
    // fall; |step| is at least 360/32768, so the loop always ends.
    for (float a = step; std::fabs(a) < 360.0f; a += step) {
        const auto vx = static_cast<float>(x + sigma * r * std::cos(radians(a)));
        const auto vy = static_cast<float>(Y + r * std::sin(radians(a)));
        block += '\r';
        block += PointText(vx, vy) + " l";
    }
    PutContent(block);
    PaintPath(Options | 2);
    SetLastRect((x - r) * ScaleFactor, PaperHeight - (Y - r) * ScaleFactor, (x + r) * ScaleFactor,
                PaperHeight - (Y + r) * ScaleFactor);
    SetXY(x, Y);
}

void Ostrel::DrawRect(float x, float Y, float xDim, float YDim, int32_t Options, float Ray,
                      int32_t RoundedCorner)
{
    if (Ray <= 0) {
        PutContent(PointText(x, Y) + " " + PointText(xDim, YDim) + " re");
    } else {
        // The rounded outline is built on the rectangle with positive sides,
        // so that a negative width or height cannot give a negative radius
        // and a self-crossing outline; the corner bits keep their meaning
        // on the page (top = smaller y).
        float left = x, top = Y, w = xDim, h = YDim;
        if (w < 0) {
            left += w;
            w = -w;
        }
        if (h < 0) {
            top += h;
            h = -h;
        }
        float r = Ray;
        if (w / 2 < r)
            r = w / 2;
        if (h / 2 < r)
            r = h / 2;
        const float k = 0.55f * r;
        const float c1 = (RoundedCorner & 1) ? 1.0f : 0.0f;
        const float c2 = (RoundedCorner & 2) ? 1.0f : 0.0f;
        const float c4 = (RoundedCorner & 4) ? 1.0f : 0.0f;
        const float c8 = (RoundedCorner & 8) ? 1.0f : 0.0f;
        const float right = left + w, bottom = top + h;
        auto curve = [&](float ax, float ay, float bx, float by, float cx, float cy) {
            return PointText(ax, ay) + " " + PointText(bx, by) + " " + PointText(cx, cy) + " c";
        };
        std::string b;
        b += PointText(left + c1 * r, top) + " m";
        b += '\r' + PointText(right - c2 * r, top) + " l";
        if (c2 != 0)
            b += '\r' + curve(right - r + k, top, right, top + r - k, right, top + r);
        b += '\r' + PointText(right, bottom - c4 * r) + " l";
        if (c4 != 0)
            b += '\r' + curve(right, bottom - r + k, right - r + k, bottom, right - r, bottom);
        b += '\r' + PointText(left + c8 * r, bottom) + " l";
        if (c8 != 0)
            b += '\r' + curve(left + r - k, bottom, left, bottom - r + k, left, bottom - r);
        b += '\r' + PointText(left, top + c1 * r) + " l";
        if (c1 != 0)
            b += '\r' + curve(left, top + r - k, left + r - k, top, left + r, top);
        PutContent(b);
    }
    PaintPath(Options);
    SetXY(x, Y);
    SetLastRect(x * ScaleFactor, PaperHeight - Y * ScaleFactor, (x + xDim) * ScaleFactor,
                PaperHeight - (Y + YDim) * ScaleFactor);
}

void Ostrel::DrawEllipse(float x, float Y, float XRay, float YRay, int32_t Options)
{
    const float kx = kEllipseControl * XRay;
    const float ky = kEllipseControl * YRay;
    auto curve = [&](float ax, float ay, float bx, float by, float cx, float cy) {
        return PointText(ax, ay) + " " + PointText(bx, by) + " " + PointText(cx, cy) + " c";
    };
    // From the rightmost point, counter-clockwise on the page.
    std::string b = PointText(x + XRay, Y) + " m";
    b += '\r' + curve(x + XRay, Y - ky, x + kx, Y - YRay, x, Y - YRay);
    b += '\r' + curve(x - kx, Y - YRay, x - XRay, Y - ky, x - XRay, Y);
    b += '\r' + curve(x - XRay, Y + ky, x - kx, Y + YRay, x, Y + YRay);
    b += '\r' + curve(x + kx, Y + YRay, x + XRay, Y + ky, x + XRay, Y);
    PutContent(b);
    PaintPath(Options);
    SetXY(x, Y);
    SetLastRect((x - XRay) * ScaleFactor, PaperHeight - (Y - YRay) * ScaleFactor,
                (x + XRay) * ScaleFactor, PaperHeight - (Y + YRay) * ScaleFactor);
}

void Ostrel::DrawCircle(float x, float Y, float Ray, int32_t Options)
{
    DrawEllipse(x, Y, Ray, Ray, Options);
}

void Ostrel::DrawArc(float x, float Y, float Ray, float StartAngle, float EndAngle, float Ratio,
                     bool Pie, int16_t Quality, int32_t Options)
{
    PutContent(PointText(x, Y) + " m");
    if (Options & 4)
        Pie = true;
    // A zero step would never reach the end angle: it takes the default
    // step of one degree.
    const float step = Quality == 0 ? 1.0f : float(Quality);
    const float rayRatio = Ray * Ratio;
    bool first = true;
    for (float a = StartAngle; step > 0 ? a <= EndAngle : a >= EndAngle;) {
        const auto dx = static_cast<float>(Ray * std::cos(radians(a)));
        const auto dy = static_cast<float>(rayRatio * std::sin(radians(a)));
        const std::string point = PointText(x + dx, Y + dy);
        if (first && !Pie)
            PutContent(point + " m");
        PutContent(point + " l");
        first = false;
        // Far from 0 a single-precision angle no longer moves by the step;
        // the arc ends there instead of repeating its last point for ever.
        const float next = a + step;
        if (next == a)
            break;
        a = next;
    }
    if (Pie)
        PutContent(PointText(x, Y) + " l");
    PaintPath(Options);
    SetLastRect((x - Ray) * ScaleFactor, PaperHeight - (Y - Ray) * ScaleFactor,
                (x + Ray) * ScaleFactor, PaperHeight - (Y + Ray) * ScaleFactor);
    SetXY(x, Y);
}

void Ostrel::DrawCurve(int16_t CurveType, float X1, float Y1, float X2, float Y2, float X3,
                       float Y3, int32_t Options)
{
    switch (CurveType) {
    case 1:
        PutContent(PointText(X1, Y1) + " " + PointText(X2, Y2) + " " + PointText(X3, Y3) + " c");
        SetXY(X3, Y3);
        break;
    case 2:
        PutContent(PointText(X1, Y1) + " " + PointText(X2, Y2) + " v");
        SetXY(X2, Y2);
        break;
    case 3:
        PutContent(PointText(X1, Y1) + " " + PointText(X2, Y2) + " y");
        SetXY(X2, Y2);
        break;
    default:
        break;
    }
    PaintPath(Options);
}

// ---- line settings and transparency -------------------------------------------

void Ostrel::SetLineWidth(float Width)
{
    if (Width < 0)
        return;
    LineWidth = Width * ScaleFactor;
    PutContent(NumberToText(LineWidth) + " w");
}

void Ostrel::SetLineStyle(int32_t Style, float MiterLimit)
{
    // Cap from bits 16, 32, 64 and join from bits 1, 2, 4. Two bits of one
    // group together would give the operand 3, which no reader accepts: the
    // higher bit wins.
    const int32_t cap = std::min((Style & 112) / 32, 2);
    const int32_t join = std::min((Style & 7) / 2, 2);
    PutContent(std::to_string(cap) + " J");
    PutContent(std::to_string(join) + " j");
    if (MiterLimit >= 1)
        PutContent(NumberToText(MiterLimit) + " M");
}

void Ostrel::SetDash(const std::string &Pattern, float Phase)
{
    std::string name;
    {
        size_t b = Pattern.find_first_not_of(' ');
        size_t e = Pattern.find_last_not_of(' ');
        if (b != std::string::npos)
            name = Pattern.substr(b, e - b + 1);
        for (char &c : name)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 32);
    }
    std::string array;
    float phase = Phase;
    auto named = [&](std::initializer_list<float> lengths) {
        for (float len : lengths) {
            if (!array.empty())
                array += ' ';
            array += UnitsToText(len);
        }
    };
    if (name.empty() || name == "SOLID") {
        phase = 0;
    } else if (name == "DASH") {
        named({0.1f});
    } else if (name == "DOT") {
        named({0.05f});
    } else if (name == "DASHDOT") {
        named({0.1f, 0.05f, 0.05f, 0.05f});
    } else if (name == "DASHDOTDOT") {
        named({0.1f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f});
    } else {
        // Lengths separated by ";". A dash array with a negative length or
        // with no length above 0 is not valid; such a pattern draws the line
        // solid.
        std::vector<std::string> parts;
        Split(name, parts, ";");
        bool valid = false;
        for (const auto &part : parts) {
            const std::string len = UnitsToText(static_cast<float>(LeadingNumber(part)));
            if (len[0] == '-') {
                valid = false;
                break;
            }
            if (len != "0")
                valid = true;
            array += ' ' + len;
        }
        if (!valid) {
            array.clear();
            phase = 0;
        }
    }
    PutContent("[" + array + " ] " + UnitsToText(phase) + " d");
}

void Ostrel::SetAlpha(int16_t Value)
{
    // The graphics-state object goes into the file at once: without an open
    // document nothing is counted or listed, so no resource names a missing
    // object.
    if (!FileNumber && !WriteFailed)
        Raise(ostrel_err::BadFileNameOrNumber);
    std::string a;
    if (Value < 0)
        a = "0";
    else if (Value > 100)
        a = "1";
    else
        a = NumberToText(Value / 100.0f);
    const int32_t n = ++GStateCount;
    const int32_t m = WriteObjBegin(0);
    WriteLine("<</Type /ExtGState /ca " + a + " /CA " + a + " /BM /Normal >>");
    WriteObjEnd();
    GStateResources += "/GSTATE_" + std::to_string(n) + " " + std::to_string(m) + " 0 R ";
    PutContent("/GSTATE_" + std::to_string(n) + " gs");
    RequireVersion(1);
}

// ---- transforms and spaces -----------------------------------------------------

void Ostrel::AxisRotation(float Angle)
{
    // Angles that round to a whole number of turns write nothing.
    const double whole = std::nearbyint(double(Angle));
    if (!(whole >= -2147483648.0 && whole <= 2147483647.0))
        Raise(ostrel_err::Overflow);
    if (static_cast<int64_t>(whole) % 360 == 0)
        return;
    const std::string c = NumberToText(static_cast<float>(std::cos(radians(Angle))));
    const float s = static_cast<float>(std::sin(radians(Angle)));
    PutContent(c + " " + NumberToText(-s) + " " + NumberToText(s) + " " + c + " 0 0 cm");
}

void Ostrel::AxisScaling(float ScaleX, float ScaleY)
{
    // A factor that is 0 as written would collapse the space for good (no
    // later transform can undo it, and readers refuse to invert it): such a
    // scaling is left out.
    const std::string sx = NumberToText(ScaleX), sy = NumberToText(ScaleY);
    if (sx == "0" || sy == "0")
        return;
    PutContent(sx + " 0 0 " + sy + " 0 0 cm");
}

void Ostrel::AxisSkewing(float AngleX, float AngleY)
{
    const float tx = static_cast<float>(std::tan(radians(AngleX)));
    const float ty = static_cast<float>(std::tan(radians(AngleY)));
    // Skews whose matrix, as written, has no inverse (45 and 45 degrees)
    // collapse the space like a zero scale and are left out the same way.
    float rx, ry;
    RoundValue(tx, rx);
    RoundValue(ty, ry);
    if (1.0 - double(rx) * double(ry) == 0.0)
        return;
    PutContent("1 " + NumberToText(tx) + " " + NumberToText(ty) + " 1 0 0 cm");
}

void Ostrel::AxisTranslation(float TranslateX, float TranslateY)
{
    PutContent("1 0 0 1 " + UnitsToText(TranslateX) + " " + UnitsToText(TranslateY) + " cm");
    SetXY(0, 0);
}

void Ostrel::BeginSpace(float NewX, float NewY, float ScaleX, float ScaleY, float Angle)
{
    PutContent("q");
    if (!(ScaleX == 1 && ScaleY == 1 && NewX == 0 && NewY == 0)) {
        std::string sx = NumberToText(ScaleX), sy = NumberToText(ScaleY);
        // A zero scale would collapse the new space: the space keeps the
        // scale of the old one and only its origin moves.
        const bool collapsed = sx == "0" || sy == "0";
        if (collapsed)
            sx = sy = "1";
        if (!collapsed || NewX != 0 || NewY != 0)
            PutContent(sx + " 0 0 " + sy + " " + UnitsToText(NewX) + " " + UnitsToText(NewY)
                       + " cm");
    }
    if (Angle != 0)
        AxisRotation(Angle);
    SetXY(0, 0);
}

void Ostrel::EndSpace()
{
    PutContent("Q");
}

// ---- the writer's stack of drawing states ---------------------------------------

void Ostrel::SaveState()
{
    ++StateDepth;
    GrowTable(States, StateDepth);
    GraphicState &s = States[static_cast<size_t>(StateDepth)];
    s.Scale = ScaleFactor;
    s.PosX = PosX;
    s.PosY = PosY;
    s.FillColor = FillColor;
    s.FillPatternColor = FillPatternColor;
    s.LineColor = LineColor;
    s.LinePatternColor = LinePatternColor;
    s.TextColor = TextColor;
    s.TextPatternColor = TextPatternColor;
    s.FontFamily = FontFamily;
    s.FontStyle = FontStyle;
    s.FontSize = FontSize;
    s.LineWidth = LineWidth;
}

void Ostrel::RestoreState()
{
    if (StateDepth <= 0)
        return;
    // A copy: the setters below may not touch the stack, but the entry must
    // not depend on that.
    const GraphicState s = States[static_cast<size_t>(StateDepth)];
    PosX = s.PosX;
    PosY = s.PosY;
    ScaleFactor = s.Scale;
    SetColorLine(s.LineColor + ";" + s.LinePatternColor);
    SetColorFill(s.FillColor + ";" + s.FillPatternColor);
    SetColorText(s.TextColor + ";" + s.TextPatternColor);
    if (ScaleFactor != 0) {
        SetLineWidth(s.LineWidth / ScaleFactor);
    } else {
        // With a zero scale the width cannot pass through user units; the
        // saved width in points is set back as it was.
        if (s.LineWidth >= 0) {
            LineWidth = s.LineWidth;
            PutContent(NumberToText(LineWidth) + " w");
        }
    }
    // A state saved before any font was chosen has no family to go back to:
    // the current font stays.
    if (!s.FontFamily.empty())
        SetFont(s.FontFamily, s.FontSize, s.FontStyle, 0);
    --StateDepth;
}

} // namespace vel
