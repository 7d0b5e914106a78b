// Text in a backup file: the bytes of Windows-1252 as they always were, and
// a code for every other character, so that a backup and its restore bring
// back every character the archive holds.
#include "backup_fixture.h"

#include "common/cifra.h"
#include "support/installati.h"

#include <tuple>

namespace veltest {
namespace {

namespace S = vel::Salvataggio;

// ---- The codec ------------------------------------------------------------

struct CasoScritto {
    const char *nome;
    std::string utf8;
    std::string byte;
};

const CasoScritto casiScritti[] = {
    {"Empty", "", ""},
    {"Ascii", "ROSSI MARIO, VIA ROMA 1", "ROSSI MARIO, VIA ROMA 1"},
    {"Latin1", "Citt\xC3\xA0 \xC3\xA8 \xC3\x99", "Citt\xE0 \xE8 \xD9"},
    {"CodePageAbove80", "\xE2\x82\xAC \xC5\xA0 \xC5\xB8 \xE2\x80\x9C", "\x80 \x8A \x9F \x93"},
    {"Romanian", "\xC8\x98TEF\xC4\x82NESCU", "\x81" "218;TEF\x81" "102;NESCU"},
    {"Polish", "\xC5\x81UKASZ", "\x81" "141;UKASZ"},
    {"Chinese", "\xE7\x8E\x8B", "\x81" "738B;"},
    {"Emoji", "A\xF0\x9F\x98\x80" "B", "A\x81" "1F600;B"},
    {"DecomposedAccent", "E\xCC\x81", "E\x81" "301;"},
    {"LargestScalar", "\xF4\x8F\xBF\xBF", "\x81" "10FFFF;"},
    // The five controls of the bytes the code page leaves undefined are
    // codes too, so that the introducer itself comes back.
    {"UndefinedByteControls", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D",
     "\x81" "81;\x81" "8D;\x81" "8F;\x81" "90;\x81" "9D;"},
    {"OtherC1Control", "\xC2\x80", "\x81" "80;"},
    {"StoredControlBeforeCodeLikeText", "\xC2\x81" "1F600;", "\x81" "81;1F600;"},
    // What is no UTF-8 has no character to bring back: "?" as it always was.
    {"InvalidByte", "A\xFF" "B", "A?B"},
    {"TruncatedSequence", "A\xC3", "A?"},
    {"Surrogate", "\xED\xA0\x80", "?"},
};

TEST(BackupTesto, CharactersOutsideTheCodePageAreWrittenAsCodesAndReadBackWhole)
{
    for (const CasoScritto &caso : casiScritti) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(S::TestoInByte(caso.utf8), caso.byte);
        std::string appeso = "X";
        S::AggiungiTestoInByte(appeso, caso.utf8);
        EXPECT_EQ(appeso, "X" + caso.byte);
        if (caso.byte.find('?') == std::string::npos) {
            EXPECT_EQ(S::TestoDaByte(caso.byte), caso.utf8);
        }
    }
}

// Bytes that are not a code exactly as the writer makes it read as the code
// page's characters, as every older file was read (0x81 is U+0081).
TEST(BackupTesto, AnythingButAWellFormedCodeReadsAsBefore)
{
    const std::pair<std::string, std::string> casi[] = {
        {"\x81", "\xC2\x81"},
        {"A\x81", "A\xC2\x81"},
        {"\x81;", "\xC2\x81;"},
        {"\x81" "1F600", "\xC2\x81" "1F600"},                  // cut before its terminator
        {"\x81" "1F600 ;", "\xC2\x81" "1F600 ;"},
        {"\x81" "1f600;", "\xC2\x81" "1f600;"},                // lower case
        {"\x81" "01F600;", "\xC2\x81" "01F600;"},              // leading zero
        {"\x81" "1234567;", "\xC2\x81" "1234567;"},            // seven digits
        {"\x81" "110000;", "\xC2\x81" "110000;"},              // beyond Unicode
        {"\x81" "D800;", "\xC2\x81" "D800;"},                  // a surrogate
        {"\x81" "41;", "\xC2\x81" "41;"},                      // "A" is written as its byte
        {"\x81" "7E;", "\xC2\x81" "7E;"},
        // A letter of the code page as a scrambled line may write it.
        {"\x81" "FF;", "\xC3\xBF"},
        {"\x81" "20AC;", "\xE2\x82\xAC"},
        {"\x81\x81" "218;", "\xC2\x81\xC8\x98"},               // the second one is the code
        {"\x8D\x8F\x90\x9D", "\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {"\xE0\x80\xA6", "\xC3\xA0\xE2\x82\xAC\xC2\xA6"},
    };
    for (const auto &[byte, utf8] : casi) {
        SCOPED_TRACE(byte);
        EXPECT_EQ(S::TestoDaByte(byte), utf8);
    }
}

// ---- Backup and restore of every script, byte for byte ------------------

enum class Forma { Normale, Cifrata, Web };

std::string nomeForma(Forma f)
{
    return f == Forma::Normale ? "Normale" : f == Forma::Cifrata ? "Cifrata" : "Web";
}

const std::vector<std::string> nomi = {
    "\xC8\x98TEF\xC4\x82NESCU \xC8\x9AICU",                                        // Romanian
    "\xC5\x81UKASZ \xC5\x9ALIWI\xC5\x83SKI",                                        // Polish
    "\xC4\x90UR\xC4\x90" "EVI\xC4\x86 \xC4\x8C" "EDOMIR",                           // Serbian, Croatian
    "\xC4\x9E\xC3\x9CL\xC5\x9E" "EN \xC5\x9E" "AH\xC4\xB0N",                        // Turkish
    "\xCE\xA0\xCE\x91\xCE\xA0\xCE\x91\xCE\x94\xCE\x9F\xCE\xA0\xCE\x9F\xCE\xA5\xCE\x9B\xCE\x9F\xCE\xA3", // Greek
    "\xD0\x98\xD0\x92\xD0\x90\xD0\x9D\xD0\x9E\xD0\x92 \xD0\x9F\xD0\x81\xD0\xA2\xD0\xA0",             // Cyrillic
    "\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E",                                         // Chinese
    "\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF \xD8\xA7\xD9\x84\xD8\xB9\xD9\x84\xD9\x8A",    // Arabic
    "ROSSI \xF0\x9F\x98\x80 MARIO",                                                 // an emoji
    "RENE\xCC\x81 MARTIN",                                                          // E + combining acute
    "BIANCHI \xC2\x81" "1F600; \xC2\x9D",                                          // stored C1 controls
    "NI\xC3\x91O \xE2\x82\xAC \xC5\xB8 m\xC3\xBCller \xC3\xBA\xC3\xBB\xC3\xBD\xC3\xBE\xC3\xBF",   // the code page's own
};

class TestoInArchivio : public BackupSuMotore<std::tuple<Motore, Forma>> {};

TEST_P(TestoInArchivio, EveryCharacterComesBackByteForByte)
{
    const Forma forma = std::get<1>(GetParam());
    const char sep = forma == Forma::Web ? S::SeparatoreWeb : S::SeparatoreNormale;
    auto &c = db();
    // Stored as they are, past every box and import.
    c.execute("UPDATE AGENZIE SET ORAG = ?, OINDI = ? WHERE OCOD = '01'", {nomi[4], nomi[7]});
    for (std::size_t i = 0; i < nomi.size(); ++i) {
        const int aprog = 10 + static_cast<int>(i);
        c.execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG, ARINDI, ANASLOCA) VALUES ('01', ?, ?, ?, ?, ?)",
                  {aprog, "0000" + std::to_string(aprog), nomi[i], "VIA " + nomi[(i + 1) % nomi.size()],
                   nomi[(i + 2) % nomi.size()]});
    }
    c.execute("UPDATE OPERAZIONI SET OPDES = ? WHERE OCOD = '01' AND OPROG = 1", {"VENDITA " + nomi[8] + " " + nomi[9]});
    const Istantanea prima = istantanea("01");
    const Istantanea altra = istantanea("02");

