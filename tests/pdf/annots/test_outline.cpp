// The outline: level resolution of AddBookmark, the entries' destinations,
// colours and styles, and the tree WriteOutlines links, read back through
// qpdf.
#include "annots_access.h"

using namespace vel;
using annotstest::DocFixture;

namespace {

// Outline entries are numbered in table order right after the root. The title entry is root + 1
// and table entry j is root + j, which entry() relies on.
class Outline : public DocFixture {
protected:
    // The outline entry object of table entry j (the root is R, entry j R + j).
    QJsonObject entry(int32_t j) const { return dict(root() + j); }
    int32_t root() const { return refNumber(catalog().value("/Outlines")); }
    QJsonObject catalog() const { return deref(trailer().value("/Root")); }
    // Scans the parts of qpdf's JSON output for the one holding the trailer and returns its value
    // dictionary, or an empty object if no part has one.
    QJsonObject trailer() const
    {
        const QJsonArray q = json.value("qpdf").toArray();
        for (const auto &part : q) {
            const QJsonObject o = part.toObject();
            if (o.contains("trailer"))
                return o.value("trailer").toObject().value("value").toObject();
        }
        return {};
    }
};

} // namespace

// Table entry 1 is the title at level 0, and AddBookmark returns "@" plus the new entry's table
// index, so call k returns @k+2. -1 means one level below the previous entry and 0 means the
// previous entry's level. A level is clamped to one deeper than the previous entry, and a level
// below -1 resolves to 1. For {1, -1, -1, 0} this gives 1, then 2 and 3 by the -1 steps, then 3
// again for the 0.
TEST(OutlineLevels, ResolvedAgainstThePreviousEntry)
{
    struct Case {
        std::vector<int16_t> asked;
        std::vector<int16_t> resolved;
    };
    const Case cases[] = {
        {{-1}, {1}},
        {{1}, {1}},
        {{7}, {1}},                       // never more than one step deeper
        {{0}, {1}},                       // the title's level 0 would have no parent
        {{-5}, {1}},                      // levels below -1 too
        {{1, 5}, {1, 2}},
        {{1, -1, -1, 0}, {1, 2, 3, 3}},
        {{1, -1, -1, 1}, {1, 2, 3, 1}},
        {{1, 2, 2, -7}, {1, 2, 2, 1}},
        {{1, 2, 0, 0}, {1, 2, 2, 2}},
    };
    for (const auto &c : cases) {
        // Each case uses a fresh writer, so its levels start again from the title entry alone.
        Ostrel w;
        OstrelAnnotsTestAccess a{w};
        for (size_t k = 0; k < c.asked.size(); ++k)
            EXPECT_EQ(w.AddBookmark("b", c.asked[k]), "@" + std::to_string(k + 2));
        // The count includes the title entry.
        ASSERT_EQ(a.bookmarkCount(), int32_t(c.asked.size()) + 1);
        EXPECT_EQ(a.bookmarkLevel(1), 0);
        for (size_t k = 0; k < c.resolved.size(); ++k)
            EXPECT_EQ(a.bookmarkLevel(int32_t(k) + 2), c.resolved[k]) << "entry " << k + 2;
    }
}

// 254 steps of -1 take entry 255 down to level 254. The next step would reach 255, which
// AddBookmark refuses by returning an empty string and adding nothing. This happens whether the
// level is asked as -1 or clamped down from 300.
TEST(OutlineLevels, Level255IsRefused)
{
    Ostrel w;
    OstrelAnnotsTestAccess a{w};
    for (int level = 1; level <= 254; ++level)
        ASSERT_EQ(w.AddBookmark("b", -1), "@" + std::to_string(level + 1));
    EXPECT_EQ(a.bookmarkLevel(255), 254);
    EXPECT_EQ(w.AddBookmark("too deep", -1), "");
    EXPECT_EQ(w.AddBookmark("too deep", 300), "");
    EXPECT_EQ(a.bookmarkCount(), 255);
    // Level 0 keeps level 254, so it is still accepted, as entry 256.
    EXPECT_EQ(w.AddBookmark("same", 0), "@256");
}

// With only the title entry in the table, no /Outlines is written, and no /PageMode appears even
// though viewer preferences 2 are set.
TEST_F(Outline, OnlyTheTitleWritesNoOutline)
{
    w.SetViewerPreferences(2);
    w.BeginPage();
    finish();
    EXPECT_FALSE(catalog().contains("/Outlines"));
    EXPECT_TRUE(json.value("outlines").toArray().isEmpty());
    EXPECT_EQ(bytes.find("/PageMode"), std::string::npos);
}

