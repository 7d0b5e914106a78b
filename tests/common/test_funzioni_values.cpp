// Null-safe reading, dates, SQL text pieces, typed-text cleaning and the
// numbers of file names.
#include "common/funzioni.h"

#include "fixture.h"

using namespace vel;
using veltest::CommonTest;

namespace {

class ValuesTest : public CommonTest {};

} // namespace

// Each case runs through NormalizzaData. For example, "29/02/24" becomes 2024, a leap year, so it
// is valid. "29/02/25" becomes 2025, which has no 29 February, so it is rejected.
TEST_F(ValuesTest, NormalizzaDataNormalisesWhatUsersType)
{
    // the clock says 15/06/2025: two-digit years up to 25 are 20yy
    struct Case {
        const char *typed;
        // With required true, an empty entry gives DataVuota instead of DataValida. Blanks give
        // DataNonValida either way.
        bool required;
        // Compared with EsitoData::esito.
        int result;
        // Compared with EsitoData::data, which is expected to be "" whenever the result is not
        // DataValida.
        const char *normalised;
    } cases[] = {
        {"", false, Funzioni::DataValida, ""},
        {"", true, Funzioni::DataVuota, ""},
        {"05/03/2021", false, Funzioni::DataValida, "05/03/2021"},
        {"1/02/2021", false, Funzioni::DataValida, "01/02/2021"},   // nine characters, "/" second
        {"01/2/2021", false, Funzioni::DataNonValida, ""},          // reads month 22
        {"1/2/2021", false, Funzioni::DataNonValida, ""},           // six digits: day 12, month 20
        {"31/04/2021", true, Funzioni::DataNonValida, ""},
        {"00/01/2021", false, Funzioni::DataNonValida, ""},
        {"01/13/2021", false, Funzioni::DataNonValida, ""},
        {"29/02/2024", false, Funzioni::DataValida, "29/02/2024"},  // leap year
        {"29/02/2021", false, Funzioni::DataNonValida, ""},         // not a leap year
        {"29/02/2000", false, Funzioni::DataValida, "29/02/2000"},
        {"29/02/1900", false, Funzioni::DataNonValida, ""},
        {"29/02/24", false, Funzioni::DataValida, "29/02/2024"},
        {"29/02/25", false, Funzioni::DataNonValida, ""},
        {"12345", false, Funzioni::DataNonValida, ""},              // too short
        {"01/02/20211", false, Funzioni::DataNonValida, ""},        // too long
        {"0102202112", false, Funzioni::DataNonValida, ""},         // a ninth digit
        {"01/02/", false, Funzioni::DataNonValida, ""},             // four digits: no year
        {"0112202", false, Funzioni::DataNonValida, ""},            // seven digits: three-digit year
        {"25-12-21", false, Funzioni::DataValida, "25/12/2021"},
        {"251221", false, Funzioni::DataValida, "25/12/2021"},
        {"251299", false, Funzioni::DataValida, "25/12/1999"},
        {"150325", false, Funzioni::DataValida, "15/03/2025"},
        {"311225", false, Funzioni::DataValida, "31/12/2025"},      // this year: still 20yy
        {"010126", false, Funzioni::DataValida, "01/01/1926"},      // later than this year
        {"040170", false, Funzioni::DataValida, "04/01/1970"},
        {"25.12.2021", false, Funzioni::DataValida, "25/12/2021"},
        {"25122021", false, Funzioni::DataValida, "25/12/2021"},
        {"   ", false, Funzioni::DataNonValida, ""},                // blanks are not empty
        {"        ", true, Funzioni::DataNonValida, ""},
        {"ab/cd/efgh", false, Funzioni::DataNonValida, ""},
    };
    // The typed text is printed in quotes on failure so that blank entries can be told apart.
    for (const auto &c : cases) {
        const Funzioni::EsitoData r = Funzioni::NormalizzaData(c.typed, c.required);
        EXPECT_EQ(r.esito, c.result) << '"' << c.typed << '"';
        EXPECT_EQ(r.data, c.normalised) << '"' << c.typed << '"';
    }
}

