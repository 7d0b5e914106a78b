// The imports refuse a value longer than the documents print whole, as
// they refuse one longer than its column: the row and the column named,
// nothing written; a value at the limit goes in whole, and a town that is
// a municipality's own name whatever its length. On every engine.
#include "fixture.h"

#include "common/limiti_stampa.h"

using namespace veltest;
namespace u = vel::utilita;
namespace L = vel::limiti;
using Tipo = u::EsitoImport::Tipo;

namespace {

void esegui(const std::filesystem::path &f, const std::string &sql, const vel::db::Params &p = {})
{
    auto c = vel::db::Connection::openSqlite(f.string());
    c->execute(sql, p);
}

// A realistic text of exactly n characters: capitals, accents, apostrophes.
std::string testo(const std::string &inizio, int n)
{
    std::string s = inizio;
    const char *seguito = " DELL'ARCIPRETE À È Ì Ò Ù";
    auto caratteri = [](const std::string &t) {
        int k = 0;
        for (unsigned char c : t)
            k += (c & 0xC0) != 0x80;
        return k;
    };
    for (int i = 0; caratteri(s) < n; ++i)
        s += i % 2 ? std::string(seguito) : std::string(" WW");
    // Drop the last character, however many bytes it has.
    while (caratteri(s) > n) {
        while ((static_cast<unsigned char>(s.back()) & 0xC0) == 0x80)
            s.pop_back();
        s.pop_back();
    }
    while (s.back() == ' ')
        s.back() = 'X';
    return s;
}

} // namespace

class TestLimitiImport : public TestUtilita {
protected:
    u::EsitoImport importa(bool nuva, const std::filesystem::path &f)
    {
        auto src = u::apriSorgente(f);
        return nuva ? u::ImportaNuva(db(), *src, parametri()) : u::ImportaVondema(db(), *src, parametri());
    }
};

TEST_P(TestLimitiImport, AValueLongerThanTheDocumentsPrintRefusesTheSourceByRowAndColumn)
{
    struct Caso {
        bool nuva;
        std::string sql;
        std::string valore;
        std::string frammento;
    };
    const std::string nome = testo("ROSSI ÀLVARO", L::ARAG + 1);
    const std::string agenzia = testo("AGENZIA NUVOLA", L::ORAG + 1);
    const std::string descrizione = "|06/03/2024|" + testo("VENDITA VILLA CON GIARDINO", L::OPDES + 1);
    const std::string citta = testo("XQUAGLIA DI SOTTO", L::ARLOCA + 1);
    const std::string indirizzo = testo("VIA DEL SANTUARIO", L::OINDI + 1);
    const std::string firmatario = testo("FIRMATARIO", L::ARAG + 1);
    const std::vector<Caso> casi = {
        {true, "UPDATE ANAPO SET ARAG = ? WHERE ACOD = '000002'", nome,
         "Riga 2 della tabella ANAPO (anagrafica 000002): il valore della colonna ARAG è lungo "
             + std::to_string(L::ARAG + 1) + " caratteri, la colonna ne ammette al massimo " + std::to_string(L::ARAG)
             + " (quanti i documenti ne stampano per intero)."},
        {true, "UPDATE ANAPO SET ARLOCA = ? WHERE ACOD = '000001'", citta,
         "(anagrafica 000001): il valore della colonna ARLOCA è lungo " + std::to_string(L::ARLOCA + 1)},
        {true, "UPDATE OPE SET ORAG = ? WHERE OCOD = '01'", agenzia,
         "il valore della colonna ORAG è lungo " + std::to_string(L::ORAG + 1) + " caratteri, la colonna ne "
             "ammette al massimo " + std::to_string(L::ORAG)},
        {true, "UPDATE OPE SET OINDI = ? WHERE OCOD = '01'", indirizzo,
         "il valore della colonna OINDI è lungo " + std::to_string(L::OINDI + 1)},
        {false, "UPDATE VNDREG SET ODAT = ? WHERE ODAT = '|06/03/2024'", descrizione,
         "Riga 3 della tabella VNDREG (registrazione del cliente 000002): il valore della colonna OPDES è lungo "
             + std::to_string(L::OPDES + 1) + " caratteri, la colonna ne ammette al massimo "
             + std::to_string(L::OPDES)},
        // The name kept beside the signatory's code is a copy of the
        // signatory's name: the first row that copies it is refused.
        {false, "UPDATE ANAPO SET ARAG = ? WHERE ACOD = 'F1'", firmatario,
         "Riga 2 della tabella ANAPO (anagrafica 000002): il valore della colonna ACDFIRD è lungo "
             + std::to_string(L::ARAG + 1)},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.frammento);
        const auto f = file("lungo.db");
        std::filesystem::remove(f);
        k.nuva ? creaNuva(f) : creaVondema(f);
        esegui(f, k.sql, {k.valore});
        const Istantanea prima = istantanea();
        const u::EsitoImport e = importa(k.nuva, f);
        EXPECT_EQ(e.tipo, Tipo::SorgenteNonValida) << e.testo;
        EXPECT_EQ(e.icona, vel::vbCritical);
        EXPECT_NE(e.testo.find(k.frammento), std::string::npos) << e.testo;
        EXPECT_NE(e.testo.find("nessun dato è stato modificato"), std::string::npos) << e.testo;
        EXPECT_EQ(istantanea(), prima);
    }
}

TEST_P(TestLimitiImport, ValuesAtTheLimitAndMunicipalitiesGoInWhole)
{
    const auto f = file("limite.db");
    creaNuva(f);
    const std::string nome = testo("SOCIETÀ PERÙ", L::ARAG);
    const std::string agenzia = testo("AGENZIA NUVOLA", L::ORAG);
    // The longest municipality, longer than a town may be typed.
    const std::string comune = "CASTROCARO TERME E TERRA DEL SOLE";
    ASSERT_GT(static_cast<int>(comune.size()), L::ARLOCA);
    db().execute("INSERT INTO T_COMUNI (COMUNE, CAP, PRO, CAB) VALUES (?, '47011', 'FC', '')", {comune});
    esegui(f, "UPDATE ANAPO SET ARAG = ?, ARLOCA = ? WHERE ACOD = '000002'", {nome, comune});
    esegui(f, "UPDATE OPE SET ORAG = ?, OLOCA = ? WHERE OCOD = '01'", {agenzia, comune});
    // A town as long that is no municipality is refused.
    const auto g = file("non_comune.db");
    creaNuva(g);
    esegui(g, "UPDATE ANAPO SET ARLOCA = ? WHERE ACOD = '000002'", {std::string("CASTROCARO TERME E TERRA DEL MARE")});
    EXPECT_EQ(importa(true, g).tipo, Tipo::SorgenteNonValida);
    const u::EsitoImport e = importa(true, f);
    ASSERT_TRUE(e.ok()) << e.testo;
    // ARAG is upper-cased by the import.
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000002'"), nome);
    EXPECT_EQ(valore("SELECT ARLOCA FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000002'"), comune);
    EXPECT_EQ(valore("SELECT ORAG FROM AGENZIE WHERE OCOD = '01'"), agenzia);
}

INSTANTIATE_TEST_SUITE_P(Motori, TestLimitiImport, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         [](const auto &info) { return nomeMotore(info.param); });
