// The imports read every text as the user meant it before they judge or
// store it: composed, a tab or other control character a blank, a soft
// hyphen gone; a description keeps its lines. Letters the documents cannot
// print are stored whole. On every engine.
#include "fixture.h"

#include "platform/testo_normale.h"

using namespace veltest;
namespace u = vel::utilita;

namespace {

void esegui(const std::filesystem::path &f, const std::string &sql, const vel::db::Params &p = {})
{
    auto c = vel::db::Connection::openSqlite(f.string());
    c->execute(sql, p);
}

const std::string kIndirizzo = "VIA ROMA\r\n1";

} // namespace

class TestTestoImportato : public TestUtilita {
protected:
    u::EsitoImport importa(bool nuva, const std::filesystem::path &f)
    {
        auto src = u::apriSorgente(f);
        return nuva ? u::ImportaNuva(db(), *src, parametri()) : u::ImportaVondema(db(), *src, parametri());
    }

    static std::string cliente(const char *colonna, const char *acod)
    {
        return valore(std::string("SELECT ") + colonna + " FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = ?", {acod});
    }
};

TEST_P(TestTestoImportato, NuvaStoresTheTextTheUserMeant)
{
    const auto f = file("nuva.db");
    creaNuva(f);
    esegui(f, "UPDATE ANAPO SET ARAG = ?, ARINDI = ? WHERE ACOD = '000002'", {"DE\tROSSI", kIndirizzo});
    // A soft hyphen in a code too: what is left has the code's six characters.
    esegui(f, "UPDATE ANAPO SET ARAG = ?, ACOD = ? WHERE ACOD = '000011'", {"ROS\u00ADSI", "0000\u00AD11"});
    esegui(f, "UPDATE ANAPO SET ARAG = ? WHERE ACOD = '000001' AND OCOD = '01'", {"E\u0301"});
    const std::string rumeno = "\u0218TEF\u0102NESCU \u021AICU";
    esegui(f, "UPDATE ANAPO SET ARAG = ? WHERE ACOD = '00001'", {rumeno});
    esegui(f, "UPDATE OPE SET ORAG = ? WHERE OCOD = '01'", {"AGENZIA\x01NUVOLA"});

    const u::EsitoImport e = importa(true, f);
    ASSERT_TRUE(e.ok()) << e.testo;
    EXPECT_EQ(cliente("ARAG", "000002"), "DE ROSSI");
    EXPECT_EQ(cliente("ARAG", "000011"), "ROSSI");
    EXPECT_EQ(cliente("ARAG", "000001"), "\u00C9");
    const std::string indirizzo = cliente("ARINDI", "000002");
    EXPECT_EQ(indirizzo.find_first_of("\r\n"), std::string::npos) << indirizzo;
    EXPECT_EQ(indirizzo, vel::testo::Normalizza(kIndirizzo));
    EXPECT_EQ(valore("SELECT ORAG FROM AGENZIE WHERE OCOD = '01'"), "AGENZIA NUVOLA");
    // Letters the documents cannot print: stored whole, the record named.
    EXPECT_EQ(cliente("ARAG", "00001"), rumeno);
    EXPECT_NE(e.testo.find("anagrafica 00001 ("), std::string::npos) << e.testo;
}

TEST_P(TestTestoImportato, VondemaStoresTheTextTheUserMeantAndKeepsTheDescriptionsLines)
{
    const auto f = file("vondema.db");
    creaVondema(f);
    esegui(f, "UPDATE ANAPO SET ARAG = ? WHERE APROG = 4", {"titolare e\u0301"});
    esegui(f, "UPDATE ANAPO SET ARAG = ?, ARINDI = ? WHERE APROG = 2", {"DE\tROS\u00ADSI", kIndirizzo});
    const std::string rumeno = "\u0218TEF\u0102NESCU \u021AICU";
    esegui(f, "UPDATE ANAPO SET ARAG = ? WHERE APROG = 3", {rumeno});
    esegui(f, "UPDATE VNDREG SET ODAT = ? WHERE ODAT = '|06/03/2024'",
           {"|06/03/2024|VENDITA\r\nVILLA\u00AD CON\tGIARDINO\r\n"});
    // Copied from a web page: a zero-width space, direction marks, a word
    // joiner and foreign blanks, which show nothing or nothing else.
    esegui(f, "UPDATE ANAPO SET ARINDI = ? WHERE APROG = 3", {"\u200eVIA\u2003ROMA\u200b 12\u2060/B\u202f\u200f"});

    const u::EsitoImport e = importa(false, f);
    ASSERT_TRUE(e.ok()) << e.testo;
    EXPECT_EQ(cliente("ARINDI", "T1"), "VIA ROMA 12/B ");
    // A description's line break is no letter the documents cannot print:
    // only the Romanian name is named.
    EXPECT_EQ(e.testo.find("descrizione"), std::string::npos) << e.testo;
    EXPECT_EQ(e.testo.find("invisibile"), std::string::npos) << e.testo;
    EXPECT_NE(e.testo.find("carattere \u00ab\u0218\u00bb"), std::string::npos) << e.testo;
    EXPECT_EQ(cliente("ARAG", "T2"), "TITOLARE \u00C9");
    EXPECT_EQ(cliente("ARAG", "000002"), "DE ROSSI");
    EXPECT_EQ(cliente("ARINDI", "000002"), vel::testo::Normalizza(kIndirizzo));
    EXPECT_EQ(cliente("ARAG", "T1"), rumeno);
    EXPECT_EQ(valore("SELECT COUNT(*) FROM OPERAZIONI WHERE OCOD = '01' AND OPDES = ? AND OPDATAV = ?",
                     {"VENDITA\nVILLA CON GIARDINO\n", "06/03/2024"}),
              "1");
}

// Copied from a web page into the other program: a variation selector
// after a sign, the combining grapheme joiner, a Hangul filler, a soft
// hyphen show nothing. The import stores the values without them, and its
// message names none of them.
TEST_P(TestTestoImportato, WhatShowsNothingIsLeftOutAndNamedNowhere)
{
    const auto f = file("nuva.db");
    creaNuva(f);
    esegui(f, "UPDATE ANAPO SET ARAG = ?, ARINDI = ? WHERE ACOD = '000002'",
           {"ACME\u00ae\ufe0f IMMOBILIARE S.R.L.", "VIA DELL\u2019O\u034fRTO\u3164 12"});
    esegui(f, "UPDATE ANAPO SET ARAG = ? WHERE ACOD = '000011'", {"DELL\u2019OR\u00adTO NICOL\u00d2"});

    const u::EsitoImport e = importa(true, f);
    ASSERT_TRUE(e.ok()) << e.testo;
    EXPECT_EQ(cliente("ARAG", "000002"), "ACME\u00ae IMMOBILIARE S.R.L.");
    EXPECT_EQ(cliente("ARINDI", "000002"), "VIA DELL\u2019ORTO 12");
    EXPECT_EQ(cliente("ARAG", "000011"), "DELL\u2019ORTO NICOL\u00d2");
    EXPECT_EQ(e.testo.find("invisibile"), std::string::npos) << e.testo;
    EXPECT_EQ(e.testo.find("anagrafica 000002"), std::string::npos) << e.testo;
}

INSTANTIATE_TEST_SUITE_P(Motori, TestTestoImportato, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         [](const auto &info) { return nomeMotore(info.param); });
