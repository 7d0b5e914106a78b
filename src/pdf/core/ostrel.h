#pragma once
// Ostrel, the PDF writer: one class with one instance state, its members
// implemented across the ostrel*.cpp files of pdf/core and pdf/resources.
//
// Conventions shared by every file of the class:
// - Byte strings (texts, stream data, keys) are std::string of cp1252 bytes,
//   one char per byte. A document property may instead be a UTF-16BE text
//   string that opens with the bytes FE FF (PropertyText).
// - Every number that goes into the file is written by NumberToText or
//   UnitsToText (single precision, "." whatever the locale).
// - Tables are std::vector used from index 1 to their count member; index 0
//   is never used and the room of a table is size() - 1. They grow only
//   through GrowTable, the writer's growth rule.
// - A run-time error that reaches the caller is an OstrelError carrying the
//   classic run-time error number (6 overflow, 9 subscript out of range,
//   52 bad file name or number, ...). The members that trap their errors
//   record them through SetError and go on.
// - Content lines reach the open form object, page or tiling pattern through
//   PutContent, which puts a CR before each line.
//
// The header is divided into one region per area; each area declares its own
// record types, state and members inside its region only.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/resources/reader/pdfreader.h" // source records of the [import] region

namespace vel {

// Run-time error numbers used by the writer.
namespace ostrel_err {
constexpr int32_t InvalidCall = 5;        // invalid procedure call or argument
constexpr int32_t Overflow = 6;
constexpr int32_t OutOfMemory = 7;
constexpr int32_t SubscriptOutOfRange = 9;
constexpr int32_t DivisionByZero = 11;
constexpr int32_t BadFileNameOrNumber = 52;
constexpr int32_t FileNotFound = 53;
constexpr int32_t BadFileMode = 54;
constexpr int32_t DeviceIOError = 57;
constexpr int32_t BadRecordLength = 59;
constexpr int32_t DiskFull = 61;
constexpr int32_t InputPastEndOfFile = 62;
constexpr int32_t PermissionDenied = 70;
constexpr int32_t PathFileAccessError = 75;
constexpr int32_t PathNotFound = 76;
} // namespace ostrel_err

// A run-time error of the writer. source() is empty until a member that
// records errors names itself ("Ostrel.BeginDoc").
class OstrelError : public std::runtime_error {
public:
    OstrelError(int32_t number, const std::string &description, std::string source = {})
        : std::runtime_error(description), number_(number), source_(std::move(source)) {}
    int32_t number() const { return number_; }
    const std::string &source() const { return source_; }

private:
    int32_t number_;
    std::string source_;
};

class Ostrel {
public:
    Ostrel();
    ~Ostrel();                       // closes an open output file
    Ostrel(const Ostrel &) = delete;
    Ostrel &operator=(const Ostrel &) = delete;

    // Values that the program sets once: the agency name (default author,
    // creator and producer, as PropertyText gives it) and the print date
    // "dd/mm/yyyy" that replaces the date part of the creation date. Read by
    // Abort.
    static void setDefaults(const std::string &author, const std::string &dataVerifica);

    // A document property (title, author, ...) from a UTF-8 text, in the
    // bytes the property members take: Windows-1252 when every character
    // has a byte there, else a UTF-16BE text string opening with the bytes
    // FE FF, which the information entries and the metadata packet carry
    // letter for letter.
    static std::string PropertyText(std::string_view utf8);

    // Tests reach private members through the struct of this name defined in
    // tests/pdf/support/ostrel_access.h (one definition per test program).
    friend struct OstrelTestAccess;

    // ---- [core] document, pages, output, properties, fonts, text ----
public:
    // Reset and units
    void Abort();
    void SetScale(int32_t ScaleMode, float UserFactor = 1);
    void SetPaperSize(int32_t PaperSize, float UserWidth = 0, float UserHeight = 0);
    void SetMargins(float Left = 0, float Right = 0, float Top = 0, float Bottom = 0,
                    bool ClipPage = true);
    void SetXY(float x, float Y);
    float GetX();
    float GetY();
    int32_t GetPage();
    float GetPageWidth(bool KeepMargins = false);
    float GetPageHeight(bool KeepMargins = false);
    void SetMemoryUsage(int16_t Value);
    int32_t ErrNumber();
    std::string ErrSource();
    std::string ErrDescription();
    std::string Version();
    int64_t FileSize();

    // Document file
    // strFileName is a path of the file system (UTF-8); empty: a generated
    // name "~<hex>.pdf" in the current folder.
    std::string BeginDoc(const std::string &strFileName = {});
    int32_t BeginPage();
    void EndPage();
    void EndDoc();
    void OpenDoc();

