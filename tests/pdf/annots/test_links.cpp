// Named destinations and links: page targets resolved when the link is
// made and when the document ends, named places, outline targets, actions
// and the layer script.
#include "annots_access.h"

using namespace vel;
using annotstest::DocFixture;

namespace {

// Carriage return expected inside the written link dictionaries.
constexpr char CR = '\r';

// Counts occurrences, stepping one byte past each match, so overlapping matches count too.
size_t count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

class Links : public DocFixture {
protected:
    // Draws a small text so that the link has a rectangle.
    void anchor(float y = 50)
    {
        w.SetFont("Arial", 10);
        // LinkTo takes its area from the last drawn item, as RectangleOfTheLastDrawnItemAndBorder
        // checks.
        w.DrawText(50, y, "qui");
    }
    // The page a named destination leads to.
    int destPageOf(const std::string &name) const
    {
        // -1 when /Dests lacks the name; 0 when its page reference matches no page.
        const QJsonArray d = dests().value(QString::fromStdString(name)).toArray();
        return d.isEmpty() ? -1 : pageOf(d[0]);
    }
};

} // namespace

TEST_F(Links, PageTargets)
{
    struct Case {
        int on;            // page the link is made on
        const char *target;
        int page;          // page it leads to in the five-page document
    };
    // Targets are held to pages 1 to 5: on page 2, "-5" and "0" give 1 and "9" gives 5; on page 5,
    // "+3" gives 5; "#PREV" on page 1 stays on 1. Keywords ignore case, and "abc" or "#WHAT" lead
    // to page 1.
    const Case cases[] = {
        {3, "page:+1", 4},      {2, "page:-5", 1},      {1, "page:#LAST", 5},   {2, "page:#last", 5},
        {3, "page:#next", 4},   {3, "page:#PREV", 2},   {1, "page:#PREV", 1},   {4, "page:#FIRST", 1},
        {2, "page:9", 5},       {2, "page:0", 1},       {2, "page:abc", 1},     {2, "page:#WHAT", 1},
        {5, "page:+3", 5},      {2, "page:3", 3},
    };
    // Links to later pages are made before those pages exist, so their page objects can only be
    // resolved when the document ends.
    for (int p = 1; p <= 5; ++p) {
        w.BeginPage();
        anchor();
        for (const auto &c : cases)
            if (c.on == p)
                w.LinkTo(c.target);
    }
    finish();
    // The links were made page by page: their keys follow that order.
    int k = 0;
    for (int p = 1; p <= 5; ++p) {
        int onPage = 0;
        for (const auto &c : cases) {
            if (c.on != p)
                continue;
            ++k;
            SCOPED_TRACE(c.target);
            // Each link gets the name /_LINK_k, with k counting every link of the document from 1.
            const std::string key = "/_LINK_" + std::to_string(k);
            EXPECT_EQ(destPageOf(key), c.page);
            // A page's annotations keep the order of the LinkTo calls made on it.
            const QJsonObject link = annots(p)[size_t(onPage++)];
            EXPECT_EQ(link.value("/Dest").toString().toStdString(), key);
            // Page targets carry no position, so their destination uses /FitB.
            EXPECT_EQ(dests().value(QString::fromStdString(key)).toArray()[1].toString(), "/FitB");
        }
    }
    // One named destination per link, none shared.
    EXPECT_EQ(dests().size(), int(std::size(cases)));
}

TEST_F(Links, UnrecognisedTargetsWriteNothing)
{
    w.BeginPage();
    anchor();
    const int32_t objects = a.lastObject();
    // Upper-case prefixes, https, a bookmark target without "@", ftp, an empty target and
    // "pagina:" each leave the object count unchanged.
    for (const char *target : {"Page:1", "PAGE:1", "https://example.com", "HTTP://example.com",
                               "bookmark:2", "ftp:host", "", "pagina:1"}) {
        w.LinkTo(target);
        EXPECT_EQ(a.lastObject(), objects) << target;
    }
    // Neither a destination nor an annotation reference is recorded.
    EXPECT_EQ(a.destCount(), 0);
    EXPECT_EQ(a.pageAnnots(), "");
    finish();
}

