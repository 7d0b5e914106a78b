// Text as the user meant it: composed, controls as blanks, characters that
// show nothing gone, foreign blanks plain; and the letters the documents'
// code page cannot print, named.
#include "platform/testo_normale.h"

#include "platform/cp1252.h"

#include <gtest/gtest.h>

#include <string>

using namespace vel::testo;

namespace {

struct CasoNormale {
    const char *nome;
    std::string dato;
    std::string riga;     // Normalizza
    std::string righe;    // NormalizzaRighe
};

const CasoNormale kCasi[] = {
    {"AsciiUnchanged", "ROSSI MARIO & C. S.R.L. - VIA ROMA 1/B", "ROSSI MARIO & C. S.R.L. - VIA ROMA 1/B",
     "ROSSI MARIO & C. S.R.L. - VIA ROMA 1/B"},
    {"DecomposedAcuteComposes", "NICOLE\u0301 BE\u0301RENGER", "NICOL\u00c9 B\u00c9RENGER",
     "NICOL\u00c9 B\u00c9RENGER"},
    {"DecomposedGraveAndUmlaut", "PERCHE\u0300 MU\u0308LLER", "PERCH\u00c8 M\u00dcLLER", "PERCH\u00c8 M\u00dcLLER"},
    {"TabIsABlank", "DE\tROSSI", "DE ROSSI", "DE ROSSI"},
    {"CrLfIsOneBreak", "VIA ROMA\r\n1", "VIA ROMA 1", "VIA ROMA\n1"},
    {"LoneCrAndLf", "A\rB\nC", "A B C", "A\nB\nC"},
    {"LineSeparators", "A\u2028B\u2029C", "A B C", "A\nB\nC"},
    {"SoftHyphenRemoved", "ROS\u00adSI", "ROSSI", "ROSSI"},
    // Pasted from a web page or a PDF: what shows nothing goes.
    {"ZeroWidthSpaceRemoved", "ROSSI\u200b MARIO", "ROSSI MARIO", "ROSSI MARIO"},
    {"DirectionMarksRemoved", "\u200eROSSI\u200f \u202aMARIO\u202c", "ROSSI MARIO", "ROSSI MARIO"},
    {"WordJoinerAndByteOrderMarkRemoved", "\ufeffROS\u2060SI", "ROSSI", "ROSSI"},
    {"JoinersRemoved", "A\u200cB\u200dC", "ABC", "ABC"},
    // The other characters Unicode ignores by default go as well: a
    // variation selector after a sign (an emoji's, as a web page sends it),
    // the combining grapheme joiner, the Hangul fillers, a Mongolian one.
    {"VariationSelectorsRemoved", "ACME\u00ae\ufe0f S.R.L. \u845b\U000E0100", "ACME\u00ae S.R.L. \u845b",
     "ACME\u00ae S.R.L. \u845b"},
    {"GraphemeJoinerRemoved", "DELL\u2019O\u034fRTO", "DELL\u2019ORTO", "DELL\u2019ORTO"},
    {"HangulFillersRemoved", "KIM\u3164 \u115f\u1160LEE\uffa0", "KIM LEE", "KIM LEE"},
    {"MongolianSelectorRemovedLineKept", "A\u180bB\r\nC\u17b4", "AB C", "AB\nC"},
    // A soft hyphen in a text of accented capitals.
    {"SoftHyphenAmongAccentsRemoved", "NICOL\u00d2 DELL\u2019OR\u00adTO", "NICOL\u00d2 DELL\u2019ORTO",
     "NICOL\u00d2 DELL\u2019ORTO"},
    // Other blanks become plain ones; the no-break space the code page has stays.
    {"ForeignBlanksArePlain", "VIA\u2003ROMA\u202f1\u3000B\u205fC\u2009D", "VIA ROMA 1 B C D",
     "VIA ROMA 1 B C D"},
    {"NoBreakSpaceKept", "N.\u00a012", "N.\u00a012", "N.\u00a012"},
    {"C1ControlsAreBlanks", "A\u0085B\u0090C\u009fD", "A B C D", "A\nB C D"},
    {"OtherC0ControlsAreBlanks", std::string("A\x01" "B\x1b" "C\x7f" "D"), "A B C D", "A B C D"},
    {"EmojiUnchanged", "CASA \U0001F3E0 \u20ac", "CASA \U0001F3E0 \u20ac", "CASA \U0001F3E0 \u20ac"},
    {"GreekUnchanged", "\u0391\u0398\u0397\u039d\u0391", "\u0391\u0398\u0397\u039d\u0391",
     "\u0391\u0398\u0397\u039d\u0391"},
    {"CyrillicUnchanged", "\u041c\u041e\u0421\u041a\u0412\u0410", "\u041c\u041e\u0421\u041a\u0412\u0410",
     "\u041c\u041e\u0421\u041a\u0412\u0410"},
    {"PrecomposedUnchanged", "\u0218TEF\u0102NESCU", "\u0218TEF\u0102NESCU", "\u0218TEF\u0102NESCU"},
    {"Empty", "", "", ""},
};

class NormalizzaTest : public ::testing::TestWithParam<CasoNormale> {};

} // namespace

