// Snapshots: row count, navigation, Null-safe reads, field names and the
// type-ahead search, on every engine.
#include "db_fixture.h"
#include "support/installati.h"

#include <clocale>

using namespace vel::db;
using veltest::DbKind;
using veltest::SchemaDbTest;

namespace {

// Each test starts with three agencies, codes 01 to 03, in MILANO, MILAZZO and ROMA; the first two
// share a prefix, which the type-ahead tests rely on.
class RecordsetTest : public SchemaDbTest {
protected:
    void SetUp() override
    {
        SchemaDbTest::SetUp();
        // When the base fixture skipped or failed, the connection may not be usable, so no rows
        // are inserted.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (auto [cod, rag, loca] : {std::tuple{"01", "ROSSI IMMOBILIARE", "MILANO"},
                                      std::tuple{"02", "BIANCHI CASE", "MILAZZO"},
                                      std::tuple{"03", "VERDI SRL", "ROMA"}})
            db->execute("INSERT INTO AGENZIE (OCOD, ORAG, OLOCA) VALUES (?, ?, ?)", {cod, rag, loca});
    }
};

TEST_P(RecordsetTest, SnapshotKnowsItsRowCountAndIgnoresLaterChanges)
{
    Recordset rs = db->open("SELECT * FROM AGENZIE ORDER BY OCOD");
    EXPECT_EQ(rs.recordCount(), 3);
    db->execute("DELETE FROM AGENZIE");
    db->execute("INSERT INTO AGENZIE (OCOD, ORAG) VALUES ('99', 'NUOVA')");
    // The count stays 3 although the table now holds a single different row, because the rows were
    // taken when open ran.
    EXPECT_EQ(rs.recordCount(), 3);
    std::vector<std::string> seen;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        seen.push_back(rs.field("ORAG").toText());
    EXPECT_EQ(seen, (std::vector<std::string>{"ROSSI IMMOBILIARE", "BIANCHI CASE", "VERDI SRL"}));
}

TEST_P(RecordsetTest, NavigationStopsAtBothEnds)
{
    Recordset rs = db->open("SELECT OCOD FROM AGENZIE ORDER BY OCOD");
    EXPECT_FALSE(rs.bof());
    EXPECT_FALSE(rs.eof());
    // A recordset that has rows starts on row 0, with neither BOF nor EOF set.
    EXPECT_EQ(rs.position(), 0);
    rs.moveLast();
    EXPECT_EQ(rs.field("OCOD").toText(), "03");
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    rs.moveNext();  // past the end: stays at EOF
    EXPECT_TRUE(rs.eof());
    // At EOF the position equals the row count, 3 here, however many extra moveNext calls are
    // made.
    EXPECT_EQ(rs.position(), 3);
    rs.movePrevious();
    EXPECT_EQ(rs.field("OCOD").toText(), "03");
    rs.moveFirst();
    rs.movePrevious();
    // Moving back from row 0 sets BOF without EOF, and a further movePrevious keeps the position
    // at -1.
    EXPECT_TRUE(rs.bof());
    EXPECT_FALSE(rs.eof());
    rs.movePrevious();
    EXPECT_EQ(rs.position(), -1);
    // From BOF, moveNext lands on the first row again.
    rs.moveNext();
    EXPECT_EQ(rs.field("OCOD").toText(), "01");
    rs.setPosition(1);
    EXPECT_EQ(rs.field("OCOD").toText(), "02");
    // A position past the last row puts the recordset at EOF instead of throwing.
    rs.setPosition(100);
    EXPECT_TRUE(rs.eof());
}

