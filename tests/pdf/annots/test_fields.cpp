// Form fields: the widget AddField composes, the options, the kinds of
// field, the scripts of OnFieldEvent, and the interactive form EndDoc writes.
#include "annots_access.h"

#include <clocale>
#include <locale>

using namespace vel;
using annotstest::DocFixture;

namespace {

// Carriage return that the writer puts inside widget dictionaries; the expected raw texts must
// hold it at exactly the same places.
constexpr char CR = '\r';

// Every test starts on page 1 with Arial 10 selected, so a widget made without other settings
// carries "/Arial 10 Tf" in its /DA.
class Fields : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        w.BeginPage();
        w.SetFont("Arial", 10);
    }
    // The widget dictionaries of page 1, by field name.
    QJsonObject widget(const std::string &name) const
    {
        // Matches on /T after text() strips the u: or b: prefix; an empty object comes back when
        // no widget on page 1 has that name.
        for (const auto &o : annots(1))
            if (text(o.value("/T")) == name)
                return o;
        return {};
    }
    // Finds the trailer part of qpdf's JSON, follows /Root to the catalog and returns its
    // /AcroForm dictionary, or an empty object when no trailer part is found.
    QJsonObject acroForm() const
    {
        const QJsonArray q = json.value("qpdf").toArray();
        for (const auto &part : q) {
            const QJsonObject o = part.toObject();
            if (o.contains("trailer"))
                return deref(o.value("trailer").toObject().value("value").toObject().value("/Root"))
                    .value("/AcroForm")
                    .toObject();
        }
        return {};
    }
};

} // namespace

TEST_F(Fields, TextFieldWithDefaults)
{
    // Field type 0 is a text field; the value's parentheses show up escaped with backslashes in
    // both /V and /DV of the expected raw text.
    w.AddField("nome", 0, 100, 200, 150, 20, "Mario (Rossi)");
    EXPECT_EQ(a.fieldCount(), 1);
    // The last object number before finish is the base for the numbers that EndDoc gives the
    // widget and then the page.
    const int32_t before = a.lastObject();
    finish();
    // The widget comes before its page, whose number it names.
    const int32_t widgetObj = before + 1;
    EXPECT_EQ(a.pageObject(1), before + 2);
    // With the fixture's scale, positions are points and y counts down from the top of an
    // 842-point page: y 200 gives 842 - 200 = 642, height 20 gives 642 - 20 = 622, and x 100 plus
    // width 150 gives 250.
    EXPECT_EQ(raw(widgetObj),
              std::string("<< /Type /Annot /Subtype /Widget ") + CR + " /Rect [ 100 642 250 622] /F 4 " + CR
                  + "/BS << /Type /Border /W 1 /S /S>> /FT /Tx /Ff 0  /DA (/Arial 10 Tf 0 0 0 rg ) /T (nome)"
                  + " /MK << /BC [ 0 0 0 ]  /BG [ 0 0 0 ] >> " + CR
                  + " /V (Mario \\(Rossi\\)) /DV (Mario \\(Rossi\\))  /P " + std::to_string(before + 2) + " 0 R >>");
    // qpdf's own form summary must list exactly this one field; /F 4 is what options 0 gives, as
    // the first row of the Options table also expects.
    const QJsonArray fields = json.value("acroform").toObject().value("fields").toArray();
    ASSERT_EQ(fields.size(), 1);
    const QJsonObject f = fields[0].toObject();
    EXPECT_EQ(f.value("fullname").toString(), "nome");
    EXPECT_EQ(f.value("fieldtype").toString(), "/Tx");
    EXPECT_EQ(text(f.value("value")), "Mario (Rossi)");
    EXPECT_EQ(f.value("fieldflags").toInt(), 0);
    EXPECT_EQ(f.value("annotation").toObject().value("annotationflags").toInt(), 4);
    // The viewer builds the appearance from the value.
    EXPECT_NE(pdftest::pdftotext(path).find("Mario (Rossi)"), std::string::npos);
}