    // Properties, metadata, viewer settings
    void SetDocProperty(const std::string &DocTitle = {}, const std::string &DocSubject = {},
                        const std::string &DocAuthor = {}, const std::string &DocCreator = {},
                        const std::string &DocProducer = {}, const std::string &DocKeywords = {});
    void SetViewerPreferences(int32_t Mode);
    void SetPageView(int32_t ViewMode);
    void SetPageTransition(int32_t Transition, float ShowTime = 1, float TransTime = 1);
    void SetLabel(int32_t PageLabel, const std::string &LabelPrefix = {}, int16_t FirstValue = -1);
    void OnDocEvent(int32_t EventType, const std::string &Script, bool ResetScript = false);
    // The document information dictionary and the XMP metadata packet (UTF-8)
    // of the properties as they stand, as EndDoc writes them: for a PDF that
    // another painter writes, to carry the same properties. Without
    // protection.
    std::string DocInfoDictionary();
    std::string DocXmpMetadata() { return BuildXmpMetadata(); }

    // Standard fonts
    void SetFont(const std::string &FontFamily, float Size = 0, int32_t Style = 0,
                 int32_t Encoding = 0);
    void SetFontSize(float Points);
    float TextHeight();
    float TextLength(const std::string &Phrase);

    // Text output
    void DrawText(float x, float Y, const std::string &Text, int32_t Align = 1);
    std::string DrawTextBox(float x, float Y, float Width, float Height, const std::string &Text,
                            float Indentation = 0, int32_t Align = 9, int32_t Options = 1);
    void WriteText(const std::string &Text, int32_t TextStyle = 0, float PercenteSize = 66);
    void WriteTextLn(const std::string &Text);
    void SetCharSpacing(float w);
    void SetWordSpacing(float w);
    void SetTextHorizontalScaling(float Percent);
    void SetTextLineSpacing(float Value);
    void SetTextMode(int32_t Mode);

    // A number as the file writes it: rounded half away from zero to three
    // decimals in single precision, shortest form, "." as separator.
    static std::string NumberToText(float Value);

private:
    // Growable text buffer: Text is longer than its content, which is
    // everything before Position.
    struct StrBuffer {
        std::string Text;
        int64_t Capacity = 0;
        int64_t Position = 0;
    };

    // One entry of the font table.
    struct FontRecord {
        std::string Key;                 // upper-case resource name ("MAC" in front for MacRoman)
        bool IsTrueType = false;
        std::string BaseFont;
        std::array<int16_t, 256> Widths{}; // thousandths of the font size
        int16_t Height = 0;              // ascent + |descent|, thousandths
        int32_t Descent = 0;             // negative, thousandths
        int32_t Encoding = 0;            // 0 WinAnsi, 1 MacRoman
    };

    // One page-label range.
    struct PageLabelRecord {
        int32_t PageIndex = 0;           // from 0
        std::string Style;               // " /S /D" ...
        std::string Prefix;
        int32_t FirstValue = -1;
    };

    // Services shared by every area
    void PutContent(std::string_view Line);
    static void BufAppend(StrBuffer &Buf, std::string_view Text);
    static void BufAppendByte(StrBuffer &Buf, uint8_t Value);
    static void BufReset(StrBuffer &Buf);
    static std::string BufText(const StrBuffer &Buf);
    static void RoundValue(float Value, float &Result);
    void UnitsToText(float Value, std::string &Text);
    std::string UnitsToText(float Value);
    static std::string PdfBoolean(bool Value);
    static std::string Replace(const std::string &Text, const std::string &Find,
                               const std::string &Repl, int32_t Start = 1,
                               int32_t Count = 2147483647);
    static void Split(const std::string &Text, std::vector<std::string> &Parts,
                      const std::string &Delimiter);
    void RequireVersion(int32_t Minor);
    // Records the error being handled: source "Ostrel." + ProcName, and the
    // description followed by " - " and Extra when Extra is not empty.
    void SetError(const std::string &ProcName, const std::string &Extra, const std::exception &Err);
    [[noreturn]] static void Raise(int32_t Number);
    // The growth rule of every table: makes room for entry n (index 0 unused).
    template <class T> void GrowTable(std::vector<T> &Table, int32_t n);

    // File writing primitives.
    // WriteLine writes Text and LF. With no output file it raises error 52;
    // a failed write is recorded, ends all further writing, and EndDoc
    // raises it.
    void WriteLine(std::string_view Text);
    // Begins object ObjNum (0: the next free number), records its
    // cross-reference entry and returns the number used.
    int32_t WriteObjBegin(int32_t ObjNum = 0);
    void WriteObjEnd();
    // Ends the open stream dictionary and writes Data (changed in place by
    // the filters and the cipher) with the key of ObjNum (0: CurrentObject);
    // Filter names what the caller already applied, Length1 0 for none.
    void WriteStream(std::string &Data, int32_t ObjNum, const std::string &Filter, int32_t Length1);
    int32_t WriteStreamObject(const std::string &Text);
    // Text as a literal string "(...)", enciphered while ProtectionOn.
    std::string PdfString(const std::string &Text);
    // A text string a reader shows (information entries, titles, contents,
    // values, labels): the cp1252 text in PDFDocEncoding, or in UTF-16BE
    // with its byte-order mark when some character has no code there; a
    // text that is already a UTF-16BE text string (FE FF first, as
    // PropertyText gives it) as it stands; then as PdfString, so the cipher
    // applies to the encoded bytes.
    std::string PdfTextString(const std::string &Text);
    static std::string EscapeString(const std::string &Text);
    void CloseOutput();

