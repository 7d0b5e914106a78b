// Search texts of operations and register rows: which fields run together,
// how party names follow, and the amount's text form.
#include "common/ricerca.h"

#include <gtest/gtest.h>

#include <clocale>
#include <map>

using namespace vel;

namespace {

// Two customers of the agency; code 000003 has no record.
TrovaCliente rubrica()
{
    // The blanks around names show that each name is trimmed. Code 000002 fills all five name
    // fields and 000001 only the first.
    static const std::map<std::string, NomiCliente> clienti = {
        {"000001", {" ROSSI MARIO ", "", "", "", ""}},
        {"000002", {"IMMOBILIARE SRL", "BIANCHI LUCA ", " VERDI ANNA", "NERI PIO", "GIALLI EVA"}},
    };
    // An unknown code gives nullopt, and the search text then simply leaves that code out.
    return [](const std::string &acod) -> std::optional<NomiCliente> {
        const auto it = clienti.find(acod);
        if (it == clienti.end())
            return std::nullopt;
        return it->second;
    };
}

// Fields are padded with blanks so the tests can show which ones get trimmed.
CampiOperazione operazione()
{
    CampiOperazione op;
    op.OPNUM = "2107401";
    op.OPDATA = "20210315";
    op.OPNatura = " V ";
    op.OPScopo = "ABIT ";
    op.OPDES = " Vendita appartamento ";
    return op;
}

CampiRegistrazione registrazione()
{
    CampiRegistrazione r;
    r.RNUM = "2107401";
    r.RDT = "20210315";
    r.RCAU = " AA ";
    r.RIMP = 150000;
    r.RTMP = " B ";
    r.RPRA = " 12 ";
    return r;
}

} // namespace

// OPNUM keeps its trailing blank while nature, purpose and description are trimmed. The parts join
// with no separator: "2107401 " + "20210315" + "V" + "ABIT" + "Vendita appartamento".
TEST(TestoRicerca, OperationFieldsRunTogetherTrimmedExceptNumberAndDate)
{
    CampiOperazione op = operazione();
    op.OPNUM = "2107401 ";
    EXPECT_EQ(TestoRicercaOperazione(op, rubrica()), "2107401 20210315VABITVendita appartamento");
}

// One case: nome names the test instance, and venditori and acquirenti go into OPCDV and OPCDC as
// bar-separated customer codes.
struct CasoParti {
    const char *nome;
    const char *venditori;
    const char *acquirenti;
    const char *nomi; // what follows the field part
};

class PartiOperazione : public ::testing::TestWithParam<CasoParti> {};

TEST_P(PartiOperazione, NamesOfSellersThenBuyers)
{
    CampiOperazione op = operazione();
    op.OPCDV = GetParam().venditori;
    op.OPCDC = GetParam().acquirenti;
    EXPECT_EQ(TestoRicercaOperazione(op, rubrica()),
              std::string("2107401" "20210315" "V" "ABIT" "Vendita appartamento") + GetParam().nomi);
}

