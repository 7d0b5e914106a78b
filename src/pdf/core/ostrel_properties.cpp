// Ostrel members that describe the document: information entries, the XMP
// metadata packet, viewer preferences, page rotation and transitions, page
// labels and document and page scripts. They only store values; EndPage and
// EndDoc write them.
#include "pdf/core/ostrel.h"

#include "pdf/core/codec/textstring.h"
#include "platform/cp1252.h"

namespace vel {

// Returns cp1252 bytes when every code point of the UTF-8 input has a cp1252 byte; otherwise it
// returns the whole text as a UTF-16 text string from encodeUtf16TextString. The choice is made
// once for the whole property, never per character.
std::string Ostrel::PropertyText(std::string_view utf8)
{
    std::u32string text;
    std::string bytes;
    bool fits = true;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        // decodeUtf8 gives the length of the sequence at i, or 0 for a byte that starts none; the
        // loop then steps one byte, so it always moves forward.
        std::size_t n = cp1252::decodeUtf8(utf8, i, cp);
        if (n == 0) {
            cp = 0xFFFD; // a byte of no UTF-8 sequence
            n = 1;
        }
        i += n;
        text += cp;
        const int b = cp1252::fromUnicode(cp);
        // Once one code point has no cp1252 byte, fits stays false and bytes stops growing, but
        // text keeps every code point for the UTF-16 form.
        fits = fits && b >= 0;
        if (fits)
            bytes += static_cast<char>(b);
    }
    // "þÿ" first would read as the byte-order mark of a UTF-16 text.
    if (fits && !(bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF'))
        return bytes;
    return pdf::encodeUtf16TextString(text);
}

// Title, author, creator, producer, subject and keywords go through PdfTextString, but the
// creation date goes through PdfString. Entries are separated by CR, and an empty value is still
// written as an entry.
std::string Ostrel::DocInfoDictionary()
{
    const char CR = '\r';
    return std::string("<<") + CR + "/Title " + PdfTextString(DocTitle) + CR + "/Author "
           + PdfTextString(DocAuthor) + CR + "/Creator " + PdfTextString(DocCreator) + CR
           + "/Producer " + PdfTextString(DocProducer) + CR + "/CreationDate "
           + PdfString(DocCreationDate) + CR + "/Subject " + PdfTextString(DocSubject) + CR
           + "/Keywords " + PdfTextString(DocKeywords) + CR + ">>";
}

// Title, subject and keywords are always replaced, so an empty argument clears them. Author,
// creator and producer change only for a non-empty argument and otherwise keep the value from
// Abort or an earlier call.
void Ostrel::SetDocProperty(const std::string &DocTitle, const std::string &DocSubject,
                            const std::string &DocAuthor, const std::string &DocCreator,
                            const std::string &DocProducer, const std::string &DocKeywords)
{
    this->DocTitle = DocTitle;
    // Abort adds a bookmark from the title, and entry 1 is renamed here to follow the new title;
    // the size check guards the index.
    if (BookmarkCount >= 1 && Bookmarks.size() > 1)
        Bookmarks[1].Title = DocTitle;
    this->DocSubject = DocSubject;
    this->DocKeywords = DocKeywords;
    if (!DocAuthor.empty())
        this->DocAuthor = DocAuthor;
    if (!DocCreator.empty())
        this->DocCreator = DocCreator;
    if (!DocProducer.empty())
        this->DocProducer = DocProducer;
}

void Ostrel::SetViewerPreferences(int32_t Mode)
{
    ViewerFlags = Mode;
}

void Ostrel::SetPageView(int32_t ViewMode)
{
    // Inside a page the mode belongs to that page (PageViewMode); outside one it becomes
    // DefaultViewMode.
    if (InPage)
        PageViewMode = ViewMode;
    else
        DefaultViewMode = ViewMode;
}

void Ostrel::SetPageTransition(int32_t Transition, float ShowTime, float TransTime)
{
    static const char *const styles[] = {
        "",
        "/S /Split /Dm /H /M /I >> ",
        "/S /Split /Dm /V /M /I >> ",
        "/S /Split /Dm /H /M /O >> ",
        "/S /Split /Dm /V /M /O >> ",
        "/S /Wipe /Di 180 >> ",
        "/S /Wipe /Di 0 >> ",
        "/S /Wipe /Di 270 >> ",
        "/S /Wipe /Di 90 >> ",
        "/S /Box /M /I >> ",
        "/S /Box /M /O >> ",
        "/S /Blinds /Dm /H >> ",
        "/S /Blinds /Dm /V >> ",
        "/S /Dissolve >> ",
        "/S /Glitter /Di 0 >> ",
        "/S /Glitter /Di 270 >> ",
        "/S /Glitter /Di 315 >> ",
        "/S /R >> ",
    };
    // A code without a style (0, or out of range) gives no transition: a
    // dictionary head without its style would leave the page unclosed.
    std::string dict;
    // For example, Transition 5 with TransTime 1.5 gives "<< /Type /Trans /D 1.5 /S /Wipe /Di 180
    // >> ". TransTime goes through NumberToText, not UnitsToText, so the scale never changes it.
    if (Transition >= 1 && Transition <= 17)
        dict = "<< /Type /Trans /D " + NumberToText(TransTime) + " " + styles[Transition];
    // ShowTime is stored even when dict is empty, so a display time can be set without any
    // transition.
    if (InPage) {
        PageTransition = dict;
        PageDuration = ShowTime;
    } else {
        DefaultTransition = dict;
        DefaultDuration = ShowTime;
    }
}

void Ostrel::SetLabel(int32_t PageLabel, const std::string &LabelPrefix, int16_t FirstValue)
{
    static const char *const styles[] = {"", " /S /D", " /S /R", " /S /r", " /S /A", " /S /a"};
    // Codes 1 to 5 pick decimal, upper and lower Roman, and upper and lower letters; any other
    // code adds no record.
    if (PageLabel < 1 || PageLabel > 5)
        return;
    PageLabelRecord r;
    // Zero-based: inside a page the label starts at the current page (PageCount - 1), and outside
    // one it starts at index PageCount. Records are appended in call order, so a second call for
    // the same page adds a second record.
    r.PageIndex = InPage ? PageCount - 1 : PageCount;
    r.Style = styles[PageLabel];
    r.Prefix = LabelPrefix;
    r.FirstValue = FirstValue;
    PageLabels.push_back(std::move(r));
}

void Ostrel::OnDocEvent(int32_t EventType, const std::string &Script, bool ResetScript)
{
    std::string *member = nullptr;
    switch (EventType) {
    case 0: member = &ScriptPageOpen; break;
    case 1: member = &ScriptPageClose; break;
    case 2: member = &ScriptDocOpen; break;
    case 3: member = &ScriptWillClose; break;
    case 4: member = &ScriptWillPrint; break;
    case 5: member = &ScriptWillSave; break;
    case 6: member = &ScriptDidPrint; break;
    case 7: member = &ScriptDidSave; break;
    case 8: member = &ScriptGlobal; break;
    default: return;
    }
    // Without ResetScript the text is appended directly to what the event already holds, with
    // nothing between the two parts.
    if (ResetScript)
        *member = Script;
    else
        *member += Script;
    // Events 3 to 7 raise the required version to 1; page events, document open and the global
    // script leave it as it is.
    if (EventType >= 3 && EventType <= 7)
        RequireVersion(1);
}

namespace {

// A property as XML character data in UTF-8: the reserved characters
// become entities, and the control characters XML cannot carry are dropped.
// The property is cp1252 bytes, or a UTF-16BE text string (FE FF first).
std::string xmlText(const std::string &value)
{
    std::string escaped;
    escaped.reserve(value.size());
    const auto put = [&](char32_t cp) {
        switch (cp) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default:
            // Tab, LF and CR are kept; every other code below 32 is dropped.
            if (cp < 32 && cp != 9 && cp != 10 && cp != 13)
                break;
            cp1252::appendUtf8(escaped, cp);
            break;
        }
    };
    // UTF-16BE path: byte pairs after the mark are read as code units. A trailing odd byte is
    // skipped, because the loop needs i + 1 inside the text.
    if (value.size() >= 2 && value[0] == '\xFE' && value[1] == '\xFF') {
        const auto unit = [&](std::size_t i) {
            return char32_t(static_cast<unsigned char>(value[i]) << 8 | static_cast<unsigned char>(value[i + 1]));
        };
        for (std::size_t i = 2; i + 1 < value.size(); i += 2) {
            char32_t cp = unit(i);
            // A high surrogate followed by a low one becomes one code point: D83D DE00 gives
            // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and i then skips the second unit.
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < value.size() && unit(i + 2) >= 0xDC00 &&
                unit(i + 2) <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
                i += 2;
            } else if (cp >= 0xD800 && cp <= 0xDFFF) {
                cp = 0xFFFD;
            }
            put(cp);
        }
        return escaped;
    }
    for (char c : value)
        put(cp1252::toUnicode(static_cast<unsigned char>(c)));
    return escaped;
}

} // namespace

