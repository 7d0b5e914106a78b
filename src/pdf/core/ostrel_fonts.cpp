// Ostrel members of the font table: choosing the current font (SetFont,
// SetFontSize), the metric loaders of the five standard families, the writer
// of font objects (WriteFont) and text measurement (TextHeight, TextLength).
#include "pdf/core/fontmetrics.h"
#include "pdf/core/ostrel.h"

#include <algorithm>
#include <cctype>

namespace vel {

namespace {

std::string upper(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// ",Bold", ",Italic", ",BoldItalic" or nothing, from style bits 1 and 2.
std::string styleSuffix(int32_t style)
{
    switch (style & 3) {
    case 1: return ",Bold";
    case 2: return ",Italic";
    case 3: return ",BoldItalic";
    default: return {};
    }
}

// A resource name as a PDF name token: bytes that would end the name or are
// not printable ASCII are written as "#" and two hexadecimal digits.
std::string pdfName(const std::string &name)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : name) {
        auto b = static_cast<unsigned char>(c);
        if (b <= 32 || b >= 127 || std::string_view("()<>[]{}/%#").find(c) != std::string_view::npos) {
            out += '#';
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

void Ostrel::SetFont(const std::string &FontFamily, float Size, int32_t Style, int32_t Encoding)
{
    this->FontFamily = FontFamily;
    FontStyle = Style;
    // A size of 0 keeps the current size, and if no size was ever set, the font falls back to 10.
    if (Size != 0)
        FontSize = Size;
    if (FontSize == 0)
        FontSize = 10;

    // Spaces are removed and the name is compared in upper case. For example, "Times New Roman"
    // becomes "TIMESNEWROMAN" and maps to TimesNewRoman. Unknown families keep their stripped
    // spelling and later load the Arial metrics.
    std::string family;
    for (char c : FontFamily)
        if (c != ' ')
            family += c;
    const std::string key = upper(family);
    if (key == "TIMES" || key == "TIMESNEWROMAN")
        family = "TimesNewRoman";
    else if (key == "COURIER" || key == "COURIERNEW")
        family = "CourierNew";
    else if (key == "HELVETICA" || key == "ARIAL")
        family = "Arial";
    else if (key == "SYMBOL")
        family = "Symbol";
    else if (key == "ZAPFDINGBATS")
        family = "ZapfDingbats";

    // Only the three styled families get a style suffix, and encoding 1 adds a "MAC" prefix. For
    // example, "arial" with style 3 and encoding 1 gives resource "MACArial,BoldItalic" and lookup
    // key "MACARIAL,BOLDITALIC". The comma passes through pdfName unescaped.
    std::string resource = pdfName(family);
    if (family == "TimesNewRoman" || family == "CourierNew" || family == "Arial")
        resource += styleSuffix(Style);
    if (Encoding == 1)
        resource = "MAC" + resource;
    const std::string lookup = upper(resource);

    // Slot 0 of Fonts is never used, so an index of 0 means that no loaded font has both this key
    // and this encoding.
    int32_t index = 0;
    for (int32_t i = 1; i <= FontCount && i < int32_t(Fonts.size()); ++i) {
        if (Fonts[i].Key == lookup && Fonts[i].Encoding == Encoding) {
            index = i;
            break;
        }
    }
    if (index == 0) {
        // FontCount is raised before the loaders run because they, and WriteFont, all fill or read
        // Fonts[FontCount].
        ++FontCount;
        GrowTable(Fonts, FontCount);
        if (family == "TimesNewRoman")
            LoadTimesMetrics(Style);
        else if (family == "CourierNew")
            LoadCourierMetrics(Style);
        else if (family == "Symbol")
            LoadSymbolMetrics();
        else if (family == "ZapfDingbats")
            LoadZapfDingbatsMetrics();
        else
            LoadArialMetrics(Style);
        // Encoding must be stored before WriteFont, which reads it to choose MacRoman or WinAnsi
        // as the base encoding.
        Fonts[FontCount].Encoding = Encoding;
        Fonts[FontCount].Key = lookup;
        index = FontCount;
        WriteFont(resource, std::string(), 0, std::string());
    }
    FontResource = resource;
    FontIndex = index;
}

void Ostrel::SetFontSize(float Points)
{
    FontSize = Points;
}

void Ostrel::LoadArialMetrics(int32_t Style)
{
    namespace fm = pdf::fontmetrics;
    FontRecord &f = Fonts[FontCount];
    // Resetting the record first keeps fields from whatever font used this slot before from
    // leaking into the new one.
    f = FontRecord{};
    f.BaseFont = "Arial" + styleSuffix(Style);
    // Height and Descent are in thousandths of the font size, which is why TextHeight divides by
    // 1000.
    f.Height = 1221;
    f.Descent = -221;
    // Only style bits 1 and 2 pick the width table, so style 5 gives the bold table, as style 1
    // does.
    switch (Style & 3) {
    case 1: f.Widths = fm::ArialBold; break;
    case 2: f.Widths = fm::ArialItalic; break;
    case 3: f.Widths = fm::ArialBoldItalic; break;
    default: f.Widths = fm::ArialRegular; break;
    }
}

void Ostrel::LoadCourierMetrics(int32_t Style)
{
    FontRecord &f = Fonts[FontCount];
    f = FontRecord{};
    f.BaseFont = "CourierNew" + styleSuffix(Style);
    f.Height = 1133;
    f.Descent = -300;
    // All 256 codes get width 600, which makes TextLength of n bytes equal to 0.6 times the font
    // size times n, before spacing and scaling.
    f.Widths.fill(600);
}

void Ostrel::LoadTimesMetrics(int32_t Style)
{
    namespace fm = pdf::fontmetrics;
    FontRecord &f = Fonts[FontCount];
    f = FontRecord{};
    f.BaseFont = "TimesNewRoman" + styleSuffix(Style);
    f.Height = 1107;
    f.Descent = -216;
    switch (Style & 3) {
    case 1: f.Widths = fm::TimesBold; break;
    case 2: f.Widths = fm::TimesItalic; break;
    case 3: f.Widths = fm::TimesBoldItalic; break;
    default: f.Widths = fm::TimesRegular; break;
    }
}

void Ostrel::LoadSymbolMetrics()
{
    FontRecord &f = Fonts[FontCount];
    f = FontRecord{};
    f.BaseFont = "Symbol";
    f.Height = 1225;
    f.Descent = -220;
    f.Widths = pdf::fontmetrics::Symbol;
}

void Ostrel::LoadZapfDingbatsMetrics()
{
    FontRecord &f = Fonts[FontCount];
    f = FontRecord{};
    f.BaseFont = "ZapfDingbats";
    f.Height = 1221;
    f.Descent = -221;
    f.Widths = pdf::fontmetrics::ZapfDingbats;
}

int32_t Ostrel::WriteFont(const std::string &ResourceName, std::string FontFile, int32_t Length1,
                          const std::string &Descriptor)
{
    const FontRecord &f = Fonts[FontCount];
    int32_t n = WriteObjBegin(0);
    // The entry /Name n 0 R is added to the shared font resources under the same name written in
    // the dictionary.
    FontResources += "/" + ResourceName + " " + std::to_string(n) + " 0 R ";
    WriteLine("<< /Type /Font /Subtype /" + std::string(f.IsTrueType ? "TrueType" : "Type1")
              + " /Name /" + ResourceName + " /BaseFont /" + f.BaseFont
              + " /FirstChar 0 /LastChar 255");
    const std::string base = upper(f.BaseFont);
    // Symbol and ZapfDingbats get no /Encoding entry, so they keep their built-in encoding.
    if (base != "SYMBOL" && base != "ZAPFDINGBATS")
        WriteLine("/Encoding << /Type /Encoding /BaseEncoding /"
                  + std::string(f.Encoding == 1 ? "MacRomanEncoding" : "WinAnsiEncoding") + ">>");
    if (!f.IsTrueType) {
        WriteLine(" >>");
        WriteObjEnd();
        return n;
    }

    // Widths are written for all 256 codes, with a line break after every 16th code. The
    // descriptor is assumed to take object n+1, and the font file object n+2.
    std::string widths = "/FontDescriptor " + std::to_string(n + 1) + " 0 R" + '\r' + "/Widths [";
    for (int code = 0; code < 256; ++code) {
        widths += std::to_string(f.Widths[size_t(code)]) + " ";
        if (code % 16 == 15)
            widths += '\r';
    }
    widths += "]";
    widths += '\r';
    widths += ">>";
    WriteLine(widths);
    WriteObjEnd();

    WriteObjBegin(n + 1);
    WriteLine("<< /Type /FontDescriptor /FontName /" + f.BaseFont + " " + Descriptor + " ");
    // When Length1 is 0 no font file is embedded, and the descriptor ends without /FontFile2.
    if (Length1 == 0) {
        WriteLine(" >>");
        WriteObjEnd();
        return n;
    }
    WriteLine("/FontFile2 " + std::to_string(n + 2) + " 0 R >>");
    WriteObjEnd();
    WriteObjBegin(n + 2);
    WriteLine("<<");
    WriteStream(FontFile, 0, "", Length1);
    WriteObjEnd();
    return n;
}

float Ostrel::TextHeight()
{
    // With no valid current font the result is 0 rather than an error.
    if (FontIndex < 1 || FontIndex > FontCount || FontIndex >= int32_t(Fonts.size()))
        return 0;
    if (ScaleFactor == 0)
        Raise(ostrel_err::DivisionByZero);
    // For example, Arial has Height 1221, so at size 10 with ScaleFactor 1 this gives 1221 × 10 /
    // 1000 = 12.21.
    return float(Fonts[FontIndex].Height) * FontSize / 1000.0f / ScaleFactor;
}

float Ostrel::TextLength(const std::string &Phrase)
{
    if (FontIndex < 1 || FontIndex > FontCount || FontIndex >= int32_t(Fonts.size()))
        return 0;
    if (ScaleFactor == 0)
        Raise(ostrel_err::DivisionByZero);
    const FontRecord &f = Fonts[FontIndex];
    int64_t sum = 0;
    int64_t blanks = 0;
    // Widths are summed per byte, so each byte of a multi-byte character counts as a separate
    // code.
    for (char c : Phrase) {
        auto code = static_cast<unsigned char>(c);
        sum += f.Widths[code];
        // Only code 32 counts as a blank, and each blank adds WordSpacing once.
        if (code == 32)
            ++blanks;
    }
    const float n = float(Phrase.size());
    // HorizScaling is a percentage. For example, "A B" in Courier at size 10 gives 1800 × 10 /
    // 1000 = 18, plus WordSpacing plus 3 × CharSpacing. With both spacings at 0, HorizScaling at
    // 100 and ScaleFactor 1, the result stays 18.
    return (float(sum) * FontSize / 1000.0f + float(blanks) * WordSpacing + n * CharSpacing)
           * HorizScaling / 100.0f / ScaleFactor;
}

} // namespace vel