TEST_P(RecordsetTest, EmptyRecordsetIsAtBothEnds)
{
    // The value nessuna matches no code, so the snapshot has no rows but still carries the table's
    // columns.
    Recordset rs = db->open("SELECT * FROM AGENZIE WHERE OCOD = ?", {"nessuna"});
    EXPECT_EQ(rs.recordCount(), 0);
    EXPECT_TRUE(rs.bof());
    EXPECT_TRUE(rs.eof());
    // With no rows, moveFirst and moveLast leave the recordset at EOF, and a known field reads
    // Null.
    rs.moveFirst();
    rs.moveLast();
    EXPECT_TRUE(rs.eof());
    EXPECT_TRUE(rs.field("ORAG").isNull());
    EXPECT_GT(rs.fieldCount(), 0);  // the columns are known without rows

    // A recordset moved away from (the shared recordsets are reassigned
    // all the time) is empty, not dangling.
    Recordset full = db->open("SELECT * FROM AGENZIE");
    Recordset taken = std::move(full);
    EXPECT_EQ(taken.recordCount(), 3);
    EXPECT_EQ(full.recordCount(), 0);
    EXPECT_TRUE(full.eof() && full.bof());
    // Unlike an empty result, a moved-from recordset throws when a field is read by name.
    EXPECT_THROW(full.field("OCOD"), DbError);
    full = std::move(taken);
    EXPECT_EQ(full.recordCount(), 3);
    // Moving back again leaves the second source at EOF as well.
    EXPECT_TRUE(taken.eof());
}

TEST_P(RecordsetTest, ReadsAreNullSafe)
{
    // Agency 01 was inserted without OCF, so that column holds Null.
    Recordset rs = db->open("SELECT OCOD, OCF, ORAG FROM AGENZIE WHERE OCOD = '01'");
    Value cf = rs.field("OCF");
    EXPECT_TRUE(cf.isNull());
    // A Null value reads as empty text and as zero instead of throwing.
    EXPECT_EQ(cf.toText(), "");
    EXPECT_EQ(cf.toInt(), 0);
    rs.moveNext();
    // At EOF every field reads Null, never the last row's value.
    EXPECT_TRUE(rs.field("ORAG").isNull());
    EXPECT_TRUE(rs.field(0).isNull());
    // An unknown name, or an index past the three selected columns, throws even at EOF, where
    // known fields only read Null.
    EXPECT_THROW(rs.field("NOSUCH"), DbError);
    EXPECT_THROW(rs.field(7), DbError);
}

TEST_P(RecordsetTest, InPlaceTextReadsAgreeWithFieldAndRefuseEverythingElse)
{
    // Column 0 holds text, column 1 is Null, column 2 is a number, and index 3 does not exist.
    Recordset rs = db->open("SELECT ORAG, OCF, 7 AS N FROM AGENZIE WHERE OCOD = '01'");
    std::string_view t;
    // textView returns true and points t at the row's text only for a non-Null text value; Null, a
    // number and EOF give false, an index out of range throws.
    ASSERT_TRUE(rs.textView(0, t));
    EXPECT_EQ(t, "ROSSI IMMOBILIARE");
    EXPECT_FALSE(rs.textView(1, t));  // Null
    EXPECT_FALSE(rs.textView(2, t));  // a number
    EXPECT_THROW(rs.textView(3, t), DbError);
    rs.moveNext();
    EXPECT_FALSE(rs.textView(0, t));  // EOF

    // While a row is edited its buffer is what field() reads: no in-place text.
    Recordset ed = db->open("SELECT OCOD, ORAG FROM AGENZIE WHERE OCOD = '01'", {}, {"AGENZIE", {"OCOD"}});
    ed.set("ORAG", "ALTRA");
    EXPECT_FALSE(ed.textView(1, t));
    EXPECT_EQ(ed.field(1).toText(), "ALTRA");
    // cancelUpdate drops the buffer, so in-place text reads the stored row again.
    ed.cancelUpdate();
    ASSERT_TRUE(ed.textView(1, t));
    EXPECT_EQ(t, "ROSSI IMMOBILIARE");
}

