// Form objects and the page player, tiling patterns, gradients and layers,
// checked in the written file, in rendered pixels and with qpdf.
#include "streams_access.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <sstream>

using namespace vel;
using streamstest::DocFixture;

namespace {

// Pixels of a rendered page, three bytes per pixel (red, green, blue), rows from the top, so pixel
// (x, y) starts at byte (y × width + x) × 3.
struct Image {
    int width = 0, height = 0;
    std::string rgb;
    // Red, green, blue of the pixel at a fraction of the page.
    std::array<int, 3> at(double fx, double fy) const
    {
        // Clamping keeps a fraction of 1.0 on the last column: with width 100, fx 1.0 gives 100,
        // which is pulled back to 99.
        const int x = std::clamp(int(fx * width), 0, width - 1);
        const int y = std::clamp(int(fy * height), 0, height - 1);
        const size_t i = size_t(y * width + x) * 3;
        // Each byte is cast to uint8_t first, so samples above 127 held in a signed char come out
        // as 128 to 255 and not as negatives.
        return {uint8_t(rgb[i]), uint8_t(rgb[i + 1]), uint8_t(rgb[i + 2])};
    }
};

// Renders page 1 at 36 dpi (pdftoppm, PPM) and reads the pixels back.
Image render(const std::string &pdf, const std::string &prefix)
{
    // -singlefile makes pdftoppm write prefix.ppm with no page-number suffix, which is the name
    // read back below.
    const auto r = pdftest::runTool({"pdftoppm", "-r", "36", "-f", "1", "-l", "1", "-singlefile", pdf, prefix});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    const std::string data = pdftest::readFile(prefix + ".ppm");
    Image img;
    std::istringstream head(data);
    std::string magic;
    int maxValue = 0;
    // The PPM header is text: the magic, width, height and maximum sample value, separated by
    // whitespace. Reading stops right after the last number.
    head >> magic >> img.width >> img.height >> maxValue;
    // Any form other than binary P6 returns the image with no pixel data.
    if (magic != "P6")
        return img;
    // A single whitespace byte ends the header. The +1 skips it, so the pixel bytes start exactly
    // at the first red sample.
    const size_t start = size_t(head.tellg()) + 1;
    img.rgb = data.substr(start);
    return img;
}

class FormsDoc : public DocFixture {
protected:
    // The content stream of a page, unfiltered and unencrypted.
    std::string contentOf(const std::string &pdf, int32_t page)
    {
        // The content stream is taken to be the object numbered right after the page object.
        return streamstest::streamData(pdf, a.pageObject(page) + 1);
    }
    // Gives each recording something to draw, so its form object has content. The tests only look
    // at where the object is played.
    void drawSomething()
    {
        w.SetColorFill("Red");
        w.DrawRect(10, 10, 50, 20, 4);
    }
};

} // namespace

