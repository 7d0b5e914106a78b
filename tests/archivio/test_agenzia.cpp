// The agency record: the load by code, on SQLite and on PostgreSQL. No
// window and no shared state: the connection travels as an argument.
#include "archivio/agenzia.h"

#include "platform/db/db_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace A = vel::Agenzie;

namespace veltest {

namespace {

// 120 characters with accents and the euro sign, and blanks at both ends
// that the record must keep.
std::string ragioneLunga()
{
    std::string s = "  IMMOBILIARE SANT'ANDREA & FIGLI S.R.L. – città di Forlì, più di 1.000 € di provvigioni";
    while (s.size() < 118)
        s += " È";
    return s + "  ";
}

} // namespace

class AgenziaTest : public SchemaDbTest {
protected:
    void inserisci(const std::vector<std::string> &v)
    {
        db->execute("INSERT INTO AGENZIE (OCOD, ORAG, OCF, OPIVA, OINDI, OCAP, OLOCA, OPR, OPWD) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]});
    }
};

TEST_P(AgenziaTest, LoadsEveryColumnAsStored)
{
    const std::string rag = ragioneLunga();
    inserisci({"01", rag, "RSSMRA80E52H501Z", "01234567890", "Via dell'Indipendenza, 12/B", "40121",
               "San Lazzaro di Savena", "BO", "\x01\x7f scrambled \xc3\xa8"});
    inserisci({"02", "ALTRA AGENZIA", "", "", "", "", "", "", ""});

    const std::optional<A::Agenzia> a = A::Carica(*db, "01");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->OCOD, "01");
    EXPECT_EQ(a->ORAG, rag);   // blanks at both ends kept
    EXPECT_EQ(a->OCF, "RSSMRA80E52H501Z");
    EXPECT_EQ(a->OPIVA, "01234567890");
    EXPECT_EQ(a->OINDI, "Via dell'Indipendenza, 12/B");
    EXPECT_EQ(a->OCAP, "40121");
    EXPECT_EQ(a->OLOCA, "San Lazzaro di Savena");
    EXPECT_EQ(a->OPR, "BO");
    EXPECT_EQ(a->OPWD, "\x01\x7f scrambled \xc3\xa8");

    const std::optional<A::Agenzia> b = A::Carica(*db, "02");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->ORAG, "ALTRA AGENZIA");
    EXPECT_EQ(b->OCF, "");
}

TEST_P(AgenziaTest, NullColumnsReadAsEmptyTexts)
{
    db->execute("INSERT INTO AGENZIE (OCOD) VALUES ('07')");
    const std::optional<A::Agenzia> a = A::Carica(*db, "07");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->OCOD, "07");
    for (const std::string *campo : {&a->ORAG, &a->OCF, &a->OPIVA, &a->OINDI, &a->OCAP, &a->OLOCA, &a->OPR, &a->OPWD})
        EXPECT_EQ(*campo, "");
}

// A code no row has gives nothing, whatever it holds: the code is a bound
// value, never part of the statement.
TEST_P(AgenziaTest, AnUnknownCodeGivesNothing)
{
    inserisci({"01", "AGENZIA UNO", "", "", "", "", "", "", ""});
    for (const std::string codice : {"", "1", "01 ", "02", "' OR '1'='1", "01'; DELETE FROM AGENZIE; --"})
        EXPECT_FALSE(A::Carica(*db, codice)) << codice;
    EXPECT_EQ(count("FROM AGENZIE"), 1);
}

INSTANTIATE_TEST_SUITE_P(Motori, AgenziaTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL), dbKindName);

} // namespace veltest
