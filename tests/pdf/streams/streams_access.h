/*
 * Gives tests direct reach into the private state of an Ostrel writer and adds small readers for
 * finished files. OstrelStreamsTestAccess holds a reference to one writer and returns fields or
 * forwards calls to private methods, so it must not outlive that writer. Most accessors index the
 * writer's arrays without bounds checks, so callers pass only valid positions. objectText and
 * streamData cut a single object or its stream bytes out of the file text. DocFixture gives each
 * test a temporary path and a writer with its accessor; a test calls begin, draws, then finish,
 * which closes the file, runs qpdf on it and returns the bytes.
 */
#pragma once
// Test access to the private members of vel::Ostrel that the compression,
// encryption, font, table and form code keeps (the class names this struct
// as a friend), and small helpers that read a written document back.
#include "pdf/core/ostrel.h"
#include "pdf/support/pdftools.h"

#include <gtest/gtest.h>

#include <string>

namespace vel {

struct OstrelStreamsTestAccess {
    explicit OstrelStreamsTestAccess(Ostrel &o) : w(o) {}
    Ostrel &w;

    int32_t compressionMode() const { return w.CompressionMode; }
    uint8_t compressionQuality() const { return w.CompressionQuality; }

    bool protectionOn() const { return w.ProtectionOn; }
    std::string fileKey() const { return w.FileKey; }
    std::string oValue() const { return w.OValue; }
    std::string uValue() const { return w.UValue; }
    int16_t pValue() const { return w.PValue; }
    std::string fileID() const { return w.FileID; }
    std::string objectKey(int32_t n) { return w.GetObjectKey(n); }
    std::string rc4(const std::string &key, const std::string &data) { return w.RC4(key, data); }
    int32_t requiredVersion() const { return w.RequiredVersion; }
    void requireVersion(int32_t minor) { w.RequireVersion(minor); }
    int32_t lastObject() const { return w.LastObject; }
    // PageObjects is indexed by page number itself, as the tests call pageObject(1) for the first
    // page.
    int32_t pageObject(int32_t page) const { return w.PageObjects[size_t(page)]; }
    void setProducer(const std::string &p) { w.DocProducer = p; }

    int32_t fontCount() const { return w.FontCount; }
    int32_t fontIndex() const { return w.FontIndex; }
    std::string fontResource() const { return w.FontResource; }
    std::string fontResources() const { return w.FontResources; }
    std::string fontKey(int32_t i) const { return w.Fonts[size_t(i)].Key; }
    std::string baseFont(int32_t i) const { return w.Fonts[size_t(i)].BaseFont; }
    int16_t width(int32_t i, int code) const { return w.Fonts[size_t(i)].Widths[size_t(code)]; }
    int16_t height(int32_t i) const { return w.Fonts[size_t(i)].Height; }
    int32_t descent(int32_t i) const { return w.Fonts[size_t(i)].Descent; }
    bool isTrueType(int32_t i) const { return w.Fonts[size_t(i)].IsTrueType; }
    static int32_t getBigEndian(const std::string &b, int64_t off, int size, bool isUnsigned)
    {
        return Ostrel::GetBigEndian(b, off, size, isUnsigned);
    }

    float tableX() const { return w.TableX; }
    float tableY() const { return w.TableY; }
    float posX() const { return w.PosX; }
    float posY() const { return w.PosY; }
    int32_t stateDepth() const { return w.StateDepth; }
    std::string pageContent() const { return Ostrel::BufText(w.PageContent); }
    std::string objectContent() const { return Ostrel::BufText(w.ObjectContent); }
    std::string tilingContent() const { return Ostrel::BufText(w.TilingContent); }

    int32_t objectCount() const { return w.ObjectCount; }
    bool inObject() const { return w.InObject; }
    bool inTiling() const { return w.InTiling; }
    bool tilingUncolored() const { return w.TilingUncolored; }
    std::string tilingName() const { return w.TilingName; }
    std::string tilingHeader() const { return w.TilingHeader; }
    std::string xobjectResources() const { return w.XObjectResources; }
    std::string patternResources() const { return w.PatternResources; }
    std::string pageAnnots() const { return w.PageAnnots; }
    // Appends the reference text to the annotation list of the given object, with no separator
    // added.
    void addAnnotRef(int32_t object, const std::string &ref) { w.Objects[size_t(object)].AnnotRefs += ref; }
    // Writes a text annotation as a new object through the writer's own begin, line and end steps,
    // so it gets the next object number and, with protection on, goes through the same object
    // handling as any other object; returns that number.
    int32_t writeAnnotation()
    {
        int32_t n = w.WriteObjBegin(0);
        w.WriteLine("<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (nota) >>");
        w.WriteObjEnd();
        return n;
    }
    int32_t layerCount() const { return w.LayerCount; }
    std::string layerName(int32_t i) const { return w.Layers[size_t(i)].Name; }
    bool layerStartState(int32_t i) const { return w.Layers[size_t(i)].StartState; }
};

} // namespace vel

namespace streamstest {

// The text of object n in a written file: from its "n 0 obj" line to its
// "endobj" line, both excluded.
inline std::string objectText(const std::string &pdf, int32_t n)
{
    // The leading newline anchors the match at the start of a line, so object 10 is not found
    // inside "110 0 obj".
    const std::string head = "\n" + std::to_string(n) + " 0 obj\n";
    const size_t at = pdf.find(head);
    if (at == std::string::npos)
        return {};
    const size_t from = at + head.size();
    const size_t end = pdf.find("\nendobj\n", from);
    // With no closing "endobj" the rest of the file is returned rather than nothing.
    return pdf.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// The raw data of the stream of object n.
inline std::string streamData(const std::string &pdf, int32_t n)
{
    const std::string obj = objectText(pdf, n);
    // 7 below is the length of "stream\n"; the search is forward for the start and backward for
    // the end, so stream bytes that happen to contain "\nendstream" stay inside the result.
    const size_t s = obj.find("stream\n");
    const size_t e = obj.rfind("\nendstream");
    // The e < s + 7 guard stops the length e - s - 7 from underflowing when the end mark sits
    // before the data start; an empty result also covers a missing object.
    if (s == std::string::npos || e == std::string::npos || e < s + 7)
        return {};
    return obj.substr(s + 7, e - s - 7);
}

// A writer with an open document in a temporary folder.
class DocFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Defaults are set again before each test so values left by an earlier test do not carry
        // over.
        vel::Ostrel::setDefaults("Agenzia Prova", "05/03/2021");
        path = dir.file("doc.pdf");
    }
    // Must come before any page or object call on w; finish assumes the document was begun.
    void begin() { w.BeginDoc(path); }
    // Ends the document, checks it with qpdf and returns its bytes.
    std::string finish(const std::vector<std::string> &qpdfOptions = {})
    {
        w.EndDoc();
        std::vector<std::string> argv{"qpdf"};
        // Caller options, such as a password, go before --check because qpdf reads them ahead of
        // the file name.
        argv.insert(argv.end(), qpdfOptions.begin(), qpdfOptions.end());
        argv.push_back("--check");
        argv.push_back(path);
        const auto r = pdftest::runTool(argv);
        // EXPECT rather than ASSERT, so the bytes are still returned and the caller's own checks
        // still run after a failed check.
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        return pdftest::readFile(path);
    }

    pdftest::TempDir dir;
    std::string path;
    vel::Ostrel w;
    // Declared after w, so it is built after the writer it refers to.
    vel::OstrelStreamsTestAccess a{w};
};

} // namespace streamstest
