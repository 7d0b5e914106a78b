// Texts a reader shows outside the page content (document information,
// outline titles, notes, field values and tooltips, page-label prefixes):
// written from the writer's cp1252 bytes so that qpdf and poppler read the
// same characters back, in plain and in encrypted files.
#include "annots_access.h"

#include "platform/cp1252.h"

using namespace vel;
using annotstest::DocFixture;

namespace {

// cp1252 bytes and the text a reader must show for them. The euro sign, the
// em dash, the curly quotes, the ellipsis, the bullet and the trade mark
// sign sit at 128-159 in cp1252 but elsewhere in PDFDocEncoding; the
// no-break space has no code there at all, so its string goes as UTF-16.
// At most a fifth of each string is non-ASCII: qpdf shows a one-byte string
// with more as hexadecimal bytes rather than as text.
struct Text {
    const char *cp1252;
    const char *utf8;
};
const Text kTitle{"Prezzo 100 \x80 \x97 l\x92offerta", "Prezzo 100 € — l’offerta"};
const Text kSubject{"Offerta \x93" "estate\x94 \x85 \x95 prima visita", "Offerta “estate” … • prima visita"};
const Text kAuthor{"Agenzia Citt\xE0\x99", "Agenzia Città™"};
const Text kKeywords{"prezzo\xA0netto \x80", "prezzo\u00A0netto €"};
const Text kBookmark{"Capitolo \x80 \x97 l\x92immobile", "Capitolo € — l’immobile"};
const Text kNote{"Nota sul prezzo \x80 \x97 l\x92offerta", "Nota sul prezzo € — l’offerta"};
const Text kValue{"Prezzo 100 \x80 \x97 l\x92offerta", "Prezzo 100 € — l’offerta"};
const Text kTooltip{"Prezzo \x93" "finale\x94", "Prezzo “finale”"};
const Text kOption{"sconto in \x80", "sconto in €"};
const Text kPrefix{"Pag. \x80-", "Pag. €-"};

class TextStringDoc : public DocFixture {
protected:
    // Writes one page with every kind of text string; mode -1 writes a
    // plain file, any other value is the mode of SetProtection.
    void writeDocument(int32_t mode)
    {
        if (mode >= 0)
            w.SetProtection(mode, "proprietario");
        w.SetDocProperty(kTitle.cp1252, kSubject.cp1252, kAuthor.cp1252, {}, {}, kKeywords.cp1252);
        w.SetLabel(1, kPrefix.cp1252, 1);
        w.BeginPage();
        w.SetFont("Arial", 10);
        w.AddBookmark(kBookmark.cp1252, 1);
        w.AddNoteIcon(kNote.cp1252, 0, 20, 20);
        w.AddField("prezzo", 0, 20, 40, 60, 8, kValue.cp1252, {}, kTooltip.cp1252);
        w.AddField("scelta", 3, 20, 60, 60, 8, std::string("nessuno|") + kOption.cp1252, Ostrel::FieldParam(2));
        w.EndPage();
        finish();
    }
    QJsonObject root() const
    {
        for (const auto &part : json.value("qpdf").toArray()) {
            const QJsonObject o = part.toObject();
            if (o.contains("trailer"))
                return deref(o.value("trailer").toObject().value("value").toObject().value("/Root"));
        }
        return {};
    }
    QJsonObject info() const
    {
        for (const auto &part : json.value("qpdf").toArray()) {
            const QJsonObject o = part.toObject();
            if (o.contains("trailer"))
                return deref(o.value("trailer").toObject().value("value").toObject().value("/Info"));
        }
        return {};
    }
    // The value of one "Name:  value" line of pdfinfo.
    static std::string pdfinfoLine(const std::string &out, const std::string &name)
    {
        const size_t at = ("\n" + out).find("\n" + name + ":");
        if (at == std::string::npos)
            return {};
        const size_t from = out.find_first_not_of(' ', at + name.size() + 1);
        return out.substr(from, out.find('\n', from) - from);
    }
};

struct Protection {
    const char *name;
    int32_t mode; // -1: no encryption
};
void PrintTo(const Protection &p, std::ostream *os)
{
    *os << p.name;
}

class TextStrings : public TextStringDoc, public ::testing::WithParamInterface<Protection> {};

} // namespace