std::string Ostrel::BuildXmpMetadata()
{
    const std::string rdfNs = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
    const std::string ixNs = "http://ns.adobe.com/iX/1.0/";
    const std::string pdfNs = "http://ns.adobe.com/pdf/1.3/";
    const std::string xapNs = "http://ns.adobe.com/xap/1.0/";
    const std::string dcNs = "http://purl.org/dc/elements/1.1/";
    // Each property is escaped once and reused wherever it appears; the one creation date fills
    // the creation, modification and metadata dates alike.
    const std::string producer = xmlText(DocProducer);
    const std::string author = xmlText(DocAuthor);
    const std::string creator = xmlText(DocCreator);
    const std::string date = xmlText(DocCreationDate);
    const std::string title = xmlText(DocTitle);
    const std::string subject = xmlText(DocSubject);
    const std::string keywords = xmlText(DocKeywords);

    const char CR = '\r';
    std::string body;
    auto line = [&](const std::string &l) {
        body += l;
        body += CR;
    };
    line("<rdf:RDF xmlns:rdf='" + rdfNs + "' xmlns:iX='" + ixNs + "'>");
    line(" <rdf:Description about='' xmlns='" + pdfNs + "' xmlns:pdf='" + pdfNs + "'>");
    line("  <pdf:Producer>" + producer + "</pdf:Producer>");
    line("  <pdf:Author>" + author + "</pdf:Author>");
    line("  <pdf:Creator>" + creator + "</pdf:Creator>");
    line("  <pdf:ModDate>" + date + "</pdf:ModDate>");
    line("  <pdf:Title>" + title + "</pdf:Title>");
    line("  <pdf:CreationDate>" + date + "</pdf:CreationDate>");
    line("  <pdf:Subject>" + subject + "</pdf:Subject>");
    line("  <pdf:Keywords>" + keywords + "</pdf:Keywords>");
    line(" </rdf:Description>");
    line(" <rdf:Description about='' xmlns='" + xapNs + "' xmlns:xap='" + xapNs + "'>");
    line("  <xap:Author>" + author + "</xap:Author>");
    line("  <xap:ModifyDate>" + date + "</xap:ModifyDate>");
    line("  <xap:Title>");
    line("   <rdf:Alt>");
    line("  <rdf:li xml:lang='x-default'>" + title + "</rdf:li>");
    line("   </rdf:Alt>");
    line("  </xap:Title>");
    line("  <xap:CreateDate>" + date + "</xap:CreateDate>");
    line("  <xap:Description>");
    line("   <rdf:Alt>");
    line("  <rdf:li xml:lang='x-default'>" + subject + "</rdf:li>");
    line("   </rdf:Alt>");
    line("  </xap:Description>");
    line("  <xap:MetadataDate>" + date + "</xap:MetadataDate>");
    line(" </rdf:Description>");
    line(" <rdf:Description about='' xmlns='" + dcNs + "' xmlns:dc='" + dcNs + "'>");
    line("  <dc:creator>" + creator + "</dc:creator>");
    line("  <dc:title>" + title + "</dc:title>");
    line("  <dc:description>" + subject + "</dc:description>");
    line(" </rdf:Description>");
    line("</rdf:RDF>");
    body += "<?xpacket end='r'?>";

    // The count is the packet's whole length in bytes, its own digits
    // included (for the usual four-digit count: the body's length + 64).
    const std::string head = "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d' bytes='";
    const std::string headEnd = "'?>";
    // fixed counts every byte except the digits of the count itself: the head, "'?>", the CR and
    // the body.
    size_t fixed = head.size() + headEnd.size() + 1 + body.size();
    size_t digits = 1;
    size_t n = fixed + digits;
    // The count includes its own digits, and they can add a digit to it. With fixed 996 the loop
    // settles at 3 digits and gives 999. With fixed 997, 3 digits give 1000, a 4-digit number, so
    // it tries 4 digits and ends at 1001.
    while (std::to_string(n).size() != digits) {
        ++digits;
        n = fixed + digits;
    }
    return head + std::to_string(n) + headEnd + CR + body;
}

} // namespace vel
