// The imports store every value its column holds, whole: a value never
// refuses a source for how wide it prints. Real long names, addresses and
// descriptions go in and are not named; values the documents cannot print
// whole go in too, and the end message names the records they belong to.
// On every engine.
#include "fixture.h"

using namespace veltest;
namespace u = vel::utilita;
using Tipo = u::EsitoImport::Tipo;

namespace {

void esegui(const std::filesystem::path &f, const std::string &sql, const vel::db::Params &p = {})
{
    auto c = vel::db::Connection::openSqlite(f.string());
    c->execute(sql, p);
}

// The end message's list of records too long for the documents ("" when none).
std::string nominati(const u::EsitoImport &e)
{
    const auto i = e.testo.find("troppo lunghi per i documenti");
    return i == std::string::npos ? std::string() : e.testo.substr(i);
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

// Names, addresses and descriptions as agencies write them, longer than
// the last round's limits took: stored whole, none named.
TEST_P(TestLimitiImport, RealLongValuesGoInWholeAndAreNotNamed)
{
    const std::string societa = "IMMOBILIARE SAN GIORGIO S.R.L. UNIPERSONALE IN LIQUIDAZIONE";
    const std::string coop = "COOPERATIVA EDILIZIA DI ABITAZIONE LA NUOVA CASA SOCIETÀ COOPERATIVA A R.L.";
    const std::string via = "VIA GENERALE CARLO ALBERTO DALLA CHIESA 114";
    const std::string comune = "SAN VALENTINO IN ABRUZZO CITERIORE";
    const std::string agenzia = "AZIENDA TERRITORIALE PER L'EDILIZIA RESIDENZIALE PUBBLICA DEL COMUNE DI ROMA";

    // A sale's description of 106 characters, from Vondema (first: the Nuva
    // import replaces the agency's customers).
    const std::string descrizione = "VENDITA APPARTAMENTO CON CANTINA E BOX AUTO IN VIA ROMA 12, CATASTO FABBRICATI "
                                    "FOGLIO 12 MAPPALE 345 SUB 7";
    ASSERT_EQ(descrizione.size(), 106u);
    const auto vondema = file("vondema.db");
    creaVondema(vondema);
    esegui(vondema, "UPDATE VNDREG SET ODAT = ? WHERE ODAT = '|06/03/2024'", {"|06/03/2024|" + descrizione});
    const u::EsitoImport v = importa(false, vondema);
    ASSERT_TRUE(v.ok()) << v.testo;
    EXPECT_EQ(nominati(v), "") << v.testo;
    EXPECT_EQ(valore("SELECT COUNT(*) FROM OPERAZIONI WHERE OCOD = '01' AND OPDES = ?", {descrizione}), "1");

    const auto nuva = file("nuva.db");
    creaNuva(nuva);
    esegui(nuva, "UPDATE ANAPO SET ARAG = ?, ARINDI = ?, ARLOCA = ?, ANASLOCA = ? WHERE ACOD = '000002'",
           {societa, via, comune, comune});
    esegui(nuva, "UPDATE ANAPO SET ARAG = ? WHERE ACOD = '000001'", {coop});
    esegui(nuva, "UPDATE OPE SET ORAG = ?, OINDI = ?, OLOCA = ? WHERE OCOD = '01'", {agenzia, via, comune});
    const u::EsitoImport e = importa(true, nuva);
    ASSERT_TRUE(e.ok()) << e.testo;
    EXPECT_EQ(nominati(e), "") << e.testo;
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000002'"), societa);
    EXPECT_EQ(valore("SELECT ARINDI FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000002'"), via);
    EXPECT_EQ(valore("SELECT ARLOCA FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000002'"), comune);
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000001'"), coop);
    EXPECT_EQ(valore("SELECT ORAG FROM AGENZIE WHERE OCOD = '01'"), agenzia);
    EXPECT_EQ(valore("SELECT OINDI FROM AGENZIE WHERE OCOD = '01'"), via);
}

// Values no document prints whole, yet within their columns: the import
// completes, stores them whole and names the records and the values.
TEST_P(TestLimitiImport, ValuesTooLongForTheDocumentsGoInWholeAndAreNamed)
{
    // Vondema: a description no document prints whole (first: the Nuva
    // import replaces the agency's customers).
    const std::string descrizione(300, 'W');
    const auto vondema = file("vondema.db");
    creaVondema(vondema);
    esegui(vondema, "UPDATE VNDREG SET ODAT = ? WHERE ODAT = '|06/03/2024'", {"|06/03/2024|" + descrizione});
    const u::EsitoImport v = importa(false, vondema);
    ASSERT_TRUE(v.ok()) << v.testo;
    EXPECT_NE(nominati(v).find("(descrizione)"), std::string::npos) << v.testo;
    EXPECT_EQ(valore("SELECT COUNT(*) FROM OPERAZIONI WHERE OCOD = '01' AND OPDES = ?", {descrizione}), "1");

    const std::string nome(200, 'W');
    const std::string via = "VIA " + std::string(246, 'M');
    const std::string agenzia(120, 'W');
    const auto nuva = file("nuva.db");
    creaNuva(nuva);
    esegui(nuva, "UPDATE ANAPO SET ARAG = ?, ARINDI = ? WHERE ACOD = '000002'", {nome, via});
    esegui(nuva, "UPDATE OPE SET ORAG = ? WHERE OCOD = '01'", {agenzia});
    const u::EsitoImport e = importa(true, nuva);
    ASSERT_TRUE(e.ok()) << e.testo;
    EXPECT_EQ(e.icona, vel::vbInformation);
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000002'"), nome);
    EXPECT_EQ(valore("SELECT ARINDI FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000002'"), via);
    EXPECT_EQ(valore("SELECT ORAG FROM AGENZIE WHERE OCOD = '01'"), agenzia);
    const std::string elenco = nominati(e);
    EXPECT_NE(elenco.find("anagrafica 000002 (nome, indirizzo)"), std::string::npos) << e.testo;
    EXPECT_NE(elenco.find("agenzia 01 (ragione sociale)"), std::string::npos) << e.testo;
    // Only those: the other customers print whole.
    EXPECT_EQ(elenco.find("anagrafica 000001"), std::string::npos) << e.testo;
}

// A letter the documents cannot print goes in whole too; the end message
// names the record, the field and the letter, apart from the values too
// long.
TEST_P(TestLimitiImport, LettersTheDocumentsCannotPrintGoInWholeAndAreNamed)
{
    const std::string nome = "POPESCU ȘTEFAN";
    const auto nuva = file("nuva.db");
    creaNuva(nuva);
    esegui(nuva, "UPDATE ANAPO SET ARAG = ? WHERE ACOD = '000002'", {nome});
    esegui(nuva, "UPDATE ANAPO SET ARINDI = ? WHERE ACOD = '000001'", {"VIA " + std::string(246, 'M')});
    const u::EsitoImport e = importa(true, nuva);
    ASSERT_TRUE(e.ok()) << e.testo;
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000002'"), nome);
    EXPECT_NE(e.testo.find("troppo lunghi per i documenti (accorciarli prima di stampare): anagrafica 000001 "
                           "(indirizzo)."),
              std::string::npos)
        << e.testo;
    EXPECT_NE(e.testo.find("con caratteri che i documenti non possono stampare (correggerli prima di stampare): "
                           "anagrafica 000002 (nome: carattere «Ș»)."),
              std::string::npos)
        << e.testo;
}

// The agencies import adds an agency with any name its column holds, and
// says which ones the documents will not print whole.
TEST_P(TestLimitiImport, TheAgenciesImportTakesEveryNameItsColumnHolds)
{
    const auto nuva = file("nuva.db");
    creaNuva(nuva);
    esegui(nuva, "UPDATE OPE SET OCOD = '03', ORAG = ? WHERE OCOD = '02'", {std::string(150, 'W')});
    auto src = u::apriSorgente(nuva);
    std::vector<std::string> troppoLunghe;
    const std::vector<std::string> aggiunte = u::ImportaOperatori(db(), *src, &troppoLunghe);
    ASSERT_EQ(aggiunte, std::vector<std::string>{"03"});
    EXPECT_EQ(valore("SELECT ORAG FROM AGENZIE WHERE OCOD = '03'"), std::string(150, 'W'));
    ASSERT_EQ(troppoLunghe.size(), 1u);
    EXPECT_EQ(troppoLunghe.front(), "agenzia 03 (ragione sociale)");
    EXPECT_NE(u::NonStampabili(troppoLunghe).find("agenzia 03 (ragione sociale)"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Motori, TestLimitiImport, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         [](const auto &info) { return nomeMotore(info.param); });
