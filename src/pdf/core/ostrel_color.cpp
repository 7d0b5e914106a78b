// Ostrel members for colours: the colour syntax (ParseColor), the three
// colour setters and the conversions of "#RRGGBB" values into PDF numbers.
//
// A colour text is one of
//   "#RRGGBB"          taken as it stands (first seven characters),
//   "%n"               grey by ink coverage, n percent,
//   "@r;g;b"           red, green, blue from 0 to 255,
//   "@c;m;y;k"         cyan, magenta, yellow, black in percent,
//   a colour name      one of the 35 names below, case and outer blanks ignored,
//   "NAME[;base]"      any other text: a pattern name with an optional base
//                      colour, the RGB colour an uncoloured pattern is painted in.
#include "pdf/core/ostrel.h"

#include <charconv>

namespace vel {

namespace {

constexpr int32_t TypeMismatch = 13;

[[noreturn]] void raiseTypeMismatch()
{
    throw OstrelError(TypeMismatch, "Type mismatch");
}

[[noreturn]] void raiseOverflow()
{
    throw OstrelError(ostrel_err::Overflow, "Overflow");
}

struct NamedColor {
    const char *name;
    const char *value;
};

// Looked up from first to last: the first name that matches gives the colour.
constexpr NamedColor kColorNames[] = {
    {"BLACK", "#000000"},     {"GRAY", "#808080"},       {"SILVER", "#C0C0C0"},
    {"WHITE", "#FFFFFF"},     {"MAROON", "#800000"},     {"RED", "#FF0000"},
    {"PURPLE", "#800080"},    {"FUCHSIA", "#FF00FF"},    {"MAGENTA", "#FF00FF"},
    {"GREEN", "#008000"},     {"LIME", "#00FF00"},       {"OLIVE", "#808000"},
    {"YELLOW", "#FFFF00"},    {"NAVY", "#000080"},       {"BLUE", "#0000FF"},
    {"TEAL", "#008080"},      {"AQUA", "#00FFFF"},       {"CYAN", "#00FFFF"},
    {"ORANGE", "#FF7F00"},    {"AZURE", "#F0FFFF"},      {"GOLD", "#FFD700"},
    {"LIGHTBLUE", "#ADD8E6"}, {"LIGHTCYAN", "#E0FFFF"},  {"LIGHTGREEN", "#90EE90"},
    {"LIGHTPINK", "#FFB6C1"}, {"LIGHTYELLOW", "#FFFFE0"}, {"TOMATO", "#FF6347"},
    {"VIOLET", "#EE82EE"},    {"PINK", "#FFC0CB"},       {"IVORY", "#FFFFF0"},
    {"DARKGRAY", "#A9A9A9"},  {"DARKCYAN", "#008B8B"},   {"DARKBLUE", "#00008B"},
    {"BROWN", "#A52A2A"},     {"BEIGE", "#F5F5DC"},
};

// Blanks only, as the text functions of the colour syntax trim.
std::string trimBlanks(std::string_view s)
{
    size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos)
        return {};
    size_t e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

// Upper case of cp1252 bytes: ASCII letters, the accented letters of
// 0xE0-0xFE (not 0xF7, the division sign) and the four lower-case letters of
// the 0x9A-0xFF range that have an upper-case form in the code page.
std::string upperCp1252(std::string s)
{
    for (char &ch : s) {
        auto c = static_cast<unsigned char>(ch);
        if (c >= 'a' && c <= 'z')
            c = static_cast<unsigned char>(c - 32);
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
            c = static_cast<unsigned char>(c - 32);
        else if (c == 0x9A || c == 0x9C || c == 0x9E)
            c = static_cast<unsigned char>(c - 16);
        else if (c == 0xFF)
            c = 0x9F;
        ch = static_cast<char>(c);
    }
    return s;
}

// The leading number of a text, read the way the colour and dash syntax
// reads numbers: blanks, tabs and line feeds are skipped wherever they stand,
// then an optional sign, digits with one "." as decimal separator and an
// optional exponent; reading stops at the first character that cannot
// continue the number. No number gives 0.
double readLeadingNumber(std::string_view text)
{
    std::string num;
    bool digits = false, point = false, exponent = false, expDigits = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n')
            continue;
        if (c >= '0' && c <= '9') {
            num += c;
            (exponent ? expDigits : digits) = true;
        } else if ((c == '+' || c == '-')
                   && (num.empty() || (exponent && (num.back() == 'e')))) {
            num += c;
        } else if (c == '.' && !point && !exponent) {
            num += c;
            point = true;
        } else if ((c == 'e' || c == 'E' || c == 'd' || c == 'D') && digits && !exponent) {
            num += 'e';
            exponent = true;
        } else {
            break;
        }
    }
    if (!digits)
        return 0;
    // A dangling exponent ("2e", "2e-") does not count.
    if (exponent && !expDigits) {
        while (!num.empty() && num.back() != 'e')
            num.pop_back();
        num.pop_back();
    }
    const char *first = num.data();
    if (*first == '+')
        ++first;
    double v = 0;
    auto res = std::from_chars(first, num.data() + num.size(), v);
    if (res.ec == std::errc::result_out_of_range) {
        // Only a too large exponent overflows; a too small one is 0.
        size_t e = num.find('e');
        if (e != std::string::npos && num.compare(e + 1, 1, "-") == 0)
            return 0;
        raiseOverflow();
    }
    return v;
}

// A whole number rounded from v, halves to the even neighbour; values out of
// the 32-bit range overflow.
int64_t roundEven(double v)
{
    double r = std::nearbyint(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        raiseOverflow();
    return static_cast<int64_t>(r);
}

// The last two upper-case hexadecimal digits of a value, "0" in front: the
// lowest eight bits of any value.
std::string twoDigits(int64_t v)
{
    static const char hex[] = "0123456789ABCDEF";
    auto b = static_cast<unsigned>(static_cast<uint64_t>(v) & 0xFF);
    return {hex[b >> 4], hex[b & 15]};
}

// A name of a PDF name object: the bytes a name cannot hold as they are
// (blanks, delimiters, "#", bytes outside the printable ASCII range) are
// written as "#" and two hexadecimal digits. Ordinary pattern names pass
// unchanged.
std::string pdfNameText(const std::string &name)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(name.size());
    for (char ch : name) {
        auto c = static_cast<unsigned char>(ch);
        bool plain = c > 0x20 && c < 0x7F && std::string_view("#/()<>[]{}%").find(ch)
                                                  == std::string_view::npos;
        if (plain) {
            out += ch;
        } else {
            out += '#';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string parseColorText(const std::string &color, std::string &base);

// "%n": grey by ink coverage.
std::string parseGrey(const std::string &color)
{
    double n = readLeadingNumber(std::string_view(color).substr(1));
    double g = 255.0 - std::floor(n * 255.0 / 100.0);
    if (!(g >= -32768.0 && g <= 32767.0))
        raiseOverflow();
    std::string d = twoDigits(static_cast<int64_t>(g));
    return "#" + d + d + d;
}

// "@r;g;b" or "@c;m;y;k" with "," read as a decimal point.
std::string parseNumbers(const std::string &color)
{
    std::string text = color.substr(1);
    for (char &c : text)
        if (c == ',')
            c = '.';
    std::vector<std::string> parts;
    size_t pos = 0;
    for (;;) {
        size_t hit = text.find(';', pos);
        parts.push_back(text.substr(pos, hit == std::string::npos ? hit : hit - pos));
        if (hit == std::string::npos)
            break;
        pos = hit + 1;
    }
    int64_t channel[3];
    if (parts.size() == 3) {
        for (int i = 0; i < 3; ++i)
            channel[i] = roundEven(readLeadingNumber(parts[i]));
    } else if (parts.size() == 4) {
        double k = readLeadingNumber(parts[3]);
        for (int i = 0; i < 3; ++i) {
            double sum = readLeadingNumber(parts[i]) + k;
            channel[i] = sum > 100 ? 0 : roundEven(2.55 * (100 - sum));
        }
    } else {
        return {};
    }
    return "#" + twoDigits(channel[0]) + twoDigits(channel[1]) + twoDigits(channel[2]);
}

// A colour name or a pattern name with its base colour.
std::string parseName(const std::string &color, std::string &base)
{
    size_t semi = color.find(';');
    std::string first = upperCp1252(trimBlanks(std::string_view(color).substr(0, semi)));
    for (const auto &nc : kColorNames)
        if (first == nc.name)
            return nc.value;
    if (semi != std::string::npos) {
        size_t end = color.find(';', semi + 1);
        std::string second = upperCp1252(trimBlanks(
            std::string_view(color).substr(semi + 1, end == std::string::npos ? end : end - semi - 1)));
        if (!second.empty()) {
            std::string ignored;
            base = parseColorText(second, ignored);
        }
    }
    return first;
}

std::string parseColorText(const std::string &color, std::string &base)
{
    base.clear();
    if (color.empty())
        return {};
    switch (color[0]) {
    case '#': return color.substr(0, 7);
    case '%': return parseGrey(color);
    case '@': return parseNumbers(color);
    default: return parseName(color, base);
    }
}

} // namespace

double Ostrel::LeadingNumber(std::string_view Text)
{
    return readLeadingNumber(Text);
}

void Ostrel::ParseColor(std::string &Color, std::string &BaseColor)
{
    Color = parseColorText(Color, BaseColor);
}

std::string Ostrel::ColorToRGB(const std::string &Color)
{
    // The hexadecimal digits after the "#" as one number.
    std::string_view digits = std::string_view(Color).substr(Color.empty() ? 0 : 1);
    if (digits.empty())
        raiseTypeMismatch();
    uint64_t v = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            raiseTypeMismatch();
        v = v * 16 + uint64_t(d);
    }
    if (digits.size() > 8)
        raiseOverflow();
    std::string r, g, b;
    ColorComponent(static_cast<uint8_t>((v >> 16) & 255), r);
    ColorComponent(static_cast<uint8_t>((v >> 8) & 255), g);
    ColorComponent(static_cast<uint8_t>(v & 255), b);
    return r + " " + g + " " + b;
}

void Ostrel::ColorComponent(uint8_t Value, std::string &Text)
{
    Text = NumberToText(static_cast<float>(Value / 255.0));
}

// SetColorFill and SetColorLine are twins: the fill writes the lower-case
// operators, the stroke the upper-case ones. A colour that cannot be
// converted raises its error before anything is stored, so the stored colour
// always stays one that can be applied again.
void Ostrel::SetPaintColor(const std::string &Color, bool Stroke)
{
    if (Color.empty() || TilingUncolored)
        return;
    std::string parsed = Color, base;
    ParseColor(parsed, base);
    // An empty result ("@" with neither three nor four numbers, a blank
    // text) names no colour at all: it changes nothing, like an empty text.
    if (parsed.empty())
        return;
    std::string &stored = Stroke ? LineColor : FillColor;
    std::string &storedBase = Stroke ? LinePatternColor : FillPatternColor;
    const char *space = Stroke ? " CS " : " cs ";
    const char *pattern = Stroke ? " SCN" : " scn";
    if (parsed[0] == '#') {
        std::string line = ColorToRGB(parsed) + (Stroke ? " RG" : " rg");
        stored = parsed;
        PutContent(line);
    } else if (base.empty()) {
        // A pattern without a base colour: the base of an earlier pattern no
        // longer applies, so that re-applying the colour gives this pattern.
        stored = parsed;
        storedBase.clear();
        PutContent("/Pattern" + std::string(space) + "/" + pdfNameText(parsed) + pattern);
    } else if (base[0] == '#') {
        std::string rgb = ColorToRGB(base);
        stored = parsed;
        storedBase = base;
        PutContent("/xxCSxx" + std::string(space) + rgb + " /" + pdfNameText(parsed) + pattern);
    } else {
        // A base colour that is itself a pattern name is not used.
        stored = parsed;
    }
}

void Ostrel::SetColorFill(const std::string &Color)
{
    SetPaintColor(Color, false);
}

void Ostrel::SetColorLine(const std::string &Color)
{
    SetPaintColor(Color, true);
}

void Ostrel::SetColorText(const std::string &Color)
{
    // Nothing is written: the text writer applies the text colour as the
    // fill colour around each text line.
    if (Color.empty() || TilingUncolored)
        return;
    std::string parsed = Color, base;
    ParseColor(parsed, base);
    if (parsed.empty())
        return;
    TextPatternColor = base;
    TextColor = parsed;
}

} // namespace vel
