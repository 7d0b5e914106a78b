// Ostrel members of named destinations and links: DefineRef names a place of
// the page being written, LinkTo turns the last drawn item into a link
// annotation (web and mail addresses, other files, scripts, layer switches,
// named places, pages and outline entries). Page targets and named places
// are kept in Dests, which EndDoc writes as the catalog's /Dests; the link
// annotations themselves are written at once through WriteAnnot.
#include "pdf/core/ostrel.h"

#include <algorithm>

namespace vel {

namespace {

constexpr char CR = '\r';

bool startsWith(const std::string &Text, std::string_view Prefix)
{
    return Text.compare(0, Prefix.size(), Prefix) == 0;
}

std::string upperAscii(std::string s)
{
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return s;
}

// A text as the inside of a JavaScript string literal in single quotes.
std::string jsQuoted(const std::string &Text)
{
    std::string out;
    for (char c : Text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\'': out += "\\'"; break;
        case '"': out += "\\\""; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c; break;
        }
    }
    return out;
}

} // namespace

std::string Ostrel::DestinationText(int32_t Kind, float X, float Y, float Width, float Height,
                                    float Zoom)
{
    switch (Kind) {
    case 0: return "/FitB";
    case 1: return "/FitV " + NumberToText(X);
    case 2: return "/FitH " + NumberToText(Y);
    case 3:
        // left, bottom, right, top
        return "/FitR " + NumberToText(X) + " " + NumberToText(Y - Height * ScaleFactor) + " "
               + NumberToText(X + Width * ScaleFactor) + " " + NumberToText(Y);
    case 4:
        return "/XYZ " + NumberToText(X) + " " + NumberToText(Y) + " " + NumberToText(Zoom / 100);
    default: return {};
    }
}

void Ostrel::AddDestination(int32_t Page, const std::string &Dest, const std::string &DestName)
{
    ++DestCount;
    GrowTable(Dests, DestCount);
    Dests[DestCount] = DestinationRecord{Page, Dest, DestName};
}

void Ostrel::DefineRef(const std::string &RefName, int32_t TypeOfBookmark, float x, float Y,
                       float Width, float Height, float Zoom)
{
    // A zero coordinate takes the current position, which is kept from the
    // margins with y downward: turned into the paper's points.
    const float X = x == 0 ? PosX + MarginLeft : x * ScaleFactor;
    const float Yp = Y == 0 ? PaperHeight - MarginTop - PosY : PaperHeight - Y * ScaleFactor;
    std::string dest = DestinationText(TypeOfBookmark, X, Yp, Width, Height, Zoom);
    // A destination needs a fit type: other kinds show the whole page.
    if (dest.empty())
        dest = "/FitB";
    AddDestination(PageCount, dest, "/_REF_" + PdfNameToken(RefName));
}

