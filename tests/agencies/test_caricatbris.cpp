// The copy of the risk-table template: complete tables for new agencies and
// for agencies with leftovers, existing rows never changed, all or nothing.
#include "common/agenzia_in_archivio.h"
#include "common/caricatbris.h"
#include "fixture.h"

using namespace vel;
using veltest::AgenzieTest;

namespace {

class CaricaTBRISTest : public AgenzieTest {
protected:
    void SetUp() override
    {
        AgenzieTest::SetUp();
        apriDatabase();
        for (const char *codice : {"01", "07", "O'R%_1"})
            aggiungiAgenzia(codice, "AGENZIA " + std::string(codice));
    }
    // TRTIPO|TRCOD|TRDES|TRVAL|TRDEF of every row of an agency, in key order.
    std::vector<std::string> righe(const std::string &ocod)
    {
        std::vector<std::string> v;
        db::Recordset rs = db().open(
            "SELECT TRTIPO, TRCOD, TRDES, TRVAL, TRDEF FROM TBRIS WHERE OCOD = ? ORDER BY TRTIPO, TRCOD", {ocod});
        for (; !rs.eof(); rs.moveNext()) {
            std::string r;
            for (int i = 0; i < rs.fieldCount(); ++i)
                r += rs.field(i).toText() + "|";
            v.push_back(r);
        }
        return v;
    }
};

TEST_F(CaricaTBRISTest, NewAgencyReceivesTheWholeTemplate)
{
    ASSERT_GT(righeModello(), 60);
    EXPECT_EQ(CaricaTBRIS(db(), "01"), righeModello());
    EXPECT_EQ(righe("01"), righe("BASETAB"));
    // Nothing left to copy the second time.
    EXPECT_EQ(CaricaTBRIS(db(), "01"), 0);
    EXPECT_EQ(righe("01"), righe("BASETAB"));
}

// An agency that kept some rows (changed by the user, or of its own) and
// lost others, the first ones of the template order among them: every
// missing row comes back, and every row it has stays exactly as it is.
TEST_F(CaricaTBRISTest, LeftoversAreKeptAndEveryMissingRowIsAdded)
{
    db().execute("INSERT INTO TBRIS VALUES ('07', 'A1', '02', 'Ditta modificata', '5', 'Default')");
    db().execute("INSERT INTO TBRIS VALUES ('07', 'B3', '01', 'Mio ammontare', '4', '')");
    db().execute("INSERT INTO TBRIS VALUES ('07', 'A1', '09', 'Riga propria', '3', '')");
    db().execute("INSERT INTO TBRIS VALUES ('07', 'CR', 'C1', '', '25', NULL)");

    EXPECT_EQ(CaricaTBRIS(db(), "07"), righeModello() - 3);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TBRIS WHERE OCOD = '07'"), righeModello() + 1);
    const auto r = righe("07");
    EXPECT_NE(std::find(r.begin(), r.end(), "A1|02|Ditta modificata|5|Default|"), r.end());
    EXPECT_NE(std::find(r.begin(), r.end(), "B3|01|Mio ammontare|4||"), r.end());
    EXPECT_NE(std::find(r.begin(), r.end(), "A1|09|Riga propria|3||"), r.end());
    EXPECT_NE(std::find(r.begin(), r.end(), "CR|C1||25||"), r.end());
    // The first template row, before the first one the agency had, is back,
    // and so is the last one, after it.
    EXPECT_EQ(r.front(), righe("BASETAB").front());
    EXPECT_EQ(valore("SELECT TRVAL FROM TBRIS WHERE OCOD = '07' AND TRTIPO = 'CR' AND TRCOD = 'C5'"), "99");
    // Another agency is not touched.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TBRIS WHERE OCOD = '01'"), 0);
}

// Never under an agency that is not in the archive (another workstation
// deleted it): nothing is copied, and the caller is told why.
TEST_F(CaricaTBRISTest, AnAgencyNoLongerInTheArchiveReceivesNothing)
{
    db().execute("DELETE FROM AGENZIE WHERE OCOD = '07'");
    for (const std::string codice : {"07", "", "99"}) {
        try {
            CaricaTBRIS(db(), codice);
            ADD_FAILURE() << "copied to \"" << codice << "\"";
        } catch (const AgenziaAssente &e) {
            EXPECT_EQ(e.codice(), codice);
        }
        EXPECT_EQ(conta("SELECT COUNT(*) FROM TBRIS WHERE OCOD = ?", {codice}), 0) << codice;
    }
}

TEST_F(CaricaTBRISTest, TheTemplateIsNeverATarget)
{
    const auto prima = righe("BASETAB");
    EXPECT_EQ(CaricaTBRIS(db(), CodiceModelloTBRIS), 0);
    EXPECT_EQ(righe("BASETAB"), prima);
}

TEST_F(CaricaTBRISTest, CodesWithQuotesAndWildcardsAreOnlyValues)
{
    const std::string codice = "O'R%_1";
    EXPECT_EQ(CaricaTBRIS(db(), codice), righeModello());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TBRIS WHERE OCOD = ?", {codice}), righeModello());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TBRIS"), 2 * righeModello());
}

// A failure at any statement of the copy leaves the agency's rows as they
// were; the copy then runs through once the failures stop.
TEST_F(CaricaTBRISTest, AFailureAnywhereCopiesNothing)
{
    db().execute("INSERT INTO TBRIS VALUES ('01', 'A1', '03', 'Propria', '2', '')");
    const auto prima = righe("01");
    int n = 1;
    for (;; ++n) {
        db().failAtStatement(n);
        try {
            CaricaTBRIS(db(), "01");
        } catch (const db::DbError &) {
            db().failAtStatement(0);
            EXPECT_EQ(righe("01"), prima) << "failure at statement " << n;
            continue;
        }
        db().failAtStatement(0);
        break;
    }
    EXPECT_GT(n, 3);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TBRIS WHERE OCOD = '01'"), righeModello());
}

} // namespace
