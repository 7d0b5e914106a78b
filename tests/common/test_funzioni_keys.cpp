// Progressive keys and day numbers on a small database.
#include "common/funzioni.h"

#include "fixture.h"

#include <cstdio>
#include <functional>

using namespace vel;
using veltest::CommonTest;

namespace {

// Each test runs on a fresh database with agency 01 current. The helpers add rows with only the
// key columns filled.
class KeysTest : public CommonTest {
protected:
    void SetUp() override
    {
        CommonTest::SetUp();
        openDatabase();
        dich().CodAgenzia = "01";
    }

    void addRegister(const std::string &agency, const std::string &rnum, const std::string &rcs = "0")
    {
        dich().Conn->execute("INSERT INTO REGAUI (OCOD, RPROG, RNUM, RCS) VALUES (?, 1, ?, ?)", {agency, rnum, rcs});
    }
    void addOperation(const std::string &agency, int oprog, const std::string &opnum = "")
    {
        dich().Conn->execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM) VALUES (?, ?, ?)", {agency, oprog, opnum});
    }

    // Runs f and returns the number of the ErroreNumerato it throws, keeping that error's message
    // in lastError. It returns 0 when nothing is thrown; other exceptions pass through.
    int errorNumber(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const ErroreNumerato &e) {
            lastError = e.what();
            return e.numero();
        }
        return 0;
    }

    std::string lastError;
};

} // namespace

TEST_F(KeysTest, ProgressiveKeysStartAtOneAndKeepTheCustomerFloor)
{
    // With no rows, the next customer code is 0 while a progressive starts at 1.
    EXPECT_EQ(Funzioni::NuovoCodiceAnagrafe(), 0);
    EXPECT_EQ(Funzioni::NuovoProgressivo("ANAGRAFE", "APROG"), 1);
    EXPECT_EQ(Funzioni::NuovoProgressivo("OPERAZIONI", "OPROG"), 1);

    addCustomer("01", 120, "000120");
    addCustomer("01", 7, "000007");
    addCustomer("02", 900, "000900");      // another agency
    addOperation("01", 15);
    // Agency 01's highest all-digit customer code is 120, so the next is 121, and agency 02's 900
    // does not count. Progressives never go below that floor: operation 15 still gives 121, and
    // only operation 300 raises the next value to 301.
    EXPECT_EQ(Funzioni::NuovoCodiceAnagrafe(), 121);
    EXPECT_EQ(Funzioni::NuovoProgressivo("OPERAZIONI", "OPROG"), 121);   // the floor
    EXPECT_EQ(Funzioni::NuovoProgressivo("ANAGRAFE", "APROG"), 121);
    EXPECT_EQ(Funzioni::NuovoProgressivo("REGAUI", "RPROG"), 121);
    addOperation("01", 300);
    EXPECT_EQ(Funzioni::NuovoProgressivo("OPERAZIONI", "OPROG"), 301);
}

TEST_F(KeysTest, CustomerFloorCountsOnlyAllDigitCodes)
{
    addCustomer("01", 5, "000005");
    addCustomer("01", 6, "9ABCDE");   // would be the text maximum
    addCustomer("01", 7, "");
    addCustomer("01", 8, "X00999");
    // "9ABCDE" would win a text comparison, and "X00999" holds digits, but neither is all digits.
    // Only 000005 counts, so the result is 6.
    EXPECT_EQ(Funzioni::NuovoCodiceAnagrafe(), 6);
}

TEST_F(KeysTest, KeysBeyondSixteenBitsAreRefusedClearly)
{
    // 32767 is the largest 16-bit signed value, so the next key cannot fit. Both functions give
    // error 6, and the message names the value and the table.
    addCustomer("01", 32767, "032767");
    EXPECT_EQ(errorNumber([] { Funzioni::NuovoProgressivo("ANAGRAFE", "APROG"); }), 6);
    EXPECT_NE(lastError.find("32767"), std::string::npos);
    EXPECT_NE(lastError.find("ANAGRAFE"), std::string::npos);
    EXPECT_EQ(errorNumber([] { Funzioni::NuovoCodiceAnagrafe(); }), 6);

    dich().CodAgenzia = "02";
    addOperation("02", 32767);
    EXPECT_EQ(errorNumber([] { Funzioni::NuovoProgressivo("OPERAZIONI", "OPROG"); }), 6);
    // The overflow belongs to one table and agency: agency 02's registers still start at 1.
    EXPECT_EQ(Funzioni::NuovoProgressivo("REGAUI", "RPROG"), 1);
}

