// Writing back through an updatable snapshot: new rows, changed rows and
// deleted rows go to the database by the key as it was loaded, with only the
// assigned columns.
#include "db_fixture.h"

using namespace vel::db;
using veltest::DbKind;
using veltest::SchemaDbTest;

namespace {

class WriteBackTest : public SchemaDbTest {
protected:
    Recordset openAgency(const std::string &code)
    {
        return db->open("SELECT * FROM AGENZIE WHERE OCOD = ?", {code}, {"AGENZIE", {"OCOD"}});
    }
};

TEST_P(WriteBackTest, AddNewInsertsTheAssignedColumns)
{
    Recordset rs = openAgency("01");
    ASSERT_TRUE(rs.eof());
    rs.addNew();
    rs.set("ocod", "01");
    rs.set("ORAG", "ROSSI");
    EXPECT_EQ(rs.field("ORAG").toText(), "ROSSI");  // the edit buffer reads back
    EXPECT_TRUE(rs.field("OCF").isNull());
    rs.update();
    EXPECT_FALSE(rs.editing());
    EXPECT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.field("ORAG").toText(), "ROSSI");  // the new row is current

    Recordset check = db->open("SELECT * FROM AGENZIE");
    ASSERT_EQ(check.recordCount(), 1);
    EXPECT_EQ(check.field("OCOD").toText(), "01");
    EXPECT_EQ(check.field("ORAG").toText(), "ROSSI");
    EXPECT_TRUE(check.field("OLOCA").isNull());
}

TEST_P(WriteBackTest, UpdateWritesOnlyTheAssignedColumns)
{
    db->execute("INSERT INTO AGENZIE (OCOD, ORAG, OLOCA) VALUES ('01', 'ROSSI', 'MILANO')");
    Recordset rs = openAgency("01");
    // Someone else changes the town after our snapshot was taken.
    db->execute("UPDATE AGENZIE SET OLOCA = 'ROMA' WHERE OCOD = '01'");
    rs.set("ORAG", "ROSSI SRL");
    rs.update();
    Recordset check = db->open("SELECT ORAG, OLOCA FROM AGENZIE WHERE OCOD = '01'");
    EXPECT_EQ(check.field("ORAG").toText(), "ROSSI SRL");
    EXPECT_EQ(check.field("OLOCA").toText(), "ROMA");  // not overwritten by the stale snapshot
}

TEST_P(WriteBackTest, ChangingTheKeyFindsTheRowByTheLoadedKey)
{
    db->execute("INSERT INTO AGENZIE (OCOD, ORAG) VALUES ('01', 'ROSSI'), ('02', 'BIANCHI')");
    Recordset rs = openAgency("01");
    rs.set("OCOD", "05");
    rs.update();
    rs.set("ORAG", "ROSSI NUOVA");  // the second write goes by the new key
    rs.update();
    EXPECT_EQ(count("FROM AGENZIE WHERE OCOD = '01'"), 0);
    EXPECT_EQ(count("FROM AGENZIE WHERE OCOD = '05' AND ORAG = 'ROSSI NUOVA'"), 1);
    EXPECT_EQ(count("FROM AGENZIE WHERE OCOD = '02' AND ORAG = 'BIANCHI'"), 1);
}

TEST_P(WriteBackTest, UpdateOfARowGoneMeanwhileFails)
{
    db->execute("INSERT INTO AGENZIE (OCOD, ORAG) VALUES ('01', 'ROSSI')");
    Recordset rs = openAgency("01");
    db->execute("DELETE FROM AGENZIE");
    rs.set("ORAG", "X");
    EXPECT_THROW(rs.update(), DbError);
    EXPECT_TRUE(rs.editing());  // the edit stays pending until cancelled
    rs.cancelUpdate();
    EXPECT_EQ(rs.field("ORAG").toText(), "ROSSI");
    EXPECT_EQ(count("FROM AGENZIE"), 0);  // nothing was inserted instead
}

TEST_P(WriteBackTest, CompositeNumericKeyAndValueConversion)
{
    Recordset rs = db->open("SELECT * FROM REGAUI WHERE OCOD = ? AND RPROG = ?", {"01", 3},
                            {"REGAUI", {"OCOD", "RPROG"}});
    rs.addNew();
    rs.set("OCOD", "01");
    rs.set("RPROG", "3");     // text into a numeric column becomes a number
    rs.set("RIMP", "1500.25");
    rs.set("RIMPC", "");      // empty text into a numeric column: no value
    rs.set("RNUM", 2510101);  // a number into a text column becomes text
    rs.update();
    EXPECT_THROW(rs.set("RIMP", "mille"), DbError);

    Recordset check = db->open("SELECT * FROM REGAUI WHERE OCOD = '01' AND RPROG = 3");
    ASSERT_EQ(check.recordCount(), 1);
    EXPECT_DOUBLE_EQ(check.field("RIMP").toDouble(), 1500.25);
    EXPECT_TRUE(check.field("RIMPC").isNull());
    EXPECT_TRUE(check.field("RNUM").isText());
    EXPECT_EQ(check.field("RNUM").toText(), "2510101");

    rs.set("RCS", "2");
    rs.update();
    EXPECT_EQ(count("FROM REGAUI WHERE RPROG = 3 AND RCS = '2'"), 1);
}