TEST_P(NormalizzaTest, GivesTheTextAsTheUserMeantIt)
{
    const CasoNormale &c = GetParam();
    EXPECT_EQ(Normalizza(c.dato), c.riga);
    EXPECT_EQ(NormalizzaRighe(c.dato), c.righe);
    // Normalising twice changes nothing more, and Normale tells a text that
    // needs nothing.
    EXPECT_EQ(Normalizza(c.riga), c.riga);
    EXPECT_TRUE(Normale(c.riga));
    EXPECT_EQ(Normale(c.dato), c.dato == c.riga);
}

INSTANTIATE_TEST_SUITE_P(Testi, NormalizzaTest, ::testing::ValuesIn(kCasi),
                         [](const auto &info) { return std::string(info.param.nome); });

// What the boxes and the imports remove is exactly what the messages name
// "invisibile", less the controls and blanks, which become blanks: every
// code point, set between two letters.
TEST(CheNonSiVedeTest, RemovesExactlyTheCharactersThatShowNothingAndTakeNoRoom)
{
    int tolti = 0;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        std::string dato = "A";
        vel::cp1252::appendUtf8(dato, cp);
        dato += "B";
        const std::string normale = Normalizza(dato);
        const bool tolto = normale == "AB";
        // A control or a blank becomes a blank; the no-break space stays.
        const bool bianco = normale == "A B" || cp == 0xA0;
        ASSERT_EQ(tolto, Invisibile(cp) && !bianco) << std::hex << static_cast<unsigned>(cp);
        if (tolto) {
            ++tolti;
            // Stored before: named by its code.
            ASSERT_NE(NomeCarattere(NonStampabile(dato)).find(" (invisibile)"), std::string::npos)
                << std::hex << static_cast<unsigned>(cp);
        }
    }
    // The format characters, the variation selectors, the tags and fillers.
    EXPECT_GT(tolti, 4000);
}