    // Properties
    std::string BuildXmpMetadata();

    // Fonts
    int32_t WriteFont(const std::string &ResourceName, std::string FontFile, int32_t Length1,
                      const std::string &Descriptor);
    void LoadArialMetrics(int32_t Style);
    void LoadCourierMetrics(int32_t Style);
    void LoadTimesMetrics(int32_t Style);
    void LoadSymbolMetrics();
    void LoadZapfDingbatsMetrics();

    // Text
    void PutTextLine(float X, float Y, float Width, const std::string &Text, float Extra,
                     int32_t Flags, bool NewLine);

    // State: output file
    std::FILE *FileNumber = nullptr;     // the open output file, nullptr = none
    std::string OutputPath;
    int64_t OutputSize = 0;              // length of the file EndDoc closed
    int64_t OutputPos = 0;               // bytes written to the open file
    bool WriteFailed = false;            // a write failed: nothing more is written, EndDoc raises

    // State: document properties
    std::string DocTitle = "(senza titolo)";
    std::string DocSubject;
    std::string DocKeywords;
    std::string DocAuthor;
    std::string DocCreator;
    std::string DocProducer;
    std::string DocCreationDate;

    // State: page size, units, view, margins
    float PaperWidth = 596;
    float PaperHeight = 842;
    float ScaleFactor = 1;
    int32_t DefaultViewMode = 0;
    int32_t PageViewMode = 0;
    float MarginLeft = 0;
    float MarginRight = 0;
    float MarginTop = 0;
    float MarginBottom = 0;
    bool ClipPage = false;

    int32_t RequiredVersion = 0;
    std::string PageKids;
    bool InPage = false;
    std::vector<PageLabelRecord> PageLabels;
    std::string PageAnnots;

    // State: position and text
    float PosX = 0;
    float PosY = 0;
    float CharSpacing = 0;
    float WordSpacing = 0;
    float HorizScaling = 100;
    std::string FontFamily;
    int32_t FontStyle = 0;
    float FontSize = 0;
    std::string FontResource;
    int32_t FontIndex = 0;
    float LineSpacing = 1;

    int32_t ViewerFlags = 0;
    int32_t MemoryFactor = 1;            // 1 to 10

    // State: scripts and transitions
    std::string ScriptDocOpen, ScriptWillClose, ScriptWillSave, ScriptDidSave;
    std::string ScriptWillPrint, ScriptDidPrint, ScriptPageOpen, ScriptPageClose, ScriptGlobal;
    std::string DefaultTransition;
    std::string PageTransition;
    float DefaultDuration = 0;
    float PageDuration = 0;

    // State: errors
    int32_t LastErrNumber = 0;
    std::string LastErrSource;
    std::string LastErrDescription;

    // State: content buffers
    StrBuffer PageContent;
    StrBuffer ObjectContent;
    StrBuffer TilingContent;

    // State: objects and pages
    int32_t LastObject = 0;
    std::vector<std::string> XrefEntries;   // 19 characters each, by object number
    int32_t CurrentObject = 0;
    std::vector<int32_t> PageObjects;
    int32_t PageCount = 0;

    // State: fonts
    int32_t FontCount = 0;
    std::vector<FontRecord> Fonts;
    std::string FontResources;

    std::array<int32_t, 17> Pow2{};          // 2^0 .. 2^16

    // ---- [graphics] colours, paths, shapes, graphics state ----
    // The graphics tests reach the colour parser and the state stack
    // through this struct (tests/pdf/core/test_paths_access.h).
    friend struct OstrelGraphicsTestAccess;

public:
    // Called by the core (BeginPage, the text writer).
    void SetColorFill(const std::string &Color);
    void SetColorLine(const std::string &Color);
    void SetColorText(const std::string &Color);