    const auto f = home_ / "scritture.VEL";
    S::ScriviBackup(c, "01", f, sep, forma == Forma::Cifrata);
    const std::string byte = leggiFile(f);
    if (forma == Forma::Normale) {
        EXPECT_NE(byte.find("\xA6\x81" "218;TEF\x81" "102;NESCU \x81" "21A;ICU\xA6"), std::string::npos);
        EXPECT_NE(byte.find("ROSSI \x81" "1F600; MARIO"), std::string::npos);
    }

    for (std::string_view t : S::Tabelle)
        c.execute("DELETE FROM " + std::string(t) + " WHERE OCOD = '01'");
    std::string motivo;
    const auto h = S::LeggiIntestazione(f, &motivo);
    ASSERT_TRUE(h) << motivo;
    EXPECT_EQ(h->ragione, nomi[4]);
    const S::EsitoRipristino esito = S::Ripristina(c, f, *h);
    ASSERT_TRUE(esito.ok) << esito.causa << " at line " << esito.riga;

    EXPECT_EQ(istantanea("01"), prima);
    EXPECT_EQ(istantanea("02"), altra);
    for (std::size_t i = 0; i < nomi.size(); ++i) {
        SCOPED_TRACE(i);
        auto rs = c.open("SELECT ARAG, ARINDI, ANASLOCA FROM ANAGRAFE WHERE OCOD = '01' AND APROG = ?",
                         {10 + static_cast<int>(i)});
        ASSERT_FALSE(rs.eof());
        EXPECT_EQ(rs.field(0).toText(), nomi[i]);
        EXPECT_EQ(rs.field(1).toText(), "VIA " + nomi[(i + 1) % nomi.size()]);
        EXPECT_EQ(rs.field(2).toText(), nomi[(i + 2) % nomi.size()]);
    }
    EXPECT_EQ(c.open("SELECT OPDES FROM OPERAZIONI WHERE OCOD = '01' AND OPROG = 1").field(0).toText(),
              "VENDITA " + nomi[8] + " " + nomi[9]);
    auto agenzia = c.open("SELECT ORAG, OINDI FROM AGENZIE WHERE OCOD = '01'");
    EXPECT_EQ(agenzia.field(0).toText(), nomi[4]);
    EXPECT_EQ(agenzia.field(1).toText(), nomi[7]);