TEST_P(TextStrings, ReadersShowTheCharactersWritten)
{
    writeDocument(GetParam().mode);

    const QJsonObject i = info();
    EXPECT_EQ(text(i.value("/Title")), kTitle.utf8);
    EXPECT_EQ(text(i.value("/Subject")), kSubject.utf8);
    EXPECT_EQ(text(i.value("/Author")), kAuthor.utf8);
    EXPECT_EQ(text(i.value("/Keywords")), kKeywords.utf8);
    EXPECT_EQ(text(i.value("/Creator")), "Agenzia Prova");

    // The outline: the title entry, then the bookmark below it.
    const QJsonObject titleEntry = deref(deref(root().value("/Outlines")).value("/First"));
    EXPECT_EQ(text(titleEntry.value("/Title")), kTitle.utf8);
    EXPECT_EQ(text(deref(titleEntry.value("/First")).value("/Title")), kBookmark.utf8);

    const auto list = annots(1);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(text(list[0].value("/Contents")), kNote.utf8);
    EXPECT_EQ(text(list[0].value("/T")), kAuthor.utf8);
    EXPECT_EQ(text(list[1].value("/V")), kValue.utf8);
    EXPECT_EQ(text(list[1].value("/DV")), kValue.utf8);
    EXPECT_EQ(text(list[1].value("/TU")), kTooltip.utf8);
    EXPECT_EQ(text(list[1].value("/T")), "prezzo");
    const QJsonArray options = list[2].value("/Opt").toArray();
    ASSERT_EQ(options.size(), 2);
    EXPECT_EQ(text(options[1]), kOption.utf8);
    EXPECT_EQ(text(list[2].value("/V")), kOption.utf8) << "the value is the option, byte for byte";

    const QJsonArray labels = deref(root().value("/PageLabels")).value("/Nums").toArray();
    if (labels.isEmpty()) {
        // The number tree may stand inline in the catalog.
        const QJsonArray inlineLabels = root().value("/PageLabels").toObject().value("/Nums").toArray();
        ASSERT_EQ(inlineLabels.size(), 2);
        EXPECT_EQ(text(inlineLabels[1].toObject().value("/P")), kPrefix.utf8);
    } else {
        ASSERT_EQ(labels.size(), 2);
        EXPECT_EQ(text(labels[1].toObject().value("/P")), kPrefix.utf8);
    }

    const auto r = pdftest::runTool({"pdfinfo", "-enc", "UTF-8", path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(pdfinfoLine(r.out, "Title"), kTitle.utf8) << r.out;
    EXPECT_EQ(pdfinfoLine(r.out, "Subject"), kSubject.utf8) << r.out;
    EXPECT_EQ(pdfinfoLine(r.out, "Author"), kAuthor.utf8) << r.out;
    EXPECT_EQ(pdfinfoLine(r.out, "Keywords"), kKeywords.utf8) << r.out;
    EXPECT_EQ(r.err, "");
}

TEST_F(TextStringDoc, EncodingIsChosenPerString)
{
    writeDocument(-1);
    // Every character of the title has a PDFDocEncoding code: one byte each.
    EXPECT_NE(bytes.find("/Title (Prezzo 100 \xA0 \x84 l\x90offerta)"), std::string::npos);
    // The no-break space has none: the whole string goes as UTF-16BE.
    EXPECT_NE(bytes.find(std::string("/Keywords (\xFE\xFF\0p\0r\0e\0z\0z\0o\0\xA0\0n", 22)), std::string::npos);
    // Plain ASCII is written as it stands.
    EXPECT_NE(bytes.find("/Creator (Agenzia Prova)"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Protections, TextStrings,
                         ::testing::Values(Protection{"Plain", -1}, Protection{"Rc4Of40Bits", 60},
                                           Protection{"Rc4Of128Bits", 4096 + 3900}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TextStringDoc, EveryCp1252CharacterReadsBackAsItself)
{
    // Every character of cp1252 that has a PDFDocEncoding code, after
    // enough ASCII that qpdf shows the string as text.
    std::string title(600, 'a');
    for (int b = 0x20; b <= 0xFF; ++b) {
        if (b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D || b == 0xA0 || b == 0xAD)
            continue;
        title += char(b);
    }
    w.SetDocProperty(title);
    w.BeginPage();
    w.EndPage();
    finish();
    const std::string expected = cp1252::toUtf8(title);

    EXPECT_EQ(bytes.find("/Title (\xFE\xFF"), std::string::npos) << "one byte a character";
    EXPECT_EQ(text(info().value("/Title")), expected);
    const auto r = pdftest::runTool({"pdfinfo", "-enc", "UTF-8", path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(pdfinfoLine(r.out, "Title"), expected);
}