TEST_F(Fields, Options)
{
    // Each case adds one field whose options are a single bit or a sum of bits, and states what
    // its widget must then carry.
    struct Case {
        int32_t options;
        QJsonValue f;          // annotation flags, null: none
        int ff;                // field flags
        QJsonValue q;          // quadding, null: none
        QJsonValue border;     // /BS /W, null: no /BS and no /BC
        const char *style;     // /BS /S
        bool background;
        QJsonValue rotation;   // /MK /R, null: none
        const char *size;      // font size in /DA
        int32_t version;       // required version
    };
    const QJsonValue none;
    // Bits from one group expect a single winner: 2048 + 4096 gives /Q 2 as 2048 alone does, 32768
    // + 65536 gives /W 2, 131072 + 524288 gives /D and 67108864 + 268435456 gives /R 90. Bits from
    // different groups add up: 8 + 16 + 32 gives /Ff 1 + 4096 + 8192 = 12289.
    const Case cases[] = {
        {0, 4, 0, none, 1, "/S", true, none, "10", 0},
        {1, 6, 0, none, 1, "/S", true, none, "10", 0},
        {2, none, 0, none, 1, "/S", true, none, "10", 0},
        {3, 2, 0, none, 1, "/S", true, none, "10", 0},
        {4, 4, 0, none, 1, "/S", false, none, "10", 0},
        {8, 4, 1, none, 1, "/S", true, none, "10", 0},
        {16, 4, 4096, none, 1, "/S", true, none, "10", 0},
        {32, 4, 8192, none, 1, "/S", true, none, "10", 0},
        {64, 4, 0, none, 1, "/S", true, none, "10", 0},
        {128, 4, 2097152, none, 1, "/S", true, none, "10", 0},
        {256, 4, 4194304, none, 1, "/S", true, none, "10", 1},
        {512, 4, 8388608, none, 1, "/S", true, none, "10", 1},
        {1024, 4, 16777216, none, 1, "/S", true, none, "10", 2},
        {8 + 16 + 32, 4, 12289, none, 1, "/S", true, none, "10", 0},
        {2048, 4, 0, 2, 1, "/S", true, none, "10", 0},
        {4096, 4, 0, 1, 1, "/S", true, none, "10", 0},
        {6144, 4, 0, 2, 1, "/S", true, none, "10", 0},
        {8192, 4, 0, none, 1, "/S", true, none, "0", 0},
        {16384, 4, 0, none, none, "", true, none, "10", 0},
        {32768, 4, 0, none, 2, "/S", true, none, "10", 0},
        {65536, 4, 0, none, 3, "/S", true, none, "10", 0},
        {98304, 4, 0, none, 2, "/S", true, none, "10", 0},
        {131072, 4, 0, none, 1, "/D", true, none, "10", 0},
        {524288, 4, 0, none, 1, "/I", true, none, "10", 0},
        {262144, 4, 0, none, 1, "/B", true, none, "10", 0},
        {1048576, 4, 0, none, 1, "/U", true, none, "10", 0},
        {131072 + 524288, 4, 0, none, 1, "/D", true, none, "10", 0},
        {524288 + 262144, 4, 0, none, 1, "/I", true, none, "10", 0},
        {67108864, 4, 0, none, 1, "/S", true, 90, "10", 0},
        {134217728, 4, 0, none, 1, "/S", true, 180, "10", 0},
        {268435456, 4, 0, none, 1, "/S", true, 270, "10", 0},
        {67108864 + 268435456, 4, 0, none, 1, "/S", true, 90, "10", 0},
    };
    // Each case is added twice: to a fresh writer, so that the version read reflects these options
    // alone, and to the fixture writer under a name built from the options, for the checks after
    // finish.
    for (const auto &c : cases) {
        Ostrel one;
        OstrelAnnotsTestAccess oa{one};
        one.AddField("x", 0, 1, 1, 1, 1, "", 0, "", c.options);
        EXPECT_EQ(oa.requiredVersion(), c.version) << c.options;
        w.AddField("f" + std::to_string(c.options), 0, 10, 10, 50, 10, "v", 0, "", c.options);
    }
    finish();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options);
        const QJsonObject o = widget("f" + std::to_string(c.options));
        ASSERT_FALSE(o.isEmpty());
        // A null expectation means the key must be absent, not merely zero.
        if (c.f.isNull())
            EXPECT_FALSE(o.contains("/F"));
        else
            EXPECT_EQ(o.value("/F"), c.f);
        EXPECT_EQ(o.value("/Ff").toInt(), c.ff);
        if (c.q.isNull())
            EXPECT_FALSE(o.contains("/Q"));
        else
            EXPECT_EQ(o.value("/Q"), c.q);
        const QJsonObject mk = o.value("/MK").toObject();
        // Without a border width neither /BS nor the border colour /BC may appear; with one, every
        // case expects a black /BC.
        if (c.border.isNull()) {
            EXPECT_FALSE(o.contains("/BS"));
            EXPECT_FALSE(mk.contains("/BC"));
        } else {
            EXPECT_EQ(o.value("/BS").toObject().value("/W"), c.border);
            EXPECT_EQ(o.value("/BS").toObject().value("/S").toString().toStdString(), c.style);
            EXPECT_EQ(mk.value("/BC").toArray(), (QJsonArray{0, 0, 0}));
        }
        // Only the dashed style /D carries a dash array, expected as [1 1].
        if (std::string(c.style) == "/D") {
            EXPECT_EQ(o.value("/BS").toObject().value("/D").toArray(), (QJsonArray{1, 1}));
        }
        EXPECT_EQ(mk.contains("/BG"), c.background);
        if (c.rotation.isNull())
            EXPECT_FALSE(mk.contains("/R"));
        else
            EXPECT_EQ(mk.value("/R"), c.rotation);
        // The font size in /DA stays the 10 of SetUp, except for option 8192, which writes 0.
        EXPECT_EQ(text(o.value("/DA")), std::string("/Arial ") + c.size + " Tf 0 0 0 rg ");
    }
}

