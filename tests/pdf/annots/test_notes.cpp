// Note boxes and note icons, and where the annotation writer records what it
// writes: the open page, or the form object being recorded.
#include "annots_access.h"

using namespace vel;
using annotstest::DocFixture;

namespace {

// Entries of the raw annotation dictionary are separated by carriage returns, so the expected
// strings splice this character in.
constexpr char CR = '\r';

// Every test starts on page 1 with Arial 10 selected, so box notes carry a /DA naming that font
// and size.
class Notes : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        w.BeginPage();
        w.SetFont("Arial", 10);
    }
};

} // namespace

TEST_F(Notes, NoteBoxWithDefaults)
{
    w.SetLineWidth(1.5f);
    // The y axis is flipped against the 842-point page height and the rect is x, 842 - y, x + w,
    // 842 - y - h: 100 200 150 50 gives [100 642 250 592]. The parentheses of the text come out
    // escaped in /Contents.
    w.AddNoteBox("Testo (nota)", 100, 200, 150, 50);
    const int32_t n = a.lastObject();
    // With a page open, the writer appends the new annotation to the page's list as an "n 0 R "
    // reference.
    EXPECT_EQ(a.pageAnnots(), std::to_string(n) + " 0 R ");
    finish();
    // BeginPage made every colour black.
    EXPECT_EQ(raw(n), std::string("<< /Type /Annot /Subtype /FreeText") + CR + "/Rect [100 642 250 592]" + CR
                          + " /F 0" + CR + "/C [0 0 0]" + CR + "/BS << /Type /Border /W 1.5/S /S>>" + CR
                          + " /T (Agenzia Prova) /Contents (Testo \\(nota\\)) /DA (/Arial 10 Tf 0 0 0 rg ) >>");
    const auto list = annots(1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(text(list[0].value("/Contents")), "Testo (nota)");
    EXPECT_EQ(list[0].value("/BS").toObject().value("/W").toDouble(), 1.5);
}

TEST_F(Notes, NoteBoxAlignmentBorderAndColours)
{
    // align 2 gives /Q 2, align 4 gives /Q 1, and the other values write no /Q. Border 0 to 4
    // selects /S, /D, /B, /I, /U, and 7 writes no /S. The flag goes to /F unchanged, so 28 stays
    // 28.
    struct Case {
        int32_t align;
        int32_t border;
        int32_t flag;
        QJsonValue q;      // null: no /Q
        QJsonValue style;  // null: no /S
    };
    const Case cases[] = {
        {2, 0, 0, 2, "/S"},     {4, 1, 4, 1, "/D"},       {1, 2, 28, QJsonValue(), "/B"},
        {0, 3, 0, QJsonValue(), "/I"}, {9, 4, 0, QJsonValue(), "/U"}, {0, 7, 0, QJsonValue(), QJsonValue()},
    };
    // The fill colour becomes /C and the line colour becomes the rg of /DA, so red and blue give
    // [1 0 0] and 0 0 1 rg.
    w.SetColorFill("Red");
    w.SetColorLine("Blue");
    // The two arguments after border, 3 and 2, are the dash pattern that the dashed border (1)
    // writes as /D [3 2].
    for (const auto &c : cases)
        w.AddNoteBox("n", 10, 10, 20, 20, c.align, c.border, 3, 2, c.flag);
    // A pattern name is no colour: no /C, no text colour.
    w.SetColorFill("MYPATTERN");
    w.SetColorLine("MYPATTERN");
    w.AddNoteBox("p", 10, 10, 20, 20);
    finish();
    const auto list = annots(1);
    ASSERT_EQ(list.size(), std::size(cases) + 1);
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(k);
        const auto &c = cases[k];
        const QJsonObject &o = list[k];
        EXPECT_EQ(o.value("/F").toInt(), c.flag);
        if (c.q.isNull())
            EXPECT_FALSE(o.contains("/Q"));
        else
            EXPECT_EQ(o.value("/Q"), c.q);
        const QJsonObject bs = o.value("/BS").toObject();
        if (c.style.isNull())
            EXPECT_FALSE(bs.contains("/S"));
        else
            EXPECT_EQ(bs.value("/S"), c.style);
        if (c.border == 1) {
            EXPECT_EQ(bs.value("/D").toArray(), (QJsonArray{3, 2}));
        }
        EXPECT_EQ(o.value("/C").toArray(), (QJsonArray{1, 0, 0}));
        EXPECT_EQ(text(o.value("/DA")), "/Arial 10 Tf 0 0 1 rg ");
    }
    // Without a colour, /DA ends at Tf with no trailing space.
    EXPECT_FALSE(list.back().contains("/C"));
    EXPECT_EQ(text(list.back().value("/DA")), "/Arial 10 Tf");
}