// A null stored value counts as empty and gives DataVuota even when not required, unlike the empty
// string. A stored text gets the same normalisation as typed text: "1/02/2021" gets its leading
// zero.
TEST_F(ValuesTest, NormalizzaDataOfAStoredValue)
{
    EXPECT_EQ(Funzioni::NormalizzaData(db::Value(), false).esito, Funzioni::DataVuota);
    EXPECT_EQ(Funzioni::NormalizzaData(db::Value(), true).esito, Funzioni::DataVuota);
    const Funzioni::EsitoData r = Funzioni::NormalizzaData(db::Value("1/02/2021"), true);
    EXPECT_EQ(r.esito, Funzioni::DataValida);
    EXPECT_EQ(r.data, "01/02/2021");
}

// InvertiData works in both directions, dd/mm/yyyy to yyyymmdd and back. Blank or empty input
// gives "".
TEST_F(ValuesTest, InvertiDataSwapsTheTwoForms)
{
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        {"  ", ""},
        {"", ""},
        {"01/02/2021", "20210201"},
        {"20210201", "01/02/2021"},
        {"25/11/2021", "20211125"},
        {"20211125", "25/11/2021"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Funzioni::InvertiData(c.in), c.out) << c.in;
}

// TogliNull turns null into "", trims text and writes a double with a comma before the decimals.
// The next line checks that Valore reads that text back to the same number.
TEST_F(ValuesTest, TogliNullReadsEveryKindOfValue)
{
    EXPECT_EQ(Funzioni::TogliNull(db::Value()), "");
    EXPECT_EQ(Funzioni::TogliNull(db::Value("  ROSSI  ")), "ROSSI");
    EXPECT_EQ(Funzioni::TogliNull(db::Value(42)), "42");
    EXPECT_EQ(Funzioni::TogliNull(db::Value(1234.5)), "1234,5");
    EXPECT_DOUBLE_EQ(Funzioni::Valore(Funzioni::TogliNull(db::Value(1234.5))), 1234.5);
    EXPECT_EQ(Funzioni::TogliNull(std::string(" a ")), "a");
    EXPECT_EQ(Funzioni::TogliNull(" b "), "b");

    // What replaces a null depends on the type code: "" for adVarWChar, "00:00:00" for adDate and
    // 0 for code 3. Non-null text is still trimmed.
    EXPECT_EQ(Funzioni::TogliNullTipo(Funzioni::adVarWChar, db::Value()), db::Value(""));
    EXPECT_EQ(Funzioni::TogliNullTipo(Funzioni::adDate, db::Value()), db::Value("00:00:00"));
    EXPECT_EQ(Funzioni::TogliNullTipo(3, db::Value()), db::Value(0));
    EXPECT_EQ(Funzioni::TogliNullTipo(Funzioni::adVarWChar, db::Value(" a ")), db::Value("a"));

    // TogliBarre drops the slashes of a date, and null gives "".
    EXPECT_EQ(Funzioni::TogliBarre(db::Value("05/03/2021")), "05032021");
    EXPECT_EQ(Funzioni::TogliBarre(db::Value()), "");
}

