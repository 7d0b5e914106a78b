// The rows of the three lists, read from the database on every engine.
#include "fixture.h"

#include "printing/stampa_elenco.h"

using namespace veltest;
using vel::elenco::Archivio;
using Celle = std::vector<std::string>;

namespace {

// Loads the three lists for agency AG1 on each engine and compares their rows cell by cell.
class RigheElenco : public ElencoMotori {
protected:
    // The agency name passed here ends every expected title, as in "STAMPA ELENCO OPERAZIONI
    // Agenzia AGENZIA UNO".
    vel::elenco::Elenco carica(Archivio a)
    {
        return vel::elenco::carica(db(), "AG1", "AGENZIA UNO", a);
    }

    // Keeps only the cells of each row, so that one equality checks every text and the row order
    // at once.
    static std::vector<Celle> celle(const vel::elenco::Elenco &e)
    {
        std::vector<Celle> r;
        for (const auto &riga : e.righe)
            r.push_back(riga.celle);
        return r;
    }
};

TEST_P(RigheElenco, OperationsWithTheirPartyRowsNewestFirstAnnulledLeftOut)
{
    const auto e = carica(Archivio::Operazioni);
    EXPECT_EQ(e.titolo, "STAMPA ELENCO OPERAZIONI Agenzia AGENZIA UNO");
    const std::vector<Celle> attese = {
        {"2107701", "18/03/2021", "VENDITA APPARTAMENTO", "ROSSI MARIO", "VERDI ANNA", "19/03/2021"},
        // Two sellers, the first with a signatory and two owners; one buyer.
        {"", "", "", "ROSSI MARIO", "VERDI ANNA", ""},
        {"", "", "", "(F) BIANCHI LUCA", "", ""},
        {"", "", "", "(T) NERI PAOLO", "", ""},
        {"", "", "", "(T) GIALLI SARA", "", ""},
        {"", "", "", "BRUNI CARLO", "", ""},
        // A missing seller list and an empty buyer list: no party rows.
        {"2107601", "18/03/2021", "SENZA PARTI", "ROSSI MARIO", "VERDI ANNA", "19/03/2021"},
        // An unknown code adds nothing; the empty piece after the last "|" neither.
        {"2107501", "18/03/2021", "CLIENTE SCONOSCIUTO", "ROSSI MARIO", "VERDI ANNA", "19/03/2021"},
        {"", "", "", "", "VERDI ANNA", ""},
    };
    // Compared as a whole list, so any extra row, an annulled operation for one, or any change of
    // order fails the test.
    EXPECT_EQ(celle(e), attese);
    // Operation rows 9 points upright, party rows 8 points italic.
    for (const auto &r : e.righe) {
        EXPECT_EQ(r.punti, r.parti ? 8 : 9);
        EXPECT_EQ(r.corsivo, r.parti);
    }
}

TEST_P(RigheElenco, AnOperationWithoutItsDateIsDrawnLikeAPartyRow)
{
    operazione("AG1", 9, "2107801", "SENZA DATA", "", "", "0", "");
    const auto e = carica(Archivio::Operazioni);
    // The added operation is expected as the first row, ahead of the fixture's operations.
    ASSERT_EQ(e.righe.front().celle[2], "SENZA DATA");
    EXPECT_EQ(e.righe.front().punti, 8);
    EXPECT_TRUE(e.righe.front().corsivo);
    // It takes the party rows' size and italics but is not flagged as a party row, so code that
    // walks party rows after an operation does not stop or start on it.
    EXPECT_FALSE(e.righe.front().parti);
}

TEST_P(RigheElenco, CustomersAllListedByNameWithMissingPartsOfJoinedCellsEmpty)
{
    const auto e = carica(Archivio::Anagrafiche);
    EXPECT_EQ(e.titolo, "STAMPA ELENCO ANAGRAFICHE Agenzia AGENZIA UNO");
    // Ordered by name, the nameless customer 000004 first; joined cells keep their separators when
    // parts are empty: the address of four empty parts gives "   ()", document type and number
    // give " ", the two owners give two blanks.
    const std::vector<Celle> attese = {
        {"000004", "", "", "", "   ()", " ", "", "  "},
        {"000003", "PF", "BRUNI CARLO", "BRNCRL60A01F205X", "VIA MILANO 3  MILANO (MI)", " X1", "", "  "},
        {"000001", "PF", "ROSSI MARIO", "RSSMRA80A01H501U", "VIA ROMA 1 00100 ROMA (RM)", "CI AB123", "BIANCHI LUCA",
         "NERI PAOLO  GIALLI SARA"},
        {"000002", "PF", "VERDI ANNA", "VRDNNA70A41H501X", "VIA NAPOLI 2 80100 NAPOLI (NA)", "PAS P999", "", "  "},
    };
    EXPECT_EQ(celle(e), attese);
    for (const auto &r : e.righe) {
        EXPECT_EQ(r.punti, 8);
        EXPECT_FALSE(r.corsivo);
    }
}

TEST_P(RigheElenco, RegisterKeepsUnchangedAndSubstituteRowsWithItalianAmounts)
{
    const auto e = carica(Archivio::Registro);
    EXPECT_EQ(e.titolo, "STAMPA REGISTRAZIONI AUI  Agenzia AGENZIA UNO");
    // Nine columns; the fifth, the amount, is right-aligned.
    ASSERT_EQ(e.colonne.size(), 9u);
    EXPECT_TRUE(e.colonne[4].aDestra);
    // Amounts use a dot for thousands and a comma for decimals (1234.50 becomes "1.234,50"); a
    // registration without an amount has an empty cell.
    const std::vector<Celle> attese = {
        {"2107701", "18/03/2021", "10/03/2021", "CAUSALE UNO", "1.234,50", "ROSSI MARIO", "VERDI ANNA", "BONIFICO",
         "Mai modificata"},
        // Party rows have no cell under "Stato".
        {"", "", "", "", "", "ROSSI MARIO", "VERDI ANNA", ""},
        {"", "", "", "", "", "(F) BIANCHI LUCA", "", ""},
        {"", "", "", "", "", "(T) NERI PAOLO", "", ""},
        {"", "", "", "", "", "(T) GIALLI SARA", "", ""},
        {"2107601", "18/03/2021", "10/03/2021", "CAUSALE DUE", "987.654.321,99", "ROSSI MARIO", "VERDI ANNA",
         "BONIFICO", "Sostitutiva"},
        {"2107301", "18/03/2021", "10/03/2021", "CAUSALE TRE", "", "ROSSI MARIO", "VERDI ANNA", "BONIFICO",
         "Mai modificata"},
        {"", "", "", "", "", "BRUNI CARLO", "", ""},
    };
    EXPECT_EQ(celle(e), attese);
}

TEST_P(RigheElenco, NoLimitOnThePartyLinesOfOneRow)
{
    // 60 sellers with a signatory each: 120 lines on one side.
    std::string venditori;
    for (int i = 0; i < 60; ++i) {
        // Codes run from "100010" to "100069".
        const std::string codice = "1000" + std::to_string(10 + i);
        cliente("AG1", 100 + i, codice,
                {"VENDITORE " + std::to_string(i), "PF", "", "", "", "", "", "", "", "FIRMA " + std::to_string(i), "",
                 "", ""});
        // Each code is preceded by "|", the same separator the fixture's seller lists use.
        venditori += "|" + codice;
    }
    db().execute("UPDATE OPERAZIONI SET OPCDV = ? WHERE OCOD = 'AG1' AND OPROG = 1", {venditori});
    const auto e = carica(Archivio::Operazioni);
    std::vector<std::string> lati;
    // Collects the seller cell of the party rows that follow the first operation row, stopping at
    // the first row that is not a party row.
    for (std::size_t i = 1; i < e.righe.size() && e.righe[i].parti; ++i)
        lati.push_back(e.righe[i].celle[3]);
    // Each of the 60 sellers gives two lines, its name and its "(F)" signatory, so 60 × 2 = 120.
    ASSERT_EQ(lati.size(), 120u);
    EXPECT_EQ(lati[118], "VENDITORE 59");
    EXPECT_EQ(lati[119], "(F) FIRMA 59");
    // The single buyer stays on the first party row beside the first seller.
    EXPECT_EQ(e.righe[1].celle[4], "VERDI ANNA");
}

TEST_P(RigheElenco, OtherWindowsHaveNoList)
{
    // Windows without a list, including an empty name, yield an empty title, no columns and no
    // rows.
    for (const char *finestra : {"FAGENZIA", "", "F9ANA"}) {
        const auto e = vel::elenco::carica(db(), "AG1", "AGENZIA UNO", vel::elenco::archivioDi(finestra));
        EXPECT_EQ(e.titolo, "") << finestra;
        EXPECT_TRUE(e.colonne.empty()) << finestra;
        EXPECT_TRUE(e.righe.empty()) << finestra;
    }
}

INSTANTIATE_TEST_SUITE_P(Motori, RigheElenco, ::testing::Values(Motore::SQLite, Motore::PostgreSQL), nomeMotore);

} // namespace
