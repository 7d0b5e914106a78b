// Ostrel members that write the document file: BeginDoc, BeginPage, EndPage,
// EndDoc, OpenDoc and the writing primitives (lines, objects, streams,
// literal strings).
//
// File layout, front to back:
//   "%PDF-1.3" LF "% <banner> rel. 2.4.8" LF     header, raised in place at the end
//   objects 4 .. n                               pages, fonts, images, ... in order of writing
//   outlines, encryption, scripts, layers, metadata, destinations
//   objects 3, 2, 1                              resources without and with patterns, page tree
//   catalog, information
//   "xref" LF "0 " n+1 LF                        then one 20-byte entry per object:
//     10-digit offset, " 00000 n", CR, LF
//   "trailer" LF "<< /Size ..." ... "%%EOF" LF
// Every line ends with LF; inside a line CR separates dictionary entries.
#include "pdf/core/ostrel.h"

#include "pdf/core/codec/encoders.h"
#include "pdf/core/codec/textstring.h"
#include "platform/cp1252.h"
#include "platform/launcher.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <random>

namespace vel {

namespace {

// Inside a line, CR closes a dictionary entry while WriteLine alone adds the LF that ends the
// line, so an object's text can span several entries yet stay one line for OutputPos.
constexpr char CR = '\r';
// Appended to an object number to form an indirect reference: num(5) + RefTail gives "5 0 R".
const std::string RefTail = " 0 R";

std::string num(int64_t v)
{
    return std::to_string(v);
}

// The run-time error that a failed file operation gives.
OstrelError fileError(int err)
{
    // Any errno not listed, zero included, falls to the default "Path/File access error".
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return OstrelError(ostrel_err::PathNotFound, "Path not found");
    case EACCES:
    case EPERM:
    case ETXTBSY:
        return OstrelError(ostrel_err::PermissionDenied, "Permission denied");
    case ENOSPC:
    case EDQUOT:
        return OstrelError(ostrel_err::DiskFull, "Disk full");
    case EIO:
        return OstrelError(ostrel_err::DeviceIOError, "Device I/O error");
    default:
        return OstrelError(ostrel_err::PathFileAccessError, "Path/File access error");
    }
}

// "~" and the upper-case hexadecimal form of the number "dhhmmss" followed by
// one random digit, then ".pdf".
std::string generatedFileName()
{
    // Example: day 7 at 14:05:09 with random digit 3 gives 71405093, written as "~4418E25.pdf";
    // the largest value, day 31 at 23:59:59 with 9, still fits in nine hexadecimal digits.
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&now, &tm);
    std::random_device rd;
    int digit = std::uniform_int_distribution<int>(0, 9)(rd);
    long long n = ((((tm.tm_mday * 100LL + tm.tm_hour) * 100 + tm.tm_min) * 100 + tm.tm_sec) * 10)
                  + digit;
    char buf[32];
    std::snprintf(buf, sizeof buf, "~%llX.pdf", n);
    return buf;
}

} // namespace

// ---- primitives ----------------------------------------------------------

void Ostrel::CloseOutput()
{
    // Safe to call twice: the handle is cleared, so later writes see no open file.
    if (FileNumber) {
        std::fclose(FileNumber);
        FileNumber = nullptr;
    }
}

void Ostrel::WriteLine(std::string_view Text)
{
    // After a failed write nothing more is written: the file is already
    // broken, and EndDoc reports the failure instead of finishing it.
    if (WriteFailed)
        return;
    // Reached only when no file was ever opened or EndDoc already closed it, since a failed write
    // returns above.
    if (!FileNumber)
        Raise(ostrel_err::BadFileNameOrNumber);
    // errno is read right after the failed call and before CloseOutput, because fclose may
    // overwrite it.
    bool ok = std::fwrite(Text.data(), 1, Text.size(), FileNumber) == Text.size()
              && std::fputc('\n', FileNumber) != EOF;
    if (!ok) {
        int err = errno;
        WriteFailed = true;
        SetError("WriteLine", OutputPath, fileError(err));
        CloseOutput();
        return;
    }
    // OutputPos is the byte offset of the next write; it counts the LF too, so the offsets stored
    // for the cross-reference table and startxref match the file.
    OutputPos += int64_t(Text.size()) + 1;
}

