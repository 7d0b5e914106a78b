// The agency record: the load by code, on SQLite and on PostgreSQL. No
// window and no shared state: the connection travels as an argument.
#include "archivio/agenzia.h"

#include "platform/db/db_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace A = vel::Agenzie;

namespace veltest {

namespace {

// A long name (about 120 characters) with accents and the euro sign, and
// blanks at both ends that the record must keep.
std::string ragioneLunga()
{
    std::string s = "  IMMOBILIARE SANT'ANDREA & FIGLI S.R.L. – città di Forlì, più di 1.000 € di provvigioni";
    while (s.size() < 118)
        s += " È";
    return s + "  ";
}

// The record's members in the order of the table's columns.
const std::string A::Agenzia::*const Colonne[] = {
    &A::Agenzia::OCOD, &A::Agenzia::ORAG, &A::Agenzia::OCF, &A::Agenzia::OPIVA, &A::Agenzia::OINDI,
    &A::Agenzia::OCAP, &A::Agenzia::OLOCA, &A::Agenzia::OPR, &A::Agenzia::OPWD,
};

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

// Every column as stored: blanks at both ends kept, accents and the euro
// sign whole, the stored password untouched; each agency its own row.
TEST_P(AgenziaTest, LoadsEveryColumnAsStored)
{
    const std::vector<std::vector<std::string>> righe = {
        {"01", ragioneLunga(), "RSSMRA80E52H501Z", "01234567890", "Via dell'Indipendenza, 12/B", "40121",
         "San Lazzaro di Savena", "BO", "\x01\x7f scrambled \xc3\xa8"},
        {"02", "ALTRA AGENZIA", "", "", "", "", "", "", ""},
    };
    for (const auto &riga : righe)
        inserisci(riga);
    for (const auto &riga : righe) {
        const std::optional<A::Agenzia> a = A::Carica(*db, riga[0]);
        ASSERT_TRUE(a) << riga[0];
        for (std::size_t i = 0; i < riga.size(); ++i)
            EXPECT_EQ((*a).*Colonne[i], riga[i]) << riga[0] << " column " << i;
    }
}

TEST_P(AgenziaTest, NullColumnsReadAsEmptyTexts)
{
    db->execute("INSERT INTO AGENZIE (OCOD) VALUES ('07')");
    const std::optional<A::Agenzia> a = A::Carica(*db, "07");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->OCOD, "07");
    for (const auto colonna : Colonne) {
        if (colonna != &A::Agenzia::OCOD) {
            EXPECT_EQ((*a).*colonna, "");
        }
    }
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