    // Drawing. Coordinates and lengths are in user units, y downward from the
    // top left corner inside the margins. Options: 1 do not stroke, 2 close
    // the path, 4 fill (even-odd rule), 128 also clip.
    void MoveTo(float x, float Y);
    void DrawLine(float X1, float Y1, float X2, float Y2, int32_t Options = 0);
    void DrawLineTo(float x, float Y, int32_t Options = 0);
    void DrawPolyline(const std::vector<float> &Points, int32_t Options = 0);
    void DrawPolygon(float x, float Y, float Ray, int16_t Sides, int32_t Options = 0);
    void DrawRect(float x, float Y, float xDim, float YDim, int32_t Options = 0, float Ray = 0,
                  int32_t RoundedCorner = 15);
    void DrawEllipse(float x, float Y, float XRay, float YRay, int32_t Options = 0);
    void DrawCircle(float x, float Y, float Ray, int32_t Options = 0);
    void DrawArc(float x, float Y, float Ray, float StartAngle = 0, float EndAngle = 360,
                 float Ratio = 1, bool Pie = false, int16_t Quality = 1, int32_t Options = 0);
    void DrawCurve(int16_t CurveType, float X1, float Y1, float X2, float Y2, float X3 = 0,
                   float Y3 = 0, int32_t Options = 0);

    // Graphics state
    void SetLineWidth(float Width);
    void SetLineStyle(int32_t Style, float MiterLimit = 0);
    void SetDash(const std::string &Pattern = {}, float Phase = 0);
    void SetAlpha(int16_t Value);
    void AxisRotation(float Angle);
    void AxisScaling(float ScaleX, float ScaleY);
    void AxisSkewing(float AngleX, float AngleY);
    void AxisTranslation(float TranslateX, float TranslateY);
    void BeginSpace(float NewX = 0, float NewY = 0, float ScaleX = 1, float ScaleY = 1,
                    float Angle = 0);
    void EndSpace();

private:
    // One saved drawing state.
    struct GraphicState {
        float Scale = 0;
        float PosX = 0;
        float PosY = 0;
        std::string FillColor, FillPatternColor;
        std::string LineColor, LinePatternColor;
        std::string TextColor, TextPatternColor;
        std::string FontFamily;
        int32_t FontStyle = 0;
        float FontSize = 0;
        float LineWidth = 0;
    };

    // Used by the core and by the bookmark, field, note and image members.
    void ParseColor(std::string &Color, std::string &BaseColor);
    std::string ColorToRGB(const std::string &Color);
    void ColorComponent(uint8_t Value, std::string &Text);
    // Writes the painting operator of the drawing option bits.
    void PaintPath(int32_t Options);
    // Rectangle of the last drawn item, points, y upward, margins not counted.
    void SetLastRect(float X1, float Y1, float X2, float Y2);
    // The writer's own stack of drawing states (no q/Q is written).
    void SaveState();
    void RestoreState();
    // Two user coordinates as the file writes them: "x y" in points.
    std::string PointText(float x, float Y);
    // SetColorFill (Stroke false) and SetColorLine (Stroke true).
    void SetPaintColor(const std::string &Color, bool Stroke);
    // The leading number of a text as the colour and dash syntax reads it
    // (blanks skipped, "." as separator, 0 when there is none).
    static double LeadingNumber(std::string_view Text);

    std::string FillColor = "#FFFFFF";
    std::string FillPatternColor;
    std::string TextColor = "#000000";
    std::string TextPatternColor;
    std::string LineColor = "#000000";
    std::string LinePatternColor;
    float LineWidth = 0;
    int32_t GStateCount = 0;
    std::string GStateResources;
    float LastRectX1 = 0, LastRectY1 = 0, LastRectX2 = 0, LastRectY2 = 0;
    int32_t StateDepth = 0;
    std::vector<GraphicState> States;

    // ---- [streams] TrueType fonts, table bands, form objects, patterns, layers, compression, encryption ----
    // The stream tests reach the keys, the table cursor and the recording
    // state through this struct (tests/pdf/streams/streams_access.h).
    friend struct OstrelStreamsTestAccess;

public:
    // Compression: bits 1 RunLength, 2 Flate, 4 LZW, 8 ASCII85, 16 ASCIIHex;
    // Quality 0 to 3 (larger values count as 3).
    void SetCompression(int32_t CompressionMode, uint8_t Quality = 3);
    // Compresses ByteArray in place into a zlib stream; BufCount receives
    // its length. CompressionQuality 0 to 5; above 5 raises error 9.
    void zzToFlateDecode(std::string &ByteArray, int32_t &BufCount, uint8_t &CompressionQuality);

    // Encryption: Mode bit 4096 selects 128-bit RC4, the other bits grant
    // permissions (4 print, 8 modify, 16 copy, 32 annotate; 256, 512, 1024,
    // 2048 in 128-bit mode). Refused, with a recorded error, once objects
    // have been written.
    void SetProtection(int32_t Mode, const std::string &OwnerPwd = {},
                       const std::string &UserPwd = {});

    // TrueType fonts: registers and writes the font at once; returns its
    // alias ("" when the file does not exist). Errors are recorded.
    std::string AddFont(const std::string &TTFFile, const std::string &FontAlias = {},
                        bool Embedded = true, int32_t Encoding = 0);