TEST_F(KeysTest, TableAndColumnNamesCannotCarrySql)
{
    // An empty name, a leading digit, a space or other punctuation gives error 5 in every function
    // that takes a name.
    for (const char *bad : {"ANAGRAFE; DROP TABLE ANAGRAFE", "ANAGRAFE--", "", "1X", "A B"}) {
        EXPECT_EQ(errorNumber([&] { Funzioni::NuovoProgressivo(bad, "APROG"); }), 5) << bad;
        EXPECT_EQ(errorNumber([&] { Funzioni::NuovoProgressivo("ANAGRAFE", bad); }), 5) << bad;
        EXPECT_EQ(errorNumber([&] { Funzioni::EsisteAnagrafica(bad, "000001", "P"); }), 5) << bad;
    }
    // The table count is unchanged, so the DROP text never ran.
    EXPECT_EQ(dich().Conn->tables().size(), 5u);
}

TEST_F(KeysTest, DayPrefixCountsFebruaryAsTwentyEightDays)
{
    // The prefix is the two-digit year plus a three-digit day of the year, with February always
    // counted as 28 days. For 5 March: 31 + 28 + 5 = 64, giving 21064. In 2024, 29 February and 1
    // March both give 060, and 31 December gives 365. Only a valid dd/mm/yyyy date gives a prefix.
    struct Case {
        const char *date;
        const char *prefix;
    } cases[] = {
        {"05/03/2021", "21064"},
        {"15/03/2021", "21074"},
        {"31/12/2021", "21365"},
        {"31/12/2024", "24365"},
        {"29/02/2024", "24060"},   // shares its day with 1 March
        {"01/03/2024", "24060"},
        {"05/01/2000", "00005"},
        {"01/01/2021", "21001"},
        {"", ""},
        {"5/1/2021", ""},
        {"15/13/2021", ""},
        {"00/03/2021", ""},
        {"aa/03/2021", ""},
        {"2021-03-15", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Funzioni::PrefissoGiorno(c.date), c.prefix) << c.date;
}

TEST_F(KeysTest, NextRegisterNumberOfADay)
{
    // A register number is the day prefix plus a two-digit count that starts at 01.
    EXPECT_EQ(Funzioni::NuovoNumeroAUI("05/03/2021"), "2106401");
    EXPECT_EQ(Funzioni::NuovoNumeroAUI("31/12/2021"), "2136501");
    EXPECT_EQ(Funzioni::NuovoNumeroAUI("15/03/2021"), "2107401");

    addRegister("01", "2106401");
    addRegister("01", "2106403", "2");   // annulled rows count too
    addRegister("01", "2106301");        // other days do not
    addRegister("01", "2106501");
    addRegister("02", "2106409");        // nor other agencies
    addRegister("01", "21064XX");        // typed by hand: skipped
    addRegister("01", "210640");
    // Among agency 01's seven-digit numbers for that day, the highest count is 03, which is
    // counted even though annulled, so the next is 04. Other days, other agencies and malformed
    // numbers are ignored.
    EXPECT_EQ(Funzioni::NuovoNumeroAUI("05/03/2021"), "2106404");

    addRegister("01", "2406001");
    EXPECT_EQ(Funzioni::NuovoNumeroAUI("01/03/2024"), "2406002");
    addRegister("01", "0000501");
    // The number stays text: 0000501 leads to 0000502 with its leading zeros kept.
    EXPECT_EQ(Funzioni::NuovoNumeroAUI("05/01/2000"), "0000502");   // leading zeros kept
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(KeysTest, BadDatesGiveNoNumber)
{
    for (const char *d : {"", "5/1/2021", "15/13/2021"})
        EXPECT_EQ(Funzioni::NuovoNumeroAUI(d), "") << d;
    // Bad dates return an empty string without showing a box.
    EXPECT_EQ(boxes.count(), 0);
    dich().Conn.reset();
    EXPECT_EQ(Funzioni::NuovoNumeroAUI("05/03/2021"), "");   // no database: no number
}

TEST_F(KeysTest, TheHundredthNumberOfADayIsRefused)
{
    addRegister("01", "2106498");
    EXPECT_EQ(Funzioni::NuovoNumeroAUI("05/03/2021"), "2106499");
    addRegister("01", "2106499");
    // 99 is a day's last count. Once it is used, NuovoNumeroAUI returns empty and shows one
    // exclamation box with that day's message. The next day starts again at 01.
    EXPECT_EQ(Funzioni::NuovoNumeroAUI("05/03/2021"), "");
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), Funzioni::MessaggioGiornoCompleto("05/03/2021"));
    EXPECT_EQ(boxes.last().icon, vbExclamation);
    EXPECT_EQ(Funzioni::NuovoNumeroAUI("06/03/2021"), "2106501");   // the next day is free

    // the operations' numbers use the same rule and raise the error
    for (int n = 1; n <= 99; ++n) {
        // snprintf pads n to two digits, filling counts 01 to 99 for 6 March in OPERAZIONI.
        char num[8];
        std::snprintf(num, sizeof num, "21065%02d", n);
        addOperation("01", n, num);
    }
    // For a full day NuovoNumeroGiorno throws error 6 instead of showing a box. For a malformed
    // date it throws error 5.
    EXPECT_EQ(errorNumber([] { Funzioni::NuovoNumeroGiorno("OPERAZIONI", "OPNUM", "06/03/2021"); }), 6);
    EXPECT_EQ(Funzioni::NuovoNumeroGiorno("OPERAZIONI", "OPNUM", "07/03/2021"), "2106601");
    EXPECT_EQ(errorNumber([] { Funzioni::NuovoNumeroGiorno("OPERAZIONI", "OPNUM", "7/3/2021"); }), 5);
}