// The first letter outside the documents' code page, named as it is.
TEST(NonStampabileTest, NamesTheFirstLetterTheDocumentsCannotPrint)
{
    const std::pair<std::string, std::string> casi[] = {
        {"\u0218TEF\u0102NESCU \u021aICU", "\u0218"},
        {"POPESCU \u021aICU", "\u021a"},
        {"\u0141UKASZ \u015aLIWI\u0143SKI", "\u0141"},
        {"\u0110UR\u0110EVI\u0106 \u010cEDOMIR", "\u0110"},
        {"G\u00dcL\u015eEN", "\u015e"},
        {"\u011e\u00dcL\u015eEN \u015eAH\u0130N", "\u011e"},
        {"\u015eAH\u0130N", "\u015e"},
        {"SAH\u0130N", "\u0130"},
        {"\u0391\u0398\u0397\u039d\u0391", "\u0391"},
        {"\u041c\u041e\u0421\u041a\u0412\u0410", "\u041c"},
        {"\u5317\u4eac", "\u5317"},
        {"\u0627\u0644\u0642\u0627\u0647\u0631\u0629", "\u0627"},
        {"CASA \U0001F3E0", "\U0001F3E0"},
        // A mark the code page cannot compose is named with its letter.
        {"MO\u0328NICA", "O\u0328"},
        // A tab, CR and LF print (a blank or a line break), and so do the
        // line and paragraph separators; other controls do not.
        {"A\tB", ""},
        {"VENDITA APPARTAMENTO\nCON BOX", ""},
        {"VIA ROMA\r\n1\rB", ""},
        {"VENDITA APPARTAMENTO\u2028CON BOX\u2029E CANTINA", ""},
        {std::string("A\x07" "B"), "\x07"},
        {"A\u0085B", "\u0085"},
        // Stored before normalisation: named, though nothing shows.
        {"ROSSI\u200b MARIO", "\u200b"},
        {"VIA\u2003ROMA", "\u2003"},
        {"\ufeffROSSI", "\ufeff"},
        // The code page has a byte for the soft hyphen, which would print
        // as a hyphen: it is named as the others are.
        {"DELL\u2019OR\u00adTO", "\u00ad"},
        {"ACME\u00ae\ufe0f", "\u00ae\ufe0f"},
        // Everything the code page has prints.
        {"CAF\u00c9 \u20ac 10 \u0160KODA \u017dELEZNIK \u0152UVRE \u00ab\u00bb \u00e0\u00e8\u00ec\u00f2\u00f9", ""},
        {"ROSSI MARIO", ""},
        {"", ""},
    };
    for (const auto &[testo, atteso] : casi) {
        SCOPED_TRACE(testo);
        EXPECT_EQ(NonStampabile(testo), atteso);
    }
    EXPECT_EQ(MessaggioCarattere("\u0218"), "Il carattere \u00ab\u0218\u00bb non si pu\u00f2 stampare nei documenti");
}

// A character that shows nothing is named by its code, never by an empty
// pair of guillemets.
TEST(NonStampabileTest, NamesWhatShowsNothingByItsCode)
{
    const std::pair<std::string, std::string> casi[] = {
        {"\u0218", "\u00ab\u0218\u00bb"},
        {"O\u0328", "\u00abO\u0328\u00bb"},
        {"\U0001F3E0", "\u00ab\U0001F3E0\u00bb"},
        {"\u200b", "U+200B (invisibile)"},
        {"\u200e", "U+200E (invisibile)"},
        {"\u2060", "U+2060 (invisibile)"},
        {"\ufeff", "U+FEFF (invisibile)"},
        {"\u3000", "U+3000 (invisibile)"},
        {"\x07", "U+0007 (invisibile)"},
        {"\u0085", "U+0085 (invisibile)"},
        {"\ufe0f", "U+FE0F (invisibile)"},
        {"\u00ad", "U+00AD (invisibile)"},
        {"\u3164", "U+3164 (invisibile)"},
        {"\U000E0041", "U+E0041 (invisibile)"},
    };
    for (const auto &[carattere, nome] : casi) {
        SCOPED_TRACE(carattere);
        EXPECT_EQ(NomeCarattere(carattere), nome);
    }
    EXPECT_EQ(MessaggioCarattere(NonStampabile("ROSSI\u200b MARIO")),
              "Il carattere U+200B (invisibile) non si pu\u00f2 stampare nei documenti");
    EXPECT_EQ(MessaggioCarattere(NonStampabile("DELL\u2019OR\u00adTO")),
              "Il carattere U+00AD (invisibile) non si pu\u00f2 stampare nei documenti");
}