int32_t Ostrel::WriteObjBegin(int32_t ObjNum)
{
    // Zero asks for the next free number; EndDoc passes 1, 2 and 3 explicitly, which lie below
    // LastObject and so leave it unchanged.
    if (ObjNum == 0)
        ObjNum = LastObject + 1;
    if (ObjNum > LastObject)
        LastObject = ObjNum;
    GrowTable(XrefEntries, LastObject);
    char offset[32];
    // Ten zero-padded digits, " 00000 n" and CR make 19 characters, and WriteLine's LF makes the
    // 20 bytes each table entry needs; offset 1234 gives "0000001234 00000 n" CR.
    std::snprintf(offset, sizeof offset, "%010lld", static_cast<long long>(OutputPos));
    XrefEntries[ObjNum] = std::string(offset) + " 00000 n" + CR;
    // The offset is taken before this line, so the entry points at the first byte of "n 0 obj".
    // CurrentObject is what GetObjectKey uses when asked for object 0, so strings and streams
    // built after this call are keyed to this object.
    WriteLine(num(ObjNum) + " 0 obj");
    CurrentObject = ObjNum;
    return ObjNum;
}

void Ostrel::WriteObjEnd()
{
    WriteLine("endobj");
}

// The caller has already opened the dictionary with "<<"; this writes the remaining entries,
// closes it and adds the stream. Data is replaced in place by its compressed, then encrypted,
// bytes, and /Length measures those final bytes.
void Ostrel::WriteStream(std::string &Data, int32_t ObjNum, const std::string &Filter,
                         int32_t Length1)
{
    std::string filterText = Filter;
    if (CompressionMode != 0)
        pdf::applyStreamFilters(Data, CompressionMode, filterText, CompressionQuality);
    if (ProtectionOn && !Data.empty())
        Data = RC4(GetObjectKey(ObjNum), Data);
    if (!filterText.empty())
        WriteLine("/Filter [" + filterText + "]");
    if (Length1 > 0)
        WriteLine("/Length1 " + num(Length1));
    std::string line;
    line.reserve(Data.size() + 40);
    line += "/Length ";
    line += num(int64_t(Data.size()));
    line += " >>";
    line += CR;
    // The LF before "endstream" follows the data and is not counted in /Length.
    line += "stream\n";
    line += Data;
    line += "\nendstream";
    WriteLine(line);
}

// Opens its own object, so the returned number is the one that references to the stream must use.
int32_t Ostrel::WriteStreamObject(const std::string &Text)
{
    int32_t n = WriteObjBegin(0);
    WriteLine("<<");
    std::string data = Text;
    WriteStream(data, 0, "", 0);
    WriteObjEnd();
    return n;
}

// The key comes from CurrentObject, so a string must be built after WriteObjBegin of the object
// that will contain it; an empty text is never encrypted.
std::string Ostrel::PdfString(const std::string &Text)
{
    if (!Text.empty() && ProtectionOn)
        return "(" + EscapeString(RC4(GetObjectKey(0), Text)) + ")";
    return "(" + EscapeString(Text) + ")";
}

// A text already starting with the bytes FE FF is passed on as it stands; any other text is read
// byte by byte as cp1252 and handed to encodeTextString.
std::string Ostrel::PdfTextString(const std::string &Text)
{
    if (Text.size() >= 2 && Text[0] == '\xFE' && Text[1] == '\xFF')
        return PdfString(Text);
    std::u32string text;
    text.reserve(Text.size());
    for (char c : Text)
        text += cp1252::toUnicode(static_cast<unsigned char>(c));
    return PdfString(pdf::encodeTextString(text));
}

std::string Ostrel::EscapeString(const std::string &Text)
{
    // One pass with the effect of the replacements \ ( ) CR LF in this order.
    std::string out;
    out.reserve(Text.size() + 8);
    // A single pass gives the same result as the ordered replacements because each escape is
    // emitted once; "a(b)\" becomes "a\(b\)\\". Escaping CR and LF keeps the string, encrypted
    // bytes included, on one line.
    for (char c : Text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '(': out += "\\("; break;
        case ')': out += "\\)"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c; break;
        }
    }
    return out;
}