TEST_F(FormsDoc, PagePlayerFollowsTheOptionBits)
{
    // Options -> pages (1 to 4) that get the object.
    const std::map<int, std::set<int>> expected = {
        {1, {1}},          {2, {2, 4}},       {3, {1, 2, 4}},    {4, {1, 3}},    {5, {1, 3}},
        {6, {1, 2, 3, 4}}, {7, {1, 2, 3, 4}}, {9, {}},           {10, {2, 4}},   {11, {2, 4}},
        {12, {3}},         {13, {3}},         {14, {2, 3, 4}},   {15, {2, 3, 4}}, {0, {}},
        {8, {}},           {16, {}},          {23, {1, 2, 3, 4}}, {16 + 9, {}},   {16 + 12, {3}},
    };
    begin();
    // The expectations follow bit rules. Bit 1 adds page 1, bit 2 the even pages and bit 4 the odd
    // pages. Bit 8 takes page 1 away, even from bit 1: 9 and 8 give no pages, and 13 gives only
    // page 3. Bit 16 only moves the object over the page content, so 23 = 16 + 7 is played
    // everywhere and 16 alone nowhere.
    for (const auto &[options, pages] : expected) {
        // All objects are recorded before the first page, so every page begun afterwards plays
        // them.
        w.BeginObject("OBJ" + std::to_string(options), options);
        drawSomething();
        w.EndObject();
    }
    for (int p = 1; p <= 4; ++p) {
        w.BeginPage();
        w.SetFont("Arial", 10);
        w.DrawText(72, 72, "MARK");
    }
    const std::string pdf = finish();
    for (int p = 1; p <= 4; ++p) {
        const std::string content = contentOf(pdf, p);
        // Each object is placed relative to this text. Under-page objects must come before it and
        // over-page objects after it.
        const size_t mark = content.find("(MARK) Tj");
        ASSERT_NE(mark, std::string::npos);
        for (const auto &[options, pages] : expected) {
            // The trailing " Do Q" keeps a shorter name from matching inside a longer one, for
            // example /OBJ1 inside /OBJ16.
            const size_t at = content.find("\rq /OBJ" + std::to_string(options) + " Do Q");
            EXPECT_EQ(at != std::string::npos, pages.count(p) == 1) << "options " << options << " page " << p;
            if (at != std::string::npos) {
                // Only bit 16 puts the call after the page text. For example, option 28 appears on
                // page 3 after MARK, while option 12 appears on page 3 before it.
                EXPECT_EQ(at > mark, (options & 16) != 0) << "options " << options << " page " << p;
            }
        }
    }
    // Form objects are listed by their own name, case kept.
    const std::string obj = streamstest::objectText(pdf, 4);
    // Object 4 is expected to be the first form object. Its dictionary opens with the form entries
    // and the object's own name.
    EXPECT_EQ(obj.rfind("<< /Type /XObject /Subtype /Form /FormType 1 /Name /OBJ", 0), 0u) << obj;
    EXPECT_NE(obj.find("\r/BBox [-1192 -1684 1192 1684]\r/Matrix [1 0 0 1 0 0]\n"), std::string::npos) << obj;
}