TEST_P(RecordsetTest, FieldNamesIgnoreCaseAndAliasesKeepTheirs)
{
    // The quoted aliases keep their case, while the plain columns are written in lower case here.
    Recordset rs = db->open("SELECT ocod AS \"Codice\", orag AS \"Ragione Sociale\", oloca, OPR "
                            "FROM agenzie ORDER BY orag");
    ASSERT_EQ(rs.fieldCount(), 4);
    EXPECT_EQ(rs.fieldName(0), "Codice");
    EXPECT_EQ(rs.fieldName(1), "Ragione Sociale");
    // Plain column names come back in the schema's spelling on every engine.
    EXPECT_EQ(rs.fieldName(2), "OLOCA");
    EXPECT_EQ(rs.fieldName(3), "OPR");
    EXPECT_TRUE(rs.hasField("codice"));
    EXPECT_TRUE(rs.hasField("OLOCA"));
    // Once aliased, OCOD is known only as Codice.
    EXPECT_FALSE(rs.hasField("OCOD"));
    // ORDER BY orag puts BIANCHI CASE first, so the first row is agency 02.
    EXPECT_EQ(rs.field("CODICE").toText(), "02");
    EXPECT_EQ(rs.field("ragione sociale").toText(), "BIANCHI CASE");
}

TEST_P(RecordsetTest, NumbersComeBackAsNumbers)
{
    // RNUM is left out of the insert and stays Null; the single row forms its own group, so
    // COUNT(*) is 1.
    db->execute("INSERT INTO REGAUI (OCOD, RPROG, RIMP, RIMPC) VALUES ('01', 7, 1500.5, 0)");
    Recordset rs = db->open("SELECT RPROG, RIMP, RIMPC, RNUM, COUNT(*) AS \"N\" FROM REGAUI "
                            "GROUP BY RPROG, RIMP, RIMPC, RNUM");
    EXPECT_TRUE(rs.field("RPROG").isInteger());
    EXPECT_EQ(rs.field("RPROG").toInt(), 7);
    EXPECT_DOUBLE_EQ(rs.field("RIMP").toDouble(), 1500.5);
    // The double 1500.5 prints without trailing zeros, and 0 prints as plain 0.
    EXPECT_EQ(rs.field("RIMP").toText(), "1500.5");
    EXPECT_EQ(rs.field("RIMPC").toText(), "0");
    EXPECT_TRUE(rs.field("RNUM").isNull());
    EXPECT_EQ(rs.field("N").toInt(), 1);
}

// Qt sets the C library's locale from the environment; numbers must still
// cross the drivers in the classic form.
TEST_P(RecordsetTest, NumbersSurviveAnItalianLocale)
{
    // The current locale is saved so it can be restored at the end and the comma-decimal locale
    // does not reach later tests.
    std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "it_IT.UTF-8"))
        VEL_MANCA("the it_IT.UTF-8 locale");
    // The values are bound as numbers while the C locale writes decimals with a comma; they must
    // still be stored as 1500.25 and 0.5.
    db->execute("INSERT INTO REGAUI (OCOD, RPROG, RIMP, RIMPC) VALUES (?, ?, ?, ?)", {"01", 1, 1500.25, 0.5});
    // D and X are computed by the engine, so their values come back through the driver's own
    // number text rather than from a bound value.
    Recordset rs = db->open("SELECT RIMP, RIMPC, CAST(RIMP AS NUMERIC(12,2)) AS \"D\", "
                            "RIMP * 2 AS \"X\" FROM REGAUI");
    EXPECT_DOUBLE_EQ(rs.field("RIMP").toDouble(), 1500.25);
    EXPECT_EQ(rs.field("RIMPC").toText(), "0.5");
    EXPECT_DOUBLE_EQ(rs.field("D").toDouble(), 1500.25);
    EXPECT_DOUBLE_EQ(rs.field("X").toDouble(), 3000.5);
    // A bound 1500.25 must match the stored row exactly, which fails if the number crosses the
    // driver as 1500,25.
    EXPECT_EQ(count("FROM REGAUI WHERE RIMP = ?", {1500.25}), 1);
    std::setlocale(LC_ALL, previous.c_str());
}