TEST_F(Fields, CheckBoxesAndRadioButtons)
{
    // Type 1 is a check box and type 4 a radio button; glyph is the /MK /CA character that the
    // options choose.
    struct Case {
        int32_t type;
        const char *value;
        int32_t options;
        bool on;
        const char *glyph;
        int ff;
    };
    // Only "true", in any case, turns the box on: "yes", "1" and "x" leave it off. Radio buttons
    // get 49152, the Radio (32768) and NoToggleToOff (16384) field flags, plus 1 for option 8, as
    // in the Options table.
    const Case cases[] = {
        {1, "true", 0, true, "4", 0},
        {1, "TRUE", 4194304, true, "5", 0},
        {1, "True", 8388608, true, "F", 0},
        {1, "yes", 2097152, false, "l", 0},
        {1, "", 16777216, false, "H", 0},
        {1, "1", 33554432, false, "n", 0},
        {1, "false", 4194304 + 2097152 + 33554432, false, "5", 0}, // the first bit in the order 5 F l H n
        {1, "x", 2097152 + 16777216, false, "l", 0},
        {4, "true", 0, true, "l", 49152},
        {4, "no", 4194304 + 8, false, "l", 49153},
    };
    // The names c0, c1 and so on tie each widget back to its case by position.
    int k = 0;
    for (const auto &c : cases)
        w.AddField("c" + std::to_string(k++), c.type, 10, 10, 10, 10, c.value, 0, "", c.options);
    finish();
    k = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(k);
        const QJsonObject o = widget("c" + std::to_string(k++));
        EXPECT_EQ(o.value("/FT").toString(), "/Btn");
        EXPECT_EQ(o.value("/Ff").toInt(), c.ff);
        EXPECT_EQ(text(o.value("/MK").toObject().value("/CA")), c.glyph);
        // The on state is the name S followed by the byte 236.
        EXPECT_EQ(o.contains("/V"), c.on);
        EXPECT_EQ(o.contains("/DV"), c.on);
    }
    // In the raw file the on state is a name with the byte written as a #-escape, and /DV follows
    // /V directly.
    EXPECT_NE(bytes.find("/V /S#EC /DV /S#EC "), std::string::npos);
}