    // Table bands
    void BeginTable(float x, float Y);
    void BeginRow(float Height);
    void BeginColumn(float Width);
    void EndColumn();
    void EndRow();
    void EndTable();

    // Form objects, tiling patterns, gradients, layers
    void BeginObject(const std::string &Alias, int32_t Options = 0);
    void EndObject();
    void PlayObject(const std::string &Name);
    void BeginTiling(const std::string &Alias, float XMin, float YMin, float XMax, float YMax,
                     float XStep, float YStep, int32_t Style = 0);
    void EndTiling();
    void AddGradient(const std::string &Alias, int32_t Style, const std::string &StartColor,
                     const std::string &EndColor, float XStart, float YStart, float XEnd,
                     float YEnd, float RStart = 0, float REnd = 0, bool ExtendBefore = false,
                     bool ExtendAfter = false);
    void BeginLayer(const std::string &Layer, bool StartState = true, bool ShowInList = true);
    void EndLayer();

private:
    // A TrueType file already registered in this document.
    struct TrueTypeFileRecord {
        std::string Path;                // canonical path
        int32_t Encoding = 0;
        bool Embedded = true;
        std::string Alias;               // as returned by AddFont
        std::string ResourceEntry;       // its "/name n 0 R " in FontResources
    };

    // 2 or 4 bytes of Bytes at Offset, most significant first; error 9
    // outside the bytes, error 6 for an unsigned 4-byte value above 2^31 - 1.
    static int32_t GetBigEndian(const std::string &Bytes, int64_t Offset, int Size, bool Unsigned);
    // The 16 bytes of the MD5 digest of Text.
    static std::string MD5Digest(const std::string &Text);
    // A name as a PDF name token (without its "/"): delimiters, "#", blanks
    // and bytes outside printable ASCII become "#" and two hex digits.
    static std::string PdfNameToken(const std::string &Name);
    // One cell of a table band: its background and border.
    void TableCell(float W, float H);

    std::vector<TrueTypeFileRecord> TrueTypeFiles;
    // The open table levels, innermost last: 'T' table, 'R' / 'C' outer row
    // or column band, 'r' / 'c' row or column cell.
    std::string TableLevels;

    struct FormObjectRecord {
        std::string Alias;
        std::string AnnotRefs;           // "n 0 R " of annotations made while recording
        int32_t Options = 0;
    };
    struct LayerRecord {
        std::string Name;
        bool StartState = false;
        bool ShowInList = false;
    };

    // Called by the core: BeginPage (false) and EndPage (true) when
    // ObjectCount is above 0.
    void PlayPageObjects(bool Foreground);
    // Called by the core while ProtectionOn: the RC4 key of an object
    // (0: CurrentObject) and the RC4 cipher of Data under Key.
    std::string GetObjectKey(int32_t ObjNum);
    std::string RC4(const std::string &Key, const std::string &Data);
    // Called by EndDoc when LayerCount is 1 or more: writes the optional
    // content group objects and returns the /Properties entries of the
    // resource dictionaries and the catalog's /OCProperties line.
    void WriteLayerObjects(std::string &Properties, std::string &OCPropertiesLine);
    // Called by EndDoc while ProtectionOn: writes the Encrypt dictionary as
    // an object of its own and returns its number; then the trailer line
    // "/Encrypt n 0 R /ID [<hex><hex>]" for that number.
    int32_t WriteEncryptObject();
    std::string EncryptTrailerLine(int32_t EncryptObj);

    // Encryption
    bool ProtectionOn = false;
    std::string RC4LastKey;
    std::array<uint8_t, 256> RC4State{};
    std::string FileKey, UValue, OValue;
    int16_t PValue = 0;
    uint8_t ObjectKeyLength = 0;
    std::string FileID;

    // Compression (the Deflate working state lives in the codec library)
    int32_t CompressionMode = 0;
    uint8_t CompressionQuality = 0;

    // Recording flags and form objects, patterns, layers
    bool TilingUncolored = false;
    bool InTiling = false;
    bool InObject = false;
    std::string TilingName, TilingHeader, PatternResources;
    int32_t ObjectCount = 0;
    std::vector<FormObjectRecord> Objects;
    std::string XObjectResources;
    std::vector<LayerRecord> Layers;
    int32_t LayerCount = 0;

    // Table bands
    float TableX = 0, TableY = 0;
    bool RowsFirst = false, ColumnsFirst = false;
    float ColumnWidth = 0, RowHeight = 0;