TEST_F(FormsDoc, ObjectRecordedDuringAPagePlaysFromTheNextEvent)
{
    begin();
    for (int p = 1; p <= 4; ++p) {
        w.BeginPage();
        w.SetFont("Arial", 10);
        w.DrawText(72, 72, "MARK");
        if (p == 3) {
            w.BeginObject("Under", 7);
            drawSomething();
            w.EndObject();
            w.BeginObject("Over", 16 + 7);
            drawSomething();
            w.EndObject();
            w.BeginObject("Second", 16 + 7);
            w.EndObject();
        }
    }
    const std::string pdf = finish();
    // Under (option 7) plays under the page, and page 3 had already started before it was
    // recorded, so it first appears on page 4.
    EXPECT_EQ(contentOf(pdf, 3).find("/Under Do"), std::string::npos) << "page 3 had already begun";
    EXPECT_NE(contentOf(pdf, 4).find("/Under Do"), std::string::npos);
    const std::string page3 = contentOf(pdf, 3);
    // Over and Second carry bit 16, so both are played when page 3 ends, including the empty
    // Second.
    const size_t over = page3.find("/Over Do"), second = page3.find("/Second Do");
    ASSERT_NE(over, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(over, second) << "played in the order they were begun";
}

TEST_F(FormsDoc, NestedBeginAndUnbalancedEndAreIgnored)
{
    begin();
    w.BeginObject("First", 1);
    // A BeginObject while another recording is open is dropped. The drawing that follows goes into
    // First, and only one object is counted.
    w.BeginObject("Lost", 2);
    drawSomething();
    EXPECT_EQ(a.objectCount(), 1);
    w.EndObject();
    const int32_t last = a.lastObject();
    // The second EndObject and the EndTiling find nothing open, so lastObject stays where First's
    // EndObject left it.
    w.EndObject();
    w.EndTiling();
    EXPECT_EQ(a.lastObject(), last) << "nothing written without an open recording";
    EXPECT_EQ(a.xobjectResources().find("Lost"), std::string::npos);
    // The XObject resource entry takes the form "/Name number 0 R " followed by a carriage return.
    EXPECT_NE(a.xobjectResources().find("/First " + std::to_string(last) + " 0 R \r"), std::string::npos);
    w.BeginPage();
    finish();
}

TEST_F(FormsDoc, PagesBegunOrEndedDuringARecordingGetThePlayedObjects)
{
    begin();
    w.BeginObject("Frame", 7);
    drawSomething();
    // Frame covers page 1 (option 7) and plays under the page, so BeginPage plays it into the page
    // content at once, but never into the recording itself.
    w.BeginPage(); // plays Frame under page 1 while it is being recorded
    EXPECT_EQ(a.objectContent().find("/Frame Do"), std::string::npos);
    EXPECT_NE(a.pageContent().find("q /Frame Do Q"), std::string::npos);
    w.EndObject();
    w.BeginObject("Top", 16 + 7);
    drawSomething();
    // EndPage plays the over-page objects. Top is still open, and its Do goes into the page, not
    // into Top's own content.
    w.EndPage(); // plays Top over page 1
    w.EndObject();
    // Neither play reached the recording: its content holds no Do at all.
    EXPECT_EQ(a.objectContent().find("Do"), std::string::npos);
    const std::string pdf = finish();
    const std::string page1 = contentOf(pdf, 1);
    EXPECT_NE(page1.find("q /Frame Do Q"), std::string::npos);
    EXPECT_NE(page1.find("q /Top Do Q"), std::string::npos);
}

TEST_F(FormsDoc, AnnotationsOfARecordingFollowThePagePlayer)
{
    begin();
    // Both annotations exist before any recording. Only their references are attached below.
    const int32_t note = a.writeAnnotation();
    const int32_t handNote = a.writeAnnotation();
    w.BeginObject("Even", 2);
    // This reference is added while Even (option 2) is recording, so it goes to the pages where
    // Even is played. Of pages 1 and 2, that is only page 2.
    a.addAnnotRef(1, std::to_string(note) + " 0 R ");
    w.EndObject();
    w.BeginObject("ByHand", 0);
    // ByHand has option 0, so the page player never plays it. The test expects its annotation not
    // to follow a PlayObject call either.
    a.addAnnotRef(2, std::to_string(handNote) + " 0 R ");
    w.EndObject();
    for (int p = 1; p <= 2; ++p) {
        w.BeginPage();
        w.PlayObject("ByHand");
    }
    const std::string pdf = finish();
    EXPECT_EQ(streamstest::objectText(pdf, a.pageObject(1)).find("/Annots"), std::string::npos);
    EXPECT_NE(streamstest::objectText(pdf, a.pageObject(2)).find("/Annots"), std::string::npos);
    // The annotation array is expected two objects after page 2, following its content stream.
    const std::string annots = streamstest::objectText(pdf, a.pageObject(2) + 2);
    EXPECT_NE(annots.find(std::to_string(note) + " 0 R"), std::string::npos) << annots;
    EXPECT_EQ(annots.find(std::to_string(handNote) + " 0 R"), std::string::npos) << annots;
}

TEST_F(FormsDoc, PlayedObjectsRender)
{
    begin();
    w.BeginObject("Box", 7);
    w.SetColorFill("Blue");
    w.DrawRect(0, 0, 200, 200, 4 | 1);
    w.EndObject();
    w.BeginPage();
    finish();
    const Image img = render(path, dir.file("box"));
    // The sample near the top-left corner is blue: the 200 × 200 rectangle at 0,0 lands at the top
    // of the rendered page. The far corner stays white.
    EXPECT_EQ(img.at(0.1, 0.05), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(img.at(0.9, 0.9), (std::array<int, 3>{255, 255, 255}));
}

TEST_F(FormsDoc, TilingPatternHeaderContentAndFill)
{
    begin();
    // The name is trimmed and upper-cased, and the header carries the box and the two steps given
    // here.
    w.BeginTiling("  righe ", 0, 0, 10, 10, 10, 10);
    EXPECT_EQ(a.tilingName(), "RIGHE");
    EXPECT_EQ(a.tilingHeader(), "<< /Type /Pattern /PatternType 1 /PaintType 1\r/TilingType 1\r/BBox [0 0 10 10]\r"
                                "/Resources 3 0 R\r/XStep 10 /YStep 10\r/Matrix [1 0 0 1 0 0]");
    // The content opens by flipping y over the tile height, 10 here, so drawing inside the tile
    // measures down from the top, as it does on a page.
    EXPECT_EQ(a.tilingContent(), "1 0 0 -1 0 10 cm");
    w.SetColorFill("Red");
    w.DrawRect(0, 0, 10, 10, 4 | 1);
    // A second BeginTiling only changes whether colours are written.
    w.BeginTiling("other", 0, 0, 5, 5, 5, 5, 1);
    EXPECT_EQ(a.tilingName(), "RIGHE");
    // The second call's last argument switched uncoloured mode on, while the name stays RIGHE.
    EXPECT_TRUE(a.tilingUncolored());
    const size_t before = a.tilingContent().size();
    w.SetColorFill("Green");
    EXPECT_EQ(a.tilingContent().size(), before) << "uncoloured: the colour setters write nothing";
    // EndTiling closes the pattern, clears both the tiling and the uncoloured flags, and lists the
    // pattern under its name with the object just written.
    w.EndTiling();
    EXPECT_FALSE(a.inTiling());
    EXPECT_FALSE(a.tilingUncolored());
    EXPECT_EQ(a.patternResources(), "/RIGHE " + std::to_string(a.lastObject()) + " 0 R \r");

    w.BeginPage();
    // Giving SetColorFill a pattern name selects the pattern, matched here regardless of case.
    w.SetColorFill("righe");
    w.DrawRect(0, 0, 300, 300, 4 | 1);
    finish();
    const Image img = render(path, dir.file("tiles"));
    // Red tiles show inside the 300 × 300 fill, and the page stays white outside it.
    EXPECT_EQ(img.at(0.2, 0.1), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(img.at(0.8, 0.8), (std::array<int, 3>{255, 255, 255}));
}

TEST_F(FormsDoc, GradientsWriteTheirShadingAndRender)
{
    begin();
    // Type 0 writes an axial shading (ShadingType 2) and type 1 a radial one (ShadingType 3). The
    // two trailing true values become /Extend; tondo leaves them out, and they come out false.
    // Names are trimmed and upper-cased.
    w.AddGradient(" Sfumato ", 0, "Red", "Blue", 0, 0, 596, 0, 40, 50, true, true);
    w.AddGradient("tondo", 1, "#00FF00", "White", 100, 100, 100, 100, 0, 80);
    const std::string patterns = a.patternResources();
    // SFUMATO, added first, opens the pattern resource list.
    EXPECT_EQ(patterns.find("/SFUMATO "), 0u);
    EXPECT_NE(patterns.find("/TONDO "), std::string::npos);
    w.BeginPage();
    w.SetColorFill("SFUMATO");
    w.DrawRect(0, 0, 596, 842, 4 | 1);
    const std::string pdf = finish();
    // The two gradients are expected as objects 4 and 5, in the order they were added. The /Matrix
    // flips y over the page height, and Red and Blue become /C0 and /C1.
    const std::string axial = streamstest::objectText(pdf, 4);
    EXPECT_EQ(axial, "<</Type /Pattern /PatternType 2 /Matrix [ 1 0 0 -1 0 842] /Shading <<\r\n/ColorSpace "
                     "/DeviceRGB\r/ShadingType 2 /Coords [0 0 596 0]\r/Extend [true true] \r/Function \r<< "
                     "/FunctionType 3 /Domain [0.000 1.000] /Bounds [] /Encode [0 1 ] \r/Functions [\r<< "
                     "/FunctionType 2 /Domain [0.000 1.000] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>]\r>>\r>>\r>>");
    const std::string radial = streamstest::objectText(pdf, 5);
    // For the radial type, the arguments 100 100 100 100 0 80 are written as a centre, radius 0, a
    // centre, radius 80.
    EXPECT_NE(radial.find("/ShadingType 3 /Coords [100 100 0 100 100 80]\r/Extend [false false] "), std::string::npos)
        << radial;
    const Image img = render(path, dir.file("grad"));
    // The axial gradient runs left to right: red at the left edge, blue at the right.
    const auto left = img.at(0.02, 0.5), right = img.at(0.98, 0.5);
    EXPECT_GT(left[0], 200);
    EXPECT_LT(left[2], 60);
    EXPECT_LT(right[0], 60);
    EXPECT_GT(right[2], 200);
}

TEST_F(FormsDoc, GradientInsideARecordingMeasuresYFromTheBottomMargin)
{
    // The third and fourth margin values, 20 and 22, are the ones subtracted from the page height
    // below.
    w.SetMargins(0, 0, 20, 22);
    begin();
    w.BeginObject("G", 0);
    w.AddGradient("g", 0, "Red", "Blue", 0, 100, 0, 300);
    w.EndObject();
    w.BeginPage();
    const std::string pdf = finish();
    // 842 - 20 - 22 = 800: y 100 becomes 700, y 300 becomes 500.
    EXPECT_NE(pdf.find("/ShadingType 2 /Coords [0 700 0 500]"), std::string::npos);
}

TEST_F(FormsDoc, LayersWriteGroupsUsageAndCatalogEntries)
{
    begin();
    w.BeginPage();
    w.SetFont("Arial", 12);
    const size_t m = a.pageContent().size();
    // EndLayer with no layer open leaves the content unchanged.
    w.EndLayer(); // before any layer: nothing
    EXPECT_EQ(a.pageContent().size(), m);
    w.BeginLayer("Note", false, true);
    w.DrawText(72, 72, "Nel livello");
    w.EndLayer();
    // Layer names match regardless of case, so NOTE reuses layer 1, and the states from its first
    // call stay.
    w.BeginLayer("NOTE", true, false); // the same layer, its first states kept
    w.EndLayer();
    // SCREEN and PRINTER, in capitals, are the special names that get a /Usage dictionary.
    w.BeginLayer("SCREEN", false);
    w.EndLayer();
    w.BeginLayer("PRINTER", true, false);
    w.EndLayer();
    w.BeginLayer("Altro");
    w.EndLayer();
    // The layers are Note, SCREEN, PRINTER and Altro; the repeated NOTE is not counted.
    EXPECT_EQ(a.layerCount(), 4);
    EXPECT_EQ(a.layerName(1), "Note");
    EXPECT_FALSE(a.layerStartState(1));
    // Each layer's marked content is tagged /OC with the resource name _LAY_ followed by the
    // layer's number.
    EXPECT_NE(a.pageContent().find("\r/OC /_LAY_1 BDC"), std::string::npos);
    EXPECT_NE(a.pageContent().find("\r/OC /_LAY_4 BDC"), std::string::npos);
    const std::string pdf = finish();
    // With layers present, the header is expected to declare version 1.5.
    EXPECT_EQ(pdf.substr(0, 9), "%PDF-1.5\n");

    // Groups 1 to 4 follow the page objects in table order.
    const int32_t first = a.pageObject(1) + 2;
    // The groups follow the page object and its content stream, hence the +2.
    EXPECT_EQ(streamstest::objectText(pdf, first), "<</Type /OCG /Name (Note)\n>>");
    EXPECT_EQ(streamstest::objectText(pdf, first + 1),
              "<</Type /OCG /Name (SCREEN)\n/Usage <</Print <</PrintState /OFF>> /View <</ViewState /ON>>>>\n>>");
    EXPECT_EQ(streamstest::objectText(pdf, first + 2),
              "<</Type /OCG /Name (PRINTER)\n/Usage <</Print <</PrintState /ON>> /View <</ViewState /OFF>>>>\n>>");
    auto ref = [&](int k) { return std::to_string(first + k) + " 0 R "; };
    // The print and view usage lists hold only PRINTER, then SCREEN.
    const std::string usage = ref(2) + ref(1);
    // In the default configuration, /ON holds SCREEN and Altro, and /OFF holds Note and PRINTER.
    // /Order begins with the title, here a fixed text in parentheses that are escaped because no
    // title is set, followed by Note, SCREEN and Altro. PRINTER is left out of the order.
    const std::string expectedLine = "/OCProperties <</OCGs [" + ref(0) + ref(1) + ref(2) + ref(3) +
                                     "] /D <</AS [ <</Event /Print /OCGs [" + usage +
                                     "] /Category [/Print]>> <</Event /View /OCGs [" + usage +
                                     "] /Category [/View]>> ]\n/ON [" + ref(1) + ref(3) + "] \n/OFF [" + ref(0) +
                                     ref(2) + "] \n/Order [(\\(senza titolo\\)) " + ref(0) + ref(1) + ref(3) + "]>>  >>\n";
    EXPECT_NE(pdf.find(expectedLine), std::string::npos) << expectedLine;
    // The page resources map each _LAY_ name to its group object.
    EXPECT_NE(pdf.find("/Properties <</_LAY_1 " + ref(0) + "/_LAY_2 " + ref(1)), std::string::npos);
}

TEST_F(FormsDoc, SpecialLayerNamesCountOnlyInCapitals)
{
    begin();
    w.BeginPage();
    w.BeginLayer("Screen", false);
    w.EndLayer();
    // SCREEN joins the layer first spelled Screen, and that spelling is not special. The result is
    // one ordinary layer with no /Usage and an empty /AS list.
    w.BeginLayer("SCREEN", true); // the first spelling stays: an ordinary layer
    w.EndLayer();
    EXPECT_EQ(a.layerCount(), 1);
    const std::string pdf = finish();
    const int32_t group = a.pageObject(1) + 2;
    EXPECT_EQ(streamstest::objectText(pdf, group), "<</Type /OCG /Name (Screen)\n>>");
    // The group was begun with false, so it is in /OFF, and /ON is empty.
    EXPECT_NE(pdf.find("/D <</AS [ ]\n/ON [] \n/OFF [" + std::to_string(group) + " 0 R ] \n"), std::string::npos);
}

TEST_F(FormsDoc, EncryptedLayerTitleUsesTheCatalogKey)
{
    w.SetDocProperty("Titolo con livelli");
    // With protection on, the title inside /Order is an encrypted string. The test therefore reads
    // it back through qpdf with the user password.
    w.SetProtection(4096, "o", "u");
    begin();
    w.BeginPage();
    w.BeginLayer("Livello");
    w.EndLayer();
    const std::string pdf = finish({"--password=u"});
    const size_t root = pdf.find("/Root ");
    ASSERT_NE(root, std::string::npos);
    // stoi reads the catalog number after "/Root " (six characters) and stops at the space before
    // its generation.
    const int catalog = std::stoi(pdf.substr(root + 6));
    const auto shown = pdftest::runTool({"qpdf", "--password=u", "--show-object=" + std::to_string(catalog), path});
    EXPECT_NE(shown.out.find("/Order [ (Titolo con livelli)"), std::string::npos) << shown.out;
    const int group = a.pageObject(1) + 3; // after the page, its content and the Encrypt dictionary
    const auto ocg = pdftest::runTool({"qpdf", "--password=u", "--show-object=" + std::to_string(group), path});
    EXPECT_NE(ocg.out.find("/Name (Livello)"), std::string::npos) << ocg.out;
}