    // From then on backup and restore are a fixed point, byte for byte (the
    // first file differs in its Null numbers, which come back as 0).
    const auto f2 = home_ / "di-nuovo.VEL";
    S::ScriviBackup(c, "01", f2, sep, forma == Forma::Cifrata);
    ASSERT_TRUE(S::Ripristina(c, f2, *h).ok);
    EXPECT_EQ(istantanea("01"), prima);
    S::ScriviBackup(c, "01", home_ / "terza.VEL", sep, forma == Forma::Cifrata);
    EXPECT_EQ(leggiFile(home_ / "terza.VEL"), leggiFile(f2));
}

INSTANTIATE_TEST_SUITE_P(Motori, TestoInArchivio,
                         ::testing::Combine(::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                                            ::testing::Values(Forma::Normale, Forma::Cifrata, Forma::Web)),
                         [](const auto &info) {
                             return nomeMotore(std::get<0>(info.param)) + "_" + nomeForma(std::get<1>(info.param));
                         });

// ---- An archive that fits the code page keeps today's bytes --------------

class FileDiSempre : public BackupSuMotore<Motore> {
protected:
    FileDiSempre() : BackupSuMotore(true) {}
};

// The expected bytes are written out by hand: they are those of every
// backup made so far of such an archive.
TEST_P(FileDiSempre, CodePageArchiveGivesTodaysBytes)
{
    auto &c = db();
    c.execute("INSERT INTO AGENZIE (OCOD, ORAG, OCF, OPIVA, OINDI, OCAP, OLOCA, OPR, OPWD) VALUES "
              "('03', ?, ' X ', NULL, ?, '00100', ?, 'RM', '')",
              {"Societ\xC3\xA0 \xE2\x82\xAC\xE2\x80\x9A\xC6\x92\xE2\x80\x9E\xE2\x80\xA6 S.r.l.",
               "VIA\tDEL\r\nCORSO, 1", "\xC5\xA0\xC5\x92\xC5\xBD\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D"
                                      "\xE2\x80\xA2\xE2\x80\x93\xE2\x80\x94\xCB\x9C\xE2\x84\xA2\xC5\xA1\xC5\x93\xC5\xBE"
                                      "\xC5\xB8"});
    c.execute("INSERT INTO VNDDOCFAS (OCOD, ACOD, DOCFAS, DOCFUAGG) VALUES ('03', '000001', '|1|3|', NULL)");
    c.execute("INSERT INTO TBRIS (OCOD, TRTIPO, TRCOD, TRDES, TRVAL, TRDEF) VALUES "
              "('03', 'A1', '01', ?, '2', '~')",
              {"PI\xC3\x99 DI \xC2\xAB" "DIECI\xC2\xBB \xC2\xB0 \xC2\xA7 \xC2\xA3 \xC3\xB9"});
    c.execute("INSERT INTO PCOL (OCOD, CCOD, CNOME, CCF, CDATA, CREV, CREVD) VALUES "
              "('03', '1', ?, '', '01/01/2020', 'N', NULL)",
              {"  D'ANGELO \xC3\x80\xC3\x88\xC3\x89\xC3\x8C\xC3\x92\xC3\x99  "});

    const std::vector<std::string> attese = {
        "\xA6" "AGENZIE\xA6" "03\xA6Societ\xE0 \x80\x82\x83\x84\x85 S.r.l.\xA6X\xA6\xA6VIA DEL  CORSO, 1\xA6"
        "00100\xA6\x8A\x8C\x8E\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9C\x9E\x9F\xA6RM\xA6",
        "\xA6VNDDOCFAS\xA6" "03\xA6" "000001\xA6|1|3|\xA6",
        "\xA6TBRIS\xA6" "03\xA6" "A1\xA6" "01\xA6PI\xD9 DI \xAB" "DIECI\xBB \xB0 \xA7 \xA3 \xF9\xA6" "2\xA6~",
        "\xA6PCOL\xA6" "03\xA6" "1\xA6" "D'ANGELO \xC0\xC8\xC9\xCC\xD2\xD9\xA6\xA6" "01/01/2020\xA6N\xA6",
    };
    std::string normale;
    std::string cifrato;
    for (std::size_t i = 0; i < attese.size(); ++i) {
        normale += attese[i] + "\r\n";
        for (char ch : attese[i])
            cifrato += static_cast<char>(static_cast<unsigned char>(ch) + i + 1); // line n moves by n
        cifrato += "\r\n";
    }
    std::string web = normale;
    for (char &ch : web) {
        if (ch == '\xA6')
            ch = '~';
    }
    // A "~" of a value is a blank in the web form, and a blank value is empty.
    web.replace(web.find("~2~~\r\n"), 6, "~2~\r\n");

    const auto f = home_ / "sempre.VEL";
    EXPECT_EQ(S::ScriviBackup(c, "03", f, S::SeparatoreNormale, false), 4);
    EXPECT_EQ(leggiFile(f), normale);
    S::ScriviBackup(c, "03", f, S::SeparatoreNormale, true);
    EXPECT_EQ(leggiFile(f), cifrato);
    S::ScriviBackup(c, "03", f, S::SeparatoreWeb, false);
    EXPECT_EQ(leggiFile(f), web);
}

