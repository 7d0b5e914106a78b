// Every document over its real template: no word the program writes
// overlaps a word of the template. Runs when the build provides the
// templates (VEL_PROGRAM_DATA_DIR/stampe).
#include "printing/fixture.h"
#include "support/installati.h"

#include "platform/vbstring.h"

#include <QTest>

#include <sstream>

namespace veltest {
namespace {

struct Sovrapposizione {
    std::string documento;
    int pagina;
    std::string programma, modello;
};

// The words of `documento` that are not the template's own and overlap a
// template word on the same page.
std::vector<Sovrapposizione> sovrapposizioni(const fs::path &documento, const fs::path &modello)
{
    const auto scritte = parole(documento.string());
    const auto base = parole(modello.string());
    auto stessa = [](const Parola &a, const Parola &b) {
        return a.pagina == b.pagina && a.testo == b.testo && std::fabs(a.xMin - b.xMin) < 0.5 &&
               std::fabs(a.yMin - b.yMin) < 0.5;
    };
    std::vector<Sovrapposizione> v;
    for (const auto &p : scritte) {
        if (std::any_of(base.begin(), base.end(), [&](const Parola &b) { return stessa(p, b); }))
            continue;
        for (const auto &b : base) {
            const double m = 0.3; // boxes that only touch do not count
            if (b.pagina == p.pagina && p.xMin + m < b.xMax && b.xMin + m < p.xMax && p.yMin + m < b.yMax &&
                b.yMin + m < p.yMax)
                v.push_back({documento.filename().string(), p.pagina, p.testo, b.testo});
        }
    }
    return v;
}

// The template of a written document, by its file-name suffix.
std::string modelloDi(const std::string &nome, bool conTitolari, bool tolve)
{
    if (nome.find("-FC ") != std::string::npos)
        return tolve ? "A1.pdf" : "AF.pdf";
    if (nome.find("-DPFP ") != std::string::npos)
        return "basePFP.pdf";
    if (nome.find("-DPF ") != std::string::npos)
        return "basePF.pdf";
    if (nome.find("-DPG ") != std::string::npos)
        return conTitolari ? "basePG-S.pdf" : "basePG-N.pdf";
    if (nome.find("-SAR ") != std::string::npos)
        return "baseSAR.pdf";
    return "IP 02_18.pdf";
}

class ModelliTest : public StampaTest {
protected:
    // Prints every document for the party into the operation's folder.
    void stampaTutti(const std::string &codice, int operazione)
    {
        auto d = dialogo(codice, operazione);
        d->CK[0]->setChecked(true);
        d->CK[6]->setChecked(false);
        QTest::mouseClick(d->cmdApri, Qt::LeftButton);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    }
    void verificaCartella(const fs::path &cartella, bool conTitolari, bool tolve)
    {
        for (const auto &n : file(cartella)) {
            const fs::path modello = home.percorso() / "stampe" / modelloDi(n, conTitolari, tolve);
            for (const auto &s : sovrapposizioni(cartella / n, modello))
                ADD_FAILURE() << s.documento << " page " << s.pagina << ": \"" << s.programma << "\" over \""
                              << s.modello << "\"";
        }
    }
};

TEST_F(ModelliTest, FinderSeesAWordWrittenOverTheTemplate)
{
    // A template with one word where the declaration writes the name.
    const fs::path modello = home.percorso() / "stampe" / "basePF.pdf";
    {
        vel::Ostrel w;
        w.SetScale(3, 1);
        w.SetPaperSize(0);
        w.BeginDoc(modello.string());
        w.BeginPage();
        w.SetFont("Arial", 10, 0);
        w.DrawText(3.4f, 7.5f, "Cognome", 1);
        w.DrawText(3.4f, 2.0f, "Intestazione", 1);
        w.EndDoc();
    }
    auto d = dialogo("000001");
    QTest::mouseClick(d->cmdApri, Qt::LeftButton);
    const auto v = sovrapposizioni(cartellaOperazione() / "VENDITAAPPARTAMENTOVIAROMA-DPF ROSSIMARIO.PDF", modello);
    ASSERT_FALSE(v.empty());
    for (const auto &s : v)
        EXPECT_EQ(s.modello, "Cognome") << s.programma;
}

TEST_F(ModelliTest, ProgramWordsNeverOverlapTheRealTemplates)
{
#ifndef VEL_PROGRAM_DATA_DIR
    VEL_MANCA("the generated templates (VEL_PROGRAM_DATA_DIR not defined)");
#else
    const fs::path origine = fs::path(VEL_PROGRAM_DATA_DIR) / "stampe";
    if (!fs::is_directory(origine))
        VEL_MANCA("the generated templates in " << origine);
    for (const auto &e : fs::directory_iterator(origine))
        fs::copy_file(e.path(), home.percorso() / "stampe" / e.path().filename(),
                      fs::copy_options::overwrite_existing);
    for (const auto &m : kModelli) {
        vel::Ostrel w;
        EXPECT_GE(w.GetInfo((home.percorso() / "stampe" / m.nome).string()), m.pagine) << m.nome;
    }
    // Operation 1: the three kinds of party; operation 2: a company without
    // owners and the association cover.
    stampaTutti("000001", 1);
    stampaTutti("000010", 1);
    stampaTutti("000003", 1);
    verificaCartella(cartellaOperazione("2106401"), true, false);

    db().execute("UPDATE ANAGRAFE SET ACDTIT1 = NULL, ACDTIT2 = NULL, ACDTIT1D = NULL WHERE ACOD = '000010'");
    vel::dich().EdizioneTolve = true;
    stampaTutti("000010", 2);
    verificaCartella(cartellaOperazione("2106402"), false, true);
#endif
}

// A text of exactly 120 characters made of the words of `base`, repeated.
std::string lungo(const std::string &base)
{
    std::string r = base;
    while (vel::vb::Len(r) < 120)
        r += " " + base;
    r = vel::vb::Left(r, 120);
    while (!r.empty() && r.back() == ' ')
        r.back() = '.';
    return r;
}

std::vector<std::string> paroleDi(const std::string &testo)
{
    std::vector<std::string> v;
    std::istringstream in(testo);
    for (std::string w; in >> w;)
        v.push_back(w);
    return v;
}

// The words of `testo` appear in the page words in their order, whole.
bool leggibile(const std::vector<Parola> &pp, const std::string &testo)
{
    size_t i = 0;
    const auto cercate = paroleDi(testo);
    for (const auto &p : pp)
        if (i < cercate.size() && p.testo == cercate[i])
            ++i;
    return i == cercate.size();
}

class TestiLunghiTest : public ModelliTest {};

TEST_F(TestiLunghiTest, LongTextsPrintWholeInsideTheMarginsAndClearOfTheTemplate)
{
#ifndef VEL_PROGRAM_DATA_DIR
    GTEST_SKIP() << "the build provides no templates";
#else
    const fs::path origine = fs::path(VEL_PROGRAM_DATA_DIR) / "stampe";
    if (!fs::is_directory(origine))
        GTEST_SKIP() << "no templates in " << origine;
    for (const auto &e : fs::directory_iterator(origine))
        fs::copy_file(e.path(), home.percorso() / "stampe" / e.path().filename(),
                      fs::copy_options::overwrite_existing);

    const std::string agenzia = lungo("AGENZIA IMMOBILIARE DELL'ANTICO PORTO DI SANT'ELPIDIO A MARE SOCIETÀ "
                                      "A RESPONSABILITÀ LIMITATA CAPITALE € 10.000");
    const std::string cliente = lungo("DELL'ACQUA SANTACROCE NICCOLÒ GIOVANNI BATTISTA MARIA");
    const std::string societa = lungo("SOCIETÀ COOPERATIVA EDILIZIA L'ABITARE SOLIDALE DI PONTECORVO");
    const std::string rappresentata = lungo("SANT'AMBROGIO DE' MEDICI ELEONORA LUCREZIA");
    const std::string procuratore = lungo("D'ANNUNZIO BENEDETTA ANTONIETTA CATERINA");
    const std::string descrizione = lungo("COMPRAVENDITA DELL'APPARTAMENTO AL SECONDO PIANO CON CANTINA E BOX "
                                          "IN VIA DELL'INDIPENDENZA € 250.000");
    const std::string natura = lungo("MANDATO DI MEDIAZIONE IN ESCLUSIVA PER LA VENDITA DELL'IMMOBILE");
    const std::string scopo = lungo("ESIGENZE DI FAMIGLIA E TRASFERIMENTO DELLA RESIDENZA ALL'ESTERO");
    db().execute("UPDATE AGENZIE SET ORAG = ?", {agenzia});
    db().execute("UPDATE ANAGRAFE SET ARAG = ? WHERE ACOD = '000001'", {cliente});
    db().execute("UPDATE ANAGRAFE SET ARAG = ? WHERE ACOD = '000003'", {rappresentata});
    db().execute("UPDATE ANAGRAFE SET ARAG = ? WHERE ACOD = '000010'", {societa});
    db().execute("UPDATE ANAGRAFE SET ARAG = ? WHERE ACOD = '000002'", {procuratore});
    db().execute("UPDATE ANAGRAFE SET ACDFIRD = ? WHERE ACOD = '000003'", {procuratore});
    db().execute("UPDATE ANAGRAFE SET ACDTIT1D = ? WHERE ACOD = '000010'", {cliente});
    db().execute("UPDATE OPERAZIONI SET OPDES = ?", {descrizione});
    vista.natura = natura;
    vista.scopo = scopo;

    stampaTutti("000001", 1);
    stampaTutti("000010", 1);
    stampaTutti("000003", 1);
    vel::dich().EdizioneTolve = true;
    stampaTutti("000001", 2);

    // What each document must show whole, by its file-name suffix.
    struct Atteso {
        const char *suffisso;
        std::vector<std::string> testi;
    };
    const std::vector<Atteso> attesi = {
        {"-DPF ", {agenzia, cliente, descrizione, natura, scopo}},
        {"-DPG ", {agenzia, societa, descrizione, natura, scopo}},
        {"-DPFP ", {agenzia, rappresentata, procuratore, natura, scopo}},
        {"-SAR ", {agenzia, descrizione}},
        {"-IP ", {agenzia}},
        {"-FC ", {descrizione}},
    };
    const double cm = 72.0 / 2.54;
    int documenti = 0;
    for (const auto &[cartella, tolve] :
         {std::pair{cartellaOperazione("2106401"), false}, std::pair{cartellaOperazione("2106402"), true}}) {
        for (const auto &n : file(cartella)) {
            ++documenti;
            const fs::path pdf = cartella / n;
            const auto pp = parole(pdf.string());
            for (const auto &p : pp) {
                EXPECT_TRUE(p.xMin >= 0.5 * cm - 0.5 && p.xMax <= 20.0 * cm + 0.5 && p.yMin >= 0 && p.yMax <= 842)
                    << n << " page " << p.pagina << ": \"" << p.testo << "\" at " << p.xMin << "-" << p.xMax
                    << ", " << p.yMin << "-" << p.yMax;
            }
            const fs::path modello = home.percorso() / "stampe" / modelloDi(n, true, tolve);
            for (const auto &s : sovrapposizioni(pdf, modello))
                ADD_FAILURE() << s.documento << " page " << s.pagina << ": \"" << s.programma << "\" over \""
                              << s.modello << "\"";
            for (const auto &a : attesi) {
                if (n.find(a.suffisso) == std::string::npos)
                    continue;
                for (const auto &t : a.testi)
                    if (!(tolve && a.suffisso == std::string("-FC "))) {
                        EXPECT_TRUE(leggibile(pp, t)) << n << " does not show whole: " << t;
                    }
            }
            if (tolve && n.find("-FC ") != std::string::npos) {
                EXPECT_TRUE(leggibile(pp, agenzia)) << n;
                EXPECT_TRUE(leggibile(pp, cliente)) << n;
            }
        }
    }
    // The cover, a declaration, the risk sheet and the notice of each of
    // the three parties; the same four for the association edition.
    EXPECT_EQ(documenti, 12 + 4);
#endif
}

} // namespace
} // namespace veltest