TEST_F(Outline, TitleEntryAndOneChapter)
{
    w.SetDocProperty("Titolo del documento");
    w.SetViewerPreferences(2);
    // A bookmark added before any page points to page 1.
    EXPECT_EQ(w.AddBookmark("Prima del foglio", 1), "@2"); // before any page: page 1
    w.BeginPage();
    w.BeginPage();
    EXPECT_EQ(w.AddBookmark("Capitolo"), "@3");
    finish();
    const int32_t r = root();
    // The root counts only the title entry, its single child, which is both /First and /Last.
    EXPECT_EQ(raw(r), "<< /Count 1 /First " + std::to_string(r + 1) + " 0 R /Last " + std::to_string(r + 1) + " 0 R >>");
    const QJsonArray top = json.value("outlines").toArray();
    ASSERT_EQ(top.size(), 1);
    const QJsonObject title = top[0].toObject();
    EXPECT_EQ(text(title.value("title")), "Titolo del documento");
    EXPECT_EQ(title.value("destpageposfrom1").toInt(), 1);
    const QJsonArray kids = title.value("kids").toArray();
    ASSERT_EQ(kids.size(), 2);
    EXPECT_EQ(text(kids[0].toObject().value("title")), "Prima del foglio");
    EXPECT_EQ(kids[0].toObject().value("destpageposfrom1").toInt(), 1);
    EXPECT_EQ(text(kids[1].toObject().value("title")), "Capitolo");
    EXPECT_EQ(kids[1].toObject().value("destpageposfrom1").toInt(), 2);
    // The title entry counts its two direct children.
    EXPECT_EQ(entry(1).value("/Count").toInt(), 2);
    EXPECT_EQ(refNumber(entry(1).value("/Parent")), r);
    // Now that an outline exists, viewer preferences 2 write /PageMode /UseOutlines.
    EXPECT_NE(bytes.find("/PageMode /UseOutlines"), std::string::npos);
}

TEST_F(Outline, SiblingsAndParents)
{
    w.BeginPage();
    w.AddBookmark("A", 1);      // 2
    w.AddBookmark("B", 1);      // 3
    w.AddBookmark("B.1", 2);    // 4
    w.AddBookmark("C", 1);      // 5
    w.AddBookmark("C.1", 2);    // 6
    finish();
    const int32_t r = root();
    auto ref = [&](int32_t j) { return r + j; };
    // The title counts only its direct children A, B and C, not B.1 or C.1.
    EXPECT_EQ(entry(1).value("/Count").toInt(), 3);
    EXPECT_EQ(refNumber(entry(1).value("/First")), ref(2));
    EXPECT_EQ(refNumber(entry(1).value("/Last")), ref(5));
    EXPECT_EQ(refNumber(entry(2).value("/Next")), ref(3));
    EXPECT_EQ(refNumber(entry(3).value("/Prev")), ref(2));
    EXPECT_EQ(refNumber(entry(3).value("/Next")), ref(5));
    EXPECT_EQ(refNumber(entry(5).value("/Prev")), ref(3));
    EXPECT_FALSE(entry(5).contains("/Next"));
    // B.1 and C.1 are no siblings: the search stops at C.
    EXPECT_FALSE(entry(4).contains("/Next"));
    // C.1 is the first child under C, so it has no /Prev.
    EXPECT_FALSE(entry(6).contains("/Prev"));
    EXPECT_EQ(refNumber(entry(4).value("/Parent")), ref(3));
    EXPECT_EQ(refNumber(entry(6).value("/Parent")), ref(5));
    EXPECT_EQ(refNumber(entry(3).value("/First")), ref(4));
    EXPECT_EQ(refNumber(entry(3).value("/Last")), ref(4));
    // No entry below the title writes /Count, not even B and C, which each have a child.
    for (int32_t j = 2; j <= 6; ++j)
        EXPECT_FALSE(entry(j).contains("/Count")) << j;

    const QJsonArray kids = json.value("outlines").toArray()[0].toObject().value("kids").toArray();
    ASSERT_EQ(kids.size(), 3);
    EXPECT_EQ(kids[1].toObject().value("kids").toArray().size(), 1);
    EXPECT_EQ(kids[2].toObject().value("kids").toArray().size(), 1);
}

TEST_F(Outline, DefaultLevelAfterTheTitleHangsUnderIt)
{
    // Level 0 (the default) right after the title entry hangs under the
    // title, not at the title's level with no parent slot.
    w.BeginPage();
    // Uno at the default level 0 resolves to 1, and Due at -3 also resolves to 1, so both become
    // children of the title.
    w.AddBookmark("Uno");
    w.AddBookmark("Due", -3);
    finish();
    const QJsonArray top = json.value("outlines").toArray();
    ASSERT_EQ(top.size(), 1);
    const QJsonArray kids = top[0].toObject().value("kids").toArray();
    ASSERT_EQ(kids.size(), 2);
    EXPECT_EQ(text(kids[0].toObject().value("title")), "Uno");
    EXPECT_EQ(text(kids[1].toObject().value("title")), "Due");
}

