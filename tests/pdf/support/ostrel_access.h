#pragma once
// Test access to private members of vel::Ostrel (the class names this struct
// as its friend). Include it in at most one definition per test program:
// every test file of a program includes this same header.
#include "pdf/core/ostrel.h"

#include <string>

namespace vel {

struct OstrelTestAccess {
    explicit OstrelTestAccess(Ostrel &o) : w(o) {}
    Ostrel &w;

    // State
    float posX() const { return w.PosX; }
    float posY() const { return w.PosY; }
    float scaleFactor() const { return w.ScaleFactor; }
    float paperWidth() const { return w.PaperWidth; }
    float paperHeight() const { return w.PaperHeight; }
    int32_t memoryFactor() const { return w.MemoryFactor; }
    int32_t requiredVersion() const { return w.RequiredVersion; }
    int32_t lastObject() const { return w.LastObject; }
    int32_t fontCount() const { return w.FontCount; }
    int32_t fontIndex() const { return w.FontIndex; }
    std::string fontResource() const { return w.FontResource; }
    std::string fontResources() const { return w.FontResources; }
    float fontSize() const { return w.FontSize; }
    int32_t fontStyle() const { return w.FontStyle; }
    std::string baseFont(int32_t i) const { return w.Fonts[size_t(i)].BaseFont; }
    int16_t width(int32_t font, int code) const { return w.Fonts[size_t(font)].Widths[size_t(code)]; }
    int32_t bookmarkCount() const { return w.BookmarkCount; }
    std::string bookmarkTitle(int32_t i) const { return w.Bookmarks[size_t(i)].Title; }
    int16_t bookmarkLevel(int32_t i) const { return w.Bookmarks[size_t(i)].Level; }
    std::string docCreationDate() const { return w.DocCreationDate; }
    std::string docAuthor() const { return w.DocAuthor; }
    float lineSpacing() const { return w.LineSpacing; }
    std::string pageTransition() const { return w.PageTransition; }
    std::string defaultTransition() const { return w.DefaultTransition; }
    float lastRect(int i) const
    {
        return i == 0 ? w.LastRectX1 : i == 1 ? w.LastRectY1 : i == 2 ? w.LastRectX2 : w.LastRectY2;
    }

    // Room of the tables (index 0 unused).
    size_t pageTableRoom() const { return w.PageObjects.empty() ? 0 : w.PageObjects.size() - 1; }
    size_t fontTableRoom() const { return w.Fonts.empty() ? 0 : w.Fonts.size() - 1; }

    // Content of the open page, everything written through PutContent.
    std::string pageContent() const { return Ostrel::BufText(w.PageContent); }

    // Private services
    std::string unitsToText(float v) { return w.UnitsToText(v); }
    static std::string escapeString(const std::string &s) { return Ostrel::EscapeString(s); }
    std::string pdfString(const std::string &s) { return w.PdfString(s); }
    static std::string replace(const std::string &t, const std::string &f, const std::string &r)
    {
        return Ostrel::Replace(t, f, r);
    }
    static std::vector<std::string> split(const std::string &t, const std::string &d)
    {
        std::vector<std::string> parts;
        Ostrel::Split(t, parts, d);
        return parts;
    }
    void putContent(const std::string &line) { w.PutContent(line); }
    void requireVersion(int32_t minor) { w.RequireVersion(minor); }
    void writeLine(const std::string &line) { w.WriteLine(line); }
    int32_t writeStreamObject(const std::string &text) { return w.WriteStreamObject(text); }
    std::string buildXmpMetadata() { return w.BuildXmpMetadata(); }
    void setCompressionMode(int32_t mode) { w.CompressionMode = mode; }

    // Table entries that the resource members fill in a finished program.
    void addDest(int32_t page, const std::string &dest, const std::string &name)
    {
        ++w.DestCount;
        w.GrowTable(w.Dests, w.DestCount);
        w.Dests[size_t(w.DestCount)] = {page, dest, name};
    }
    int32_t destPage(int32_t i) const { return w.Dests[size_t(i)].Page; }
    // A text box field of the open page with a minimal widget.
    void addTextField(const std::string &name, const std::string &value)
    {
        ++w.FieldCount;
        w.GrowTable(w.Fields, w.FieldCount);
        auto &f = w.Fields[size_t(w.FieldCount)];
        f = {};
        f.Name = name;
        f.Value = value;
        f.DA = "/Helv 10 Tf 0 g";
        f.Widget = "<< /Type /Annot /Subtype /Widget /FT /Tx /Rect [10 10 100 30]";
    }
    int32_t pageObject(int32_t page) const { return w.PageObjects[size_t(page)]; }

    // The buffer rule, on a buffer of its own.
    struct Buffer {
        Ostrel::StrBuffer b;
    };
    static void bufAppend(Buffer &buf, const std::string &t) { Ostrel::BufAppend(buf.b, t); }
    static int64_t bufCapacity(const Buffer &buf) { return buf.b.Capacity; }
    static std::string bufText(const Buffer &buf) { return Ostrel::BufText(buf.b); }
};

} // namespace vel