// ---- document and pages --------------------------------------------------

std::string Ostrel::BeginDoc(const std::string &strFileName)
{
    std::string path = strFileName;
    // Errors inside the block reach SetError rather than the caller, and OutputPath is returned
    // even when the file could not be opened.
    try {
        CloseOutput();
        if (path.empty())
            path = generatedFileName();
        OutputPath = path;
        OutputPos = 0;
        WriteFailed = false;
        // Cleared so that the code read after a failed fopen belongs to that call.
        errno = 0;
        FileNumber = std::fopen(path.c_str(), "wb");
        if (!FileNumber)
            throw fileError(errno);
        WriteLine("%PDF-1.3\n% Ostrel PDF writer rel. " + Version());
    } catch (const std::exception &e) {
        SetError("BeginDoc", path, e);
    }
    // Set even when opening failed: numbers 1 to 3 stay reserved for the page tree and the two
    // resource dictionaries that EndDoc writes last, so the first automatic object is 4.
    LastObject = 3;
    return OutputPath;
}

int32_t Ostrel::BeginPage()
{
    // A page still open is finished first, so calling BeginPage twice never loses content.
    if (InPage)
        EndPage();
    ++PageCount;
    GrowTable(PageObjects, PageCount);
    PageAnnots.clear();
    ScriptPageOpen.clear();
    ScriptPageClose.clear();
    // The buffer is emptied before the colour setters run, so the black fill and stroke operators
    // they write open the new page's content; the text colour writes nothing.
    BufReset(PageContent);
    InPage = true;
    SetColorFill("Black");
    SetColorLine("Black");
    SetColorText("Black");
    if (ObjectCount > 0)
        PlayPageObjects(false);
    PageViewMode = DefaultViewMode;
    PageTransition = DefaultTransition;
    PageDuration = DefaultDuration;
    CharSpacing = 0;
    WordSpacing = 0;
    HorizScaling = 100;
    LineSpacing = 1;
    PosX = 0;
    PosY = 0;
    FieldCount = 0;
    return PageCount;
}

