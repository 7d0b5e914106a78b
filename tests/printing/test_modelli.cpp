// Every document over its real template: no word the program writes
// overlaps a word of the template. Runs when the build provides the
// templates (VEL_PROGRAM_DATA_DIR/stampe).
#include "printing/fixture.h"
#include "support/installati.h"

#include <QTest>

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

} // namespace
} // namespace veltest
