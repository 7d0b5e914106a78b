// Ostrel members of form fields: AddField records one field of the open page
// with the head of its widget dictionary already composed; OnFieldEvent
// attaches scripts to recorded fields. EndPage writes the widgets of the page
// (the value, options, caption and actions are added there) and EndDoc the
// /AcroForm dictionary. No appearance streams are written: the form asks the
// viewer to build them (/NeedAppearances).
#include "pdf/core/ostrel.h"

#include <charconv>

namespace vel {

namespace {

constexpr char CR = '\r';

bool isColor(const std::string &Color)
{
    return !Color.empty() && Color[0] == '#';
}

std::string lowerAscii(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return s;
}

// A value rounded half to even into 32 bits; false when it does not fit.
bool toInt32(double Value, int32_t &Result)
{
    const double r = std::nearbyint(Value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        return false;
    Result = static_cast<int32_t>(r);
    return true;
}

// A font size as the default appearance writes it: every digit of the
// single-precision value, "." as the decimal point whatever the locale.
std::string sizeText(float Size)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, Size);
    return std::string(buf, r.ptr);
}

} // namespace

bool Ostrel::FieldParam::number(double &Value) const
{
    if (HasNumber) {
        Value = Number;
        return true;
    }
    const size_t b = Text.find_first_not_of(' ');
    if (b == std::string::npos)
        return false;
    const size_t e = Text.find_last_not_of(' ') + 1;
    const char *first = Text.data() + b;
    const char *last = Text.data() + e;
    if (*first == '+')
        ++first;
    double v = 0;
    const auto r = std::from_chars(first, last, v);
    if (r.ec != std::errc() || r.ptr != last)
        return false;
    Value = v;
    return true;
}

