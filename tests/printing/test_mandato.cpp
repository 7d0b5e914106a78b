// The brokerage mandate: four template pages, the form fields of the
// second page with the seller's and the agency's data, read back through
// qpdf's JSON; its place in the print run and its error trap.
#include "printing/fixture.h"
#include "support/installati.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

namespace veltest {
namespace {

struct Campo {
    std::string nome, tipo, valore;
    double x = 0, y = 0; // top-left corner, centimetres from the top-left of the page
    bool bordo = false;  // a border style
    std::string sfondo, glifo, aspetto; // /MK /BG, /MK /CA, /DA
};

// The form fields of the file by page (1-based), in the order they were
// added (the form's field list).
std::map<int, std::vector<Campo>> campi(const fs::path &pdf)
{
    const auto r = pdftest::runTool({"qpdf", "--json", "--json-key=acroform", "--json-key=qpdf", pdf.string()});
    const QJsonObject radice = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
    const QJsonObject oggetti = radice["qpdf"].toArray().at(1).toObject();
    auto testo = [](const QJsonValue &v) {
        const QString s = v.toString();
        return (s.startsWith("u:") ? s.mid(2) : s).toStdString();
    };
    std::map<int, std::vector<Campo>> perPagina;
    for (const auto &v : radice["acroform"].toObject()["fields"].toArray()) {
        const QJsonObject f = v.toObject();
        Campo c;
        c.nome = f["fullname"].toString().toStdString();
        c.tipo = f["fieldtype"].toString().toStdString();
        c.valore = testo(f["value"]);
        const QString oggetto = f["annotation"].toObject()["object"].toString();
        const QJsonObject widget = oggetti["obj:" + oggetto].toObject()["value"].toObject();
        const QJsonArray rett = widget["/Rect"].toArray();
        const QJsonObject mk = widget["/MK"].toObject();
        c.bordo = widget.contains("/BS");
        c.sfondo = QJsonDocument(mk["/BG"].toArray()).toJson(QJsonDocument::Compact).toStdString();
        c.glifo = testo(mk["/CA"]);
        c.aspetto = testo(widget["/DA"]);
        if (rett.size() == 4) {
            c.x = rett[0].toDouble() / (72.0 / 2.54);
            c.y = (842 - rett[1].toDouble()) / (72.0 / 2.54);
        }
        perPagina[f["pageposfrom1"].toInt()].push_back(c);
    }
    return perPagina;
}

const Campo *cerca(const std::vector<Campo> &v, const std::string &nome, const std::string &tipo = "/Tx")
{
    for (const auto &c : v)
        if (c.nome == nome && c.tipo == tipo)
            return &c;
    return nullptr;
}

class MandatoTest : public StampaTest {
protected:
    // Prints the mandate alone for the party through the print run; the
    // file's path.
    fs::path stampa(const std::string &codice, const std::string &nome)
    {
        dialogo_ = dialogo(codice);
        dialogo_->RaccogliDati();
        vel::dich().DataVerifica = "05/03/2021";
        dialogo_->dati().Apri = true;
        std::array<bool, 8> ck{};
        ck[7] = true;
        EXPECT_TRUE(vel::StampaDocumenti(dialogo_->contesto(), dialogo_->dati(), ck));
        return cartellaOperazione() / ("VENDITAAPPARTAMENTOVIAROMA-CIM " + nome + ".PDF");
    }
    std::unique_ptr<vel::F3STAMPA> dialogo_;
};

TEST_F(MandatoTest, FemaleSellerGetsEightyTwoFieldsOnPageTwo)
{
    const fs::path pdf = stampa("000003", "VERDIANNA");
    ASSERT_TRUE(fs::exists(pdf)) << boxes.lastText();
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    verificaPdf(pdf);
    EXPECT_EQ(pagine(pdf), 4);
    EXPECT_EQ(launcher.aperti, std::vector<std::string>{pdf.string()});
    // The writer stays with the context after the document.
    EXPECT_NE(dialogo_->contesto().Writer("CIM"), nullptr);

    const auto pp = campi(pdf);
    EXPECT_EQ(pp.size(), 1u); // pages 1, 3 and 4 carry the template alone
    const auto &v = pp.at(2);
    ASSERT_EQ(v.size(), 82u);
    EXPECT_EQ(std::count_if(v.begin(), v.end(), [](const Campo &c) { return c.tipo == "/Btn"; }), 22);

    // The sex mark first, then the text fields in order, then the boxes.
    EXPECT_EQ(v[0].nome, "Sex1");
    EXPECT_EQ(v[0].valore, "A");
    EXPECT_NEAR(v[0].x, 6.0, 0.01);
    EXPECT_NEAR(v[0].y, 1.4, 0.01);
    EXPECT_EQ(v[1].nome, "Venditore");
    EXPECT_EQ(v[3].nome, "s1");
    EXPECT_EQ(v[3].valore, "A");
    EXPECT_EQ(v[60].nome, "sa");
    EXPECT_EQ(v[81].nome, "s22");
    EXPECT_EQ(cerca(v, "s2"), nullptr);

    const std::pair<const char *, const char *> valori[] = {
        {"Venditore", "VERDI ANNA"},
        {"CF", "CF000003"},
        {"NL", "MILANO"},
        {"Nd", "15/04/1970"},
        {"Residenza", "MILANO"},
        {"Provicia", "MI"},
        {"Indi", "PIAZZA NICCOLÒ TOMMASEO N° 4"},
        {"Agenzia", "IMMOBILIARE CENTRO STORICO DI ROMA SNC DI ROSSI E BIANCHI"},
        {"loca", "ROMA"},
        {"pr", "RM"},
        {"indi", "VIA DEL CORSO 10"},
        {"opiva", "09876543210"},
        {"email", ""},
        {"c1573", ""},
    };
    for (const auto &[nome, valore] : valori) {
        const Campo *c = cerca(v, nome);
        ASSERT_NE(c, nullptr) << nome;
        EXPECT_EQ(c->valore, valore) << nome;
    }
    const Campo *ultimo = cerca(v, "c1573");
    EXPECT_NEAR(ultimo->x, 11.4, 0.01);
    EXPECT_NEAR(ultimo->y, 17.29, 0.01);
    // Repeated names are kept as they are.
    EXPECT_EQ(std::count_if(v.begin(), v.end(), [](const Campo &c) { return c.nome == "c804"; }), 2);
    EXPECT_EQ(std::count_if(v.begin(), v.end(), [](const Campo &c) { return c.nome == "c134"; }), 3);

    // Text fields without border, check boxes with the glyph "5"; all on
    // white in Arial 7 bold of the document's colour.
    for (const auto &c : v) {
        EXPECT_EQ(c.bordo, c.tipo == "/Btn") << c.nome;
        EXPECT_EQ(c.glifo, c.tipo == "/Btn" ? "5" : "") << c.nome;
        EXPECT_EQ(c.sfondo, "[1,1,1]") << c.nome;
        EXPECT_EQ(c.aspetto, "/Arial,Bold 7 Tf 0 0 0 rg ") << c.nome;
    }
}

TEST_F(MandatoTest, SexDecidesTheMarkAndTheLetters)
{
    const struct {
        const char *codice, *nome;
        size_t campi;
        const char *marca;
        double x;
    } casi[] = {
        {"000001", "ROSSIMARIO", 82, "I", 5.6},
        {"000010", "SOCIETIMMOBILIARENOR", 80, nullptr, 0},
    };
    for (const auto &c : casi) {
        const auto pp = campi(stampa(c.codice, c.nome));
        ASSERT_TRUE(pp.count(2)) << c.codice;
        const auto &v = pp.at(2);
        EXPECT_EQ(v.size(), c.campi) << c.codice;
        const Campo *segno = cerca(v, "Sex1");
        if (!c.marca) {
            EXPECT_EQ(segno, nullptr);
            EXPECT_EQ(cerca(v, "s1"), nullptr);
            EXPECT_EQ(cerca(v, "s2"), nullptr);
            continue;
        }
        ASSERT_NE(segno, nullptr);
        EXPECT_EQ(segno->valore, c.marca);
        EXPECT_NEAR(segno->x, c.x, 0.01);
        ASSERT_NE(cerca(v, "s2"), nullptr);
        EXPECT_EQ(cerca(v, "s2")->valore, "O");
        EXPECT_NE(cerca(v, "s2", "/Btn"), nullptr); // the check box of the same name
        EXPECT_EQ(cerca(v, "s1"), nullptr);
    }
}

TEST_F(MandatoTest, EmptyBirthDateAndMissingValuesGiveEmptyFields)
{
    db().execute("UPDATE ANAGRAFE SET ANASDT = NULL, ARINDI = NULL WHERE ACOD = '000003'");
    const auto pp = campi(stampa("000003", "VERDIANNA"));
    const auto &v = pp.at(2);
    ASSERT_NE(cerca(v, "Nd"), nullptr);
    EXPECT_EQ(cerca(v, "Nd")->valore, "");
    EXPECT_EQ(cerca(v, "Indi")->valore, "");
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
}

// A value stored with a line break (an older version, a restored backup;
// CR LF, a line or paragraph separator) fills its field on one line, as
// the layout prints a text of one line: a break between two words is one
// blank, one at its end is nothing.
TEST_F(MandatoTest, ValuesStoredWithLineBreaksFillTheirFieldsOnOneLine)
{
    for (const std::string aCapo : {"\r\n", "\u2028", "\u2029"}) {
        SCOPED_TRACE(aCapo == "\r\n" ? "CR LF" : aCapo == "\u2028" ? "U+2028" : "U+2029");
        db().execute("UPDATE ANAGRAFE SET ARINDI = ? WHERE ACOD = '000003'", {"VIA ROMA 12" + aCapo + "INT. 4"});
        db().execute("UPDATE AGENZIE SET OINDI = ? WHERE OCOD = '01'", {"VIA DEL CORSO 10" + aCapo});
        fs::remove_all(cartellaOperazione());
        boxes.clear();
        const fs::path pdf = stampa("000003", "VERDIANNA");
        ASSERT_TRUE(fs::exists(pdf)) << boxes.lastText();
        verificaPdf(pdf);
        const auto pp = campi(pdf);
        const auto &v = pp.at(2);
        for (const auto &[nome, valore] :
             {std::pair<const char *, const char *>{"Indi", "VIA ROMA 12 INT. 4"}, {"indi", "VIA DEL CORSO 10"}}) {
            const Campo *c = cerca(v, nome);
            ASSERT_NE(c, nullptr) << nome;
            EXPECT_EQ(c->valore, valore) << nome;
        }
    }
}

TEST_F(MandatoTest, FailureIsTrappedAndTheRunGoesOn)
{
    const fs::path bersaglio = cartellaOperazione() / "VENDITAAPPARTAMENTOVIAROMA-CIM VERDIANNA.PDF";
    fs::create_directories(bersaglio);
    auto d = dialogo("000003");
    d->RaccogliDati();
    vel::dich().DataVerifica = "05/03/2021";
    std::array<bool, 8> ck{};
    ck[5] = true;
    ck[7] = true;
    EXPECT_TRUE(vel::StampaDocumenti(d->contesto(), d->dati(), ck));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText().rfind("Stampa CONFERIMENTO INCARICO - Errore 75: ", 0), 0u) << boxes.lastText();
    EXPECT_TRUE(fs::is_directory(bersaglio));
    for (const auto &n : file(cartellaOperazione()))
        EXPECT_NE(n.front(), '.') << n; // no temporary file is left
    EXPECT_TRUE(fs::exists(cartellaOperazione() / "VENDITAAPPARTAMENTOVIAROMA-IP VERDIANNA.PDF"));
}

TEST_F(MandatoTest, ShippedTemplateCarriesTheFields)
{
    const fs::path modello = fs::path(VEL_PROGRAM_DATA_DIR) / "stampe" / "tolve_01.pdf";
    if (!fs::exists(modello))
        VEL_MANCA("the generated template " << modello);
    fs::copy_file(modello, home.percorso() / "stampe" / "tolve_01.pdf", fs::copy_options::overwrite_existing);
    const fs::path pdf = stampa("000003", "VERDIANNA");
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    verificaPdf(pdf);
    EXPECT_EQ(pagine(pdf), 4);
    EXPECT_EQ(campi(pdf).at(2).size(), 82u);
    // The template's own words are there on every page.
    const auto pp = parole(pdf.string());
    for (int p = 1; p <= 4; ++p)
        EXPECT_TRUE(std::any_of(pp.begin(), pp.end(), [&](const Parola &w) { return w.pagina == p; })) << p;
}

TEST_F(MandatoTest, DialogNeverOffersTheMandate)
{
    auto d = dialogo("000003");
    EXPECT_FALSE(d->CK[7]->isVisibleTo(d.get()));
    d->CK[7]->setChecked(true);
    d->vDTSTA->setText("05/03/2021");
    d->cmdApri_Click();
    for (const auto &n : file(cartellaOperazione()))
        EXPECT_EQ(n.find("-CIM "), std::string::npos) << n;
}

} // namespace
} // namespace veltest