TEST_F(Links, RectangleOfTheLastDrawnItemAndBorder)
{
    struct Case {
        int16_t border;
        int32_t mouse;
        std::string text;     // the border part as written
        QJsonValue h;
    };
    // border is the /Border width and mouse the /H highlight: 0 to 3 give /N, /I, /O and /P, and 7
    // gives no /H. With width 0, /H follows on the same line after two blanks; otherwise it
    // follows a carriage return.
    const Case cases[] = {
        {0, 0, std::string("/Border [ 0 0 0]  /H /N") + CR, "/N"},
        {0, 1, std::string("/Border [ 0 0 0]  /H /I") + CR, "/I"},
        {2, 2, std::string("/Border [ 0 0 2]") + CR + " /H /O" + CR, "/O"},
        {3, 3, std::string("/Border [ 0 0 3]") + CR + " /H /P" + CR, "/P"},
        {0, 7, "/Border [ 0 0 0] ", QJsonValue()},
    };
    // Scale 3 measures in centimetres: 10 becomes 10 * 72 / 2.54 = 283.46 points.
    w.SetScale(3);
    w.BeginPage();
    std::vector<std::vector<float>> rects;
    float y = 2;
    for (const auto &c : cases) {
        anchor(y);
        // The anchor's rectangle is taken before the link, to compare with the link's /Rect
        // afterwards.
        rects.push_back(a.lastRect());
        // The position arguments shape the destination, never the area.
        w.LinkTo("page:1", c.border, c.mouse, 4, 10, 10, 0, 0, 100);
        // Each anchor sits 2 units further down, so every link has its own rectangle.
        y += 2;
    }
    finish();
    const auto links = annots(1);
    ASSERT_EQ(links.size(), std::size(cases));
    for (size_t k = 0; k < links.size(); ++k) {
        SCOPED_TRACE(k);
        const auto r = numbers(links[k].value("/Rect"));
        ASSERT_EQ(r.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(r[size_t(i)], rects[k][size_t(i)], 0.001);
        // The raw dictionary of the k-th annotation is found through the page's /Annots array
        // object.
        EXPECT_NE(raw(refNumber(object(refNumber(dict(a.pageObject(1)).value("/Annots"))).toArray()[int(k)]))
                      .find(cases[k].text),
                  std::string::npos);
        if (cases[k].h.isNull())
            EXPECT_FALSE(links[k].contains("/H"));
        else
            EXPECT_EQ(links[k].value("/H"), cases[k].h);
        // Fit type 4 gives /XYZ with left 283.46, top 842 - 283.46 = 558.54, and zoom 100 written
        // as 1.
        const QJsonArray d = dests().value(QString("/_LINK_%1").arg(k + 1)).toArray();
        ASSERT_EQ(d.size(), 5);
        EXPECT_EQ(d[1].toString(), "/XYZ");
        EXPECT_NEAR(d[2].toDouble(), 10 * 72 / 2.54, 0.001);
        EXPECT_NEAR(d[3].toDouble(), 842 - 10 * 72 / 2.54, 0.001);
        EXPECT_EQ(d[4].toDouble(), 1);
    }
}

TEST_F(Links, NamedPlaces)
{
    w.SetScale(3);
    w.SetMargins(1, 1, 2, 2);
    const double cm = 72 / 2.54;
    w.DefineRef("inizio");              // before any page: page 1
    w.BeginPage();
    w.BeginPage();
    anchor(1);
    // Fit 4 at x 2 and y 3 with zoom 200: these explicit positions count from the page edge,
    // unlike the current position below.
    w.DefineRef("qui", 4, 2, 3, 0, 0, 200);
    w.SetXY(3, 4);
    w.DefineRef("corrente", 4);         // x and Y 0: the current position
    w.DefineRef("strano", 7);           // no fit type of its own
    w.DefineRef("due parole(x)", 0);    // blanks and delimiters
    w.LinkTo("ref:qui");
    w.LinkTo("ref:due parole(x)");
    // A link to a name that is never defined is still written.
    w.LinkTo("ref:mai");
    finish();

    const QJsonObject d = dests();
    // inizio, defined before any page, lands on page 1.
    EXPECT_EQ(pageOf(d.value("/_REF_inizio").toArray()[0]), 1);
    const QJsonArray qui = d.value("/_REF_qui").toArray();
    EXPECT_EQ(pageOf(qui[0]), 2);
    EXPECT_EQ(qui[1].toString(), "/XYZ");
    EXPECT_NEAR(qui[2].toDouble(), 2 * cm, 0.001);
    EXPECT_NEAR(qui[3].toDouble(), 842 - 3 * cm, 0.001);
    // Zoom 200 is written as 2.
    EXPECT_EQ(qui[4].toDouble(), 2);
    // The current position counts from the margins: 1 + 3 cm from the left,
    // 2 + 4 cm from the top.
    const QJsonArray cur = d.value("/_REF_corrente").toArray();
    EXPECT_NEAR(cur[2].toDouble(), 4 * cm, 0.001);
    EXPECT_NEAR(cur[3].toDouble(), 842 - 6 * cm, 0.001);
    // Fit type 7 falls back to /FitB.
    EXPECT_EQ(d.value("/_REF_strano").toArray()[1].toString(), "/FitB");

    const auto links = annots(2);
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0].value("/Dest").toString(), "/_REF_qui");
    // The odd name is one PDF name on both sides.
    EXPECT_EQ(links[1].value("/Dest").toString(), "/_REF_due parole(x)");
    EXPECT_TRUE(d.contains("/_REF_due parole(x)"));
    // The raw bytes hold the name with its blank and parentheses hex-escaped twice: once in the
    // link's /Dest and once as the /Dests key.
    EXPECT_EQ(count(bytes, "/_REF_due#20parole#28x#29"), 2u);
    // A name never defined points to a key that /Dests lacks.
    EXPECT_EQ(links[2].value("/Dest").toString(), "/_REF_mai");
    EXPECT_FALSE(d.contains("/_REF_mai"));
}

