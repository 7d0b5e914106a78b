// Ostrel members of notes and the annotation writer: AddNoteBox (a FreeText
// annotation showing its text on the page), AddNoteIcon (a Text annotation,
// an icon that opens its text), and WriteAnnot, which the notes and the
// links hand their dictionary to: it adds title, contents, default
// appearance and action, writes the annotation object at once and records
// its reference with the open page, or with the form object being recorded
// so that every page playing the object lists it.
#include "pdf/core/ostrel.h"

namespace vel {

namespace {

constexpr char CR = '\r';

bool isColor(const std::string &Color)
{
    return !Color.empty() && Color[0] == '#';
}

} // namespace

void Ostrel::AddNoteBox(const std::string &Text, float x, float Y, float Width, float Height,
                        int32_t TextAlign, int32_t Border, float DashOn, float DashOff,
                        int32_t Flag)
{
    const float left = x * ScaleFactor;
    const float top = PaperHeight - Y * ScaleFactor;
    const float right = left + Width * ScaleFactor;
    const float bottom = top - Height * ScaleFactor;
    std::string d = std::string("<< /Type /Annot /Subtype /FreeText") + CR + "/Rect ["
                    + NumberToText(left) + " " + NumberToText(top) + " " + NumberToText(right)
                    + " " + NumberToText(bottom) + "]" + CR + " /F " + std::to_string(Flag);
    if (TextAlign == 2)
        d += std::string(1, CR) + "/Q 2";
    else if (TextAlign == 4)
        d += std::string(1, CR) + "/Q 1";
    if (isColor(FillColor))
        d += std::string(1, CR) + "/C [" + ColorToRGB(FillColor) + "]";
    d += std::string(1, CR) + "/BS << /Type /Border /W " + NumberToText(LineWidth);
    switch (Border) {
    case 0: d += "/S /S"; break;
    case 1: d += "/S /D /D [" + NumberToText(DashOn) + " " + NumberToText(DashOff) + "]"; break;
    case 2: d += "/S /B"; break;
    case 3: d += "/S /I"; break;
    case 4: d += "/S /U"; break;
    default: break;
    }
    d += std::string(">>") + CR;

    std::string da = "/" + FontResource + " " + NumberToText(FontSize) + " Tf";
    if (isColor(LineColor))
        da += " " + ColorToRGB(LineColor) + " rg ";
    WriteAnnot(d, Text, DocAuthor, da, {});
}

void Ostrel::AddNoteIcon(const std::string &Text, int32_t Icon, float x, float Y, bool Opened,
                         int32_t Flag)
{
    const std::string X = NumberToText(x * ScaleFactor);
    const std::string Yp = NumberToText(PaperHeight - Y * ScaleFactor);
    std::string d = std::string("<< /Type /Annot") + CR + "/Subtype /Text" + CR + "/Rect [" + X
                    + " " + Yp + " " + X + " " + Yp + "]" + CR + "/F " + std::to_string(Flag);
    if (isColor(FillColor))
        d += std::string(1, CR) + "/C [" + ColorToRGB(FillColor) + "]";
    static const char *const names[] = {"Note", "Comment", "Key", "Help",
                                        "Paragraph", "NewParagraph", "Insert"};
    if (Icon >= 0 && Icon <= 6)
        d += std::string(1, CR) + " /Name /" + names[Icon];
    d += std::string(1, CR) + " /Open " + PdfBoolean(Opened) + " ";
    WriteAnnot(d, Text, DocAuthor, {}, {});
}

void Ostrel::WriteAnnot(std::string Dict, const std::string &Contents, const std::string &Title,
                        const std::string &DA, const std::string &Action)
{
    // The strings are encrypted with the annotation's own key, so the
    // object begins first.
    const int32_t n = WriteObjBegin(0);
    if (!Title.empty())
        Dict += " /T " + PdfTextString(Title);
    if (!Contents.empty())
        Dict += " /Contents " + PdfTextString(Contents);
    if (!DA.empty())
        Dict += " /DA " + PdfString(DA);
    if (!Action.empty()) {
        if (Action.compare(0, 5, "file:") == 0)
            Dict += " /A << /Type /Action /S /GoToR /F " + PdfString(Action.substr(5))
                    + " /D [-1 /XYZ 0 0 0] >> ";
        else
            Dict += " /A << /S /URI /URI " + PdfString(Action) + " >> ";
    }
    WriteLine(Dict + " >>");
    WriteObjEnd();

    const std::string ref = std::to_string(n) + " 0 R ";
    if (InObject && ObjectCount >= 1 && ObjectCount < int32_t(Objects.size()))
        Objects[ObjectCount].AnnotRefs += ref;
    else
        PageAnnots += ref;
}

} // namespace vel
