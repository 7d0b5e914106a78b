// Making an agency current, its bounds and risk-table defaults, and the
// class of a risk total.
#include "mainwindow/agenzia_corrente.h"

#include "fixture.h"

using namespace vel;
using veltest::MainWinTest;

namespace {

using Soglie = std::array<int, 6>;

// Adds nothing to MainWinTest, which supplies the helpers agenzia, rischio and dich that the tests
// below use to seed tables and read the shared state.
class AgenziaCorrente : public MainWinTest {};

TEST_F(AgenziaCorrente, MakesTheAgencyCurrentWithItsData)
{
    // The name is padded with spaces, so the check below proves that RendiAgenziaCorrente trims
    // the loaded name.
    agenzia("01", " AGENZIA UNO ", "12345678901", "MILANO", "RSSMRA80A01F205X");
    ASSERT_TRUE(RendiAgenziaCorrente("01"));
    const auto &d = dich();
    EXPECT_EQ(d.CodAgenzia, "01");
    EXPECT_EQ(d.RagAgenzia, "AGENZIA UNO");
    EXPECT_EQ(d.PivaAgenzia, "12345678901");
    EXPECT_EQ(d.LocalitaAgenzia, "MILANO");
    // No CR rows were inserted for agency 01, so every bound keeps its default.
    EXPECT_EQ(d.SoglieClassi, (Soglie{0, 30, 31, 40, 41, 99}));
    EXPECT_EQ(d.DefIndiceB[8], "0");
}

TEST_F(AgenziaCorrente, NullColumnsReadAsEmpty)
{
    // Only OCOD is filled, so every other column is NULL. RagAgenzia is first set to "PRIMA", so
    // an empty result proves the NULL overwrote it rather than being skipped.
    dich().Conn->execute("INSERT INTO AGENZIE (OCOD) VALUES ('07')");
    dich().RagAgenzia = "PRIMA";
    ASSERT_TRUE(RendiAgenziaCorrente("07"));
    EXPECT_EQ(dich().RagAgenzia, "");
    EXPECT_EQ(dich().LocalitaAgenzia, "");
}

TEST_F(AgenziaCorrente, UnknownCodeOrFailingDatabaseLeaveThePreviousAgencyWhole)
{
    agenzia("01", "UNO", "111", "MILANO");
    agenzia("02", "DUE", "222", "ROMA");
    // Agency 02 gets a risk row, so loading it has a risk table to read at the statement made to
    // fail below.
    rischio("02", "CR", "C1", "10");
    ASSERT_TRUE(RendiAgenziaCorrente("01"));

    // An unknown code returns false instead of throwing, and the agency that was current stays
    // current.
    EXPECT_FALSE(RendiAgenziaCorrente("99"));
    EXPECT_EQ(dich().CodAgenzia, "01");

    // The third statement (the first risk table) fails: nothing of agency 02
    // may show, not even its bounds.
    dich().Conn->failAtStatement(3);
    // Agency 02's C1=10 would turn the bounds into {0,10,31,40,41,99}. The defaults below show
    // that the whole load is all or nothing, even though the failure comes after the agency row
    // has been read.
    EXPECT_THROW(RendiAgenziaCorrente("02"), db::DbError);
    const auto &d = dich();
    EXPECT_EQ(d.CodAgenzia, "01");
    EXPECT_EQ(d.RagAgenzia, "UNO");
    EXPECT_EQ(d.LocalitaAgenzia, "MILANO");
    EXPECT_EQ(d.SoglieClassi, (Soglie{0, 30, 31, 40, 41, 99}));
}

// One parameter set: nome names the test instance, righe are the CR rows inserted for agency 01,
// and attese are the expected bounds.
struct CasoSoglie {
    const char *nome;
    std::vector<std::pair<std::string, std::string>> righe; // TRCOD, TRVAL
    Soglie attese;
};

class SoglieAgenzia : public MainWinTest, public ::testing::WithParamInterface<CasoSoglie> {};

TEST_P(SoglieAgenzia, EachBoundIsReplacedOnItsOwn)
{
    for (const auto &[cod, val] : GetParam().righe)
        rischio("01", "CR", cod, val);
    // If rows were not filtered by agency, C0 would become 5. Only the AllSix case expects a
    // different C0, and it gets that value from its own row.
    rischio("02", "CR", "C0", "5"); // another agency's row
    CaricaSoglieClassi("01");
    EXPECT_EQ(dich().SoglieClassi, GetParam().attese);
}

// Code Cn sets index n. For example, C1AndC3 gives index 1 the value 10 and index 3 the value 20.
// A comma reads as a decimal point, so "12,5" is 12.5 and rounds to 12. The text " 45 " is trimmed
// to 45. Halves go to the even neighbour: 13.5 gives 14 and 14.5 gives 14.
INSTANTIATE_TEST_SUITE_P(
    Casi, SoglieAgenzia,
    ::testing::Values(
        CasoSoglie{"NoRows", {}, {0, 30, 31, 40, 41, 99}},
        CasoSoglie{"C1AndC3", {{"C1", "10"}, {"C3", "20"}}, {0, 10, 31, 20, 41, 99}},
        CasoSoglie{"AllSix", {{"C0", "1"}, {"C1", "2"}, {"C2", "3"}, {"C3", "4"}, {"C4", "5"}, {"C5", "6"}},
                   {1, 2, 3, 4, 5, 6}},
        // Not a whole number, out of range or empty: that bound keeps its
        // default and the others still load.
        CasoSoglie{"BadValuesKeepDefaults",
                   {{"C0", "abc"}, {"C1", "12,5"}, {"C2", "40000"}, {"C3", ""}, {"C4", " 45 "}},
                   {0, 12, 31, 40, 45, 99}},
        CasoSoglie{"HalvesToEven", {{"C1", "13.5"}, {"C3", "14,5"}}, {0, 14, 31, 14, 41, 99}}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(AgenziaCorrente, EmptyAgencyGivesEveryDefault)
{
    rischio("", "CR", "C1", "10"); // a row with an empty code still counts for nobody
    auto &d = dich();
    // These non-default values are planted so the checks prove that CaricaParametriAgenzia("")
    // overwrites them with defaults instead of leaving them alone.
    d.SoglieClassi = {1, 1, 1, 1, 1, 1};
    d.DefIndiceA[3] = "9";
    d.DefIndiceB[8] = "9";
    CaricaParametriAgenzia("");
    EXPECT_EQ(d.SoglieClassi, (Soglie{0, 30, 31, 40, 41, 99}));
    // Slots 1 to 5 of the A tables and 1 to 8 of DefIndiceB are checked. The default index is "0"
    // and the default value is "1".
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(d.DefIndiceA[n], "0") << n;
        EXPECT_EQ(d.DefValoreA[n], "1") << n;
    }
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(d.DefIndiceB[n], "0") << n;
}

TEST_F(AgenziaCorrente, DefaultRowsArePositionsInCodeOrder)
{
    // A2: the third row in TRCOD order is the default (inserted out of order).
    rischio("01", "A2", "03", "5", "Default");
    rischio("01", "A2", "01", "1");
    rischio("01", "A2", "02", "3");
    // A3: two rows marked, the later one wins.
    rischio("01", "A3", "01", "2", "Default");
    rischio("01", "A3", "02", "4");
    rischio("01", "A3", "03", "6", "Default");
    // A4: the mark is compared exactly.
    rischio("01", "A4", "01", "2", "default");
    rischio("01", "A4", "02", "3", "Default ");
    // B5: second row.
    rischio("01", "B5", "01", "0");
    rischio("01", "B5", "02", "7", "Default");
    // Another agency's default must not count.
    rischio("02", "B6", "01", "0", "Default");
    rischio("02", "B6", "02", "0", "Default");

    // DefIndiceX[n] is the zero-based position, in TRCOD order, of the row in table Xn whose mark
    // is exactly "Default". DefValoreA[n] holds that row's TRVAL.
    CaricaParametriAgenzia("01");
    const auto &d = dich();
    // For A2 the codes sort as 01, 02, 03, and the marked row 03 sits at position 2 with value 5.
    // For A3 rows 01 and 03 are both marked, and the later one, 03, gives 2 and 6.
    EXPECT_EQ(d.DefIndiceA[2], "2");
    EXPECT_EQ(d.DefValoreA[2], "5");
    EXPECT_EQ(d.DefIndiceA[3], "2");
    EXPECT_EQ(d.DefValoreA[3], "6");
    // Neither "default" nor "Default " matches, so A4 falls back to "0" and "1".
    EXPECT_EQ(d.DefIndiceA[4], "0");
    EXPECT_EQ(d.DefValoreA[4], "1");
    EXPECT_EQ(d.DefIndiceB[5], "1");
    EXPECT_EQ(d.DefIndiceB[6], "0");
}

// totale is the risk total, soglie the six bounds, and classe the expected class name.
struct CasoClasse {
    long totale;
    Soglie soglie;
    const char *classe;
};

class Classe : public ::testing::TestWithParam<CasoClasse> {};

TEST_P(Classe, DecidedByTheTwoMaximaAlone)
{
    EXPECT_EQ(ClasseRischio(GetParam().totale, GetParam().soglie), GetParam().classe);
}

constexpr Soglie Iniziali{0, 30, 31, 40, 41, 99};
constexpr Soglie Strette{50, 20, 70, 35, 90, 10}; // minima and top bound say nothing

// Only soglie[1] and soglie[3] count. A total up to soglie[1] is BASSO, up to soglie[3] is MEDIO,
// and above that is ALTO. With Strette, 20 gives BASSO, 21 and 35 give MEDIO, and 36 gives ALTO. A
// negative total such as -3 still gives BASSO.
INSTANTIATE_TEST_SUITE_P(Confini, Classe,
                         ::testing::Values(CasoClasse{0, Iniziali, "BASSO"}, CasoClasse{30, Iniziali, "BASSO"},
                                           CasoClasse{31, Iniziali, "MEDIO"}, CasoClasse{40, Iniziali, "MEDIO"},
                                           CasoClasse{41, Iniziali, "ALTO"}, CasoClasse{500, Iniziali, "ALTO"},
                                           CasoClasse{-3, Iniziali, "BASSO"}, CasoClasse{20, Strette, "BASSO"},
                                           CasoClasse{21, Strette, "MEDIO"}, CasoClasse{35, Strette, "MEDIO"},
                                           CasoClasse{36, Strette, "ALTO"}));

// The one-argument ClasseRischio reads the bounds that RendiAgenziaCorrente loaded, here C1=20 and
// C3=35. So 20, 21 and 36 fall right on the class edges.
TEST_F(AgenziaCorrente, ClassUsesTheCurrentAgencyBounds)
{
    agenzia("01", "UNO");
    rischio("01", "CR", "C1", "20");
    rischio("01", "CR", "C3", "35");
    ASSERT_TRUE(RendiAgenziaCorrente("01"));
    EXPECT_EQ(ClasseRischio(20), "BASSO");
    EXPECT_EQ(ClasseRischio(21), "MEDIO");
    EXPECT_EQ(ClasseRischio(36), "ALTO");
}

} // namespace
