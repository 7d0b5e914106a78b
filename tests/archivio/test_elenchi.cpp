// The list reads of the record floor: the printed lists' rows in their
// order with Null read as empty, and the archive windows' list queries
// with their filters. SQLite and PostgreSQL.
#include "archivio/elenchi.h"

#include "platform/db/db_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltest {

namespace {

// Builds a long name from `inizio`, accents and the euro sign; the loop pads with " È" until the
// byte length reaches at least 118, and since size() counts UTF-8 bytes each " È" adds three.
std::string nomeLungo(const std::string &inizio)
{
    std::string s = inizio + " – città di Forlì, più di 1.000 € di provvigioni";
    while (s.size() < 118)
        s += " È";
    return s;
}

} // namespace

class ElenchiTest : public SchemaDbTest {
protected:
    void SetUp() override
    {
        SchemaDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Inserts an operation for agency "01" unless another code is given; a default-built Value
        // puts Null in OPNUM.
        auto op = [&](int prog, const vel::db::Value &num, const char *ann, const char *des, const char *ocod = "01") {
            db->execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPDATAV, OPDES, OPANN, OPCDV) "
                        "VALUES (?, ?, ?, '05/03/2021', ?, ?, '|000001')",
                        {ocod, prog, num, des, ann});
        };
        // Rows 1 and 3 are what the agency's unannulled lists should show: row 2 is annulled
        // (OPANN '1'), row 3 has a Null number, row 4 belongs to agency "02".
        op(1, "2106401", "0", "COMPRAVENDITA 50% €");
        op(2, "2106402", "1", "ANNULLATA");
        op(3, vel::db::Value(), "0", "SENZA NUMERO");
        op(4, "2106403", "0", "ALTRA AGENZIA", "02");
        // ACOD is "00000" plus the progressive, so 1 gives "000001"; the name may be Null, and the
        // signature text keeps blanks at both ends.
        auto cl = [&](int prog, const vel::db::Value &rag) {
            db->execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG, ACDFIRD) VALUES ('01', ?, ?, ?, ?)",
                        {prog, "00000" + std::to_string(prog), rag, "  BIANCHI LUCA  "});
        };
        // Inserted as 2, 1, 3, so neither customer list below matches insertion order.
        cl(2, nomeLungo("ROSSI"));
        cl(1, nomeLungo("BIANCHI"));
        cl(3, vel::db::Value());
        auto rg = [&](int prog, const char *num, const char *rcs, const vel::db::Value &imp, const char *ric) {
            db->execute("INSERT INTO REGAUI (OCOD, RPROG, RNUM, RCS, RIMP, RICAUI) VALUES ('01', ?, ?, ?, ?, ?)",
                        {prog, num, rcs, imp, ric});
        };
        // RCS is "0", "3" (the replaced row the printed list leaves out) and "1"; the third amount
        // is Null; the RICAUI texts "50%" and "500" tell a literal "%" from a wildcard.
        rg(1, "2106401", "0", 1234.5, "2106401 50% ROSSI");
        rg(2, "2106401", "3", 99.0, "2106401 500 ROSSI");
        rg(3, "2106402", "1", vel::db::Value(), "2106402 BIANCHI");
    }
};