// Empty and bar-only lists add nothing, a repeated code is written twice, and 000003 is skipped.
// Each found customer adds its non-empty names trimmed and in field order, with sellers before
// buyers.
INSTANTIATE_TEST_SUITE_P(
    Casi, PartiOperazione,
    ::testing::Values(
        CasoParti{"Nessuna", "", "", ""},
        CasoParti{"SoloBarra", "|", "|", ""},
        CasoParti{"VenditoreEAcquirente", "|000001", "|000002",
                  "ROSSI MARIO" "IMMOBILIARE SRLBIANCHI LUCAVERDI ANNANERI PIOGIALLI EVA"},
        CasoParti{"StessoClienteDueVolte", "|000001|000001", "", "ROSSI MARIOROSSI MARIO"},
        CasoParti{"CodiceSenzaScheda", "|000003|000001", "", "ROSSI MARIO"},
        CasoParti{"BlanksAroundTheList", "  |000001  ", "", "ROSSI MARIO"},
        // Operations take every item, the one before the first bar too.
        CasoParti{"SenzaBarraIniziale", "000001|000002", "",
                  "ROSSI MARIO" "IMMOBILIARE SRLBIANCHI LUCAVERDI ANNANERI PIOGIALLI EVA"}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST(TestoRicerca, OperationWithoutDescriptionStillCarriesNumberAndNames)
{
    CampiOperazione op = operazione();
    op.OPDES = "";
    op.OPCDV = "|000001";
    EXPECT_EQ(TestoRicercaOperazione(op, rubrica()), "2107401" "20210315" "V" "ABIT" "ROSSI MARIO");
}

// Register row: number, date, trimmed cause, amount 150000 as text and trimmed RTMP and RPRA. Then
// come seller 000002's five names and buyer 000001's name.
TEST(TestoRicerca, RegisterRowFieldsThenSellersThenBuyers)
{
    CampiRegistrazione r = registrazione();
    r.RCDV = "|000002";
    r.RCDC = "|000001";
    EXPECT_EQ(TestoRicercaAUI(r, rubrica()),
              "2107401" "20210315" "AA" "150000" "B" "12"
              "IMMOBILIARE SRLBIANCHI LUCAVERDI ANNANERI PIOGIALLI EVA" "ROSSI MARIO");
}

// Unlike operations, "000001|000002" yields only 000002's names here.
TEST(TestoRicerca, RegisterListsSkipTheItemBeforeTheFirstBar)
{
    CampiRegistrazione r = registrazione();
    r.RCDV = "000001|000002";
    r.RCDC = "";
    EXPECT_EQ(TestoRicercaAUI(r, rubrica()),
              "2107401" "20210315" "AA" "150000" "B" "12"
              "IMMOBILIARE SRLBIANCHI LUCAVERDI ANNANERI PIOGIALLI EVA");
}

// RIMP is optional; when it is empty, the amount is dropped with no placeholder and the other
// fields stay in order.
TEST(TestoRicerca, RegisterRowWithNullAmountKeepsItsOtherFields)
{
    CampiRegistrazione r = registrazione();
    r.RIMP.reset();
    EXPECT_EQ(TestoRicercaAUI(r, rubrica()), "2107401" "20210315" "AA" "B" "12");
}

// A default-constructed TrovaCliente makes the function skip every name without failing.
TEST(TestoRicerca, WithoutLookupNamesAreLeftOut)
{
    CampiOperazione op = operazione();
    op.OPCDV = "|000001";
    EXPECT_EQ(TestoRicercaOperazione(op, TrovaCliente()), "2107401" "20210315" "V" "ABIT" "Vendita appartamento");
}

TEST(TestoRicerca, AmountInGeneralForm)
{
    // Decimal comma, no trailing zeros and whole numbers up to 15 digits in plain form; 1e15
    // switches to "1E+15".
    const std::pair<double, const char *> casi[] = {
        {0, "0"},           {-0.0, "0"},         {1500, "1500"},         {1234.5, "1234,5"},
        {0.1, "0,1"},       {-250.75, "-250,75"}, {150000.01, "150000,01"}, {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
    };
    // The same under Italian settings, where the C library writes "1234,5".
    const std::string prima = std::setlocale(LC_ALL, nullptr);
    // Each locale must give the same text, so the output cannot come from the C library's
    // locale-dependent decimal point.
    for (const char *locale : {"C", "it_IT.UTF-8"}) {
        // A locale that is not installed is skipped, so the test still runs on machines without
        // it.
        if (!std::setlocale(LC_ALL, locale))
            continue;
        for (const auto &[importo, atteso] : casi)
            EXPECT_EQ(TestoImportoRicerca(importo), atteso) << importo << " " << locale;
    }
    // Restores the locale saved before the loop, so later tests see the original setting.
    std::setlocale(LC_ALL, prima.c_str());
}
