// Ostrel members that draw bar codes: DrawBarCode and its six symbologies
// (EAN-13, EAN-8, Code 128, Code 39, Interleaved 2 of 5, POSTNET). The
// encoders live in pdf/resources/barcode; this file places their modules.
//
// Every size is a number of points times the clamped zoom factor Z, held in
// user units (divided by ScaleFactor). Each dark module or bar is one filled
// rectangle "left top width height re f*" in the page's y-down space, so a
// bar three modules wide is three rectangles; Code 39 strokes its bars as
// lines instead. With ShowCode the writer's state is saved around the
// symbol, since the text changes the font; it is restored on every path.
#include "pdf/core/ostrel.h"
#include "pdf/resources/barcode/symbology.h"

namespace vel {

namespace bc = pdf::barcode;

namespace {

// Characters From to From + Count - 1 (1-based) of Text, as far as they exist.
std::string mid(const std::string &Text, size_t From, size_t Count)
{
    if (From < 1 || From > Text.size())
        return {};
    return Text.substr(From - 1, Count);
}

} // namespace

float Ostrel::DrawBarCode(int32_t BarCodeType, const std::string &Code, float x, float Y,
                          bool ShowCode, float ZoomFactor, float Height, bool AddCheck)
{
    const int32_t depth = StateDepth;
    if (ShowCode)
        SaveState();
    float width = 0;
    try {
        switch (BarCodeType) {
        case 0: width = BarCodeEAN13(Code, x, Y, ShowCode, ZoomFactor, Height); break;
        case 1: width = BarCode39(Code, x, Y, ShowCode, ZoomFactor, Height, AddCheck); break;
        case 2: width = BarCodeI2of5(Code, x, Y, ShowCode, ZoomFactor, Height, AddCheck); break;
        case 3: width = BarCodePostnet(Code, x, Y, ShowCode, ZoomFactor); break;
        case 4: width = BarCode128(Code, x, Y, ShowCode, ZoomFactor, Height); break;
        case 5: width = BarCodeEAN8(Code, x, Y, ShowCode, ZoomFactor, Height); break;
        default: break;
        }
    } catch (...) {
        // The caller gets the error, but with the writer's font, colours and
        // line width as they were.
        if (ShowCode) {
            try {
                RestoreState();
            } catch (...) {
            }
            StateDepth = depth;
        }
        throw;
    }
    if (ShowCode)
        RestoreState();
    return width;
}

Ostrel::BarCodeSize Ostrel::BarCodeFrame(float ZoomFactor, bool ShowCode, float Height,
                                         float ModulePoints, float DefaultHeightPoints)
{
    if (ScaleFactor == 0)
        Raise(ostrel_err::DivisionByZero);
    BarCodeSize s;
    s.Z = ZoomFactor;
    if (s.Z < 0.8f)
        s.Z = 0.8f;
    if (s.Z > 2)
        s.Z = 2;
    s.Module = ModulePoints * s.Z / ScaleFactor;
    s.Band = ShowCode ? 4.68f * s.Z / ScaleFactor : 0;
    if (Height != 0)
        s.BarHeight = Height - s.Band;
    else
        s.BarHeight = DefaultHeightPoints * s.Z / ScaleFactor;
    if (!(s.BarHeight > 0))
        s.BarHeight = s.Module;
    return s;
}

void Ostrel::BarCodeRect(float Left, float Top, float Width, float Height)
{
    PutContent(UnitsToText(Left) + " " + UnitsToText(Top) + " " + UnitsToText(Width) + " "
               + UnitsToText(Height) + " re f*");
}

void Ostrel::BarCodeText(const std::string &Text, float x, float Y, float Z, int32_t Align)
{
    SetFont("CourierNew", 10.08f * Z, 0, 0);
    DrawText(x, Y, Text, Align);
}

// ---- EAN-13 and EAN-8 ----------------------------------------------------------------

float Ostrel::BarCodeEAN13(const std::string &Code, float x, float Y, bool ShowCode,
                           float ZoomFactor, float Height)
{
    const int check = bc::ean13CheckDigit(Code);
    const BarCodeSize s = BarCodeFrame(ZoomFactor, ShowCode, Height, 0.936f, 64.8f);
    const float m = s.Module;

    if (ShowCode) {
        const float ty = Y + s.BarHeight + 1.6f * s.Band;
        BarCodeText(mid(Code, 1, 1), x + 3 * m, ty, s.Z, 1);
        BarCodeText(mid(Code, 2, 6), x + 35 * m, ty, s.Z, 4);
        BarCodeText(mid(Code, 8, 5) + char('0' + check), x + 82 * m, ty, s.Z, 4);
    }

    // Module positions count from the end of the left quiet zone.
    const float base = x + 11 * m;
    for (int p : {0, 2, 46, 48, 92, 94})
        BarCodeRect(base + float(p) * m, Y, m, s.BarHeight + s.Band);

    const std::string_view parity = bc::ean13Parity(bc::digitAt(Code, 1));
    for (int i = 1; i <= 6; ++i) {
        const int left = bc::digitAt(Code, size_t(i) + 1);
        const std::string_view lp = parity[size_t(i) - 1] == 'A' ? bc::eanSetA(left)
                                                                 : bc::eanSetB(left);
        const int right = i < 6 ? bc::digitAt(Code, size_t(i) + 7) : check;
        const std::string_view rp = bc::eanSetB(right);
        for (int j = 1; j <= 7; ++j) {
            if (lp[size_t(j) - 1] == '1')
                BarCodeRect(base + float(3 + 7 * (i - 1) + (j - 1)) * m, Y, m, s.BarHeight);
            if (rp[size_t(7 - j)] == '1')
                BarCodeRect(base + float(50 + 7 * (i - 1) + (j - 1)) * m, Y, m, s.BarHeight);
        }
    }
    return 113 * m;
}

float Ostrel::BarCodeEAN8(const std::string &Code, float x, float Y, bool ShowCode,
                          float ZoomFactor, float Height)
{
    const int check = bc::ean8CheckDigit(Code);
    const BarCodeSize s = BarCodeFrame(ZoomFactor, ShowCode, Height, 0.936f, 48.96f);
    const float m = s.Module;

    if (ShowCode) {
        const float ty = Y + s.BarHeight + 1.6f * s.Band;
        BarCodeText(mid(Code, 1, 4), x + 28 * m, ty, s.Z, 4);
        BarCodeText(mid(Code, 5, 3) + char('0' + check), x + 61 * m, ty, s.Z, 4);
    }

    const float base = x + 11 * m;
    for (int p : {0, 2, 32, 34, 64, 66})
        BarCodeRect(base + float(p) * m, Y, m, s.BarHeight + s.Band);

    for (int i = 1; i <= 4; ++i) {
        const std::string_view lp = bc::eanSetA(bc::digitAt(Code, size_t(i)));
        const int right = i < 4 ? bc::digitAt(Code, size_t(i) + 4) : check;
        const std::string_view rp = bc::eanSetB(right);
        for (int j = 1; j <= 7; ++j) {
            if (lp[size_t(j) - 1] == '1')
                BarCodeRect(base + float(3 + 7 * (i - 1) + (j - 1)) * m, Y, m, s.BarHeight);
            if (rp[size_t(7 - j)] == '1')
                BarCodeRect(base + float(36 + 7 * (i - 1) + (j - 1)) * m, Y, m, s.BarHeight);
        }
    }
    return 85 * m;
}

// ---- Code 128 --------------------------------------------------------------------------

float Ostrel::BarCode128(const std::string &Code, float x, float Y, bool ShowCode,
                         float ZoomFactor, float Height)
{
    // Nothing is drawn for a text that set B cannot carry (also 198, whose
    // set B value lies beyond the table).
    const auto symbols = bc::code128Symbols(Code);
    if (!symbols)
        return 0;
    const BarCodeSize s = BarCodeFrame(ZoomFactor, ShowCode, Height, 0.72f, 14.4f);
    const float m = s.Module;

    std::string pattern;
    for (int v : *symbols)
        pattern += bc::code128Pattern(v);
    pattern += bc::code128Pattern(bc::code128::Stop);

    for (size_t k = 0; k < pattern.size(); ++k)
        if (pattern[k] == '1')
            BarCodeRect(x + float(10 + k) * m, Y, m, s.BarHeight);

    const float width = float(10 + pattern.size() + 9) * m;
    if (ShowCode)
        BarCodeText(Code, x + width / 2, Y + s.BarHeight + 1.6f * s.Band, s.Z, 4);
    return width;
}

// ---- Code 39 ---------------------------------------------------------------------------

float Ostrel::BarCode39(const std::string &Code, float x, float Y, bool ShowCode,
                        float ZoomFactor, float Height, bool AddCheck)
{
    // The table characters: "*", then every character by the full-ASCII
    // extension. A character above 127 has no encoding: nothing is drawn.
    std::string table;
    for (char ch : Code) {
        const std::string t = bc::code39FullAscii(static_cast<unsigned char>(ch));
        if (t.empty())
            return 0;
        table += t;
    }
    if (!table.empty())
        table.insert(table.begin(), '*');

    const float notedWidth = LineWidth;
    const BarCodeSize s = BarCodeFrame(ZoomFactor, ShowCode, Height, 0.72f, 14.4f);
    const float narrow = s.Module;
    const float wide = 3 * narrow;

    float pen = x + 10 * narrow;
    int sum = 0;
    auto drawChar = [&](char c) {
        if (c != '*')
            sum += bc::code39Value(c);
        const std::string_view elements = bc::code39Pattern(c);
        for (size_t e = 0; e < elements.size(); ++e) {
            const char el = elements[e];
            const float w = (el == 'B' || el == 'W') ? wide : narrow;
            if (e % 2 == 0) {
                const float middle = pen + w / 2;
                PutContent(UnitsToText(w) + " w");
                PutContent(UnitsToText(middle) + " " + UnitsToText(Y) + " m " + UnitsToText(middle)
                           + " " + UnitsToText(Y + s.BarHeight) + " l S");
            }
            pen += w;
        }
        pen += narrow; // the gap between characters
    };

    for (char c : table)
        drawChar(c);
    if (!table.empty()) {
        if (AddCheck) {
            pen += 2 * narrow;
            drawChar(bc::Code39Chars[size_t(sum % 43)]);
        }
        pen += 2 * narrow;
        drawChar('*');
    }
    PutContent(NumberToText(notedWidth) + " w");

    const float width = pen + 9 * narrow - x;
    if (ShowCode)
        BarCodeText(Code, x + width / 2, Y + s.BarHeight + 1.6f * s.Band, s.Z, 4);
    return width;
}

// ---- Interleaved 2 of 5 --------------------------------------------------------------

float Ostrel::BarCodeI2of5(const std::string &Code, float x, float Y, bool ShowCode,
                           float ZoomFactor, float Height, bool AddCheck)
{
    const std::string elements = bc::i2of5Elements(Code, AddCheck);
    const BarCodeSize s = BarCodeFrame(ZoomFactor, ShowCode, Height, 0.72f, 14.4f);
    const float narrow = s.Module;
    const float wide = 3 * narrow;

    float pen = x + 5 * narrow;
    for (size_t k = 0; k < elements.size(); ++k) {
        const float w = elements[k] == 'w' ? wide : narrow;
        if (k % 2 == 0)
            BarCodeRect(pen, Y, w, s.BarHeight);
        pen += w;
    }
    const float width = pen + 5 * narrow - x;
    if (ShowCode)
        BarCodeText(Code, x + width / 2, Y + s.BarHeight + 1.6f * s.Band, s.Z, 4);
    return width;
}

// ---- POSTNET ---------------------------------------------------------------------------

float Ostrel::BarCodePostnet(const std::string &Code, float x, float Y, bool ShowCode,
                             float ZoomFactor)
{
    // The frame's zoom and band; the bars have sizes of their own.
    const BarCodeSize s = BarCodeFrame(ZoomFactor, ShowCode, 0, 1.44f, 9);
    const float bar = s.Module;
    const float pitch = 3.6f * s.Z / ScaleFactor;
    const float full = 9 * s.Z / ScaleFactor;
    const float half = 3.6f * s.Z / ScaleFactor;

    const std::string bars = bc::postnetBars(Code);
    float pen = x + 5 * bar;
    for (char b : bars) {
        if (b == '1')
            BarCodeRect(pen, Y, bar, full);
        else
            BarCodeRect(pen, Y + full - half, bar, half);
        pen += pitch;
    }
    const float width = 5 * bar + pitch * float(bars.size()) + 5 * bar;
    if (ShowCode)
        BarCodeText(Code, x + width / 2, Y + 14.4f * s.Z / ScaleFactor + s.Band, s.Z, 4);
    return width;
}

} // namespace vel