TEST_F(Fields, ListsAndComboBoxes)
{
    // param is an Ostrel::FieldParam built here from nothing, an integer, a text or a double; for
    // lists it picks the default entry of the "|"-separated value, counting from 1.
    struct Case {
        int32_t type;
        Ostrel::FieldParam param;
        int32_t options;
        const char *selected; // nullptr: no default
        int ff;
    };
    // Index 2 selects "b"; 0, -1, 4 and 40000 fall outside 1 to 3 and select nothing; the text "1"
    // reads as 1 and selects "a", while "uno" selects nothing; 1.5 rounds to 2. Type 3 sets the
    // combo flag 131072 and type 2 does not.
    const Case cases[] = {
        {3, 2, 0, "b", 131072},
        {3, 3, 0, "c", 131072},
        {2, {}, 0, nullptr, 0},
        {2, 0, 0, nullptr, 0},
        {2, -1, 0, nullptr, 0},
        {2, 4, 0, nullptr, 0},          // beyond the three options: ignored
        {3, 40000, 0, nullptr, 131072},
        {2, "1", 0, "a", 0},            // a text that reads as a number
        {2, "uno", 0, nullptr, 0},
        {2, 1.5, 128, "b", 2097152},    // rounded half to even; MultiSelect
    };
    int k = 0;
    for (const auto &c : cases)
        w.AddField("l" + std::to_string(k++), c.type, 10, 10, 40, 10, "a|b|c", c.param, "", c.options);
    // Whatever the parameter, the stored default index never exceeds 3, the number of entries.
    for (int i = 1; i <= k; ++i)
        EXPECT_LE(a.fieldDefaultIndex(i), 3);
    finish();
    k = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(k);
        const QJsonObject o = widget("l" + std::to_string(k++));
        EXPECT_EQ(o.value("/FT").toString(), "/Ch");
        EXPECT_EQ(o.value("/Ff").toInt(), c.ff);
        // Every case writes the same three entries as text strings, whatever its default.
        EXPECT_EQ(o.value("/Opt").toArray(), (QJsonArray{"u:a", "u:b", "u:c"}));
        if (c.selected) {
            EXPECT_EQ(text(o.value("/V")), c.selected);
            EXPECT_EQ(text(o.value("/DV")), c.selected);
        } else {
            EXPECT_FALSE(o.contains("/V"));
            EXPECT_FALSE(o.contains("/DV"));
        }
    }
}

TEST_F(Fields, MaxLengthPushButtonsAndOtherTypes)
{
    // For a text field the parameter is the maximum length: 12 and the text "8" give /MaxLen,
    // while 0, a negative number or no parameter give none.
    w.AddField("t0", 0, 10, 10, 40, 10, "", 0);
    w.AddField("t12", 0, 10, 10, 40, 10, "", 12);
    w.AddField("t8", 0, 10, 10, 40, 10, "", "8");
    w.AddField("tneg", 0, 10, 10, 40, 10, "", -3);
    w.AddField("tnone", 0, 10, 10, 40, 10, "");
    // For type 5, a push button, the value becomes the caption and the parameter a script;
    // lastObject right after the call is the number of that script's stream.
    w.AddField("btn", 5, 10, 10, 40, 10, "Premi qui", "app.alert('premuto');");
    const int32_t script = a.lastObject();
    w.AddField("btn2", 5, 10, 10, 40, 10, "Niente", "");
    w.AddField("strano", 9, 10, 10, 40, 10, "v", 0, "Suggerimento");
    finish();
    EXPECT_FALSE(widget("t0").contains("/MaxLen"));
    EXPECT_EQ(widget("t12").value("/MaxLen").toInt(), 12);
    EXPECT_EQ(widget("t8").value("/MaxLen").toInt(), 8);
    EXPECT_FALSE(widget("tneg").contains("/MaxLen"));
    EXPECT_FALSE(widget("tnone").contains("/MaxLen"));

    const QJsonObject btn = widget("btn");
    // 65536 is the PushButton field flag.
    EXPECT_EQ(btn.value("/Ff").toInt(), 65536);
    EXPECT_EQ(text(btn.value("/MK").toObject().value("/CA")), "Premi qui");
    EXPECT_EQ(refNumber(btn.value("/A").toObject().value("/JS")), script);
    EXPECT_EQ(streamData(script), "app.alert('premuto');");
    // Checked in the raw bytes, since the JSON view cannot show the spacing between entries.
    EXPECT_NE(bytes.find("/FT /Btn /Ff 65536 /DA"), std::string::npos) << "no blank after the flags";
    // An empty script gives the button no /A action at all.
    EXPECT_FALSE(widget("btn2").contains("/A"));

    // A type outside 0 to 5: a widget without a field type.
    const QJsonObject odd = widget("strano");
    EXPECT_FALSE(odd.contains("/FT"));
    EXPECT_FALSE(odd.contains("/MK"));
    EXPECT_EQ(text(odd.value("/TU")), "Suggerimento");
}