// The town type-ahead: one long-lived snapshot searched from its first row
// at every key stroke.
TEST_P(RecordsetTest, FindSearchesALongLivedSnapshot)
{
    // Ordered by town the rows are MILANO, MILAZZO, ROMA; after the DELETE they exist only in the
    // snapshot.
    Recordset rs = db->open("SELECT * FROM AGENZIE ORDER BY OLOCA");
    db->execute("DELETE FROM AGENZIE");  // the snapshot keeps its rows

    rs.moveFirst();
    // startsWithPattern builds the LIKE pattern for a prefix, and the lower-case mil still finds
    // MILANO, so the LIKE search ignores case.
    ASSERT_TRUE(rs.find("OLOCA", "LIKE", Connection::startsWithPattern("mil")));
    EXPECT_EQ(rs.field("OLOCA").toText(), "MILANO");
    // From the current row on: the same search finds the same row again,
    // after a move it finds the next match.
    EXPECT_TRUE(rs.find("OLOCA", "LIKE", "MIL%"));
    EXPECT_EQ(rs.field("OLOCA").toText(), "MILANO");
    rs.moveNext();
    ASSERT_TRUE(rs.find("OLOCA", "LIKE", "MIL%"));
    EXPECT_EQ(rs.field("OLOCA").toText(), "MILAZZO");
    rs.moveNext();
    // Past MILAZZO only ROMA is left, so find fails and leaves the recordset at EOF.
    EXPECT_FALSE(rs.find("OLOCA", "LIKE", "MIL%"));
    EXPECT_TRUE(rs.eof());

    rs.moveFirst();
    // The underscore matches any one character, so M_LAZZ% finds MILAZZO, agency 02.
    EXPECT_TRUE(rs.find("OLOCA", "LIKE", "M_LAZZ%"));
    EXPECT_EQ(rs.field("OCOD").toText(), "02");
    rs.moveFirst();
    EXPECT_FALSE(rs.find("OLOCA", "=", "milano"));  // equality keeps case
    rs.moveFirst();
    EXPECT_TRUE(rs.find("OLOCA", "=", "ROMA"));
    EXPECT_EQ(rs.field("OCOD").toText(), "03");
    rs.moveFirst();
    // The field name is looked up ignoring case, as in field().
    EXPECT_TRUE(rs.find("ocod", "=", "02"));
    // Only LIKE and = are accepted as operators, and an unknown field throws as well.
    EXPECT_THROW(rs.find("OLOCA", "<", "X"), DbError);
    EXPECT_THROW(rs.find("NOSUCH", "=", "X"), DbError);
}

TEST_P(RecordsetTest, FindLikeTreatsEscapedWildcardsAsText)
{
    // These rows hold the wildcard characters % and _ as text, plus one with accented lower-case
    // letters.
    db->execute("INSERT INTO AGENZIE (OCOD, ORAG) VALUES ('10', '100% CASA'), ('11', '1000 CASE'), "
                "('12', 'A_B'), ('13', 'AXB'), ('14', 'perché sì')");
    Recordset rs = db->open("SELECT * FROM AGENZIE WHERE OCOD >= '10' ORDER BY OCOD");
    // With the percent sign escaped, the prefix 100% matches only 100% CASA and not 1000 CASE.
    ASSERT_TRUE(rs.find("ORAG", "LIKE", Connection::startsWithPattern("100%")));
    EXPECT_EQ(rs.field("OCOD").toText(), "10");
    rs.moveNext();
    EXPECT_FALSE(rs.find("ORAG", "LIKE", Connection::startsWithPattern("100%")));
    rs.moveFirst();
    // An escaped underscore matches only A_B, not AXB.
    ASSERT_TRUE(rs.find("ORAG", "LIKE", Connection::containsPattern("_")));
    EXPECT_EQ(rs.field("OCOD").toText(), "12");
    rs.moveFirst();
    // The upper-case PERCHÉ finds perché sì, so case is ignored for accented letters too.
    ASSERT_TRUE(rs.find("ORAG", "LIKE", Connection::containsPattern("PERCHÉ")));
    EXPECT_EQ(rs.field("OCOD").toText(), "14");
}

// Every test runs once per engine, with test names built by dbKindName.
INSTANTIATE_TEST_SUITE_P(Engines, RecordsetTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         veltest::dbKindName);

}  // namespace
