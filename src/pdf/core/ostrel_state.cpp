// Ostrel members of the instance state: creation and reset (Abort), units
// and coordinates, paper sizes, number texts, the content router, the text
// buffer, Replace and Split, the version requirement and error recording.
#include "pdf/core/ostrel.h"

#include <charconv>
#include <chrono>
#include <cstring>
#include <ctime>
#include <new>
#include <utility>

namespace vel {

namespace {

// These defaults are shared by every Ostrel instance. Abort copies them into the document, so
// setDefaults affects only instances reset after the call.
std::string &defaultAuthor()
{
    static std::string value;
    return value;
}

std::string &defaultPrintDate()
{
    static std::string value;
    return value;
}

// The text of a run-time error number.
const char *errorText(int32_t number)
{
    // Unknown numbers fall back to the generic application-defined text, so Raise always has a
    // description.
    switch (number) {
    case ostrel_err::InvalidCall: return "Invalid procedure call or argument";
    case ostrel_err::Overflow: return "Overflow";
    case ostrel_err::OutOfMemory: return "Out of memory";
    case ostrel_err::SubscriptOutOfRange: return "Subscript out of range";
    case ostrel_err::DivisionByZero: return "Division by zero";
    case ostrel_err::BadFileNameOrNumber: return "Bad file name or number";
    case ostrel_err::FileNotFound: return "File not found";
    case ostrel_err::BadFileMode: return "Bad file mode";
    case ostrel_err::DeviceIOError: return "Device I/O error";
    case ostrel_err::DiskFull: return "Disk full";
    case ostrel_err::PermissionDenied: return "Permission denied";
    case ostrel_err::PathFileAccessError: return "Path/File access error";
    case ostrel_err::PathNotFound: return "Path not found";
    default: return "Application-defined or object-defined error";
    }
}

// "D:" yyyymmddhhmmss "Z+01'00'" of the current local time, the date part
// replaced by a print date "dd/mm/yyyy" when one is set.
std::string creationDate(const std::string &printDate)
{
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    std::string date = std::string("D:") + buf + "Z+01'00'";
    if (!printDate.empty()) {
        // Characters 7 to 10, 4 to 5 and 1 to 2 of "dd/mm/yyyy"; a shorter
        // text gives what it has (a piece past its end is empty).
        auto mid = [&](size_t from, size_t len) {
            return from < printDate.size() ? printDate.substr(from, len) : std::string();
        };
        // substr(10) drops "D:" and the eight date digits, so ymd takes the place of yyyymmdd
        // while the time and suffix stay. A print date "dd/mm/yyyy" yields "D:yyyymmdd", then
        // hhmmss, then "Z+01'00'".
        std::string ymd = mid(6, 4) + mid(3, 2) + mid(0, 2);
        date = date.substr(0, 2) + ymd + date.substr(10);
    }
    return date;
}

} // namespace

void Ostrel::setDefaults(const std::string &author, const std::string &dataVerifica)
{
    defaultAuthor() = author;
    defaultPrintDate() = dataVerifica;
}

Ostrel::Ostrel()
{
    // Pow2 holds 2 to the powers 0 to 16 (1 to 65536), 17 entries.
    for (int i = 0; i <= 16; ++i)
        Pow2[i] = int32_t(1) << i;
    // Abort sets the whole starting state, so the constructor needs no other setup.
    Abort();
}

Ostrel::~Ostrel()
{
    // The output is closed first; then the source file is closed and its pointer cleared, the same
    // steps Abort takes.
    CloseOutput();
    if (SourceFile) {
        std::fclose(SourceFile);
        SourceFile = nullptr;
    }
}

// Resets to a fresh document and gives up anything written so far. The output is closed,
// properties come from the process defaults, counters and resource lists are emptied, the scale
// goes back to points, paper size code 0 is set, and a first bookmark is made from the title.
void Ostrel::Abort()
{
    CloseOutput();
    OutputPath.clear();
    OutputSize = 0;
    OutputPos = 0;
    WriteFailed = false;

    ProtectionOn = false;
    RC4LastKey.clear();

    DocTitle = "(senza titolo)";
    DocSubject.clear();
    DocKeywords.clear();
    DocAuthor = defaultAuthor();
    DocCreator = defaultAuthor();
    DocProducer = defaultAuthor();
    DocCreationDate = creationDate(defaultPrintDate());

    DefaultViewMode = 0;
    PageViewMode = 0;
    MarginLeft = MarginRight = MarginTop = MarginBottom = 0;
    ClipPage = false;
    RequiredVersion = 0;
    PageKids.clear();
    TilingUncolored = InTiling = InObject = InPage = false;
    PageLabels.clear();
    PageAnnots.clear();

    FillColor = "#FFFFFF";
    TextColor = "#000000";
    LineColor = "#000000";
    PosX = PosY = 0;

    CharSpacing = 0;
    WordSpacing = 0;
    HorizScaling = 100;
    FontFamily.clear();
    FontSize = 0;
    LineSpacing = 1;

    ViewerFlags = 0;
    MemoryFactor = 1;
    CompressionMode = 0;
    CompressionQuality = 0;

    ScriptDocOpen.clear();
    ScriptWillClose.clear();
    ScriptWillSave.clear();
    ScriptDidSave.clear();
    ScriptWillPrint.clear();
    ScriptDidPrint.clear();
    ScriptPageOpen.clear();
    ScriptPageClose.clear();
    ScriptGlobal.clear();

    AcroFields.clear();
    AcroCalcOrder.clear();
    FieldCount = 0;
    LastErrNumber = 0;
    GStateCount = 0;
    GStateResources.clear();
    TilingName.clear();
    TilingHeader.clear();
    PatternResources.clear();

    LastObject = 0;
    XrefEntries.clear();
    ObjectCount = 0;
    XObjectResources.clear();
    FontCount = 0;
    FontResources.clear();
    // The current font keeps its name and style, but with the table emptied
    // it no longer points at an entry.
    FontIndex = 0;
    SourceCount = 0;
    if (SourceFile) {
        std::fclose(SourceFile);
        SourceFile = nullptr;
    }
    SourceIndex = 0;
    PageCount = 0;
    ImageCount = 0;
    ImageResources.clear();
    StateDepth = 0;
    DestCount = 0;
    LayerCount = 0;
    TrueTypeFiles.clear();
    TableLevels.clear();

    // SetScale(0, 1) sets one point per unit, and SetPaperSize(0) gives the portrait size 596 by
    // 842.
    SetScale(0, 1);
    SetPaperSize(0);

    // BookmarkCount is zeroed before AddBookmark, so the title bookmark is the entry that
    // SetDocProperty later renames.
    BookmarkCount = 0;
    AddBookmark(DocTitle);
}

void Ostrel::SetScale(int32_t ScaleMode, float UserFactor)
{
    // Codes 0 to 3 mean points, inches (72), millimetres (72/25.4) and centimetres (72/2.54). Code
    // 255 takes UserFactor as given, even 0 or a negative value, and other codes leave the factor
    // unchanged. Stored positions, margins and paper size are kept in points, so a new scale does
    // not move them.
    switch (ScaleMode) {
    case 0: ScaleFactor = 1; break;
    case 1: ScaleFactor = 72; break;
    case 2: ScaleFactor = 72.0f / 25.4f; break;
    case 3: ScaleFactor = 72.0f / 2.54f; break;
    case 255: ScaleFactor = UserFactor; break;
    default: break;
    }
}

void Ostrel::SetPaperSize(int32_t PaperSize, float UserWidth, float UserHeight)
{
    // Portrait sizes by code / 2; odd codes are the landscape form.
    struct Size { float w, h; };
    static const Size iso[] = {{2384, 3371}, {1685, 2384}, {1192, 1685}, {842, 1192}}; // A0..A3
    static const Size others[] = {{596, 842}, {421, 596}, {298, 421}, {210, 298},    // A4..A7
                                  {612, 792}, {792, 1224}, {612, 1008}, {396, 612},  // Letter..
                                  {522, 756}};
    Size s{};
    // User sizes are multiplied by the scale in force now, so SetScale must come first; a later
    // change of scale does not alter them.
    if (PaperSize == 255) {
        PaperWidth = UserWidth * ScaleFactor;
        PaperHeight = UserHeight * ScaleFactor;
        return;
    }
    if (PaperSize >= -8 && PaperSize <= -1) {
        // -8 A0, -7 A0 landscape, ... -2 A3, -1 A3 landscape.
        int k = (PaperSize + 8) / 2;
        // For example, -5 gives k = 1, which is A1 at 1685 by 2384; since -5 + 8 is odd, the sides
        // swap to 2384 by 1685.
        s = iso[k];
        if ((PaperSize + 8) % 2 == 1)
            std::swap(s.w, s.h);
    } else if (PaperSize >= 0 && PaperSize <= 17) {
        // For example, 9 gives index 4, which is 612 by 792; the odd code swaps it to 792 by 612.
        // Codes outside -8..17 that are not 255 keep the current size.
        s = others[PaperSize / 2];
        if (PaperSize % 2 == 1)
            std::swap(s.w, s.h);
    } else {
        return;
    }
    PaperWidth = s.w;
    PaperHeight = s.h;
}

void Ostrel::SetMargins(float Left, float Right, float Top, float Bottom, bool ClipPage)
{
    // Margins are stored in points at the current scale, like the position.
    MarginLeft = Left * ScaleFactor;
    MarginRight = Right * ScaleFactor;
    MarginTop = Top * ScaleFactor;
    MarginBottom = Bottom * ScaleFactor;
    this->ClipPage = ClipPage;
}

void Ostrel::SetXY(float x, float Y)
{
    PosX = x * ScaleFactor;
    PosY = Y * ScaleFactor;
}

float Ostrel::GetX()
{
    // With a zero scale the position cannot be turned back into user units, so the call raises
    // DivisionByZero instead of dividing.
    if (ScaleFactor == 0)
        Raise(ostrel_err::DivisionByZero);
    return PosX / ScaleFactor;
}

float Ostrel::GetY()
{
    if (ScaleFactor == 0)
        Raise(ostrel_err::DivisionByZero);
    return PosY / ScaleFactor;
}

int32_t Ostrel::GetPage()
{
    return PageCount;
}

float Ostrel::GetPageWidth(bool KeepMargins)
{
    if (ScaleFactor == 0)
        Raise(ostrel_err::DivisionByZero);
    float w = PaperWidth;
    if (KeepMargins)
        w -= MarginLeft + MarginRight;
    return w / ScaleFactor;
}

float Ostrel::GetPageHeight(bool KeepMargins)
{
    if (ScaleFactor == 0)
        Raise(ostrel_err::DivisionByZero);
    float h = PaperHeight;
    if (KeepMargins)
        h -= MarginTop + MarginBottom;
    return h / ScaleFactor;
}

void Ostrel::SetMemoryUsage(int16_t Value)
{
    // A negative value raises Overflow, while 0 and values above 10 are ignored and MemoryFactor
    // keeps its value.
    if (Value < 0)
        Raise(ostrel_err::Overflow);
    // 0 would leave the first table without room for its first entry:
    // refused like a value above 10.
    if (Value >= 1 && Value <= 10)
        MemoryFactor = Value;
}

int32_t Ostrel::ErrNumber()
{
    return LastErrNumber;
}

std::string Ostrel::ErrSource()
{
    return LastErrSource;
}

std::string Ostrel::ErrDescription()
{
    return LastErrDescription;
}

std::string Ostrel::Version()
{
    return "2.4.8";
}

int64_t Ostrel::FileSize()
{
    // While FileNumber is set this is the current write position; otherwise it is the recorded
    // OutputSize.
    if (FileNumber)
        return OutputPos;
    return OutputSize;
}

// ---- numbers -------------------------------------------------------------

void Ostrel::RoundValue(float Value, float &Result)
{
    // v x 1000 + 0.5 in single precision, fraction cut off, times 0.001.
    // The products are taken in double and stored in single precision, as an
    // extended-precision intermediate would give them: 2.0005 becomes 2.001.
    float a = Value < 0 ? -Value : Value;
    // For example, 2.0005 gives 2000.5 + 0.5 = 2001, truncated to 2001, times 0.001 = 2.001.
    // Rounding works on the absolute value, so halves go away from zero and -2.0005 gives -2.001.
    float scaled = static_cast<float>(double(a) * 1000.0 + 0.5);
    float whole = std::trunc(scaled);
    float r = static_cast<float>(double(whole) * 0.001);
    Result = Value < 0 ? -r : r;
}

std::string Ostrel::NumberToText(float Value)
{
    float r;
    RoundValue(Value, r);
    if (!std::isfinite(r))
        return "0";
    if (r == 0)
        return "0"; // also -0
    // Seven significant digits in fixed notation; a value of a million or
    // more has no decimals left.
    double d = r;
    double mag = std::fabs(d);
    // For example, 1234.568 has 4 integer digits and gets 3 decimals, "1234.568". The value 1.5
    // gets 6 decimals, "1.500000", which is trimmed below to "1.5".
    int intDigits = mag >= 1 ? int(std::floor(std::log10(mag))) + 1 : 1;
    int decimals = 7 - intDigits;
    if (decimals < 0)
        decimals = 0;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, decimals);
    std::string s(buf, res.ptr);
    // Rounding to seven digits can carry into one more integer digit
    // (9999999.5); the text is then still right, only longer.
    if (s.find('.') != std::string::npos) {
        // Zeros are trimmed only after a decimal point, so an integer such as "1000" keeps its
        // zeros.
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    if (s == "-0" || s.empty())
        return "0";
    return s;
}

void Ostrel::UnitsToText(float Value, std::string &Text)
{
    // The text is in points: Value times ScaleFactor, rounded to three decimals. For example, 1
    // inch at scale 72 gives "72".
    Text = NumberToText(Value * ScaleFactor);
}

std::string Ostrel::UnitsToText(float Value)
{
    return NumberToText(Value * ScaleFactor);
}

std::string Ostrel::PdfBoolean(bool Value)
{
    return Value ? "true" : "false";
}

// ---- content and buffers -------------------------------------------------

void Ostrel::PutContent(std::string_view Line)
{
    // An open object takes the line before a page, and a page in tiling mode sends it to the
    // tiling. Outside all three the line is dropped.
    StrBuffer *target = nullptr;
    if (InObject)
        target = &ObjectContent;
    else if (InPage && !InTiling)
        target = &PageContent;
    else if (InTiling)
        target = &TilingContent;
    if (!target)
        return;
    // A CR byte goes before every line, so lines stay apart and each buffer starts with a CR.
    BufAppendByte(*target, 13);
    BufAppend(*target, Line);
}

void Ostrel::BufAppend(StrBuffer &Buf, std::string_view Text)
{
    // For example, from capacity 0 and position 0, 10 bytes set the capacity to 10. Then 5 more
    // bytes need 15, and the capacity becomes 25. Text is resized to Capacity, so the bytes past
    // Position are unused filler.
    int64_t need = Buf.Position + int64_t(Text.size());
    if (need > Buf.Capacity) {
        // Grow by the need, so that the buffer at least doubles.
        Buf.Capacity += need;
        Buf.Text.resize(static_cast<size_t>(Buf.Capacity));
    }
    if (!Text.empty())
        std::memcpy(Buf.Text.data() + Buf.Position, Text.data(), Text.size());
    Buf.Position += int64_t(Text.size());
}

void Ostrel::BufAppendByte(StrBuffer &Buf, uint8_t Value)
{
    char c = static_cast<char>(Value);
    BufAppend(Buf, std::string_view(&c, 1));
}

void Ostrel::BufReset(StrBuffer &Buf)
{
    // Empties the text and zeroes both counters, so the next append grows from zero.
    Buf.Text.clear();
    Buf.Capacity = 0;
    Buf.Position = 0;
}

std::string Ostrel::BufText(const StrBuffer &Buf)
{
    // Only the first Position bytes are content; the rest is spare capacity.
    return Buf.Text.substr(0, static_cast<size_t>(Buf.Position));
}

// ---- texts ---------------------------------------------------------------

std::string Ostrel::Replace(const std::string &Text, const std::string &Find,
                            const std::string &Repl, int32_t Start, int32_t Count)
{
    // An empty Find would match at every position, so the text comes back unchanged.
    if (Find.empty())
        return Text;
    if (Start < 1)
        Start = 1;
    std::string out;
    out.reserve(Text.size());
    // Start is 1-based, and the text before it is copied untouched. A Start beyond the length plus
    // one returns Text unchanged, and a Count of 0 or below replaces nothing. For example,
    // ("aXbXc", "X", "-", 3, 1) gives "aXb-c".
    size_t pos = static_cast<size_t>(Start - 1);
    if (pos > Text.size())
        return Text;
    out.append(Text, 0, pos);
    int32_t done = 0;
    while (done < Count) {
        size_t hit = Text.find(Find, pos);
        if (hit == std::string::npos)
            break;
        out.append(Text, pos, hit - pos);
        out += Repl;
        pos = hit + Find.size();
        ++done;
    }
    out.append(Text, pos, std::string::npos);
    return out;
}

void Ostrel::Split(const std::string &Text, std::vector<std::string> &Parts,
                   const std::string &Delimiter)
{
    Parts.clear();
    // An empty text or an empty delimiter gives one part, the text itself, so Parts is never
    // empty.
    if (Text.empty() || Delimiter.empty()) {
        Parts.push_back(Text);
        return;
    }
    size_t pos = 0;
    for (;;) {
        // Adjacent delimiters and delimiters at either end give empty parts: "a;;b;" with ";"
        // gives "a", "", "b", "".
        size_t hit = Text.find(Delimiter, pos);
        if (hit == std::string::npos) {
            Parts.push_back(Text.substr(pos));
            break;
        }
        Parts.push_back(Text.substr(pos, hit - pos));
        pos = hit + Delimiter.size();
    }
}

void Ostrel::RequireVersion(int32_t Minor)
{
    // Keeps the highest minor version requested, so lower requests change nothing; Abort sets it
    // back to 0.
    if (Minor > RequiredVersion)
        RequiredVersion = Minor;
}

// ---- errors --------------------------------------------------------------

void Ostrel::Raise(int32_t Number)
{
    // Raise always throws, and callers such as GetX go on to divide on the understanding that it
    // never returns.
    throw OstrelError(Number, errorText(Number));
}

void Ostrel::SetError(const std::string &ProcName, const std::string &Extra,
                      const std::exception &Err)
{
    // An OstrelError keeps its own number, bad_alloc maps to OutOfMemory, and any other exception
    // maps to InvalidCall. The description is always what(), followed by " - " and Extra when
    // Extra is not empty.
    int32_t number = ostrel_err::InvalidCall;
    std::string description = Err.what();
    if (auto *e = dynamic_cast<const OstrelError *>(&Err))
        number = e->number();
    else if (dynamic_cast<const std::bad_alloc *>(&Err))
        number = ostrel_err::OutOfMemory;
    if (!Extra.empty())
        description += " - " + Extra;
    LastErrNumber = number;
    LastErrSource = "Ostrel." + ProcName;
    LastErrDescription = description;
}

} // namespace vel