void Ostrel::EndPage()
{
    // Without an open page this does nothing, which lets EndDoc call it unconditionally.
    if (!InPage)
        return;
    if (ObjectCount > 0)
        PlayPageObjects(true);
    InPage = false;

    // Content: a matrix that flips y and moves the origin to the top left
    // corner inside the margins, the optional clip, then the page's lines.
    std::string content = "1 0 0 -1 " + NumberToText(MarginLeft) + " "
                          + NumberToText(PaperHeight - MarginTop) + " cm " + CR;
    // In the flipped space the clip starts at the new origin and covers the paper less all four
    // margins.
    if (ClipPage)
        content += "0 0 " + NumberToText(PaperWidth - MarginLeft - MarginRight) + " "
                   + NumberToText(PaperHeight - MarginTop - MarginBottom) + " re W n" + CR;
    content += BufText(PageContent);

    // Scripts are written first, so they take object numbers before the widgets and the page; a
    // zero means no script.
    int32_t openScript = 0;
    int32_t closeScript = 0;
    if (!ScriptPageOpen.empty())
        openScript = WriteStreamObject(ScriptPageOpen);
    if (!ScriptPageClose.empty())
        closeScript = WriteStreamObject(ScriptPageClose);

    // Widgets come before the page, so their /P names the number the page
    // object is about to get.
    int32_t next = LastObject + FieldCount + 1;
    for (int32_t i = 1; i <= FieldCount && i < int32_t(Fields.size()); ++i) {
        FieldRecord &f = Fields[i];
        int32_t h = WriteObjBegin(0);
        std::string t = " /DA " + PdfString(f.DA) + " /T " + PdfString(f.Name);
        if (!f.Tooltip.empty())
            t += " /TU " + PdfTextString(f.Tooltip);
        // Type 0 gets a value and default value; types 2 and 3 get an option list split on "|"
        // with a 1-based DefaultIndex, so "A|B|C" with index 2 sets both /DV and /V to B; types 1,
        // 4 and 5 get a caption.
        switch (f.FieldType) {
        case 0:
            t += " /MK <<" + f.MK + ">> " + CR + " /V " + PdfTextString(f.Value) + " /DV "
                 + PdfTextString(f.Value) + " ";
            break;
        case 2:
        case 3: {
            t += " /MK <<" + f.MK + ">> /Opt [ ";
            std::vector<std::string> items;
            Split(f.Value, items, "|");
            for (const auto &item : items)
                t += PdfTextString(item);
            t += " ] ";
            if (f.DefaultIndex >= 1 && size_t(f.DefaultIndex) <= items.size()) {
                std::string def = PdfTextString(items[size_t(f.DefaultIndex) - 1]);
                t += " /DV " + def + " /V " + def;
            }
            break;
        }
        case 1:
        case 4:
        case 5:
            t += " /MK << /CA " + PdfTextString(f.Caption) + " " + f.MK + ">> ";
            break;
        default:
            break;
        }
        // A widget joins the calculation order only when it has additional actions and HasCalc is
        // set.
        if (!f.AddActions.empty()) {
            t += " /AA << " + f.AddActions + " >> ";
            if (f.HasCalc)
                AcroCalcOrder += num(h) + " 0 R ";
        }
        if (!f.Action.empty())
            t += f.Action;
        // f.Widget holds the opening of the widget dictionary; the line below closes it with /P.
        // The record itself keeps the appended text.
        f.Widget += t;
        WriteLine(f.Widget + " /P " + num(next) + " 0 R >>");
        AcroFields += num(h) + " 0 R ";
        WriteObjEnd();
        // Every widget is listed in AcroFields, but only those written outside InObject go into
        // the page's /Annots.
        if (!InObject)
            PageAnnots += num(h) + " 0 R ";
    }

    // The page refers to its content stream as g + 1 and to its annotation array as g + 2 before
    // they exist, so those two objects must be the very next ones written.
    int32_t g = WriteObjBegin(0);
    if (PageCount >= 1 && PageCount < int32_t(PageObjects.size()))
        PageObjects[PageCount] = g;
    std::string w = NumberToText(PaperWidth);
    std::string hgt = NumberToText(PaperHeight);
    std::string page = "<< /Type /Page /Parent 1 0 R /Contents " + num(g + 1) + RefTail + CR;
    // Modes 1 to 3 rotate the page; any other value leaves it unrotated.
    switch (PageViewMode) {
    case 1: page += std::string("/Rotate 270") + CR; break;
    case 2: page += std::string("/Rotate 180") + CR; break;
    case 3: page += std::string("/Rotate 90") + CR; break;
    default: break;
    }
    page += "/MediaBox [0 0 " + w + " " + hgt + "]" + CR;
    page += "/CropBox [0 0 " + w + " " + hgt + "]" + CR;
    page += "/BleedBox [0 0 " + w + " " + hgt + "]" + CR;
    if (!PageAnnots.empty())
        page += "/Annots " + num(g + 2) + RefTail;
    page += "/Resources 2 0 R";
    if (!PageTransition.empty())
        page += CR + std::string("/Dur ") + NumberToText(PageDuration) + " /Trans " + PageTransition;
    if (openScript || closeScript) {
        page += "\n/AA <<";
        if (openScript)
            page += " /O << /Type /Action /S /JavaScript /JS " + num(openScript) + " 0 R >>" + CR;
        if (closeScript)
            page += " /C << /Type /Action /S /JavaScript /JS " + num(closeScript) + " 0 R >>" + CR;
        page += ">> ";
    }
    page += ">>";
    WriteLine(page);
    WriteObjEnd();
    // Collected for the /Kids array of the page tree, object 1.
    PageKids += num(g) + " 0 R ";

    WriteObjBegin(0);
    WriteLine("<<");
    WriteStream(content, 0, "", 0);
    WriteObjEnd();

    if (!PageAnnots.empty()) {
        WriteObjBegin(0);
        WriteLine("[ " + PageAnnots + " ]");
        WriteObjEnd();
    }
}