TEST_F(Fields, Scripts)
{
    w.AddField("addr.street", 0, 10, 10, 40, 10, "");
    w.AddField("addr.town", 0, 10, 30, 40, 10, "");
    w.AddField("address", 0, 10, 50, 40, 10, "");
    w.AddField("totale", 0, 10, 70, 40, 10, "");
    w.AddField("ev", 0, 10, 90, 40, 10, "");

    int32_t objects = a.lastObject();
    // Event 1 for "addr" reaches addr.street and addr.town but not "address": the name matches
    // only up to a dot.
    w.OnFieldEvent(1, "addr", "down();");
    EXPECT_EQ(a.lastObject(), objects + 1) << "one stream shared by the fields";
    // Event 0 sets the activation action /A; both calls write a stream, and after finish /A refers
    // to the second one.
    w.OnFieldEvent(0, "totale", "primo();");
    w.OnFieldEvent(0, "totale", "secondo();");
    const int32_t second = a.lastObject();
    EXPECT_EQ(second, objects + 3) << "both activation scripts are written";
    // Event 8 is the calculate event /C; its stream number is kept for the /AA check below.
    w.OnFieldEvent(8, "totale", "calcola();");
    const int32_t calc = a.lastObject();
    // The count restarts after the calculate script, so the next checks count only their own
    // streams.
    objects = a.lastObject();
    w.OnFieldEvent(12, "totale", "mai();");
    EXPECT_EQ(a.lastObject(), objects + 1) << "written even for an unknown event";
    w.OnFieldEvent(1, "nessuno", "x();");
    EXPECT_EQ(a.lastObject(), objects + 2) << "and when no field matches";
    w.OnFieldEvent(1, "ev", "");
    EXPECT_EQ(a.lastObject(), objects + 2) << "an empty script writes nothing";
    // The /AA keys for events 1 to 9, in event order.
    const char *keys[] = {"/D", "/E", "/X", "/Fo", "/Bl", "/K", "/V", "/C", "/F"};
    // ev receives all nine events, including 8, which also puts it into the calculation order
    // after totale.
    for (int32_t e = 1; e <= 9; ++e)
        w.OnFieldEvent(e, "ev", "evento" + std::to_string(e) + "();");
    finish();

    for (const char *name : {"addr.street", "addr.town"}) {
        const QJsonObject aa = widget(name).value("/AA").toObject();
        // Both widgets refer to the single stream written for "addr".
        EXPECT_EQ(streamData(refNumber(aa.value("/D").toObject().value("/JS"))), "down();") << name;
    }
    EXPECT_FALSE(widget("address").contains("/AA"));
    const QJsonObject tot = widget("totale");
    EXPECT_EQ(refNumber(tot.value("/A").toObject().value("/JS")), second);
    EXPECT_EQ(refNumber(tot.value("/AA").toObject().value("/C").toObject().value("/JS")), calc);
    const QJsonObject ev = widget("ev").value("/AA").toObject();
    // Nine distinct keys, so no event overwrote another.
    EXPECT_EQ(ev.size(), 9);
    for (int32_t e = 1; e <= 9; ++e)
        EXPECT_EQ(streamData(refNumber(ev.value(keys[e - 1]).toObject().value("/JS"))),
                  "evento" + std::to_string(e) + "();");
    // The calculation order names the widgets with a calculate script.
    const QJsonArray co = acroForm().value("/CO").toArray();
    // Only totale and ev received event 8, and the order follows the order of those calls.
    ASSERT_EQ(co.size(), 2);
    EXPECT_EQ(deref(co[0]).value("/T").toString(), "u:totale");
    EXPECT_EQ(deref(co[1]).value("/T").toString(), "u:ev");
}

TEST_F(Fields, EventsWithoutFieldsWriteNothing)
{
    // With fields but an unmatched name a stream is still written (see Scripts); with no field at
    // all nothing is written, and EndDoc writes no form.
    const int32_t objects = a.lastObject();
    w.OnFieldEvent(0, "x", "x();");
    EXPECT_EQ(a.lastObject(), objects);
    finish();
    EXPECT_FALSE(json.value("acroform").toObject().value("hasacroform").toBool());
}

