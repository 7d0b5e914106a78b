// The write zones of the document pages. Widths allow for the longest value
// a field plausibly holds; a value whose length has no natural bound (names,
// addresses, descriptions, the long declaration sentences) takes the line to
// the right margin. A value that may wrap owns the lines below its first one
// down to the bottom of its zone: the documents wrap it there (at a smaller
// size where they must), and the template keeps those lines free.
#include "writezones.h"

namespace vel::templates {

namespace {

constexpr float kRight = 20.0f;   // the right margin, where a line that may run to it ends
constexpr float kPageFoot = 29.0f; // the lowest point above the footer of every page

// The lowest point a wrapped value reaches above an item whose base line is
// at y and whose size is `size` (the documents' own rule).
float above(float y, float size)
{
    return y - 0.8f * size * kPointCm - 0.02f;
}

struct Builder {
    std::vector<WriteZone> zones;
    std::string file;
    int page = 1;

    void on(const std::string &f, int p)
    {
        file = f;
        page = p;
    }
    // Text at x, baseline y, size in points, width in cm (0: to the margin);
    // with a bottom, the lines below it down to there as well.
    void text(float x, float y, float size, float width, const char *what, float bottom = 0)
    {
        Rect r = textBox(x, y, size, width > 0 ? width : kRight - x);
        if (bottom > r.y2)
            r.y2 = bottom;
        zones.push_back({file, page, r, what});
    }
    // A form field: top-left corner x, y, size w x h.
    void field(float x, float y, float w, float h, const char *what)
    {
        zones.push_back({file, page, Rect{x, y, x + w, y + h}, what, true});
    }
};

// The addressee block of the declarations: agency name in two lines of 40
// characters (or wrapped down to the street), its street and its town, at x
// 12.5; the town wraps down to the place and date at placeY.
void agencyBlock(Builder &b, float y1, float y2, float y3, float y4, float placeY)
{
    b.text(12.5f, y1, 10, 0, "agency name, characters 1 to 40", above(y3, 9));
    b.text(12.5f, y2, 10, 0, "agency name, characters 41 to 80");
    b.text(12.5f, y3, 9, 0, "agency street");
    b.text(12.5f, y4, 9, 0, "agency town and province", above(placeY, 9));
}

// Label and value of one row of a person's data; the value may wrap down to
// `bottom`.
void personRow(Builder &b, float y, float valueX, const char *what, float bottom = 0)
{
    b.text(1.2f, y, 8, valueX - 1.2f, "label");
    b.text(valueX, y, 12, 0, what, bottom);
}

std::vector<WriteZone> build()
{
    Builder b;

    // Customer-file cover, standard edition.
    b.on("AF.pdf", 1);
    b.text(2, 20, 14, 0, "customer name", above(21, 12));
    b.text(4, 21, 10, 2.9f, "\"Firmatario\"");
    b.text(7, 21, 12, 0, "signatory name");
    b.text(4, 21.5f, 10, 3.2f, "\"Titolare Effettivo\"");
    b.text(7, 21.5f, 12, 0, "first beneficial owner", 22.95f);
    b.text(2, 24.5f, 14, 2.2f, "operation number");
    b.text(4, 24.5f, 14, 0, "operation description", above(25.7f, 7.5f));

    // Customer-file cover, association edition: page 1 and page 3.
    b.on("A1.pdf", 1);
    b.text(5.3f, 26.2f, 14, 2.6f, "customer code");
    b.text(7.4f, 27, 14, 2.6f, "beneficial owner code");
    b.text(3.5f, 27.8f, 14, 0, "customer name");
    b.text(5.7f, 28.5f, 14, 0, "beneficial owner name", kPageFoot);
    b.on("A1.pdf", 3);
    b.text(2.5f, 3.1f, 10, 2.5f, "collaborator code");
    b.text(4.2f, 3.8f, 10, 8.6f, "collaborator name", above(4.5f, 10));
    b.text(14.2f, 3.8f, 10, 0, "collaborator tax code", above(4.5f, 10));
    b.text(3.5f, 4.5f, 10, 0, "engagement date", above(5.5f, 8));
    b.text(6, 10.2f, 14, 0, "agency name");
    b.text(4, 10.8f, 10, 7.1f, "agency town");
    // Each item up to the caption beside it.
    b.text(12.5f, 10.8f, 10, 4.2f, "agency province");
    b.text(17.8f, 10.8f, 10, 0, "agency postcode");
    b.text(3, 11.4f, 10, 0, "agency street");
    b.text(3.5f, 12, 10, 6.3f, "agency VAT number");
    b.text(12.3f, 12, 10, 0, "agency VAT number again");
    b.text(6, 24.5f, 14, 2.4f, "operation number");
    b.text(2.3f, 26, 10, 6.5f, "agency town", kPageFoot);
    b.text(9, 26, 10, 2.4f, "print date");

    // Natural-person declaration.
    b.on("basePF.pdf", 1);
    agencyBlock(b, 4.2f, 4.6f, 5.0f, 5.4f, 6.5f);
    b.text(1.2f, 6.5f, 9, 0, "place and date", above(7.0f, 7));
    personRow(b, 7.5f, 3.2f, "name and tax code");
    personRow(b, 8.0f, 2.2f, "birth place and date");
    personRow(b, 8.5f, 2.9f, "residence");
    personRow(b, 9.0f, 2.9f, "identity document", above(9.75f, 8));
    b.text(1.2f, 13.0f, 8, 0, "not acting for others");
    b.text(1.2f, 13.5f, 10, 0, "operation description");
    b.text(1.2f, 14.0f, 8, 0, "\"messa in atto con la vostra Agenzia\"");
    b.text(1.2f, 14.5f, 10, 0, "agency, VAT number, tax code");
    b.text(1.2f, 15.0f, 8, 0, "\"attraverso adeguato conferimento\"");
    personRow(b, 16.0f, 5.0f, "nature of the operation");
    personRow(b, 16.5f, 5.0f, "purpose of the operation", above(17.1f, 7.5f));
    b.text(1.2f, 17.5f, 8, 0, "politically exposed person");
    b.text(1.2f, 18.0f, 8, 0, "origin of funds, label");
    b.text(7.0f, 18.5f, 10, 0, "origin of funds", above(19.4f, 8));
    b.text(13.7f, 27.0f, 10, 0, "signature name", 27.85f);

    // Legal-person declaration: page 1 of both templates, the closing lines
    // of each, and the owners' page.
    for (const char *file : {"basePG-N.pdf", "basePG-S.pdf"}) {
        b.on(file, 1);
        agencyBlock(b, 3.7f, 4.1f, 4.6f, 5.0f, 6.0f);
        b.text(1.2f, 6.0f, 9, 0, "place and date", above(6.9f, 7));
        personRow(b, 7.5f, 3.2f, "signatory name and tax code");
        personRow(b, 8.0f, 2.2f, "signatory birth place and date");
        personRow(b, 8.5f, 2.9f, "signatory residence");
        personRow(b, 9.0f, 2.9f, "signatory identity document", above(9.55f, 7));
        b.text(1.2f, 10.0f, 8, 0, "operations refer to the company");
        b.text(1.2f, 10.5f, 10, 0, "company name");
        b.text(1.2f, 11.0f, 10, 0, "company VAT number");
        b.text(1.2f, 11.5f, 10, 0, "registered office", above(12.08f, 7));
        personRow(b, 12.5f, 2.8f, "role of the signatory");
        personRow(b, 13.0f, 6.3f, "documents proving the role", above(13.55f, 7));
        b.text(1.2f, 14.7f, 8, 0, "politically exposed person");
        b.text(1.2f, 15.2f, 8, 5.7f, "origin of funds, label");
        b.text(7.0f, 15.2f, 10, 0, "origin of funds", above(16.0f, 10));
        personRow(b, 16.0f, 3.5f, "operation description");
        b.text(6.9f, 16.5f, 8, 0, "\"instaurata con Voi\"");
        personRow(b, 17.0f, 3.5f, "nature of the operation");
        // Above the top rule of the beneficial-ownership notes.
        personRow(b, 17.5f, 3.5f, "purpose of the operation", 17.83f);
    }
    b.on("basePG-N.pdf", 1);
    b.text(1.2f, 23.9f, 10, 0, "company without beneficial owners");
    b.text(1.2f, 24.4f, 10, 0, "no beneficial owners sentence", above(25.3f, 7.5f));
    b.text(13.7f, 28.0f, 10, 0, "signature name", 28.85f);
    b.on("basePG-S.pdf", 1);
    b.text(1.2f, 27.0f, 10, 0, "company with beneficial owners");
    b.text(1.2f, 27.4f, 10, 0, "beneficial owners sentence");
    b.text(18.0f, 29.0f, 10, 2.2f, "\"Segue ./.\"");
    b.on("basePG-S.pdf", 2);
    for (float base : {5.0f, 10.0f, 15.0f}) {
        b.text(5.0f, base - 1, 10, 10.6f, "separator");
        b.text(1.2f, base, 12, 0, "owner name and tax code");
        personRow(b, base + 0.5f, 5.7f, "owner birth place and date");
        personRow(b, base + 1.0f, 2.9f, "owner residence");
        personRow(b, base + 1.5f, 2.9f, "owner identity document", above(base + 2.5f, 10));
        b.text(1.2f, base + 2.5f, 10, 0, "owner politically exposed");
        personRow(b, base + 3.0f, 4.2f, "owner origin of funds",
                  base < 15.0f ? above(base + 4.0f, 10) : above(18.8f, 8));
    }
    b.text(13.7f, 27.2f, 10, 0, "signature name", 28.05f);

    // Declaration signed by a proxy.
    b.on("basePFP.pdf", 1);
    agencyBlock(b, 3.7f, 4.1f, 4.6f, 5.0f, 6.0f);
    b.text(1.2f, 6.0f, 9, 0, "place and date", above(6.5f, 7));
    personRow(b, 7.0f, 3.2f, "proxy name");
    personRow(b, 7.5f, 3.2f, "proxy tax code");
    personRow(b, 8.0f, 2.2f, "proxy birth place and date");
    personRow(b, 8.5f, 2.9f, "proxy residence");
    personRow(b, 9.0f, 2.9f, "proxy identity document", above(9.55f, 7));
    b.text(1.2f, 10.0f, 8, 0, "operations refer to the customer");
    b.text(1.2f, 10.5f, 12, 0, "customer name");
    personRow(b, 11.0f, 3.2f, "customer tax code");
    personRow(b, 11.5f, 2.2f, "customer birth place and date");
    personRow(b, 12.0f, 2.9f, "customer residence");
    personRow(b, 12.5f, 2.9f, "customer identity document", above(13.08f, 7));
    personRow(b, 13.5f, 2.8f, "role of the proxy");
    personRow(b, 14.0f, 6.3f, "documents proving the role", above(14.75f, 8));
    b.text(1.2f, 18.0f, 8, 0, "politically exposed person");
    b.text(1.2f, 18.5f, 8, 5.7f, "origin of funds, label");
    b.text(7.0f, 18.5f, 10, 0, "origin of funds", above(19.25f, 8));
    b.text(1.2f, 21.0f, 8, 0, "operation sentence");
    personRow(b, 21.5f, 3.5f, "nature of the operation");
    personRow(b, 22.0f, 3.5f, "purpose of the operation", above(22.75f, 8));
    b.text(12.0f, 27.0f, 10, 0, "signature name", 27.85f);

    // Risk-analysis sheet.
    b.on("baseSAR.pdf", 1);
    b.text(1.0f, 4.0f, 8, 2.5f, "\"Cliente:\"");
    b.text(3.5f, 4.0f, 12, 0, "customer code and name", above(5.5f, 14));
    b.text(1.0f, 4.5f, 8, 2.5f, "\"Titolare Effettivo:\"");
    b.text(3.5f, 4.5f, 12, 0, "beneficial owner", above(5.5f, 14));
    b.text(1.0f, 5.5f, 8, 2.5f, "\"OPERAZIONE:\"");
    b.text(3.5f, 5.5f, 14, 0, "operation description");
    b.text(1.0f, 6.0f, 8, 2.5f, "\"Natura:\"");
    b.text(3.5f, 6.0f, 10, 0, "nature");
    b.text(1.0f, 6.5f, 8, 2.5f, "\"Scopo:\"");
    b.text(3.5f, 6.5f, 10, 0, "purpose", above(7.25f, 7.5f));
    for (float y : {10.0f, 10.5f, 11.0f, 11.5f, 12.0f}) {
        b.text(7.2f, y, 12, 11.8f, "customer aspect answer");
        b.text(19.2f, y, 12, 0, "customer aspect points");
    }
    b.text(19.2f, 12.6f, 14, 0, "customer points");
    for (int i = 0; i < 8; ++i) {
        const float y = 14.7f + 0.5f * float(i);
        b.text(7.2f, y, 12, 11.8f, "operation factor answer");
        b.text(19.2f, y, 12, 0, "operation factor points");
    }
    b.text(19.2f, 18.8f, 14, 0, "operation points");
    // The total ends before the right side of its box.
    b.text(19.2f, 19.8f, 14, 0.76f, "total");
    b.text(1.0f, 22.0f, 8, 2.9f, "\"GARI DI RISCHIO:\"");
    b.text(4.0f, 22.0f, 12, 0, "risk class");
    b.text(1.0f, 22.5f, 8, 4.4f, "\"COMPORTAMENTO CORRETTO:\"");
    b.text(5.5f, 22.5f, 12, 0, "verification");
    b.text(1.0f, 23.5f, 8, 1.5f, "\"AGENZIA:\"");
    b.text(2.5f, 23.5f, 10, 0, "agency name");
    b.text(1.0f, 24.0f, 8, 1.5f, "\"Partita Iva:\"");
    b.text(2.5f, 24.0f, 10, 0, "agency VAT number");
    b.text(1.0f, 24.5f, 8, 2.7f, "\"COLLABORATORE:\"");
    b.text(3.8f, 24.5f, 10, 0, "collaborator", above(26.1f, 10));
    b.text(1.0f, 26.1f, 10, 11.3f, "place and date", above(28.2f, 7));

    // Privacy notice.
    b.on("IP 02_18.pdf", 1);
    b.text(1.0f, 1.0f, 12, 0, "agency name");
    b.text(1.0f, 1.5f, 10, 0, "agency address");
    b.text(1.0f, 2.0f, 10, 0, "agency VAT number");
    b.text(1.5f, 7.1f, 12, 0, "agency name");
    b.text(1.5f, 7.5f, 10, 0, "agency address", above(8.2f, 8));
    b.on("IP 02_18.pdf", 2);
    b.text(1.0f, 1.0f, 12, 0, "agency name");
    b.text(1.0f, 1.5f, 10, 0, "agency address", 1.83f);
    const float rows[][2] = {{20.65f, above(21.75f, 8)}, {24.2f, above(25.3f, 8)}, {27.9f, kPageFoot}};
    for (const auto &row : rows) {
        // Before the signer's name, which begins further left when a
        // proxy signs.
        b.text(1.8f, row[0], 9, 12.7f, "place and date", row[1]);
        b.text(13.0f, row[0], 10, 0, "signature name", row[1]);
    }

    // Brokerage mandate: the form fields of page 2.
    b.on("tolve_01.pdf", 2);
    b.field(5.6f, 1.4f, 0.7f, 0.4f, "Sex1 (either place)");
    struct F { float x, y, w; const char *name; };
    static const F text[] = {
        {8.2f, 1.4f, 11.8f, "Venditore"}, {1.2f, 1.8f, 5, "CF"}, {8.2f, 1.8f, 0.3f, "s1/s2"},
        {9, 1.8f, 7, "NL"}, {17, 1.8f, 3, "Nd"}, {2.1f, 2.2f, 5.64f, "Residenza"},
        {8.4f, 2.2f, 0.6f, "Provicia"}, {11, 2.2f, 8.16f, "Indi"}, {19.5f, 2.2f, 1, "Indi2"},
        {1, 2.6f, 5, "tel"}, {6.5f, 2.6f, 4, "fax"}, {11.6f, 2.6f, 9, "email"},
        {2.3f, 3.3f, 17.7f, "Agenzia"}, {2.3f, 3.7f, 6.05f, "loca"}, {8.4f, 3.7f, 0.6f, "pr"},
        {11, 3.7f, 8.16f, "indi"}, {19.5f, 3.7f, 1, "indi3"}, {1.7f, 4.1f, 3, "opiva"},
        {10, 4.1f, 10.5f, "signora"}, {1.3f, 4.5f, 0.3f, "iscritt"}, {2.5f, 4.5f, 4.2f, "numisc"},
        {1, 4.85f, 9, "r49"}, {11.7f, 4.85f, 2, "r50"}, {7.2f, 5.25f, 13.3f, "r51"},
        {0.5f, 5.65f, 6.7f, "r52"}, {8.7f, 5.65f, 3, "polizza"}, {14, 5.65f, 2, "scadenza"},
        {15.8f, 6.45f, 4.75f, "comune"}, {0.5f, 6.85f, 7.3f, "c692"}, {8.2f, 6.85f, 0.4f, "c693"},
        {10.3f, 6.85f, 10.1f, "c694"}, {2, 7.25f, 4, "c7251"}, {6.8f, 7.25f, 1, "c7252"},
        {10, 7.25f, 10.4f, "c7253"}, {2.3f, 7.64f, 18.2f, "c7651"}, {0.5f, 8.04f, 20, "c804"},
        {0.5f, 8.44f, 8.7f, "c851"}, {11.3f, 8.44f, 9.2f, "c852"}, {0.5f, 8.83f, 20, "c804"},
        {6.2f, 9.22f, 9.8f, "c924"}, {0.5f, 9.6f, 20, "c942"}, {7.75f, 10, 6.8f, "c101"},
        {15.45f, 10, 5, "c102"}, {0.5f, 10.4f, 5.3f, "c1041"}, {9.8f, 10.4f, 3.8f, "c1042"},
        {13.7f, 10.4f, 6.5f, "c1043"}, {2.8f, 10.75f, 5.1f, "c108"}, {0.5f, 11.15f, 20, "c1125"},
        {13.1f, 12.6f, 7.4f, "c112"}, {1, 13, 5.5f, "c13"}, {7, 13, 1.3f, "c132"},
        {9.4f, 13, 3, "c133"}, {10.2f, 13.4f, 10.3f, "c134"}, {7.5f, 13.75f, 13, "c134"},
        {0.8f, 14.5f, 19.7f, "c134"}, {6.8f, 15.17f, 8.5f, "c155"}, {7.7f, 15.57f, 12.8f, "c1571"},
        {6.3f, 17.29f, 0.7f, "c1572"}, {11.4f, 17.29f, 9, "c1573"},
    };
    for (const F &f : text)
        b.field(f.x, f.y, f.w, 0.34f, f.name);
    struct C { float x, y, w, h; const char *name; };
    static const C boxes[] = {
        {12.1f, 4.5f, 0.3f, 0.35f, "sa"}, {16.1f, 4.5f, 0.3f, 0.35f, "s2"},
        {0.5f, 9.22f, 0.3f, 0.35f, "s3"}, {0.5f, 10, 0.3f, 0.35f, "s4"},
        {4, 10, 0.3f, 0.35f, "s5"}, {1, 12.7f, 0.2f, 0.25f, "s6"},
        {1, 12.3f, 0.2f, 0.25f, "s7"}, {3.15f, 12.3f, 0.2f, 0.25f, "s8"},
        {3.95f, 12.3f, 0.2f, 0.25f, "s9"}, {0.5f, 11.95f, 0.2f, 0.25f, "s10"},
        {0.5f, 14.2f, 0.2f, 0.25f, "s11"}, {9.8f, 16, 0.2f, 0.25f, "s12"},
        {11, 16, 0.2f, 0.25f, "s13"}, {14.35f, 16.38f, 0.2f, 0.25f, "s14"},
        {15.6f, 16.38f, 0.2f, 0.25f, "s15"}, {18.75f, 16.38f, 0.2f, 0.25f, "s16"},
        {0.5f, 16.7f, 0.2f, 0.25f, "s17"}, {0.5f, 17.4f, 0.2f, 0.25f, "s18"},
        {0.5f, 17.7f, 0.2f, 0.25f, "s19"}, {0.5f, 18.1f, 0.2f, 0.25f, "s20"},
        {0.5f, 18.7f, 0.2f, 0.25f, "s21"}, {0.5f, 19.1f, 0.2f, 0.25f, "s22"},
    };
    for (const C &c : boxes)
        b.field(c.x, c.y, c.w, c.h, c.name);

    return b.zones;
}

} // namespace

Rect textBox(float x, float y, float sizePt, float width)
{
    return Rect{x, y - 0.80f * sizePt * kPointCm, x + width, y + 0.24f * sizePt * kPointCm};
}

const std::vector<WriteZone> &writeZones()
{
    static const std::vector<WriteZone> zones = build();
    return zones;
}

std::vector<WriteZone> zonesOf(const std::string &file, int page)
{
    std::vector<WriteZone> out;
    for (const WriteZone &z : writeZones())
        if (z.file == file && z.page == page)
            out.push_back(z);
    return out;
}

const std::vector<TemplateFile> &templateFiles()
{
    static const std::vector<TemplateFile> files = {
        {"AF.pdf", 1},       {"A1.pdf", 4},       {"basePF.pdf", 1},
        {"basePG-N.pdf", 1}, {"basePG-S.pdf", 2}, {"basePFP.pdf", 1},
        {"baseSAR.pdf", 1},  {"IP 02_18.pdf", 2}, {"tolve_01.pdf", 4},
    };
    return files;
}

} // namespace vel::templates