void Ostrel::EndDoc()
{
    // Throws the first stored failure after closing the file, so a broken file is never extended.
    auto reportWriteFailure = [this]() {
        if (WriteFailed) {
            CloseOutput();
            throw OstrelError(LastErrNumber, LastErrDescription, LastErrSource);
        }
    };
    reportWriteFailure();

    // A document without pages still gets one empty page, as the page tree needs one.
    if (PageCount == 0)
        BeginPage();
    if (InPage)
        EndPage();

    int32_t outlineRoot = 0;
    if (BookmarkCount >= 2)
        outlineRoot = WriteOutlines();

    int32_t encryptObj = 0;
    if (ProtectionOn)
        encryptObj = WriteEncryptObject();

    // Document scripts.
    auto script = [this](const std::string &s) { return s.empty() ? 0 : WriteStreamObject(s); };
    int32_t docOpen = script(ScriptDocOpen);
    int32_t willClose = script(ScriptWillClose);
    int32_t willSave = script(ScriptWillSave);
    int32_t didSave = script(ScriptDidSave);
    int32_t willPrint = script(ScriptWillPrint);
    int32_t didPrint = script(ScriptDidPrint);
    int32_t global = script(ScriptGlobal);
    int32_t namesTree = 0;
    // The global script is reachable through a names tree under the name "globalscript".
    if (global) {
        namesTree = WriteObjBegin(0);
        WriteLine("<< /JavaScript << /Names [ (globalscript) << /S /JavaScript /JS " + num(global)
                  + " 0 R >> ] >> >>");
        WriteObjEnd();
    }

    std::string layerProperties;
    std::string ocPropertiesLine;
    if (LayerCount >= 1)
        WriteLayerObjects(layerProperties, ocPropertiesLine);

    // Written for every document; the catalog always refers to it.
    int32_t metadata = WriteObjBegin(0);
    WriteLine("<< /Type /Metadata /Subtype /XML");
    std::string xmp = BuildXmpMetadata();
    WriteStream(xmp, 0, "", 0);
    WriteObjEnd();

    int32_t destsObj = 0;
    if (DestCount > 0) {
        destsObj = WriteObjBegin(0);
        WriteLine("<<");
        for (int32_t i = 1; i <= DestCount && i < int32_t(Dests.size()); ++i) {
            DestinationRecord &d = Dests[i];
            // With five pages, a destination on page 7 or -1 moves to page 5, and one on page 0 or
            // below to page 1; a page missing from PageObjects yields reference 0.
            if (d.Page >= PageCount || d.Page == -1)
                d.Page = PageCount;
            else if (d.Page < 1)
                d.Page = 1; // page 0 has no object either
            int32_t pageObj = (d.Page >= 1 && d.Page < int32_t(PageObjects.size()))
                                  ? PageObjects[d.Page] : 0;
            WriteLine(d.DestName + " [" + num(pageObj) + " 0 R " + d.Dest + "] ");
        }
        WriteLine(">>");
        WriteObjEnd();
    }

    // The shared resource dictionaries: 3 without patterns, 2 with them.
    auto resources = [&](bool withPatterns) {
        std::string r = std::string("<<") + CR;
        if (!FontResources.empty())
            r += std::string("/Font <<") + CR + FontResources + ">>" + CR;
        r += "/ProcSet [/PDF /Text";
        if (!ImageResources.empty())
            r += " /ImageB /ImageC /ImageI";
        r += std::string(" ]") + CR;
        if (!layerProperties.empty())
            r += "/Properties <<" + layerProperties + ">>";
        r += CR;
        if (!ImageResources.empty() || !XObjectResources.empty()) {
            r += std::string("/XObject <<") + CR;
            if (!ImageResources.empty())
                r += ImageResources + CR;
            if (!XObjectResources.empty())
                r += XObjectResources + CR;
            r += std::string(">>") + CR;
        }
        if (withPatterns && !PatternResources.empty()) {
            r += std::string("/ColorSpace << /xxCSxx [ /Pattern /DeviceRGB ] >> ") + CR;
            r += std::string("/Pattern <<") + CR + PatternResources + ">>" + CR;
        }
        if (!GStateResources.empty())
            r += "/ExtGState << " + GStateResources + " >> " + CR;
        r += ">>";
        return r;
    };
    // Written last so every font, image, pattern and page has already been collected into the
    // lists they print.
    WriteObjBegin(3);
    WriteLine(resources(false));
    WriteObjEnd();
    WriteObjBegin(2);
    WriteLine(resources(true));
    WriteObjEnd();

    WriteObjBegin(1);
    WriteLine(std::string("<<") + CR + "/Type /Pages /Count " + num(PageCount) + CR + "/Kids ["
              + PageKids + "] " + CR + ">>");
    WriteObjEnd();

    // Catalog.
    int32_t catalog = WriteObjBegin(0);
    std::string cat = std::string("<< /Type /Catalog") + CR + "/Pages 1 0 R";
    if (outlineRoot)
        cat += CR + std::string("/Outlines ") + num(outlineRoot) + RefTail;
    if (!PageLabels.empty()) {
        cat += CR + std::string("/PageLabels << /Nums [ ");
        for (const auto &l : PageLabels) {
            cat += num(l.PageIndex) + " << " + l.Style;
            if (!l.Prefix.empty())
                cat += " /P " + PdfTextString(l.Prefix);
            if (l.FirstValue != -1)
                cat += " /St " + num(l.FirstValue);
            cat += " >> ";
        }
        cat += " ] >>";
    }
    cat += CR + std::string("/Metadata ") + num(metadata) + RefTail;
    if (destsObj)
        cat += CR + std::string("/Dests ") + num(destsObj) + RefTail;
    // /CO lists the widgets gathered with HasCalc in EndPage, and /DR reuses the same font
    // resources as the pages.
    if (!AcroFields.empty())
        cat += CR + std::string("/AcroForm <</NeedAppearances true /Fields [") + AcroFields
               + "] /CO [" + AcroCalcOrder + "] /DR << /Font <<" + CR + FontResources
               + ">> >> >>";
    if (namesTree)
        cat += CR + std::string("/Names ") + num(namesTree) + RefTail;
    if (docOpen)
        cat += CR + std::string("/OpenAction << /S /JavaScript /JS ") + num(docOpen) + " 0 R >>"
               + CR;
    WriteLine(cat);
    if (willClose || willSave || didSave || willPrint || didPrint) {
        std::string aa = "\n/AA <<";
        auto entry = [&](const char *key, int32_t obj) {
            if (obj)
                aa += std::string(" /") + key + " << /Type /Action /S /JavaScript /JS " + num(obj)
                      + " 0 R >>" + CR;
        };
        entry("WC", willClose);
        entry("WS", willSave);
        entry("DS", didSave);
        entry("WP", willPrint);
        entry("DP", didPrint);
        aa += ">> ";
        WriteLine(aa);
    }
    if (!ocPropertiesLine.empty())
        WriteLine(ocPropertiesLine);
    // Only an exact match counts: a high nibble of 8192 plus 16384 selects no layout.
    switch (ViewerFlags & 0xF000) {
    case 8192: WriteLine("/PageLayout /OneColumn"); break;
    case 16384: WriteLine("/PageLayout /TwoColumnLeft"); break;
    case 32768: WriteLine("/PageLayout /TwoColumnRight"); break;
    default: break;
    }
    switch (ViewerFlags & 15) {
    case 1: WriteLine("/PageMode /FullScreen"); break;
    // Outline mode is written only when WriteOutlines ran above, which also requires at least two
    // bookmarks.
    case 2:
        if (BookmarkCount >= 2)
            WriteLine("/PageMode /UseOutlines");
        break;
    case 4: WriteLine("/PageMode /UseThumbs"); break;
    case 8:
        WriteLine("/PageMode /UseOC");
        RequireVersion(2);
        break;
    default: break;
    }
    // Bits 16 to 512 each add one preference; DisplayDocTitle also raises the required version.
    std::string prefs = "/ViewerPreferences << ";
    if (ViewerFlags & 16)
        prefs += "/HideMenubar true ";
    if (ViewerFlags & 32)
        prefs += "/HideToolbar true ";
    if (ViewerFlags & 64)
        prefs += "/HideWindowUI true ";
    if (ViewerFlags & 128) {
        prefs += "/DisplayDocTitle true ";
        RequireVersion(1);
    }
    if (ViewerFlags & 256)
        prefs += "/CenterWindow true ";
    if (ViewerFlags & 512)
        prefs += "/FitWindow true ";
    prefs += " >>";
    WriteLine(prefs);
    WriteLine(">>");
    WriteObjEnd();

    // Document information.
    int32_t info = WriteObjBegin(0);
    WriteLine(DocInfoDictionary());
    WriteObjEnd();

    // Cross-reference table: every entry, the free one included, 20 bytes.
    int64_t xref = OutputPos;
    WriteLine("xref\n0 " + num(int64_t(LastObject) + 1) + "\n0000000000 65535 f" + CR);
    for (int32_t i = 1; i <= LastObject; ++i) {
        const std::string *e = i < int32_t(XrefEntries.size()) ? &XrefEntries[i] : nullptr;
        // An object number never written would break the table's fixed
        // width; it is listed as free instead.
        if (e && e->size() == 19)
            WriteLine(*e);
        else
            WriteLine(std::string("0000000000 65535 f") + CR);
    }
    // /Size counts object 0, so it is one more than the highest object number.
    WriteLine("trailer\n<< /Size " + num(int64_t(LastObject) + 1) + " /Info " + num(info)
              + " 0 R /Root " + num(catalog) + " 0 R");
    if (encryptObj)
        WriteLine(EncryptTrailerLine(encryptObj));
    WriteLine(">>\nstartxref\n" + num(xref) + "\n%%EOF");
    // Checked before patching the header, so a failed document is reported rather than patched
    // further.
    reportWriteFailure();

    // Raise the header in place: "%PDF-1.x" and LF are 9 bytes like the
    // line they replace; the minor version is kept to one digit.
    if (RequiredVersion != 0 && FileNumber) {
        // RequiredVersion 1 gives "%PDF-1.4" LF; the cap keeps the line at 9 bytes so nothing
        // after it moves.
        int minor = RequiredVersion + 3;
        if (minor > 9)
            minor = 9;
        std::string head = "%PDF-1." + std::to_string(minor) + "\n";
        // The buffer is flushed before seeking back so earlier data lands in place, and the file
        // is moved back to its end afterwards.
        if (std::fflush(FileNumber) != 0 || std::fseek(FileNumber, 0, SEEK_SET) != 0
            || std::fwrite(head.data(), 1, head.size(), FileNumber) != head.size()
            || std::fseek(FileNumber, 0, SEEK_END) != 0) {
            WriteFailed = true;
            SetError("EndDoc", OutputPath, fileError(errno));
        }
    }

    // The header patch replaces bytes without adding any, so the running position is the file's
    // size.
    OutputSize = OutputPos;
    if (FileNumber) {
        errno = 0;
        bool ok = std::fflush(FileNumber) == 0 && !std::ferror(FileNumber);
        int err = errno;
        // A close failure counts only when the flush succeeded, so the first error's code is the
        // one reported.
        if (std::fclose(FileNumber) != 0 && ok) {
            ok = false;
            err = errno;
        }
        FileNumber = nullptr;
        // An error already recorded is kept, so the report below names the first failure.
        if (!ok && !WriteFailed) {
            WriteFailed = true;
            SetError("EndDoc", OutputPath, fileError(err));
        }
    }
    reportWriteFailure();
}

void Ostrel::OpenDoc()
{
    // Opens the last written file through the platform launcher; a failure carries the launcher's
    // message or "File not found".
    LaunchResult r = Launcher::instance().open(OutputPath);
    if (!r.started)
        throw OstrelError(ostrel_err::FileNotFound,
                          r.error.empty() ? std::string("File not found") : r.error);
}

} // namespace vel