    // ---- [import] PDF reader and page import ----
public:
    // Reads an existing PDF file once per writer (later calls use the
    // cache) and returns its number of pages, 0 when the file is missing,
    // encrypted or unreadable; errors are recorded (ErrNumber 53, 321, ...).
    // The optional out-arguments receive its /Title, /Subject, /Author and
    // encryption flag.
    int32_t GetInfo(const std::string &filename, std::string *PDFTitle = nullptr,
                    std::string *PDFSubject = nullptr, std::string *PDFAuthor = nullptr,
                    bool *PDFEncrypted = nullptr);
    // Draws page PageNumber of a PDF file at DestX, DestY (user units from
    // the top-left corner inside the margins), xDim x YDim user units (0 =
    // from the page's proportions; both 0 = natural size). The page is copied
    // once per writer as the form object "_PDF_<source>.<page>".
    void ImportPage(const std::string &filename, int32_t PageNumber, float DestX, float DestY,
                    float xDim = 0, float YDim = 0);

private:
    // The source records live with the reader (pdf/resources/reader).
    using SourcePageRecord = pdf::SourcePageRecord;
    using SourcePdfRecord = pdf::SourcePdfRecord;
    // Writes the objects that page import copies out of a source file.
    class SourceObjectWriter;
    // Imports page PageNumber of the current source: reads it, copies the
    // objects its resources need and writes its form object.
    void ImportSourcePage(int32_t PageNumber);

    int32_t SourceCount = 0;
    std::vector<SourcePdfRecord> Sources; // entries 1 to SourceCount
    std::FILE *SourceFile = nullptr;      // open source file, nullptr = none
    int32_t SourceIndex = 0;              // current entry, 0 = none

    // ---- [images] images, EPS, WMF ----
public:
    // Places a picture file with its top-left corner at DestX, DestY (user
    // units from the margins, y downward). BMP, GIF, TGA and JPEG (".JPG")
    // files become image objects, written once per writer and file + frame;
    // EPS/AI drawings and Windows metafiles are played as page operators.
    // ImgWidth/ImgHeight 0 = not given; FrameNumber picks a GIF frame;
    // ColorMask is a transparent colour for BMP files.
    void DrawImage(const std::string &filename, float DestX, float DestY, float ImgWidth = 0,
                   float ImgHeight = 0, int16_t FrameNumber = 1,
                   const std::string &ColorMask = {});

    // The image tests and fuzz target reach the cache, the page content and
    // the writers through this struct, which each of them defines.
    friend struct OstrelImagesTestAccess;

private:
    struct ImageRecord {
        std::string Path;                // upper case, part of the key
        int32_t PixelWidth = 0;          // both above 0 once the image object is written
        int32_t PixelHeight = 0;
        int16_t FrameNumber = 0;
        std::string FilePath;            // the path as the caller gave it, for reading
        int32_t LoadErrNumber = 0;       // why no image object was written, repeated on
        std::string LoadErrDescription;  // every later draw of the entry
    };

    int32_t ImageCount = 0;
    std::vector<ImageRecord> Images;
    std::string ImageResources;

    // Decode: the numbers of a /Decode array, empty for none (inverted CMYK
    // JPEG pictures).
    int32_t WriteImage(const std::string &Kind, std::string &Pixels, std::string &Palette,
                       int32_t Width, int32_t Height, uint8_t Bits, const std::string &Name,
                       const std::string &ColorSpace, const std::string &Filter,
                       const std::string &Mask, const std::string &Decode = {});
    void LoadBMP(ImageRecord &Entry, std::string &TransparentColor);
    void LoadGIF(ImageRecord &Entry, int16_t FrameNumber);
    void LoadJPG(ImageRecord &Entry);
    void LoadTGA(ImageRecord &Entry);
    void PlayEPS(const std::string &filename, float DestX, float DestY, float ImgWidth,
                 float ImgHeight);
    void PlayWMF(const std::string &filename, float DestX, float DestY, float ImgWidth,
                 float ImgHeight);
    // Shared by the readers and players: reads a whole picture file, recording
    // a missing (53), unreadable (75) or oversized (7) file under DrawImage.
    bool ReadPictureFile(const std::string &Path, const std::string &ErrorPath,
                         std::string &Bytes);
    // Records an error under DrawImage with ErrorPath as extra text; while a
    // reader runs, the entry being loaded keeps it too.
    void RecordImageError(const std::exception &Err, const std::string &ErrorPath);
    // Writes what a reader decoded (a pdf::DecodedImage) as the image object
    // of Entry and records its errors; defined beside the readers.
    template <class Picture> void StoreImage(ImageRecord &Entry, const std::string &Kind,
                                             Picture &Decoded);
    int32_t LoadingImage = 0;            // the entry a reader is loading, 0 = none