TEST_F(Fields, FormAcrossPages)
{
    Ostrel early;
    early.AddField("prima", 0, 1, 1, 1, 1, "x"); // no page yet: dropped by BeginPage

    w.AddField("uno", 0, 10, 10, 40, 10, "primo foglio");
    // BeginPage writes the first page's fields and empties the field table, yet the form written
    // at EndDoc still lists both fields.
    w.BeginPage();
    EXPECT_EQ(a.fieldCount(), 0) << "the fields of the previous page are written and forgotten";
    // The fill colour, text colour and font set here shape the next widget's /BG and /DA.
    w.SetColorFill("White");
    w.SetColorText("Blue");
    w.SetFont("Arial", 7, 1);
    // Option 16384 drops the border, as in the Options table.
    w.AddField("due", 0, 10, 10, 40, 10, "secondo foglio", 0, "", 16384);
    finish();
    const QJsonObject form = acroForm();
    EXPECT_EQ(form.value("/NeedAppearances").toBool(), true);
    EXPECT_EQ(form.value("/Fields").toArray().size(), 2);
    // /DR must list the Arial font that the widgets' /DA strings name.
    EXPECT_TRUE(form.value("/DR").toObject().value("/Font").toObject().contains("/Arial"));
    const QJsonArray fields = json.value("acroform").toObject().value("fields").toArray();
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0].toObject().value("pageposfrom1").toInt(), 1);
    EXPECT_EQ(fields[1].toObject().value("pageposfrom1").toInt(), 2);
    // The mandate's fields: white background, no border, the text colour
    // and font of the moment.
    const QJsonObject due = annots(2)[0];
    EXPECT_EQ(due.value("/MK").toObject().value("/BG").toArray(), (QJsonArray{1, 1, 1}));
    EXPECT_FALSE(due.contains("/BS"));
    // Style 1 adds ",Bold" to the font name, and Blue gives the colour 0 0 1 in /DA.
    EXPECT_EQ(text(due.value("/DA")), "/Arial,Bold 7 Tf 0 0 1 rg ");
    const std::string shown = pdftest::pdftotext(path);
    EXPECT_NE(shown.find("primo foglio"), std::string::npos) << shown;
    EXPECT_NE(shown.find("secondo foglio"), std::string::npos) << shown;
}

TEST_F(Fields, PatternColours)
{
    // With a pattern as fill colour, /BG is left out while the border colour /BC stays.
    w.SetColorFill("MYPATTERN");
    w.AddField("p", 0, 10, 10, 40, 10, "");
    finish();
    const QJsonObject p = widget("p");
    EXPECT_FALSE(p.value("/MK").toObject().contains("/BG"));
    EXPECT_TRUE(p.value("/MK").toObject().contains("/BC"));
}

TEST_F(Fields, NumbersKeepTheirPointUnderAnItalianLocale)
{
    // Both the C locale and the C++ global locale are saved, since printf-style formatting follows
    // the first and streams follow the second.
    const std::string kept = std::setlocale(LC_ALL, nullptr);
    const std::locale keptGlobal;
    // The test stops here when the Italian locale is not installed on the machine.
    ASSERT_NE(std::setlocale(LC_ALL, "it_IT.UTF-8"), nullptr) << "it_IT.UTF-8 is not installed";
    std::locale::global(std::locale("it_IT.UTF-8"));
    char probe[16];
    // Proves the switch took effect: under the Italian locale printf writes a decimal comma.
    std::snprintf(probe, sizeof probe, "%.1f", 10.5);
    EXPECT_STREQ(probe, "10,5") << "the locale is in force";

    w.SetFont("Arial", 10.5f);
    w.AddField("decimale", 0, 10.25f, 10, 40.5f, 10, "v");
    w.SetLineWidth(0.75f);
    w.AddNoteBox("nota", 10, 10, 20.5f, 20);
    // The document is ended directly, so all writing happens under the Italian locale, and the
    // locales are restored before qpdf runs and the file is read.
    w.EndDoc();

    std::locale::global(keptGlobal);
    std::setlocale(LC_ALL, kept.c_str());
    const auto check = pdftest::qpdfCheck(path);
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    bytes = pdftest::readFile(path);
    // Each number must keep its decimal point: font size 10.5; field x from 10.25 to 10.25 + 40.5
    // = 50.75 and y from 842 - 10 = 832 to 822; line width 0.75; note box x from 10 to 10 + 20.5 =
    // 30.5 and y from 832 to 832 - 20 = 812.
    EXPECT_NE(bytes.find("/DA (/Arial 10.5 Tf 0 0 0 rg )"), std::string::npos);
    EXPECT_NE(bytes.find("/Rect [ 10.25 832 50.75 822]"), std::string::npos);
    EXPECT_NE(bytes.find("/W 0.75/S /S>>"), std::string::npos);
    EXPECT_NE(bytes.find("/Rect [10 832 30.5 812]"), std::string::npos);
}
