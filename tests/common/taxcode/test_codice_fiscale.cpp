// The tax-code computations: check character and stored-code check,
// surname and first-name codes, month letter and day part.
#include "common/codice_fiscale.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vel::Funzioni::ControllaCF;
namespace cf = vel::codice_fiscale;

struct CasoControlla {
    const char *codice;
    int atteso;   // 0 valid, else the expected result
};

// Published example codes (their check letters cross-checked with an
// independent implementation of the ministerial tables).
TEST(ControllaCF, CodiciEPartiteIva)
{
    const CasoControlla casi[] = {
        {"RSSMRA80C15H501M", 0},
        {"rssmra80c15h501m", 0},            // lower case is upper-cased first
        {"RSSMRA80A01H501U", 0},
        {"BNCNNA90T45F205W", 0},
        {"VRDGPP13R10B293P", 0},
        {"RSSMRA80C15H501A", 'M'},          // the expected check character
        {"RSSMRA80A01H501M", 'U'},
        {"RSSMRA80C15H501MXYZ", 0},         // judged by its first 16 characters
        {"RSSMRA80C15H501AXYZ", 'M'},
        {"12345678901", 0},                 // a VAT number: no check digit verified
        {"00000000000", 0},
        {"1234567890A", 1},
        {"1234567890b", 1},
    };
    for (const auto &c : casi)
        EXPECT_EQ(ControllaCF(c.codice), c.atteso) << c.codice;
}

TEST(ControllaCF, TestiCortiOVuotiNonPassano)
{
    for (const char *t : {"", "RSSMRA80C15H501", "RSSMRA80C1", "  ", "RSSMRA80C15H501 ", "ÀÈÌÒÙÀÈÌÒÙÀÈÌÒÙ"})
        EXPECT_NE(ControllaCF(t), 0) << t;
}

TEST(ControllaCF, LunghezzaInCaratteriNonInByte)
{
    // Eleven characters, some of them two bytes long in UTF-8: still judged
    // as a VAT number (no letter A-Z), not as a tax code.
    EXPECT_EQ(ControllaCF("1234567890è"), 0);
    // A check character position holding a multi-byte character never matches.
    EXPECT_NE(ControllaCF("RSSMRA80C15H501è"), 0);
}

TEST(CarattereControllo, ComeLeTabellePubblicate)
{
    EXPECT_EQ(cf::CarattereControllo("RSSMRA80C15H501"), 'M');
    EXPECT_EQ(cf::CarattereControllo("BNCNNA90T45F205"), 'W');
    EXPECT_EQ(cf::CarattereControllo("bncnna90t45f205"), 'W');
    // Only the first 15 characters count.
    EXPECT_EQ(cf::CarattereControllo("RSSMRA80C15H501ZZZ"), 'M');
}

TEST(CarattereControllo, AltriCaratteriNonAggiungonoNulla)
{
    // A character that is neither a letter nor a digit adds nothing, so the
    // result moves down by the one unit every place carries.
    // ("1" in an odd place is worth 0, so it adds only that unit.)
    EXPECT_EQ(cf::CarattereControllo("RSSMRA80C15H50 "), 'L');
    // Nothing at all: a character below 'A', which no code can end with.
    EXPECT_LT(cf::CarattereControllo(""), 'A');
}

struct CasoCodice {
    const char *testo;
    const char *codice;
};

TEST(CodiceCognome, SoloLettere)
{
    const CasoCodice casi[] = {
        {"ROSSI", "RSS"},
        {"rossi", "RSS"},
        {"FO", "FOX"},
        {"WU", "WUX"},
        {"EA", "EAX"},
        {"", "XXX"},
        {"BIANCHI", "BNC"},
        // Blanks, apostrophes, hyphens and digits are no consonants.
        {"DE LUCA", "DLC"},
        {"de luca", "DLC"},
        {"D'AMICO", "DMC"},
        {"O'NEIL", "NLO"},
        {"RE-MO", "RME"},
        {"ROSSI 2", "RSS"},
        // Accented vowels are vowels, accented consonants their base letter.
        {"PIÙ", "PIU"},
        {"pellè", "PLL"},
        {"ÀÈ", "AEX"},
        {"ÇIÑA", "CNI"},
        // Letters of other alphabets are left out.
        {"ΑΒΓ", "XXX"},
        {"ИВАНОВ ROSSI", "RSS"},
    };
    for (const auto &c : casi)
        EXPECT_EQ(cf::CodiceCognome(c.testo), c.codice) << c.testo;
}

TEST(CodiceNome, PrimaTerzaQuartaConsonante)
{
    const CasoCodice casi[] = {
        {"GIANFRANCO", "GFR"},   // G N F R N C: first, third, fourth
        {"GIAN FRANCO", "GFR"},
        {"gian-franco", "GFR"},
        {"MARIO", "MRA"},
        {"LUCA", "LCU"},
        {"CARLO", "CRL"},        // three consonants: all of them
        {"ANNA", "NNA"},
        {"ANNA MARIA", "NMR"},   // N N M R: first, third, fourth
        {"JOSÉ", "JSO"},
        {"NICOLÒ", "NCL"},
        {"EVA", "VEA"},
        {"IA", "IAX"},
        {"", "XXX"},
    };
    for (const auto &c : casi)
        EXPECT_EQ(cf::CodiceNome(c.testo), c.codice) << c.testo;
}

TEST(CodiceFiscale, MeseEGiorno)
{
    const char *lettere = "ABCDEHLMPRST";
    for (int m = 1; m <= 12; ++m) {
        const std::string mese = (m < 10 ? "0" : "") + std::to_string(m);
        EXPECT_EQ(cf::Mese(mese), std::string(1, lettere[m - 1])) << mese;
    }
    for (const char *altro : {"", "1", "00", "13", "1a", "001", "  "})
        EXPECT_EQ(cf::Mese(altro), "") << altro;

    const struct {
        const char *giorno;
        bool maschio;
        const char *parte;
    } giorni[] = {
        {"05", true, "05"}, {"5", true, "5"},   {"05", false, "45"}, {"31", false, "71"},
        {"", false, "40"},  {" 7", false, "47"}, {"1x", false, "41"}, {"xx", false, "40"},
    };
    for (const auto &g : giorni)
        EXPECT_EQ(cf::Giorno(g.giorno, g.maschio), g.parte) << g.giorno << " " << g.maschio;
}

TEST(CodiceFiscale, CodiceCompletoDaiPezzi)
{
    // The pieces of BIANCHI ANNA, a woman born on 05/12/1990 in MILANO.
    const std::string codice = cf::CodiceCognome("bianchi") + cf::CodiceNome("anna") + "90" + cf::Mese("12")
                               + cf::Giorno("05", false) + "F205";
    EXPECT_EQ(codice + cf::CarattereControllo(codice), "BNCNNA90T45F205W");
}

} // namespace