    // ---- [barcode] bar codes ----
    // The bar-code tests reach the state stack and the page content through
    // this struct (tests/pdf/barcode/barcode_access.h).
    friend struct OstrelBarcodeTestAccess;

public:
    // Draws a bar code into the open content and returns its width in user
    // units, both quiet zones included (0 when nothing is drawn).
    // BarCodeType: 0 EAN-13, 1 Code 39, 2 Interleaved 2 of 5, 3 POSTNET,
    // 4 Code 128, 5 EAN-8. x is the left edge of the left quiet zone, Y the
    // top of the bars (user units from the margins, y downward). ShowCode
    // writes the text below the bars; ZoomFactor scales every size (clamped
    // to 0.8 .. 2); Height is bars plus text band (0: the default height);
    // AddCheck adds the optional check character of Code 39 and I 2 of 5.
    float DrawBarCode(int32_t BarCodeType, const std::string &Code, float x, float Y,
                      bool ShowCode = false, float ZoomFactor = 0, float Height = 0,
                      bool AddCheck = false);

private:
    // The sizes of one symbol in user units.
    struct BarCodeSize {
        float Z = 0;                     // the clamped zoom factor
        float Module = 0;                // module or narrow element
        float Band = 0;                  // text band W (0 without text)
        float BarHeight = 0;
    };
    BarCodeSize BarCodeFrame(float ZoomFactor, bool ShowCode, float Height, float ModulePoints,
                             float DefaultHeightPoints);
    // One dark module or bar: a filled rectangle, top and height downward.
    void BarCodeRect(float Left, float Top, float Width, float Height);
    // The text below the bars, in CourierNew at 10.08 points x Z.
    void BarCodeText(const std::string &Text, float x, float Y, float Z, int32_t Align);
    float BarCodeEAN13(const std::string &Code, float x, float Y, bool ShowCode, float ZoomFactor,
                       float Height);
    float BarCodeEAN8(const std::string &Code, float x, float Y, bool ShowCode, float ZoomFactor,
                      float Height);
    float BarCode128(const std::string &Code, float x, float Y, bool ShowCode, float ZoomFactor,
                     float Height);
    float BarCode39(const std::string &Code, float x, float Y, bool ShowCode, float ZoomFactor,
                    float Height, bool AddCheck);
    float BarCodeI2of5(const std::string &Code, float x, float Y, bool ShowCode, float ZoomFactor,
                       float Height, bool AddCheck);
    float BarCodePostnet(const std::string &Code, float x, float Y, bool ShowCode,
                         float ZoomFactor);


    // ---- [annots] outline, destinations, links, notes, fields ----
    // The annotation tests reach the tables of this region through this
    // struct (tests/pdf/annots/annots_access.h).
    friend struct OstrelAnnotsTestAccess;

public:
    // Positions of outline entries, destinations, links, notes and fields
    // are user units from the top-left corner of the paper (the margins play
    // no part). Destination kinds: 0 /FitB, 1 /FitV x, 2 /FitH y,
    // 3 /FitR (x, Y, Width, Height), 4 /XYZ x y Zoom percent.

    // Adds an outline entry on the page being written and returns "@" and
    // its index ("" when its level would be 255 or more). Level: -1 one
    // deeper than the previous entry, 0 the same level; after the title
    // entry every entry stands at level 1 or deeper.
    std::string AddBookmark(const std::string &Caption, int16_t Level = 0,
                            int32_t TypeOfBookmark = 0, float x = 0, float Y = 0,
                            float Width = 0, float Height = 0, float Zoom = 0,
                            const std::string &Color = {}, int32_t FontStyle = 0);

    // Names a place of the page being written ("ref:" targets of LinkTo);
    // x or Y 0 takes the current position.
    void DefineRef(const std::string &RefName, int32_t TypeOfBookmark = 0, float x = 0,
                   float Y = 0, float Width = 0, float Height = 0, float Zoom = 0);
    // Makes the last drawn item a link. Destination: "http:..." or
    // "mailto:..." (address), "file:path" (another file), "script:js",
    // "layer:ON(a,b)OFF(c)TOGGLE(d)", "ref:name", "page:n", "page:+n",
    // "page:-n", "page:#FIRST" / "#LAST" / "#NEXT" / "#PREV", "bookmark:@n".
    // Anything else writes nothing. OnMouseDown: 0 none, 1 invert,
    // 2 outline, 3 push.
    void LinkTo(const std::string &Destination, int16_t BorderWidth = 0,
                int32_t OnMouseDown = 0, int32_t TypeOfLink = 0, float x = 0, float Y = 0,
                float Width = 0, float Height = 0, float Zoom = 0);

    // A note box showing Text (TextAlign 2 right, 4 centred; Border 0 solid,
    // 1 dashed, 2 bevelled, 3 inset, 4 underline; Flag the annotation flags).
    void AddNoteBox(const std::string &Text, float x, float Y, float Width, float Height,
                    int32_t TextAlign = 0, int32_t Border = 0, float DashOn = 0,
                    float DashOff = 0, int32_t Flag = 0);
    // A note icon (0 Note, 1 Comment, 2 Key, 3 Help, 4 Paragraph,
    // 5 NewParagraph, 6 Insert) that opens Text.
    void AddNoteIcon(const std::string &Text, int32_t Icon, float x, float Y, bool Opened = false,
                     int32_t Flag = 0);