// A code counts as one character against its column's length.
TEST_P(FileDiSempre, ACodeCountsAsOneCharacterOfItsColumn)
{
    const std::string lungo = std::string(248, 'A') + "\xF0\x9F\x98\x80\xC8\x98"; // 250 characters
    db().execute("INSERT INTO AGENZIE (OCOD, ORAG) VALUES ('03', 'LUNGHI')");
    db().execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG) VALUES ('03', 1, '000001', ?)", {lungo});
    const auto f = home_ / "lungo.VEL";
    S::ScriviBackup(db(), "03", f, S::SeparatoreNormale, false);
    std::string motivo;
    const auto h = S::LeggiIntestazione(f, &motivo);
    ASSERT_TRUE(h) << motivo;
    const S::EsitoRipristino esito = S::Ripristina(db(), f, *h);
    ASSERT_TRUE(esito.ok) << esito.causa;
    EXPECT_EQ(db().open("SELECT ARAG FROM ANAGRAFE WHERE OCOD = '03' AND APROG = 1").field(0).toText(), lungo);

    // One more character is refused, whatever its form in the file.
    std::string byte = leggiFile(f);
    const std::size_t p = byte.find(std::string(248, 'A'));
    ASSERT_NE(p, std::string::npos);
    byte.insert(p, "\x81" "3A9;");
    scriviFile(f, byte);
    const S::EsitoRipristino troppo = S::Ripristina(db(), f, *h);
    EXPECT_FALSE(troppo.ok);
    EXPECT_EQ(troppo.causa,
              "Il valore della colonna ARAG è lungo 251 caratteri, la colonna ne ammette al massimo 250.");
}

INSTANTIATE_TEST_SUITE_P(Motori, FileDiSempre, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         [](const auto &info) { return nomeMotore(info.param); });

} // namespace
} // namespace veltest