TEST_F(Links, OutlineTargets)
{
    w.SetScale(3);
    w.BeginPage();
    w.BeginPage();
    // AddBookmark returns a handle that a "bookmark:" target names.
    const std::string mark = w.AddBookmark("Capitolo", 1, 4, 2, 3, 0, 0, 50);
    ASSERT_EQ(mark, "@2");
    w.BeginPage();
    anchor(1);
    // The link copies the bookmark's page and position into its own destination, /_LINK_1.
    w.LinkTo("bookmark:" + mark);
    // A number that is no entry of the outline: an error, nothing written.
    const int32_t objects = a.lastObject();
    // Each bad handle throws OstrelError number 9 before anything is written, so the object and
    // destination counts stay as they were.
    for (const char *bad : {"bookmark:@9", "bookmark:@x", "bookmark:@0", "bookmark:@"}) {
        try {
            w.LinkTo(bad);
            ADD_FAILURE() << bad;
        } catch (const OstrelError &e) {
            EXPECT_EQ(e.number(), 9);
        }
    }
    EXPECT_EQ(a.lastObject(), objects);
    EXPECT_EQ(a.destCount(), 1);
    finish();
    const QJsonArray d = dests().value("/_LINK_1").toArray();
    EXPECT_EQ(pageOf(d[0]), 2);
    EXPECT_EQ(d[1].toString(), "/XYZ");
    EXPECT_NEAR(d[2].toDouble(), 2 * 72 / 2.54, 0.001);
    // Zoom 50 is written as 0.5.
    EXPECT_EQ(d[4].toDouble(), 0.5);
    EXPECT_EQ(annots(3)[0].value("/Dest").toString(), "/_LINK_1");
}