TEST_F(Notes, NoteIcons)
{
    // Icon codes 0 to 6 index these names; the code 9 used for the last call writes no /Name.
    const char *names[] = {"/Note", "/Comment", "/Key", "/Help", "/Paragraph", "/NewParagraph", "/Insert"};
    // After this call, positions are multiplied by 72/2.54, and y is counted down from 842. The
    // point 2, 3 becomes about 56.69, 756.96.
    w.SetScale(3);
    for (int32_t icon = 0; icon <= 7; ++icon)
        w.AddNoteIcon("icona", icon == 7 ? 9 : icon, 2, 3, icon % 2 == 1, icon);
    finish();
    const auto list = annots(1);
    ASSERT_EQ(list.size(), 8u);
    const double x = 2 * 72 / 2.54, y = 842 - 3 * 72 / 2.54;
    for (int32_t icon = 0; icon <= 7; ++icon) {
        SCOPED_TRACE(icon);
        const QJsonObject &o = list[size_t(icon)];
        EXPECT_EQ(o.value("/Subtype").toString(), "/Text");
        if (icon == 7)
            EXPECT_FALSE(o.contains("/Name"));
        else
            EXPECT_EQ(o.value("/Name").toString(), names[icon]);
        EXPECT_EQ(o.value("/Open").toBool(), icon % 2 == 1);
        EXPECT_EQ(o.value("/F").toInt(), icon);
        EXPECT_EQ(o.value("/C").toArray(), (QJsonArray{0, 0, 0}));
        const auto r = numbers(o.value("/Rect"));
        ASSERT_EQ(r.size(), 4u);
        EXPECT_NEAR(r[0], x, 0.001);
        EXPECT_NEAR(r[1], y, 0.001);
        // An icon note has a zero-size rect: both corners sit on the given point.
        EXPECT_EQ(r[2], r[0]);
        EXPECT_EQ(r[3], r[1]);
        EXPECT_EQ(text(o.value("/T")), "Agenzia Prova");
        // Icon notes carry no text appearance string, unlike note boxes.
        EXPECT_FALSE(o.contains("/DA"));
    }
}

TEST_F(Notes, EmptyAuthorAndEmptyText)
{
    // An empty author drops /T and an empty text drops /Contents, rather than writing empty
    // strings.
    a.setAuthor("");
    w.AddNoteIcon("", 0, 10, 10);
    w.AddNoteBox("", 10, 10, 10, 10);
    finish();
    for (const auto &o : annots(1)) {
        EXPECT_FALSE(o.contains("/T"));
        EXPECT_FALSE(o.contains("/Contents"));
    }
}

TEST_F(Notes, AnnotationsOfAFormObjectGoWithIt)
{
    // Recorded on page 1, played by the pages begun after it.
    w.BeginObject("TIMBRO", 7);
    // Between BeginObject and EndObject, annotations go to the list of form object 1, not to the
    // open page.
    w.AddNoteIcon("dal timbro", 0, 10, 10);
    const int32_t note = a.lastObject();
    w.EndObject();
    // Page 1 receives nothing from the note recorded into the form object.
    EXPECT_EQ(a.pageAnnots(), "");
    EXPECT_EQ(a.objectAnnots(1), std::to_string(note) + " 0 R ");
    // After EndObject, annotations go to the open page again.
    w.AddNoteIcon("della pagina", 0, 20, 20);
    // Only pages begun after the object was recorded receive its annotations. Page 2 gets the
    // stamp's note, and page 1 keeps only its own note.
    w.BeginPage();
    finish();
    const auto first = annots(1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(text(first[0].value("/Contents")), "della pagina");
    const auto second = annots(2);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(text(second[0].value("/Contents")), "dal timbro");
}