void Ostrel::LinkTo(const std::string &Destination, int16_t BorderWidth, int32_t OnMouseDown,
                    int32_t TypeOfLink, float x, float Y, float Width, float Height, float Zoom)
{
    const std::string rect = NumberToText(LastRectX1) + " " + NumberToText(LastRectY1) + " "
                             + NumberToText(LastRectX2) + " " + NumberToText(LastRectY2);
    std::string border;
    if (BorderWidth != 0)
        border = "/Border [ 0 0 " + std::to_string(BorderWidth) + "]" + CR;
    else
        border = "/Border [ 0 0 0] ";
    static const char *const highlight[] = {" /H /N", " /H /I", " /H /O", " /H /P"};
    if (OnMouseDown >= 0 && OnMouseDown <= 3)
        border += std::string(highlight[OnMouseDown]) + CR;

    const std::string head = std::string("<< /Type /Annot") + CR + "/Subtype /Link /Rect [" + rect
                             + "]" + CR + border + CR;
    if (startsWith(Destination, "http:") || startsWith(Destination, "mailto:")
        || startsWith(Destination, "file:")) {
        WriteAnnot(head, {}, {}, {}, Destination);
        return;
    }
    if (startsWith(Destination, "script:")) {
        const int32_t n = WriteStreamObject(Destination.substr(7));
        WriteAnnot(head + "/A << /S /JavaScript /JS " + std::to_string(n) + " 0 R >>", {}, {}, {},
                   {});
        return;
    }
    if (startsWith(Destination, "layer:")) {
        const int32_t n = WriteStreamObject(LayerScript(Destination.substr(6)));
        WriteAnnot(head + "/A << /S /JavaScript /JS " + std::to_string(n) + " 0 R >> ", {}, {}, {},
                   {});
        return;
    }
    if (startsWith(Destination, "ref:")) {
        WriteAnnot(head + "/Dest /_REF_" + PdfNameToken(Destination.substr(4)), {}, {}, {}, {});
        return;
    }

    int32_t page = 0;
    std::string dest;
    if (startsWith(Destination, "page:")) {
        const std::string target = Destination.substr(5);
        if (!target.empty() && (target[0] == '+' || target[0] == '-')) {
            const double n = std::nearbyint(LeadingNumber(target));
            page = static_cast<int32_t>(std::clamp(double(PageCount) + n, 1.0, 2147483647.0));
        } else if (!target.empty() && target[0] == '#') {
            const std::string key = upperAscii(target.substr(1));
            if (key == "LAST")
                page = -1;
            else if (key == "NEXT")
                page = PageCount + 1;
            else if (key == "PREV")
                page = PageCount - 1;
            else if (key == "FIRST")
                page = 1;
        } else {
            const double n = std::nearbyint(LeadingNumber(target));
            page = static_cast<int32_t>(std::clamp(n, 0.0, 2147483647.0));
        }
        dest = DestinationText(TypeOfLink, x * ScaleFactor, PaperHeight - Y * ScaleFactor, Width,
                               Height, Zoom);
    } else if (startsWith(Destination, "bookmark:@")) {
        const double n = LeadingNumber(Destination.substr(10));
        if (!(n >= 1 && n <= BookmarkCount && n == std::floor(n)))
            Raise(ostrel_err::SubscriptOutOfRange);
        const BookmarkRecord &b = Bookmarks[static_cast<size_t>(n)];
        page = b.Page;
        dest = b.Dest;
    } else {
        return; // not a target this writer knows
    }
    if (dest.empty())
        dest = "/FitB";
    if (dest[0] != ' ')
        dest.insert(dest.begin(), ' ');
    AddDestination(page, dest, "/_LINK_" + std::to_string(DestCount + 1));
    WriteAnnot(std::string("<< /Type /Annot") + CR + "/Subtype /Link" + CR + "/Rect [" + rect + "]"
                   + CR + border + "/Dest /_LINK_" + std::to_string(DestCount),
               {}, {}, {}, {});
}

// "var ocgArray = this.getOCGs();" and a loop that sets every layer named in
// the ON( ), OFF( ) and TOGGLE( ) lists (blanks removed, names compared in
// upper case).
std::string Ostrel::LayerScript(const std::string &Lists)
{
    std::string text;
    for (char c : Lists)
        if (c != ' ')
            text += c;

    std::string script = "var ocgArray = this.getOCGs();for (var i=0; i < ocgArray.length; i++) {";
    script += CR;
    struct List {
        const char *open;
        const char *action;
    };
    static const List lists[] = {
        {"ON(", "') { ocgArray[i].state = true; };"},
        {"OFF(", "') { ocgArray[i].state = false; };"},
        {"TOGGLE(", "') { ocgArray[i].state = !ocgArray[i].state; };"},
    };
    for (const auto &l : lists) {
        const size_t at = text.find(l.open);
        if (at == std::string::npos)
            continue;
        const size_t from = at + std::string_view(l.open).size();
        size_t end = text.find(')', from);
        if (end == std::string::npos)
            end = text.size(); // an unclosed list runs to the end
        std::vector<std::string> names;
        Split(text.substr(from, end - from), names, ",");
        for (const auto &name : names)
            script += "if (ocgArray[i].name == '" + jsQuoted(upperAscii(name)) + l.action + CR;
    }
    script += "}";
    return script;
}

} // namespace vel