    // The optional Param of AddField: nothing, a number or a text (a text
    // that reads as a number counts as that number).
    class FieldParam {
    public:
        FieldParam() : HasNumber(false), Number(0) {}
        template <class T>
            requires std::is_arithmetic_v<T>
        FieldParam(T Value) : HasNumber(true), Number(static_cast<double>(Value))
        {
        }
        FieldParam(std::string Value) : HasNumber(false), Number(0), Text(std::move(Value)) {}
        FieldParam(const char *Value) : HasNumber(false), Number(0), Text(Value ? Value : "") {}
        // The number it holds or reads as; false when it holds none.
        bool number(double &Value) const;
        // The text it holds ("" for a number or nothing).
        const std::string &text() const { return Text; }

    private:
        bool HasNumber;
        double Number;
        std::string Text;
    };

    // Records a form field of the open page, written when the page ends.
    // FieldType: 0 text, 1 check box, 2 list box, 3 combo box, 4 radio
    // button, 5 push button. Value: the text, "true" for a ticked box, the
    // options joined by "|", or a button's caption. Param: the maximum length
    // of a text, the 1-based default option, or a push button's script.
    void AddField(const std::string &FieldName, int32_t FieldType, float x, float Y, float xDim,
                  float YDim, const std::string &Value, const FieldParam &Param = {},
                  const std::string &Tooltip = {}, int32_t Options = 0);
    // Attaches a script to the fields of the open page named FieldName or
    // FieldName "." anything. OnEvent: 0 activation, 1 mouse down, 2 enter,
    // 3 exit, 4 focus, 5 blur, 6 keystroke, 7 validate, 8 calculate,
    // 9 format.
    void OnFieldEvent(int32_t OnEvent, const std::string &FieldName, const std::string &Action);

private:
    struct BookmarkRecord {
        std::string Title;
        int16_t Level = 0;
        int32_t Page = 0;
        std::string Color;
        int16_t Style = 0;
        std::string Dest;
        int32_t ParentObj = 0, ObjNum = 0, FirstObj = 0, LastObj = 0, NextObj = 0, PrevObj = 0;
    };
    struct DestinationRecord {
        int32_t Page = 0;                // -1 the last page
        std::string Dest;
        std::string DestName;            // with its leading "/"
    };
    struct FieldRecord {
        std::string Name;
        std::string Widget;              // "<< /Type /Annot /Subtype /Widget " ... up to " /P "
        std::string Action;
        std::string AddActions;
        bool HasCalc = false;
        std::string Caption;
        std::string DA;
        std::string MK;
        std::string Tooltip;
        std::string Value;
        int16_t DefaultIndex = 0;
        int32_t FieldType = 0;
    };

    // Writes the outline root and its entries; returns the root's number.
    int32_t WriteOutlines();
    // The destination operands of a kind 0 to 4 at a position already in
    // points from the bottom-left corner of the paper ("" for other kinds).
    std::string DestinationText(int32_t Kind, float X, float Y, float Width, float Height,
                                float Zoom);
    // Adds a named destination to Dests.
    void AddDestination(int32_t Page, const std::string &Dest, const std::string &DestName);
    // Writes an annotation object from its dictionary so far and records
    // its reference with the open page or the form object being recorded.
    void WriteAnnot(std::string Dict, const std::string &Contents, const std::string &Title,
                    const std::string &DA, const std::string &Action);
    // The script of a "layer:" link.
    static std::string LayerScript(const std::string &Lists);

    int32_t BookmarkCount = 0;
    std::vector<BookmarkRecord> Bookmarks;
    std::vector<DestinationRecord> Dests;
    int32_t DestCount = 0;
    std::string AcroFields;
    std::string AcroCalcOrder;
    std::vector<FieldRecord> Fields;
    int32_t FieldCount = 0;
};

// The growth rule: the first entry makes room for MemoryFactor x 10 entries;
// an entry beyond the room makes it n + 10 (factor 1) or
// n x factor / 5 + n + 10 rounded to the nearest integer.
template <class T> void Ostrel::GrowTable(std::vector<T> &Table, int32_t n)
{
    if (n < 1)
        return;
    if (n == 1 || Table.empty()) {
        int32_t room = MemoryFactor * 10;
        if (room < n)
            room = n;
        if (n == 1) {
            Table.assign(static_cast<size_t>(room) + 1, T{});
            return;
        }
        if (Table.size() < static_cast<size_t>(room) + 1)
            Table.resize(static_cast<size_t>(room) + 1);
    }
    if (static_cast<size_t>(n) + 1 > Table.size()) {
        int64_t room;
        if (MemoryFactor == 1)
            room = int64_t(n) + 10;
        else
            room = static_cast<int64_t>(std::nearbyint(double(n) * MemoryFactor / 5.0)) + n + 10;
        Table.resize(static_cast<size_t>(room) + 1);
    }
}

} // namespace vel
