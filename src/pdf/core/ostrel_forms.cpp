// Ostrel members of reusable and structured content: form objects (recorded
// once, drawn by name by hand or on chosen pages), tiling patterns,
// axial and radial gradients, and optional-content layers.
//
// Form object options:
//   1 first page   2 even pages   4 odd pages   8 never on page 1
//   16 foreground (played when the page ends, over its content; without it
//      the object plays when the page begins, under its content)
// Form objects and patterns are written as soon as they end; their resource
// entries go into the shared resource dictionaries that EndDoc writes.
// Layers are written by EndDoc (WriteLayerObjects).
#include "pdf/core/ostrel.h"

#include <cctype>

namespace vel {

namespace {

std::string upperTrimmed(const std::string &s)
{
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    std::string t = s.substr(b, s.find_last_not_of(' ') - b + 1);
    for (char &c : t)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return t;
}

std::string upper(std::string s)
{
    for (char &c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

std::string Ostrel::PdfNameToken(const std::string &Name)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(Name.size());
    for (char ch : Name) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = c > 0x20 && c < 0x7F && std::string_view("#/()<>[]{}%").find(ch) == std::string_view::npos;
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

// ---- form objects ----------------------------------------------------------

void Ostrel::BeginObject(const std::string &Alias, int32_t Options)
{
    if (InObject)
        return; // no nesting: the open recording goes on
    InObject = true;
    ++ObjectCount;
    GrowTable(Objects, ObjectCount);
    Objects[size_t(ObjectCount)] = FormObjectRecord{Alias, std::string(), Options};
    BufReset(ObjectContent);
}

void Ostrel::EndObject()
{
    // Without an open recording there is nothing to write.
    if (!InObject || ObjectCount < 1)
        return;
    const FormObjectRecord &rec = Objects[size_t(ObjectCount)];
    const std::string name = PdfNameToken(rec.Alias);
    std::string content = BufText(ObjectContent);
    const int32_t n = WriteObjBegin(0);
    WriteLine("<< /Type /XObject /Subtype /Form /FormType 1 /Name /" + name + "\r/BBox [" +
              NumberToText(-2 * PaperWidth) + " " + NumberToText(-2 * PaperHeight) + " " +
              NumberToText(2 * PaperWidth) + " " + NumberToText(2 * PaperHeight) + "]\r/Matrix [1 0 0 1 0 0]");
    WriteStream(content, 0, "", 0);
    WriteObjEnd();
    XObjectResources += "/" + name + " " + std::to_string(n) + " 0 R \r";
    InObject = false;
}

void Ostrel::PlayObject(const std::string &Name)
{
    PutContent("q /" + PdfNameToken(Name) + " Do Q");
}

void Ostrel::PlayPageObjects(bool Foreground)
{
    const int32_t p = PageCount;
    for (int32_t i = 1; i <= ObjectCount && i < int32_t(Objects.size()); ++i) {
        const FormObjectRecord &rec = Objects[size_t(i)];
        const int32_t o = rec.Options;
        if (((o & 16) != 0) != Foreground)
            continue;
        bool all = (o & 7) == 7;
        bool odd = (o & 4) != 0 && p % 2 == 1;
        if (p == 1) {
            if (o & 8) {
                all = false;
                odd = false;
            } else if (o & 1) {
                odd = true;
            }
        }
        if (!(all || odd || ((o & 2) != 0 && p % 2 == 0)))
            continue;
        // Straight into the page, also while a form object or a tiling
        // pattern is being recorded: the page player fills pages, and a
        // recording must not end up drawing itself.
        if (InPage) {
            BufAppendByte(PageContent, 13);
            BufAppend(PageContent, "q /" + PdfNameToken(rec.Alias) + " Do Q");
        }
        PageAnnots += rec.AnnotRefs;
    }
}

// ---- tiling patterns ---------------------------------------------------------

void Ostrel::BeginTiling(const std::string &Alias, float XMin, float YMin, float XMax, float YMax, float XStep,
                         float YStep, int32_t Style)
{
    if (!InTiling) {
        InTiling = true;
        TilingName = upperTrimmed(Alias);
        TilingHeader = "<< /Type /Pattern /PatternType 1 /PaintType " + std::string(Style == 0 ? "1" : "2") +
                       "\r/TilingType 1\r/BBox [" + UnitsToText(XMin) + " " + UnitsToText(YMin) + " " +
                       UnitsToText(XMax) + " " + UnitsToText(YMax) + "]\r/Resources 3 0 R\r/XStep " +
                       UnitsToText(XStep) + " /YStep " + UnitsToText(YStep) + "\r/Matrix [1 0 0 1 0 0]";
        BufReset(TilingContent);
        BufAppend(TilingContent, "1 0 0 -1 0 " + UnitsToText(YMax - YMin) + " cm");
    }
    TilingUncolored = Style == 1;
}

void Ostrel::EndTiling()
{
    // Without an open pattern there is nothing to write.
    if (!InTiling)
        return;
    std::string content = BufText(TilingContent);
    InTiling = false;
    TilingUncolored = false;
    const int32_t n = WriteObjBegin(0);
    WriteLine(TilingHeader);
    WriteStream(content, 0, "", 0);
    WriteObjEnd();
    PatternResources += "/" + PdfNameToken(TilingName) + " " + std::to_string(n) + " 0 R \r";
}

// ---- gradients -------------------------------------------------------------

void Ostrel::AddGradient(const std::string &Alias, int32_t Style, const std::string &StartColor,
                         const std::string &EndColor, float XStart, float YStart, float XEnd, float YEnd, float RStart,
                         float REnd, bool ExtendBefore, bool ExtendAfter)
{
    std::string start = StartColor, end = EndColor, base;
    ParseColor(start, base);
    ParseColor(end, base);
    if (InObject) {
        const float h = GetPageHeight(true);
        YStart = h - YStart;
        YEnd = h - YEnd;
    }
    std::string coords;
    if (Style == 1)
        coords = "/ShadingType 3 /Coords [" + UnitsToText(XStart) + " " + UnitsToText(YStart) + " " +
                 UnitsToText(RStart) + " " + UnitsToText(XEnd) + " " + UnitsToText(YEnd) + " " + UnitsToText(REnd) +
                 "]";
    else
        coords = "/ShadingType 2 /Coords [" + UnitsToText(XStart) + " " + UnitsToText(YStart) + " " +
                 UnitsToText(XEnd) + " " + UnitsToText(YEnd) + "]";
    // The whole text is made before the object begins: a colour that cannot
    // be converted then leaves no half-written object behind.
    const std::string text = "<</Type /Pattern /PatternType 2 /Matrix [ 1 0 0 -1 0 " + NumberToText(PaperHeight) +
                             "] /Shading <<\r\n/ColorSpace /DeviceRGB\r" + coords + "\r/Extend [" +
                             PdfBoolean(ExtendBefore) + " " + PdfBoolean(ExtendAfter) + "] \r/Function \r" +
                             "<< /FunctionType 3 /Domain [0.000 1.000] /Bounds [] /Encode [0 1 ] \r/Functions [\r" +
                             "<< /FunctionType 2 /Domain [0.000 1.000] /C0 [" + ColorToRGB(start) + "] /C1 [" +
                             ColorToRGB(end) + "] /N 1 >>]\r>>\r>>\r>>";
    const int32_t n = WriteObjBegin(0);
    WriteLine(text);
    WriteObjEnd();
    PatternResources += "/" + PdfNameToken(upperTrimmed(Alias)) + " " + std::to_string(n) + " 0 R \r";
}

// ---- layers ------------------------------------------------------------------

void Ostrel::BeginLayer(const std::string &Layer, bool StartState, bool ShowInList)
{
    int32_t number = 0;
    const std::string key = upper(Layer);
    for (int32_t i = 1; i <= LayerCount && i < int32_t(Layers.size()); ++i) {
        if (upper(Layers[size_t(i)].Name) == key) {
            number = i;
            break;
        }
    }
    if (number == 0) {
        ++LayerCount;
        GrowTable(Layers, LayerCount);
        Layers[size_t(LayerCount)] = LayerRecord{Layer, StartState, ShowInList};
        number = LayerCount;
    }
    PutContent("/OC /_LAY_" + std::to_string(number) + " BDC");
}

void Ostrel::EndLayer()
{
    if (LayerCount >= 1)
        PutContent("EMC");
}

void Ostrel::WriteLayerObjects(std::string &Properties, std::string &OCPropertiesLine)
{
    std::string all, listed, on, off;
    std::string printer, screen;
    Properties.clear();
    for (int32_t i = 1; i <= LayerCount && i < int32_t(Layers.size()); ++i) {
        const LayerRecord &layer = Layers[size_t(i)];
        const int32_t n = WriteObjBegin(0);
        const std::string ref = std::to_string(n) + " 0 R ";
        bool visible = layer.StartState;
        WriteLine("<</Type /OCG /Name " + PdfTextString(layer.Name));
        if (layer.Name == "SCREEN") {
            WriteLine("/Usage <</Print <</PrintState /OFF>> /View <</ViewState /ON>>>>");
            visible = true;
            screen = ref;
        } else if (layer.Name == "PRINTER") {
            WriteLine("/Usage <</Print <</PrintState /ON>> /View <</ViewState /OFF>>>>");
            visible = false;
            printer = ref;
        }
        WriteLine(">>");
        WriteObjEnd();
        all += ref;
        if (layer.ShowInList)
            listed += ref;
        (visible ? on : off) += ref;
        Properties += "/_LAY_" + std::to_string(i) + " " + ref;
    }
    RequireVersion(2);

    // The line goes into the catalog, so its string is encrypted with the
    // catalog's key. The catalog follows the metadata stream, the named
    // destinations (when there are any) and the objects 3, 2 and 1 that
    // reuse their reserved numbers.
    const int32_t catalog = LastObject + 2 + (DestCount > 0 ? 1 : 0);
    const int32_t saved = CurrentObject;
    CurrentObject = catalog;
    const std::string title = PdfTextString(DocTitle);
    CurrentObject = saved;

    const std::string usage = printer + screen;
    OCPropertiesLine = "/OCProperties <</OCGs [" + all + "] /D <</AS [ ";
    if (!printer.empty())
        OCPropertiesLine += "<</Event /Print /OCGs [" + usage + "] /Category [/Print]>> ";
    if (!screen.empty())
        OCPropertiesLine += "<</Event /View /OCGs [" + usage + "] /Category [/View]>> ";
    OCPropertiesLine += "]\n/ON [" + on + "] \n/OFF [" + off + "] \n/Order [" + title + " " + listed + "]>>  >>";
}

} // namespace vel