// ValData gives 30/12/1899 for null or blank input. It reads dd/mm/yyyy, d-m-yy and yyyymmdd, and
// raises ErroreNumerato number 13 for anything else.
TEST_F(ValuesTest, ValDataAndValoreConvertOrRaise)
{
    EXPECT_EQ(Funzioni::ValData(db::Value()), QDate(1899, 12, 30));
    EXPECT_EQ(Funzioni::ValData(db::Value(" ")), QDate(1899, 12, 30));
    EXPECT_EQ(Funzioni::ValData(db::Value("05/03/2021")), QDate(2021, 3, 5));
    EXPECT_EQ(Funzioni::ValData(db::Value("5-3-21")), QDate(2021, 3, 5));
    EXPECT_EQ(Funzioni::ValData(db::Value("20210305")), QDate(2021, 3, 5));
    // ADD_FAILURE is reached only if ValData returns instead of throwing. "31/02/2021" fails on
    // the day, and "2021" and "1/2/3/4" fail on their shape.
    for (const char *bad : {"abc", "31/02/2021", "2021", "1/2/3/4"}) {
        try {
            Funzioni::ValData(db::Value(bad));
            ADD_FAILURE() << bad;
        } catch (const ErroreNumerato &e) {
            EXPECT_EQ(e.numero(), 13) << bad;
        }
    }

    // Valore gives 0 for empty or blank text. It reads the dot as a thousands mark and the comma
    // as the decimal point ("1.234,50" is 1234.5), and raises number 13 for a non-number.
    EXPECT_EQ(Funzioni::Valore(""), 0.0);
    EXPECT_EQ(Funzioni::Valore("   "), 0.0);
    EXPECT_DOUBLE_EQ(Funzioni::Valore("1.234,50"), 1234.5);
    EXPECT_DOUBLE_EQ(Funzioni::Valore(" 0,5"), 0.5);
    try {
        Funzioni::Valore("dieci");
        ADD_FAILURE();
    } catch (const ErroreNumerato &e) {
        EXPECT_EQ(e.numero(), 13);
    }
}

// Zeri trims blanks and pads on the left with zeros (" 7 " at width 2 gives "07"). A value longer
// than the width raises number 5 instead of being cut. DueCifre pads to two, from text or from an
// int.
TEST_F(ValuesTest, ZeriAndDueCifrePad)
{
    EXPECT_EQ(Funzioni::Zeri("12", 6), "000012");
    EXPECT_EQ(Funzioni::Zeri("12", 0), "000012");   // 0 means 6
    EXPECT_EQ(Funzioni::Zeri(" 7 ", 2), "07");
    EXPECT_EQ(Funzioni::Zeri("123456", 6), "123456");
    EXPECT_EQ(Funzioni::DueCifre(""), "00");
    EXPECT_EQ(Funzioni::DueCifre("7"), "07");
    EXPECT_EQ(Funzioni::DueCifre("12"), "12");
    EXPECT_EQ(Funzioni::DueCifre(5), "05");
    try {
        Funzioni::Zeri("1234567", 6);
        ADD_FAILURE();
    } catch (const ErroreNumerato &e) {
        EXPECT_EQ(e.numero(), 5);
    }
}

// The fixed clock is formatted as yyyymmdd_hhmmss. The second case checks that a one-digit month
// and day, and zero minutes and seconds, are all written with two digits.
TEST_F(ValuesTest, DataOraFileReadsTheClock)
{
    Clock::setFixed(2021, 11, 25, 9, 30, 7);
    EXPECT_EQ(Funzioni::DataOraFile(), "20211125_093007");
    Clock::setFixed(2000, 1, 2, 23, 0, 0);
    EXPECT_EQ(Funzioni::DataOraFile(), "20000102_230000");
}

// Apici wraps text in single quotes and doubles each quote inside. TogliApici replaces each quote
// with a backtick instead. Contiene builds a '%...%' pattern with the same doubling, and
// Virgolette wraps text in double quotes.
TEST_F(ValuesTest, SqlAndCommandLinePieces)
{
    EXPECT_EQ(Funzioni::Apici("ROSSI"), "'ROSSI'");
    EXPECT_EQ(Funzioni::Apici("D'ANGELO"), "'D''ANGELO'");   // never a broken literal
    EXPECT_EQ(Funzioni::Apici(""), "''");
    EXPECT_EQ(Funzioni::TogliApici("D'ANGELO L'ARTE"), "D`ANGELO L`ARTE");
    EXPECT_EQ(Funzioni::Contiene("ROSSI"), "'%ROSSI%'");
    EXPECT_EQ(Funzioni::Contiene("D'A"), "'%D''A%'");
    EXPECT_EQ(Funzioni::Virgolette("/opt/vel/ALLEGATI"), "\"/opt/vel/ALLEGATI\"");
}