void Ostrel::AddField(const std::string &FieldName, int32_t FieldType, float x, float Y,
                      float xDim, float YDim, const std::string &Value, const FieldParam &Param,
                      const std::string &Tooltip, int32_t Options)
{
    const float left = x * ScaleFactor;
    const float top = PaperHeight - Y * ScaleFactor;
    const float right = left + xDim * ScaleFactor;
    const float bottom = top - YDim * ScaleFactor;

    // The push button's script is written now, before anything is recorded.
    std::string action;
    if (FieldType == 5 && !Param.text().empty())
        action = " /A << /S /JavaScript /JS " + std::to_string(WriteStreamObject(Param.text()))
                 + " 0 R >> ";

    // Annotation flags: 2 hidden, 4 print.
    int32_t annotFlags = 0;
    if (Options & 1)
        annotFlags += 2;
    if (!(Options & 2))
        annotFlags += 4;

    int32_t fieldFlags = 0;
    if (Options & 8)
        fieldFlags += 1;                 // ReadOnly
    if (Options & 16)
        fieldFlags += 4096;              // Multiline
    if (Options & 32)
        fieldFlags += 8192;              // Password
    if (Options & 128)
        fieldFlags += 2097152;           // MultiSelect
    if (Options & 256) {
        fieldFlags += 4194304;           // DoNotSpellCheck
        RequireVersion(1);
    }
    if (Options & 512) {
        fieldFlags += 8388608;           // DoNotScroll
        RequireVersion(1);
    }
    if (Options & 1024) {
        fieldFlags += 16777216;          // Comb
        RequireVersion(2);
    }

    const float fontSize = (Options & 8192) ? 0 : FontSize;

    std::string widget = std::string("<< /Type /Annot /Subtype /Widget ") + CR + " /Rect [ "
                         + NumberToText(left) + " " + NumberToText(top) + " "
                         + NumberToText(right) + " " + NumberToText(bottom) + "]";
    if (annotFlags != 0)
        widget += " /F " + std::to_string(annotFlags) + " ";

    std::string mk;
    if (isColor(FillColor) && !(Options & 4))
        mk = " /BG [ " + ColorToRGB(FillColor) + " ] ";
    if (isColor(LineColor) && !(Options & 16384)) {
        const char *width = (Options & 32768) ? "2 " : (Options & 65536) ? "3 " : "1 ";
        const char *style = (Options & 131072)   ? "/S /D /D [ 1 1 ]"
                            : (Options & 524288) ? "/S /I"
                            : (Options & 262144) ? "/S /B"
                            : (Options & 1048576) ? "/S /U"
                                                  : "/S /S";
        widget += std::string(1, CR) + "/BS << /Type /Border /W " + width + style + ">>";
        mk = " /BC [ " + ColorToRGB(LineColor) + " ] " + mk;
    }
    if (Options & 67108864)
        mk += "/R 90 ";
    else if (Options & 134217728)
        mk += "/R 180 ";
    else if (Options & 268435456)
        mk += "/R 270 ";

    double param = 0;
    const bool hasNumber = Param.number(param);
    std::string caption;
    std::string value;
    int16_t defaultIndex = 0;
    const bool on = lowerAscii(Value) == "true";
    auto checkGlyph = [&]() {
        if (Options & 4194304)
            return "5";
        if (Options & 8388608)
            return "F";
        if (Options & 2097152)
            return "l";
        if (Options & 16777216)
            return "H";
        if (Options & 33554432)
            return "n";
        return "4";
    };
    switch (FieldType) {
    case 0: {
        widget += " /FT /Tx /Ff " + std::to_string(fieldFlags) + " ";
        if (Options & 2048)
            widget += std::string(1, CR) + "/Q 2 ";
        else if (Options & 4096)
            widget += std::string(1, CR) + "/Q 1 ";
        int32_t maxLen = 0;
        if (hasNumber && toInt32(param, maxLen) && maxLen > 0)
            widget += " /MaxLen " + std::to_string(maxLen) + " ";
        value = Value;
        break;
    }
    case 1:
    case 4:
        if (FieldType == 4)
            fieldFlags += 32768 + 16384; // Radio, NoToggleToOff
        widget += " /FT /Btn /Ff " + std::to_string(fieldFlags)
                  + (on ? " /V /S#EC /DV /S#EC " : " ");
        caption = FieldType == 4 ? "l" : checkGlyph();
        break;
    case 2:
    case 3: {
        if (FieldType == 3)
            fieldFlags += 131072;         // Combo
        widget += " /FT /Ch /Ff " + std::to_string(fieldFlags) + " ";
        value = Value;
        // A default beyond the options would name an option that does not
        // exist: it is ignored.
        std::vector<std::string> options;
        Split(Value, options, "|");
        int32_t index = 0;
        if (hasNumber && toInt32(param, index) && index >= 1 && size_t(index) <= options.size()
            && index <= 32767)
            defaultIndex = static_cast<int16_t>(index);
        break;
    }
    case 5:
        widget += " /FT /Btn /Ff " + std::to_string(fieldFlags + 65536);
        caption = Value;
        break;
    default:
        break;
    }

    ++FieldCount;
    GrowTable(Fields, FieldCount);
    FieldRecord &f = Fields[FieldCount];
    f = FieldRecord{};
    f.Name = FieldName;
    f.Widget = widget;
    f.Action = action;
    f.Caption = caption;
    // The text colour as three components; a pattern text colour gives
    // its base colour, or none.
    std::string rgb;
    if (isColor(TextColor))
        rgb = ColorToRGB(TextColor) + " rg ";
    else if (isColor(TextPatternColor))
        rgb = ColorToRGB(TextPatternColor) + " rg ";
    f.DA = "/" + FontResource + " " + sizeText(fontSize) + " Tf " + rgb;
    f.MK = mk;
    f.Tooltip = Tooltip;
    f.Value = value;
    f.DefaultIndex = defaultIndex;
    f.FieldType = FieldType;
}

void Ostrel::OnFieldEvent(int32_t OnEvent, const std::string &FieldName, const std::string &Action)
{
    if (Action.empty() || FieldCount < 1)
        return;
    const std::string dict =
        "<< /S /JavaScript /JS " + std::to_string(WriteStreamObject(Action)) + " 0 R >> ";
    static const char *const keys[] = {nullptr, " /D ", " /E ", " /X ", " /Fo ",
                                       " /Bl ", " /K ", " /V ", " /C ", " /F "};
    if (OnEvent < 0 || OnEvent > 9)
        return;
    const std::string prefix = FieldName + ".";
    for (int32_t i = FieldCount; i >= 1; --i) {
        FieldRecord &f = Fields[i];
        if (f.Name != FieldName && f.Name.compare(0, prefix.size(), prefix) != 0)
            continue;
        if (OnEvent == 0) {
            f.Action = " /A " + dict;
        } else {
            f.AddActions += keys[OnEvent] + dict;
            if (OnEvent == 8)
                f.HasCalc = true;
        }
    }
}

} // namespace vel