TEST_P(WriteBackTest, DeleteThenMoveNextWalksOnToTheFollowingRow)
{
    for (int i = 1; i <= 5; ++i)
        db->execute("INSERT INTO PCOL (OCOD, CCOD, CNOME) VALUES ('01', ?, ?)",
                    {"C" + std::to_string(i), "N" + std::to_string(i)});
    db->execute("INSERT INTO PCOL (OCOD, CCOD, CNOME) VALUES ('02', 'C1', 'ALTRA')");
    Recordset rs = db->open("SELECT * FROM PCOL WHERE OCOD = '01' ORDER BY CCOD", {}, {"PCOL", {"OCOD", "CCOD"}});
    // Delete every other row with the usual loop.
    std::vector<std::string> kept;
    bool drop = true;
    while (!rs.eof()) {
        if (drop) {
            rs.deleteCurrent();
            EXPECT_TRUE(rs.field("CNOME").isNull());  // the deleted row reads Null
        } else {
            kept.push_back(rs.field("CCOD").toText());
        }
        drop = !drop;
        rs.moveNext();
    }
    EXPECT_EQ(kept, (std::vector<std::string>{"C2", "C4"}));
    EXPECT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(count("FROM PCOL WHERE OCOD = '01'"), 2);
    EXPECT_EQ(count("FROM PCOL WHERE OCOD = '02'"), 1);  // same code, other agency: untouched
    rs.moveFirst();
    rs.deleteCurrent();
    EXPECT_THROW(rs.deleteCurrent(), DbError);  // the current row is already gone
}

TEST_P(WriteBackTest, ReadOnlyAndMisuseAreRefused)
{
    db->execute("INSERT INTO AGENZIE (OCOD, ORAG) VALUES ('01', 'ROSSI')");
    Recordset ro = db->open("SELECT * FROM AGENZIE");
    EXPECT_THROW(ro.set("ORAG", "X"), DbError);
    EXPECT_THROW(ro.addNew(), DbError);
    EXPECT_THROW(ro.deleteCurrent(), DbError);

    Recordset rs = openAgency("01");
    EXPECT_THROW(rs.set("NOSUCH", "X"), DbError);
    rs.moveNext();
    EXPECT_THROW(rs.set("ORAG", "X"), DbError);  // no current row at EOF
    // A key the query does not return cannot be written back.
    EXPECT_THROW(db->open("SELECT ORAG FROM AGENZIE", {}, {"AGENZIE", {"OCOD"}}), DbError);
    EXPECT_THROW(db->open("SELECT * FROM AGENZIE", {}, {"AGENZIE; DROP TABLE AGENZIE", {"OCOD"}}), DbError);
}

TEST_P(WriteBackTest, MovingWithAPendingEditWritesItFirst)
{
    db->execute("INSERT INTO AGENZIE (OCOD, ORAG) VALUES ('01', 'A'), ('02', 'B')");
    Recordset rs = db->open("SELECT * FROM AGENZIE ORDER BY OCOD", {}, {"AGENZIE", {"OCOD"}});
    rs.set("ORAG", "A2");
    rs.moveNext();
    EXPECT_FALSE(rs.editing());
    rs.addNew();
    rs.set("OCOD", "03");
    rs.addNew();  // the first new row is written before the second begins
    rs.cancelUpdate();
    EXPECT_EQ(count("FROM AGENZIE WHERE OCOD = '01' AND ORAG = 'A2'"), 1);
    EXPECT_EQ(count("FROM AGENZIE"), 3);
}

TEST_P(WriteBackTest, DuplicateKeyIsReportedAsSuch)
{
    db->execute("INSERT INTO AGENZIE (OCOD, ORAG) VALUES ('01', 'A')");
    Recordset rs = openAgency("xx");
    rs.addNew();
    rs.set("OCOD", "01");
    try {
        rs.update();
        FAIL() << "a second row with key 01 was accepted";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.duplicateKey()) << e.what();
    }
    rs.cancelUpdate();
    EXPECT_EQ(count("FROM AGENZIE"), 1);
    try {
        db->execute("UPDATE AGENZIE SET ORAG = NULL WHERE OCOD = '01'");
        db->execute("INSERT INTO TBRIS (OCOD, TRTIPO, TRCOD) VALUES ('01', 'A1', '01')");
        db->execute("INSERT INTO TBRIS (OCOD, TRTIPO, TRCOD) VALUES ('01', 'A1', '01')");
        FAIL() << "duplicate TBRIS row accepted";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.duplicateKey()) << e.what();
    }
}

TEST_P(WriteBackTest, RecordsetOutlivingItsConnectionFailsCleanly)
{
    db->execute("INSERT INTO AGENZIE (OCOD, ORAG) VALUES ('01', 'A')");
    Recordset rs = openAgency("01");
    if (postgres())
        db->execute("DROP SCHEMA " + schema + " CASCADE");
    schema.clear();
    db.reset();
    EXPECT_EQ(rs.field("ORAG").toText(), "A");  // the snapshot is still readable
    rs.set("ORAG", "B");
    EXPECT_THROW(rs.update(), DbError);
}

INSTANTIATE_TEST_SUITE_P(Engines, WriteBackTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         veltest::dbKindName);

}  // namespace
