// A new database: schema files, reference rows, the failure of a half-made
// database, and the vel-newdb tool.
#include "db_fixture.h"

#include "platform/db/backend.h"
#include "support/installati.h"

#include <QProcess>
#include <QStringList>

#include <map>
#include <regex>

using namespace vel::db;
using veltest::DbKind;
using veltest::DbTest;
using veltest::readText;

namespace {

// Table name -> its columns in order, as a schema file declares them.
std::vector<std::pair<std::string, std::vector<std::string>>> declaredTables(const std::string &file)
{
    // Columns are collected in file order and paired with their table, also in file order.
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    std::string sql = readText(vel::db::defaultDataDir() + "/schema/" + file);
    // The body may not contain a semicolon, so each match stops at the first newline followed by a
    // closing parenthesis and semicolon.
    std::regex table(R"(CREATE TABLE (\w+) \(([^;]*)\n\);)");
    for (std::sregex_iterator it(sql.begin(), sql.end(), table), end; it != end; ++it) {
        std::vector<std::string> cols;
        std::string body = (*it)[2];
        // A column counts only when it starts an indented line; the body begins right after the
        // opening parenthesis, so the first column must sit on its own line.
        std::regex line(R"(\n\s+(\w+)\s)");
        // The PRIMARY KEY clause also starts an indented line, so that word is filtered out.
        for (std::sregex_iterator l(body.begin(), body.end(), line); l != end; ++l)
            if ((*l)[1] != "PRIMARY")
                cols.push_back((*l)[1]);
        out.emplace_back((*it)[1], cols);
    }
    return out;
}

// The current schema must equal the old one with only the listed columns appended to REGAUI and
// OPERAZIONI, in that order.
TEST(SchemaFilesTest, UpgradeColumnsComeLast)
{
    auto sqlite = declaredTables("schema.sql");
    auto old = declaredTables("sqlite-old.sql");
    ASSERT_EQ(sqlite.size(), 11u);
    ASSERT_EQ(old.size(), sqlite.size());

    std::map<std::string, std::vector<std::string>> cur(sqlite.begin(), sqlite.end());
    std::map<std::string, std::vector<std::string>> before(old.begin(), old.end());
    using V = std::vector<std::string>;
    const std::map<std::string, V> added = {
        {"REGAUI", {"OPNUM", "RDTV", "RDTIV", "RICAUI"}},
        {"OPERAZIONI", {"OPDATAV", "OPAUIDATAV", "RICOPE", "OPLOCAZ"}},
    };
    for (const auto &[name, cols] : cur) {
        SCOPED_TRACE(name);
        // A table with no upgrade list must have exactly the old columns.
        V expected = before[name];
        if (auto a = added.find(name); a != added.end())
            expected.insert(expected.end(), a->second.begin(), a->second.end());
        EXPECT_EQ(cols, expected);
        for (const auto &c : cols)
            EXPECT_EQ(detail::schemaSpelling(c), c) << "column missing from the name list: " << c;
        EXPECT_EQ(detail::schemaSpelling(name), name);
    }
    EXPECT_EQ(cur["AGENZIE"].front(), "OCOD");  // the restore takes the code from the first value
    // ANAGRAFE must declare 51 columns, a count that the regex would change if it dropped or added
    // lines.
    EXPECT_EQ(cur["ANAGRAFE"].size(), 51u);
}

// Table -> column -> its declared type text ("VARCHAR(250)", "SMALLINT"...).
std::map<std::string, std::map<std::string, std::string>> declaredTypes(const std::string &file)
{
    std::map<std::string, std::map<std::string, std::string>> out;
    std::string sql = readText(vel::db::defaultDataDir() + "/schema/" + file);
    std::regex table(R"(CREATE TABLE (\w+) \(([^;]*)\n\);)");
    for (std::sregex_iterator it(sql.begin(), sql.end(), table), end; it != end; ++it) {
        std::string body = (*it)[2];
        // The type capture takes an upper-case word, an optional PRECISION and an optional length,
        // giving for example VARCHAR(250) or DOUBLE PRECISION.
        std::regex line(R"(\n\s+(\w+)\s+([A-Z]+(?: PRECISION)?(?:\(\d+\))?))");
        for (std::sregex_iterator l(body.begin(), body.end(), line); l != end; ++l)
            if ((*l)[1] != "PRIMARY")
                out[(*it)[1]][(*l)[1]] = (*l)[2];
    }
    return out;
}

// TEXT maps to length 0 and VARCHAR(n) to a text type of length n; any other type text fails the
// test and returns a default ColumnType.
ColumnType typeOf(const std::string &declared)
{
    std::smatch m;
    if (declared == "TEXT")
        return {ColumnType::Text, 0};
    if (std::regex_match(declared, m, std::regex(R"(VARCHAR\((\d+)\))")))
        return {ColumnType::Text, std::stoi(m[1])};
    if (declared == "SMALLINT")
        return {ColumnType::SmallInt, 0};
    if (declared == "INTEGER")
        return {ColumnType::Integer, 0};
    if (declared == "DOUBLE PRECISION")
        return {ColumnType::Double, 0};
    ADD_FAILURE() << "type unknown to the test: " << declared;
    return {};
}

TEST(SchemaFilesTest, DeclaredTypesAreTheSchemaFiles)
{
    const auto tables = declaredTypes("schema.sql");
    ASSERT_EQ(tables.size(), 11u);
    int bounded = 0;
    for (const auto &[table, columns] : tables) {
        for (const auto &[column, declared] : columns) {
            SCOPED_TRACE(table + "." + column + " " + declared);
            const ColumnType expected = typeOf(declared);
            // A column counts as bounded when its expected type differs from a default ColumnType;
            // the list must hold exactly 27 of them.
            bounded += expected != ColumnType{};
            EXPECT_EQ(declaredType(table, column), expected);
        }
    }
    EXPECT_EQ(bounded, 27) << "every bounded column of the list is in the schema";
    // The lookup ignores the case of both table and column names.
    EXPECT_EQ(declaredType("anagrafe", "aprog"), (ColumnType{ColumnType::SmallInt, 0}));
    EXPECT_EQ(declaredType("OPERAZIONI", "OPNUM"), (ColumnType{ColumnType::Text, 7}));
    EXPECT_EQ(declaredType("ANAGRAFE", "ACOD"), (ColumnType{ColumnType::Text, 6}));
    // The same column name can have different lengths in different tables, 7 in OPERAZIONI and 255
    // in REGAUI.
    EXPECT_EQ(declaredType("REGAUI", "OPNUM"), (ColumnType{ColumnType::Text, 255}));
    // An unknown column or table gives a ColumnType that tests false.
    EXPECT_FALSE(declaredType("ANAGRAFE", "NESSUNA"));
    EXPECT_FALSE(declaredType("NESSUNA", "ARAG"));
    // A SmallInt accepts the 16-bit signed range, from -32768 to 32767.
    EXPECT_EQ(ColumnType{ColumnType::SmallInt}.minimum(), -32768);
    EXPECT_EQ(ColumnType{ColumnType::SmallInt}.maximum(), 32767);
}

class SchemaTest : public DbTest {};

TEST_P(SchemaTest, NewDatabaseHoldsTheReferenceRows)
{
    createDatabase(*db);
    EXPECT_EQ(count("FROM T_COMUNI"), 7904);
    EXPECT_EQ(count("FROM T_COMUNICF"), 8133);
    // Foreign states: one row each, under the code in use today.
    auto codici = [&](const char *nome) {
        std::string out;
        for (Recordset rs = db->open("SELECT KEY_TAB FROM T_COMUNICF WHERE DESCRIZION = ? ORDER BY KEY_TAB", {nome});
             !rs.eof(); rs.moveNext())
            out += (out.empty() ? "" : ",") + rs.field(0).toText();
        return out;
    };
    EXPECT_EQ(codici("ARMENIA"), "Z252");
    EXPECT_EQ(codici("GUYANA"), "Z606");
    EXPECT_EQ(codici("GUYANA FRANCESE"), "Z607");
    EXPECT_EQ(codici("SERBIA"), "Z158");
    EXPECT_EQ(codici("ZIMBABWE"), "Z337");
    EXPECT_EQ(count("FROM TABELLE WHERE TIPO = 'PAESI'"), 222);
    EXPECT_EQ(count("FROM TBTPI WHERE COD <= '18'"), 18);
    EXPECT_EQ(count("FROM TABELLE WHERE TIPO = 'TPDOC'"), 8);

    auto des = [&](const char *tipo, const char *cod) {
        Recordset rs = db->open("SELECT DES FROM TABELLE WHERE TIPO = ? AND COD = ?", {tipo, cod});
        return rs.eof() ? std::string("<none>") : rs.field("DES").toText();
    };
    EXPECT_EQ(des("PAESI", "086"), "ITALIA");
    EXPECT_EQ(des("PAESI", "042"), "YEMEN");  // of two rows with one code, the active one
    EXPECT_EQ(des("DIV", "242"), "EURO");
    EXPECT_NE(des("TPIDE", "A"), "<none>");
    EXPECT_EQ(des("TPDOC", "01"), "Carta d'Identità");
    EXPECT_EQ(des("TPDOC", "AN"), "Estremi Atto Notarile");
    EXPECT_EQ(des("TPDOC", "PS"), "Permesso di Soggiorno");
    EXPECT_EQ(des("TPDOC", "06"), "Altro");

    Recordset rel = db->open("SELECT COD, DES FROM TABELLE WHERE TIPO = 'REL' ORDER BY COD");
    std::vector<std::string> markers;
    for (; !rel.eof(); rel.moveNext()) {
        markers.push_back(rel.field("COD").toText());
        // The REL rows carry only a code, with a Null description.
        EXPECT_TRUE(rel.field("DES").isNull());
    }
    EXPECT_EQ(markers, (std::vector<std::string>{"001", "CAUI", "CF25", "LIST", "MEM2", "MEM3", "NUMU"}));

    Recordset town = db->open("SELECT * FROM T_COMUNI WHERE COMUNE = ?", {"MILANO"});
    ASSERT_EQ(town.recordCount(), 1);
    EXPECT_EQ(town.field("CAP").toText(), "20100");
    EXPECT_EQ(town.field("PRO").toText(), "MI");
    // Names with an apostrophe are stored as the type-ahead searches them.
    EXPECT_EQ(count("FROM T_COMUNI WHERE COMUNE = ?", {"ACI SANT`ANTONIO"}), 1);
    EXPECT_EQ(count("FROM T_COMUNI WHERE COMUNE LIKE ?", {"%'%"}), 0);
    Recordset cf = db->open("SELECT * FROM T_COMUNICF WHERE KEY_TAB = ?", {"F205"});
    EXPECT_EQ(cf.field("DESCRIZION").toText(), "MILANO");
}

// What a server built from the schema enforces is what the list says.
TEST_P(SchemaTest, ServerDeclaresTheListedTypes)
{
    if (!postgres())
        GTEST_SKIP() << "SQLite enforces no declared type";
    createSchema();
    Recordset rs = db->open(
        "SELECT table_name, column_name, data_type, character_maximum_length FROM information_schema.columns "
        "WHERE table_schema = current_schema() ORDER BY table_name, ordinal_position");
    int columns = 0;
    for (; !rs.eof(); rs.moveNext(), ++columns) {
        const std::string table = rs.field(0).toText(), column = rs.field(1).toText(),
                          type = rs.field(2).toText();
        SCOPED_TRACE(table + "." + column + " " + type);
        // A column the server reports as text leaves server default-constructed, which is what the
        // list must declare for an unbounded text column.
        ColumnType server;
        if (type == "smallint")
            server = {ColumnType::SmallInt, 0};
        else if (type == "integer")
            server = {ColumnType::Integer, 0};
        else if (type == "double precision")
            server = {ColumnType::Double, 0};
        else if (type == "character varying")
            server = {ColumnType::Text, static_cast<int>(rs.field(3).toInt())};
        else
            EXPECT_EQ(type, "text");
        EXPECT_EQ(declaredType(table, column), server);
    }
    // More than 130 columns shows that the query actually read the created tables.
    EXPECT_GT(columns, 130);
}

TEST_P(SchemaTest, TemplateRiskTablesHaveOneDefaultEach)
{
    createDatabase(*db);
    Recordset rs = db->open("SELECT * FROM TBRIS WHERE OCOD = 'BASETAB' ORDER BY TRTIPO, TRCOD");
    std::map<std::string, int> rows, defaults;
    std::vector<std::string> bounds;
    for (; !rs.eof(); rs.moveNext()) {
        std::string t = rs.field("TRTIPO").toText();
        // CR rows are bounds, collected as code=value in TRCOD order; all other rows are scored
        // entries checked below.
        if (t == "CR") {
            bounds.push_back(rs.field("TRCOD").toText() + "=" + rs.field("TRVAL").toText());
            continue;
        }
        ++rows[t];
        if (rs.field("TRDEF").toText() == "Default")
            ++defaults[t];
        // Points must be 1 to 5, written as one character.
        long long points = rs.field("TRVAL").toInt();
        EXPECT_TRUE(points >= 1 && points <= 5) << t << " " << rs.field("TRCOD").toText();
        EXPECT_EQ(rs.field("TRVAL").toText().size(), 1u);
        EXPECT_FALSE(rs.field("TRDES").toText().empty());
        // The description length is counted in QString characters, so an accented letter counts
        // once against the limit of 30.
        EXPECT_LE(QString::fromStdString(rs.field("TRDES").toText()).size(), 30);
    }
    // There must be 13 groups, each with at least two rows and exactly one marked Default.
    EXPECT_EQ(rows.size(), 13u);
    for (const char *t : {"A1", "A2", "A3", "A4", "A5", "B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8"}) {
        EXPECT_GE(rows[t], 2) << t;
        EXPECT_EQ(defaults[t], 1) << t;
    }
    EXPECT_EQ(bounds, (std::vector<std::string>{"C0=0", "C1=30", "C2=31", "C3=40", "C4=41", "C5=99"}));
}

TEST_P(SchemaTest, FailureHalfwayLeavesNothingAndExistingTablesAreRefused)
{
    // The statement at the given count fails, and createDatabase must throw, close its transaction
    // and leave no table behind.
    db->failAtStatement(30);  // somewhere after the tables, among the reference rows
    EXPECT_THROW(createDatabase(*db), DbError);
    EXPECT_FALSE(db->inTransaction());
    EXPECT_TRUE(db->tables().empty());

    createDatabase(*db);
    // A second creation on a database that already has tables is refused, and the reference rows
    // are left as they were.
    EXPECT_THROW(createDatabase(*db), DbError);
    EXPECT_EQ(count("FROM T_COMUNI"), 7904);

    // A data directory that does not exist makes creation throw.
    EXPECT_THROW(createDatabase(*db, "/nonexistent"), DbError);
}

TEST_P(SchemaTest, OldSchemaIsForSqliteOnly)
{
    if (postgres()) {
        // The old schema is refused on PostgreSQL.
        EXPECT_THROW(createDatabase(*db, defaultDataDir(), SchemaVersion::BeforeUpgrades), DbError);
        return;
    }
    createDatabase(*db, defaultDataDir(), SchemaVersion::BeforeUpgrades);
    // The old schema lacks the upgrade columns and the REL marker rows but still holds all the
    // towns.
    EXPECT_FALSE(db->hasColumn("REGAUI", "RICAUI"));
    EXPECT_FALSE(db->hasColumn("OPERAZIONI", "OPLOCAZ"));
    EXPECT_TRUE(db->hasColumn("REGAUI", "RCDV"));
    EXPECT_EQ(count("FROM TABELLE WHERE TIPO = 'REL'"), 0);
    EXPECT_EQ(count("FROM T_COMUNI"), 7904);
}

INSTANTIATE_TEST_SUITE_P(Engines, SchemaTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         veltest::dbKindName);

// runTool runs the vel-newdb tool, waits up to 60 seconds, optionally captures its standard error,
// and returns its exit code, or -1 when it did not exit normally.
int runTool(const QStringList &args, QString *err = nullptr)
{
    QProcess p;
    p.start(QStringLiteral(VEL_NEWDB_PATH), args);
    p.waitForFinished(60000);
    if (err)
        *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

TEST(NewDbToolTest, SqliteFileIsCreatedOnceAndNeverOverwritten)
{
    char templ[] = "/tmp/vel-newdb-XXXXXX";
    std::string dir = mkdtemp(templ);
    std::string file = dir + "/VEL.db";
    // In these checks the tool exits with 0 after creating, 1 when it refuses or fails, and 2 on
    // bad arguments.
    EXPECT_EQ(runTool({"--engine", "sqlite", "--file", QString::fromStdString(file)}), 0);
    {
        auto c = Connection::openSqlite(file);
        EXPECT_EQ(c->open("SELECT COUNT(*) AS \"N\" FROM T_COMUNI").field("N").toInt(), 7904);
        // This row must survive the second run, which shows that the existing file was not
        // rewritten.
        c->execute("INSERT INTO AGENZIE (OCOD, ORAG) VALUES ('01', 'MIA')");
    }
    QString err;
    // The existing file is refused with exit code 1 and a message saying it already exists.
    EXPECT_EQ(runTool({"--engine", "sqlite", "--file", QString::fromStdString(file)}, &err), 1);
    EXPECT_TRUE(err.contains("esiste già")) << err.toStdString();
    {
        auto c = Connection::openSqlite(file);
        EXPECT_EQ(c->open("SELECT ORAG FROM AGENZIE").field("ORAG").toText(), "MIA");
    }
    // A failed creation leaves no file behind.
    std::string bad = dir + "/bad.db";
    EXPECT_EQ(runTool({"--engine", "sqlite", "--file", QString::fromStdString(bad), "--data", "/nonexistent"}), 1);
    // The failed creation must remove the file it started.
    EXPECT_FALSE(std::filesystem::exists(bad));
    // A missing --file and an unknown engine are argument errors, exit code 2.
    EXPECT_EQ(runTool({"--engine", "sqlite"}), 2);
    EXPECT_EQ(runTool({"--engine", "mysql", "--file", "x"}), 2);
    EXPECT_EQ(runTool({"--engine", "odbc", "--connect", "Driver=/nonexistent.so;Pwd=Segreta1"}, &err), 1);
    // The password in the connection string must not appear in the error text.
    EXPECT_FALSE(err.contains("Segreta1")) << err.toStdString();
    std::filesystem::remove_all(dir);
}

TEST(NewDbToolTest, PostgresDatabaseIsCreatedOnce)
{
    const std::string pg = veltest::pgConnectionString();
    if (pg.empty())
        VEL_MANCA("PostgreSQL: VEL_TEST_PG_CONNSTR not set (scripts/with-postgres.sh)");
    // The tool works in a schema of this test's own (psqlODBC runs ConnSettings at connect).
    const std::string schema = "tool" + std::to_string(getpid());
    auto admin = Connection::openOdbc(pg);
    admin->execute("CREATE SCHEMA " + schema);
    // ConnSettings sets the search_path at connect time, so the tool creates its tables inside
    // that schema.
    const QString conn = QString::fromStdString(pg + ";ConnSettings=SET search_path TO " + schema);
    QString err;
    EXPECT_EQ(runTool({"--engine", "odbc", "--connect", conn}), 0);
    // The second run finds the tables already there and exits with 1.
    EXPECT_EQ(runTool({"--engine", "odbc", "--connect", conn}, &err), 1);
    EXPECT_TRUE(err.contains("contiene già")) << err.toStdString();
    // The admin connection needs the same search_path to read the tool's tables.
    admin->execute("SET search_path TO " + schema);
    EXPECT_EQ(admin->open("SELECT COUNT(*) AS \"N\" FROM T_COMUNI").field("N").toInt(), 7904);
    // CASCADE drops the schema together with everything the tool created in it.
    admin->execute("DROP SCHEMA " + schema + " CASCADE");
}

}  // namespace