TEST_F(Outline, DestinationsByKind)
{
    // Positions are multiplied by 72/2.54 and y is counted down from 842, which gives the x and y
    // computed below.
    w.SetScale(3);
    w.BeginPage();
    const float cm = 72.0f / 2.54f;
    struct Case {
        int32_t kind;
        std::vector<QJsonValue> dest; // after the page reference
    };
    const double x = 2 * cm, y = 842 - 3 * cm;
    // Kinds 0 to 4 select /FitB, /FitV, /FitH, /FitR and /XYZ. For /FitR, the width 4 and height 5
    // reach right and down from x, y. The zoom 150 is written as 1.5.
    const Case cases[] = {
        {0, {"/FitB"}},
        {1, {"/FitV", x}},
        {2, {"/FitH", y}},
        {3, {"/FitR", x, y - 5 * cm, x + 4 * cm, y}}, // left, bottom, right, top
        {4, {"/XYZ", x, y, 1.5}},
    };
    for (const auto &c : cases)
        w.AddBookmark("k" + std::to_string(c.kind), 1, c.kind, 2, 3, 4, 5, 150);
    // Kind 9 matches none of the five kinds and writes no /Dest.
    w.AddBookmark("senza", 1, 9, 2, 3);
    finish();
    int32_t j = 2;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const QJsonArray d = entry(j++).value("/Dest").toArray();
        ASSERT_EQ(size_t(d.size()), c.dest.size() + 1);
        // The first element of every destination is a reference to the page 1 object.
        EXPECT_EQ(refNumber(d[0]), a.pageObject(1));
        for (size_t k = 0; k < c.dest.size(); ++k) {
            if (c.dest[k].isString())
                EXPECT_EQ(d[int(k) + 1].toString(), c.dest[k].toString());
            else
                EXPECT_NEAR(d[int(k) + 1].toDouble(), c.dest[k].toDouble(), 0.001);
        }
    }
    EXPECT_FALSE(entry(j).contains("/Dest"));
}

TEST_F(Outline, ColourAndStyle)
{
    struct Case {
        const char *color;
        int32_t fontStyle;
        QJsonValue c;   // /C, or null
        int f;          // /F, 0 = none
    };
    // Style 1 writes /F 2 and style 2 writes /F 1, so 3 writes /F 3, and style 4 writes no /F. An
    // empty colour writes no /C, and "@0;0;255" is scaled to [0 0 1].
    const Case cases[] = {
        {"", 1, QJsonValue(), 2},        // bold
        {"", 2, QJsonValue(), 1},        // italic
        {"", 3, QJsonValue(), 3},
        {"", 4, QJsonValue(), 0},        // neither bit: no /F
        {"Red", 0, QJsonArray{1, 0, 0}, 0},
        {"@0;0;255", 1, QJsonArray{0, 0, 1}, 2},
    };
    // Each case runs on a fresh writer, to show that each colour or style alone sets the required
    // version to 1, which the message names as 1.4.
    for (const auto &c : cases) {
        Ostrel one;
        OstrelAnnotsTestAccess oa{one};
        one.AddBookmark("x", 1, 0, 0, 0, 0, 0, 0, c.color, c.fontStyle);
        EXPECT_EQ(oa.requiredVersion(), 1) << "version 1.4";
    }
    w.BeginPage();
    for (const auto &c : cases)
        w.AddBookmark("x", 1, 0, 0, 0, 0, 0, 0, c.color, c.fontStyle);
    finish();
    // The written header agrees with the raised version.
    EXPECT_EQ(bytes.substr(0, 9), "%PDF-1.4\n");
    int32_t j = 2;
    for (const auto &c : cases) {
        SCOPED_TRACE(j);
        const QJsonObject e = entry(j++);
        if (c.c.isNull())
            EXPECT_FALSE(e.contains("/C"));
        else
            EXPECT_EQ(e.value("/C").toArray(), c.c.toArray());
        if (c.f == 0)
            EXPECT_FALSE(e.contains("/F"));
        else
            EXPECT_EQ(e.value("/F").toInt(), c.f);
    }
}

TEST_F(Outline, UnreadableColourAddsNoEntry)
{
    // A pattern name has no three components.
    EXPECT_THROW(w.AddBookmark("x", 1, 0, 0, 0, 0, 0, 0, "MYPATTERN"), OstrelError);
    // The throw comes before the entry is stored, so only the title remains, and the document can
    // still be finished.
    EXPECT_EQ(a.bookmarkCount(), 1);
    w.BeginPage();
    finish();
}

TEST_F(Outline, RootNumberBeyondSixteenBits)
{
    // The filler objects push the outline root's object number past 32767, the largest signed
    // 16-bit value.
    for (int k = 0; k < 33000; ++k)
        a.writeFillerObject();
    w.BeginPage();
    w.AddBookmark("Lontano", 1);
    finish({"outlines"});
    const size_t at = bytes.find("/Outlines ");
    ASSERT_NE(at, std::string::npos);
    // 10 is the length of "/Outlines ", so the parsed number is the root's object number as
    // written in the catalog.
    EXPECT_GT(std::stol(bytes.substr(at + 10)), 32767L);
    const QJsonArray top = json.value("outlines").toArray();
    ASSERT_EQ(top.size(), 1);
    EXPECT_EQ(text(top[0].toObject().value("kids").toArray()[0].toObject().value("title")), "Lontano");
}