TEST_F(Links, Actions)
{
    w.BeginPage();
    anchor();
    // An http target keeps its blank in the /URI; mailto goes through the same /URI action.
    w.LinkTo("http://example.com/a b");
    w.LinkTo("mailto:ufficio@example.com");
    // file: becomes a /GoToR action to the named file, with destination [-1 /XYZ 0 0 0].
    w.LinkTo("file:altro.pdf");
    // script: writes the code as a stream that /JS refers to.
    w.LinkTo("script:app.alert('ciao');");
    finish();
    const auto links = annots(1);
    ASSERT_EQ(links.size(), 4u);
    const QJsonObject uri = links[0].value("/A").toObject();
    EXPECT_EQ(uri.value("/S").toString(), "/URI");
    EXPECT_EQ(text(uri.value("/URI")), "http://example.com/a b");
    EXPECT_EQ(text(links[1].value("/A").toObject().value("/URI")), "mailto:ufficio@example.com");
    const QJsonObject gotor = links[2].value("/A").toObject();
    EXPECT_EQ(gotor.value("/S").toString(), "/GoToR");
    EXPECT_EQ(text(gotor.value("/F")), "altro.pdf");
    EXPECT_EQ(gotor.value("/D").toArray(), (QJsonArray{-1, "/XYZ", 0, 0, 0}));
    const QJsonObject js = links[3].value("/A").toObject();
    EXPECT_EQ(js.value("/S").toString(), "/JavaScript");
    EXPECT_EQ(streamData(refNumber(js.value("/JS"))), "app.alert('ciao');");
    // Link annotations carry neither /Contents nor /T.
    for (const auto &l : links) {
        EXPECT_EQ(l.value("/Subtype").toString(), "/Link");
        EXPECT_FALSE(l.contains("/Contents"));
        EXPECT_FALSE(l.contains("/T"));
    }
}

TEST_F(Links, LayerScript)
{
    struct Case {
        const char *target;
        std::vector<std::string> lines; // between the loop head and "}"
    };
    // The tails of the three kinds of line: ON sets the state, OFF clears it and TOGGLE inverts
    // it.
    const std::string on = "') { ocgArray[i].state = true; };";
    const std::string off = "') { ocgArray[i].state = false; };";
    const std::string toggle = "') { ocgArray[i].state = !ocgArray[i].state; };";
    auto line = [](const std::string &name, const std::string &tail) {
        return "if (ocgArray[i].name == '" + name + tail;
    };
    // Names are upper-cased, the blank after a comma is dropped, and the lines come grouped as ON,
    // then OFF, then TOGGLE, whatever order the target gives: "TOGGLE(x)OFF(y)ON(z)" yields Z, Y,
    // X. "OFF()" makes one line with an empty name, and a bare "layer:" makes an empty loop.
    const Case cases[] = {
        {"layer:ON(a, b) OFF(c)", {line("A", on), line("B", on), line("C", off)}},
        {"layer:TOGGLE(x)OFF(y)ON(z)", {line("Z", on), line("Y", off), line("X", toggle)}},
        {"layer:OFF()", {line("", off)}},
        {"layer:", {}},
        // Names stay inside their string: quotes and backslashes escaped.
        {"layer:ON(l'ufficio,a\\b)", {line("L\\'UFFICIO", on), line("A\\\\B", on)}},
        {"layer:OFF(a,b", {line("A", off), line("B", off)}}, // an unclosed list runs to the end
    };
    w.BeginPage();
    anchor();
    for (const auto &c : cases)
        w.LinkTo(c.target);
    finish();
    const auto links = annots(1);
    ASSERT_EQ(links.size(), std::size(cases));
    for (size_t k = 0; k < links.size(); ++k) {
        SCOPED_TRACE(cases[k].target);
        // Every script gets the document's optional content groups and loops over them; each
        // generated line ends with a carriage return.
        std::string expected = "var ocgArray = this.getOCGs();for (var i=0; i < ocgArray.length; i++) {";
        expected += CR;
        for (const auto &l : cases[k].lines)
            expected += l + CR;
        expected += "}";
        EXPECT_EQ(streamData(refNumber(links[k].value("/A").toObject().value("/JS"))), expected);
    }
}
