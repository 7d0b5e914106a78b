// The read-only .mdb source: the one Jet file Debian ships, read through the
// mdbtools ODBC driver with filters and sorting on our side.
#include "platform/db/database.h"
#include "support/installati.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace vel::db;

namespace {

// The sample ships gzip-compressed, so each test decompresses it into a temporary directory of its
// own and opens the copy rather than the packaged file.
const char *const kSample = "/usr/share/doc/fp-units-db/3.2.2/examples/odbc/testodbc.mdb.gz";

class MdbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(kSample))
            VEL_MANCA(kSample << " (package fp-units-db)");
        // mkdtemp replaces the trailing XXXXXX in place, so the template has to be a writable char
        // array and not a string literal.
        char templ[] = "/tmp/vel-mdb-XXXXXX";
        dir = mkdtemp(templ);
        file = dir + "/testodbc.mdb";
        // Both paths are wrapped in single quotes for the shell, and the command's exit status
        // must be zero before the connection is tried.
        std::string cmd = std::string("gzip -dc '") + kSample + "' > '" + file + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        try {
            // openMdb reports a missing or unusable ODBC driver as a DbError, which is turned into
            // a VEL_MANCA naming the driver package.
            db = Connection::openMdb(file);
        } catch (const DbError &e) {
            VEL_MANCA("the mdbtools ODBC driver (odbc-mdbtools): " << e.what());
        }
    }
    void TearDown() override
    {
        // The connection is released first, so the file is no longer held open when its directory
        // is removed.
        db.reset();
        // The guard keeps remove_all from being given an empty path.
        if (!dir.empty())
            std::filesystem::remove_all(dir);
    }
    std::string dir, file;
    std::unique_ptr<Connection> db;
};

TEST_F(MdbTest, ReadsFiltersAndSortsOnOurSide)
{
    EXPECT_TRUE(db->isMdb());
    EXPECT_TRUE(db->readOnly());
    EXPECT_EQ(db->engine(), Engine::Odbc);
    std::vector<std::string> tables = db->tables();
    ASSERT_NE(std::find(tables.begin(), tables.end(), "FPdev"), tables.end());

    Recordset all = db->open("SELECT * FROM FPdev");
    ASSERT_EQ(all.recordCount(), 8);
    ASSERT_EQ(all.fieldCount(), 3);
    // The column names are read from the file instead of being written into the queries, so the
    // statements below follow the table's own spelling.
    const std::string idField = all.fieldName(0), nameField = all.fieldName(1);

    // Sorted descending on the first column.
    Recordset sorted = db->open("SELECT * FROM FPdev ORDER BY " + idField + " DESC");
    ASSERT_EQ(sorted.recordCount(), 8);
    // Each row's first column, compared as a double, must not exceed the one before it; with 8
    // rows that makes 7 comparisons.
    Value previous = sorted.field(0);
    for (sorted.moveNext(); !sorted.eof(); sorted.moveNext()) {
        EXPECT_LE(sorted.field(0).toDouble(), previous.toDouble());
        previous = sorted.field(0);
    }

    // A filter by a bound value picks exactly the rows that hold it.
    all.moveFirst();
    const Value name = all.field(nameField);
    Recordset one = db->open("SELECT " + nameField + " FROM FPdev WHERE " + nameField + " = ?", {name});
    ASSERT_GE(one.recordCount(), 1);
    EXPECT_EQ(one.fieldCount(), 1);
    EXPECT_EQ(one.field(0).toText(), name.toText());
    // The quotes are part of the bound text, which is compared as one whole value, so no row
    // matches it.
    Recordset none = db->open("SELECT * FROM FPdev WHERE " + nameField + " = ?", {"x' OR '1'='1"});
    EXPECT_EQ(none.recordCount(), 0);
}

TEST_F(MdbTest, WritesAndUnsupportedQueriesAreRefused)
{
    // A write, an editable open with a key table, a comparison other than the bound equality used
    // above, an unknown table and a missing file must all throw.
    EXPECT_THROW(db->execute("DELETE FROM FPdev"), DbError);
    EXPECT_THROW(db->open("SELECT * FROM FPdev", {}, {"FPdev", {"id"}}), DbError);
    EXPECT_THROW(db->open("SELECT * FROM FPdev WHERE id > 1"), DbError);
    EXPECT_THROW(db->open("SELECT * FROM NoSuchTable"), DbError);
    EXPECT_THROW(Connection::openMdb(dir + "/missing.mdb"), DbError);
}

}  // namespace