// Outer blanks are trimmed before the swaps, so a closing quote turned into a space stays at the
// end. Text is upper-cased, and each of ( ) , ; < > [ ] @ | " becomes a space. An apostrophe and è
// é ê ì ò à ù lose their accent and take ´, while Ä Ö Å Æ become plain A or O.
TEST_F(ValuesTest, NormalizzaIndirizzoCleansAddresses)
{
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        {" via (roma), 5 ", "VIA  ROMA   5"},
        {"via dell'unità", "VIA DELL´UNITA´"},
        {"Piazza Città;Più", "PIAZZA CITTA´ PIU´"},
        {"corso <12>[a]@b|c\"d\"", "CORSO  12  A  B C D "},
        {"è é ê ì ò", "E´ E´ E´ I´ O´"},
        {"Ärger Öl Å Æ", "ARGER OL A A"},
        {"Á Í Ó Ú Ü Ç Ñ", "Á Í Ó Ú Ü Ç Ñ"},   // other accents stay
        {"", ""},
    };
    for (const auto &c : cases) {
        std::string value = c.in;
        EXPECT_EQ(Funzioni::NormalizzaIndirizzo(value), c.out) << c.in;
        // The argument is rewritten in place with the same text that is returned.
        EXPECT_EQ(value, c.out) << c.in;
    }
}

// Only plain letters A to Z are kept, up to count (0 gives ""). Accented letters are dropped too,
// so "Città" gives "CITT". The argument itself is trimmed and upper-cased in place.
TEST_F(ValuesTest, SoloLettereKeepsPlainLetters)
{
    struct Case {
        const char *in;
        int count;
        const char *out;
        const char *argumentAfter;
    } cases[] = {
        {"Rossi & Figli s.r.l.", 20, "ROSSIFIGLISRL", "ROSSI & FIGLI S.R.L."},
        {"Rossi & Figli s.r.l.", 5, "ROSSI", "ROSSI & FIGLI S.R.L."},
        {"Rossi", 0, "", "ROSSI"},
        {"  ", 10, "", ""},
        {"Città 2000", 10, "CITT", "CITTÀ 2000"},
    };
    for (const auto &c : cases) {
        std::string value = c.in;
        EXPECT_EQ(Funzioni::SoloLettere(value, c.count), c.out) << c.in;
        EXPECT_EQ(value, c.argumentAfter) << c.in;
    }
}

// Only when Nome is empty and Cognome holds a blank is the text split. The first word stays as
// Cognome and the rest, past any run of blanks, goes to Nome, both upper-cased. Otherwise both
// fields are left untouched, case included.
TEST_F(ValuesTest, DividiNominativoSplitsTheFullName)
{
    struct Case {
        const char *cognome, *nome, *cognomeAfter, *nomeAfter;
    } cases[] = {
        {"Rossi Mario Luigi", "", "ROSSI", "MARIO LUIGI"},
        {"ROSSI  MARIO", "", "ROSSI", "MARIO"},
        {"Rossi", "", "Rossi", ""},
        {"Rossi Mario", "Paolo", "Rossi Mario", "Paolo"},
        {"", "", "", ""},
    };
    for (const auto &c : cases) {
        dich().codice_fiscale.Cognome = c.cognome;
        dich().codice_fiscale.Nome = c.nome;
        Funzioni::DividiNominativo();
        EXPECT_EQ(dich().codice_fiscale.Cognome, c.cognomeAfter) << c.cognome;
        EXPECT_EQ(dich().codice_fiscale.Nome, c.nomeAfter) << c.cognome;
    }
}