// The forms that take the connection and the agency give, for any agency,
// what the shared forms give for the current one, and leave the current
// agency alone.
TEST_F(KeysTest, ArgumentFormsServeAnyAgencyWithoutTheCurrentOne)
{
    addCustomer("01", 7, "000007");
    addCustomer("02", 40, "000040");
    addOperation("02", 90, "2106402");
    addRegister("02", "2106405");
    db::Connection &c = *dich().Conn;
    // Agency 99 has no rows, yet each agency gets its own results. In agency 01, customer 7 gives
    // code 8 and sets the operations' floor at 8. In agency 02, operation 90 beats the floor of
    // 41, giving 91. Agency 03 has nothing, so it gets 0 and 1.
    dich().CodAgenzia = "99";   // no rows of its own
    struct Caso {
        const char *agenzia;
        int codice, operazione;
        const char *numeroOperazione, *numeroRegistro;
    };
    const Caso casi[] = {
        {"01", 8, 8, "2106401", "2106401"},
        {"02", 41, 91, "2106403", "2106406"},
        {"03", 0, 1, "2106401", "2106401"},
    };
    for (const Caso &k : casi) {
        EXPECT_EQ(Funzioni::NuovoCodiceAnagrafe(c, k.agenzia), k.codice) << k.agenzia;
        EXPECT_EQ(Funzioni::NuovoProgressivo(c, k.agenzia, "OPERAZIONI", "OPROG"), k.operazione) << k.agenzia;
        EXPECT_EQ(Funzioni::NuovoNumeroGiorno(c, k.agenzia, "OPERAZIONI", "OPNUM", "05/03/2021"),
                  k.numeroOperazione) << k.agenzia;
        EXPECT_EQ(Funzioni::NuovoNumeroGiorno(c, k.agenzia, "REGAUI", "RNUM", "05/03/2021"), k.numeroRegistro)
            << k.agenzia;
    }
    // The current agency is untouched, and its own next customer code is still 0.
    EXPECT_EQ(dich().CodAgenzia, "99");
    EXPECT_EQ(Funzioni::NuovoCodiceAnagrafe(), 0);
}
