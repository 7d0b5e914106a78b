#pragma once
// Test access to the outline, destination and field tables of vel::Ostrel
// (the class names this struct as a friend), a fixture with an open
// document, and the written file read back through `qpdf --json`.
#include "pdf/core/ostrel.h"
#include "pdf/support/pdftools.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <string>
#include <vector>

namespace vel {

struct OstrelAnnotsTestAccess {
    explicit OstrelAnnotsTestAccess(Ostrel &o) : w(o) {}
    Ostrel &w;

    int32_t bookmarkCount() const { return w.BookmarkCount; }
    int16_t bookmarkLevel(int32_t i) const { return w.Bookmarks[size_t(i)].Level; }
    int32_t bookmarkPage(int32_t i) const { return w.Bookmarks[size_t(i)].Page; }
    std::string bookmarkDest(int32_t i) const { return w.Bookmarks[size_t(i)].Dest; }
    int32_t destCount() const { return w.DestCount; }
    int32_t destPage(int32_t i) const { return w.Dests[size_t(i)].Page; }
    std::string destText(int32_t i) const { return w.Dests[size_t(i)].Dest; }
    std::string destName(int32_t i) const { return w.Dests[size_t(i)].DestName; }
    int32_t fieldCount() const { return w.FieldCount; }
    std::string fieldWidget(int32_t i) const { return w.Fields[size_t(i)].Widget; }
    std::string fieldDA(int32_t i) const { return w.Fields[size_t(i)].DA; }
    std::string fieldMK(int32_t i) const { return w.Fields[size_t(i)].MK; }
    std::string fieldCaption(int32_t i) const { return w.Fields[size_t(i)].Caption; }
    std::string fieldAction(int32_t i) const { return w.Fields[size_t(i)].Action; }
    std::string fieldAddActions(int32_t i) const { return w.Fields[size_t(i)].AddActions; }
    int16_t fieldDefaultIndex(int32_t i) const { return w.Fields[size_t(i)].DefaultIndex; }
    std::string pageAnnots() const { return w.PageAnnots; }
    std::string objectAnnots(int32_t i) const { return w.Objects[size_t(i)].AnnotRefs; }
    int32_t requiredVersion() const { return w.RequiredVersion; }
    int32_t lastObject() const { return w.LastObject; }
    int32_t pageObject(int32_t page) const { return w.PageObjects[size_t(page)]; }
    void setAuthor(const std::string &a) { w.DocAuthor = a; }
    std::vector<float> lastRect() const { return {w.LastRectX1, w.LastRectY1, w.LastRectX2, w.LastRectY2}; }
    // One empty dictionary object, so that tests can raise object numbers.
    void writeFillerObject()
    {
        w.WriteObjBegin(0);
        w.WriteLine("<< >>");
        w.WriteObjEnd();
    }
};

} // namespace vel

namespace annotstest {

// A writer with an open document in a temporary folder; finish() ends it,
// checks it with qpdf and reads its JSON view.
class DocFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The writer reads the defaults when it is reset.
        vel::Ostrel::setDefaults("Agenzia Prova", "05/03/2021");
        w.Abort();
        path = dir.file("doc.pdf");
        w.BeginDoc(path);
    }
    // jsonKeys limits the JSON view to those top-level keys (large files).
    void finish(const std::vector<std::string> &jsonKeys = {})
    {
        w.EndDoc();
        const auto r = pdftest::qpdfCheck(path);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        std::vector<std::string> argv{"qpdf", "--json"};
        for (const auto &k : jsonKeys)
            argv.push_back("--json-key=" + k);
        argv.push_back(path);
        const auto j = pdftest::runTool(argv);
        ASSERT_EQ(j.exitCode, 0) << j.err;
        // qpdf writes a byte of a name that is no UTF-8 (the check box's
        // on state, S and byte 236) raw in one place and as a lone
        // surrogate escape in another; the JSON reader refuses both, so both
        // become the replacement character.
        std::string out = QString::fromUtf8(j.out).toStdString();
        for (size_t p = out.find("\\udc"); p != std::string::npos; p = out.find("\\udc", p + 1))
            out.replace(p, 6, "\\ufffd");
        QJsonParseError error;
        json = QJsonDocument::fromJson(QByteArray::fromStdString(out), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        bytes = pdftest::readFile(path);
    }
    // The value of object n in the JSON view.
    QJsonValue object(int32_t n) const
    {
        const QJsonArray q = json.value("qpdf").toArray();
        const QString key = QString("obj:%1 0 R").arg(n);
        for (const auto &part : q) {
            const QJsonObject o = part.toObject();
            if (o.contains(key))
                return o.value(key).toObject().value("value");
        }
        return {};
    }
    QJsonObject dict(int32_t n) const { return object(n).toObject(); }
    // The object a reference "n 0 R" names.
    QJsonObject deref(const QJsonValue &ref) const { return dict(refNumber(ref)); }
    static int32_t refNumber(const QJsonValue &ref) { return ref.toString().split(' ').first().toInt(); }
    // The annotation dictionaries of a page, in order.
    std::vector<QJsonObject> annots(int32_t page) const
    {
        std::vector<QJsonObject> out;
        const QJsonValue list = dict(a.pageObject(page)).value("/Annots");
        for (const auto &ref : object(refNumber(list)).toArray())
            out.push_back(deref(ref));
        return out;
    }
    // The raw text of object n as written ("n 0 obj" line to "endobj").
    std::string raw(int32_t n) const
    {
        const std::string head = "\n" + std::to_string(n) + " 0 obj\n";
        const size_t at = bytes.find(head);
        if (at == std::string::npos)
            return {};
        const size_t from = at + head.size();
        return bytes.substr(from, bytes.find("\nendobj\n", from) - from);
    }
    // A text string of the JSON view ("u:" or "b:" prefix removed).
    static std::string text(const QJsonValue &v)
    {
        std::string s = v.toString().toStdString();
        if (s.rfind("u:", 0) == 0 || s.rfind("b:", 0) == 0)
            s.erase(0, 2);
        return s;
    }
    // The page number (from 1) of a page object reference.
    int pageOf(const QJsonValue &ref) const
    {
        for (const auto &p : json.value("pages").toArray())
            if (p.toObject().value("object").toString() == ref.toString())
                return p.toObject().value("pageposfrom1").toInt();
        return 0;
    }
    // The catalog's named destinations: name -> destination array.
    QJsonObject dests() const
    {
        const QJsonArray q = json.value("qpdf").toArray();
        for (const auto &part : q) {
            const QJsonObject o = part.toObject();
            if (o.contains("trailer")) {
                const QJsonObject root = deref(o.value("trailer").toObject().value("value").toObject().value("/Root"));
                return deref(root.value("/Dests"));
            }
        }
        return {};
    }
    // The decoded data of stream object n.
    std::string streamData(int32_t n) const { return pdftest::qpdfObject(path, n, true); }
    static std::vector<double> numbers(const QJsonValue &v)
    {
        std::vector<double> out;
        for (const auto &e : v.toArray())
            out.push_back(e.toDouble());
        return out;
    }

    pdftest::TempDir dir;
    std::string path;
    vel::Ostrel w;
    vel::OstrelAnnotsTestAccess a{w};
    QJsonObject json;
    std::string bytes;
};

} // namespace annotstest