// The printed lists: the agency's rows only, in the list's order, Null as
// empty; annulled operations and replaced register rows left out.
TEST_P(ElenchiTest, PrintedListsReadTheirRowsInOrder)
{
    std::vector<std::string> numeri, descrizioni;
    vel::Operazioni::LeggiElenco(*db, "01", [&](vel::Operazioni::VoceElenco &v) {
        numeri.push_back(v.OPNUM);
        descrizioni.push_back(v.OPDES);
        EXPECT_EQ(v.OPCDV, "|000001");
        EXPECT_EQ(v.OPCDC, "");
    });
    // Annulled row 2 and agency 02's row 4 are left out; row 3's Null number reads as an empty
    // text.
    EXPECT_EQ(numeri, (std::vector<std::string>{"2106401", ""}));
    EXPECT_EQ(descrizioni.front(), "COMPRAVENDITA 50% €");

    std::vector<std::string> nomi;
    vel::Anagrafe::LeggiElenco(*db, "01", [&](vel::Anagrafe::VoceElenco &v) {
        nomi.push_back(v.ARAG);
        EXPECT_EQ(v.ACDFIRD, "  BIANCHI LUCA  ");
    });
    // The Null name reads as empty and comes first, then BIANCHI, then ROSSI; progressive order
    // would instead be BIANCHI, ROSSI, empty.
    EXPECT_EQ(nomi, (std::vector<std::string>{"", nomeLungo("BIANCHI"), nomeLungo("ROSSI")}));

    std::vector<std::string> codici;
    vel::Anagrafe::LeggiNomi(*db, "01", [&](const std::string &acod, const vel::NomiCliente &n) {
        codici.push_back(acod);
        EXPECT_EQ(n.FirDes, "  BIANCHI LUCA  ");
    });
    EXPECT_EQ(codici, (std::vector<std::string>{"000001", "000002", "000003"}));

    std::vector<std::string> righe;
    vel::RegistroAUI::LeggiElenco(*db, "01", [&](vel::RegistroAUI::VoceElenco &v) {
        // RIMP is optional: 1234.5 becomes 1234.5 × 10 = 12345 so a whole number can be compared,
        // and Null shows as "=Null".
        righe.push_back(v.RNUM + (v.RIMP ? "=" + std::to_string(static_cast<int>(*v.RIMP * 10)) : "=Null"));
    });
    EXPECT_EQ(righe, (std::vector<std::string>{"2106402=Null", "2106401=12345"}));
}

// The windows' lists: annulled rows only when asked; a search text with
// "%" matched literally.
TEST_P(ElenchiTest, WindowListsFilterAsAsked)
{
    // Counts the rows a query gives by walking its recordset with the bound values.
    auto conta = [&](const vel::archivio::Interrogazione &q) {
        long n = 0;
        for (vel::db::Recordset rs = db->open(q.sql, q.valori); !rs.eof(); rs.moveNext())
            ++n;
        return n;
    };
    EXPECT_EQ(conta(vel::Operazioni::InterrogazioneLista(*db, "01", false, "")), 2);
    EXPECT_EQ(conta(vel::Operazioni::InterrogazioneLista(*db, "01", true, "")), 3);
    EXPECT_EQ(conta(vel::Operazioni::InterrogazioneLista(*db, "01", true, "50%")), 1);
    EXPECT_EQ(conta(vel::RegistroAUI::InterrogazioneLista(*db, "01", false, std::nullopt)), 2);
    EXPECT_EQ(conta(vel::RegistroAUI::InterrogazioneLista(*db, "01", true, std::nullopt)), 3);
    // With "%" taken literally only "2106401 50% ROSSI" matches; as a LIKE wildcard "2106401 500
    // ROSSI" would match too.
    EXPECT_EQ(conta(vel::RegistroAUI::InterrogazioneLista(*db, "01", true, std::string("50%"))), 1);
    EXPECT_EQ(conta(vel::Anagrafe::InterrogazioneLista(*db, "01", std::nullopt)), 3);
    // Matches the two names built by nomeLungo; the customer with a Null name does not.
    EXPECT_EQ(conta(vel::Anagrafe::InterrogazioneLista(*db, "01", std::string("città di Forlì"))), 2);
    const vel::archivio::Interrogazione q = vel::Anagrafe::InterrogazioneLista(*db, "01", std::string("ROSSI"));
    vel::db::Recordset rs = db->open(q.sql, q.valori);
    ASSERT_FALSE(rs.eof());
    // The window's columns are read by their display names; ROSSI is progressive 2.
    EXPECT_EQ(rs.field("Nome Anagrafica").toText(), nomeLungo("ROSSI"));
    EXPECT_EQ(rs.field("Prog").toInt(), 2);
}

INSTANTIATE_TEST_SUITE_P(Motori, ElenchiTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL), dbKindName);

} // namespace veltest
