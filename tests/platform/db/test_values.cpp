// Value conversions and the text helpers behind LIKE, the .mdb queries and
// the error messages.
#include "platform/db/backend.h"
#include "platform/db/mdb_query.h"
#include "support/installati.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

using namespace vel::db;
using namespace vel::db::detail;

namespace {

TEST(ValueTest, ConversionsFollowTheClassicLocaleAndVbRounding)
{
    struct Case {
        Value v;
        std::string text;
        long long integer;
        double real;
    };
    const Case cases[] = {
        {Value(), "", 0, 0},
        {Value(nullptr), "", 0, 0},
        {Value(42), "42", 42, 42},
        {Value(-7LL), "-7", -7, -7},
        {Value(1500.0), "1500", 1500, 1500},
        {Value(0.1), "0.1", 0, 0.1},
        {Value(2.5), "2.5", 2, 2.5},   // half to even
        {Value(3.5), "3.5", 4, 3.5},
        {Value(-0.0), "0", 0, 0},
        {Value(true), "1", 1, 1},
        {Value(""), "", 0, 0},
        {Value("  12"), "  12", 12, 12},
        {Value("12abc"), "12abc", 12, 12},
        {Value("abc"), "abc", 0, 0},
        {Value("3,5"), "3,5", 3, 3},   // no Italian decimal comma in data
        {Value("1.5e2"), "1.5e2", 150, 150},
        {Value("9223372036854775807"), "9223372036854775807", 9223372036854775807LL, 9223372036854775807.0},
        {Value(std::string("àè")), "àè", 0, 0},
    };
    for (const Case &c : cases) {
        // Failures are labelled with the expected text of the case.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.v.toText(), c.text);
        EXPECT_EQ(c.v.toInt(), c.integer);
        EXPECT_DOUBLE_EQ(c.v.toDouble(), c.real);
    }
    // A whole number is an integer, 1.0 is a number but not an integer, digits in text stay text,
    // and a null char pointer becomes Null, not empty text.
    EXPECT_TRUE(Value().isNull());
    EXPECT_TRUE(Value(1).isNumber() && Value(1).isInteger());
    EXPECT_TRUE(Value(1.0).isNumber() && !Value(1.0).isInteger());
    EXPECT_TRUE(Value("1").isText() && !Value("1").isNumber());
    EXPECT_TRUE(Value(static_cast<const char *>(nullptr)).isNull());
}

// Under it_IT a C printf writes a decimal comma, yet Value's text and parsing must keep the dot.
TEST(ValueTest, ItalianLocaleDoesNotChangeNumbers)
{
    if (!std::setlocale(LC_ALL, "it_IT.UTF-8"))
        VEL_MANCA("the it_IT.UTF-8 locale");
    EXPECT_EQ(Value(1234.5).toText(), "1234.5");
    EXPECT_DOUBLE_EQ(Value("1234.5").toDouble(), 1234.5);
    // Restore the C locale so later tests in this process are not affected.
    std::setlocale(LC_ALL, "C");
}

// % matches any run of characters, including none; _ matches exactly one character; and a
// backslash makes the next wildcard literal. The last case cannot match because the text has no
// 'c', but its many % give a backtracking matcher a great many ways to split the a's before it can
// answer.
TEST(LikeMatchTest, WildcardsEscapesAndCase)
{
    struct Case {
        const char *text, *pattern;
        bool match;
    };
    const Case cases[] = {
        {"MILANO", "MIL%", true},
        {"MILANO", "mil%", true},          // case-folded on both sides
        {"MILANO", "%LAN%", true},
        {"MILANO", "M_LANO", true},
        {"MILANO", "M_ANO", false},
        {"MILANO", "MILANO%", true},
        {"MILANO", "%", true},
        {"", "%", true},
        {"", "_", false},
        {"100% CASA", "100\\%%", true},
        {"1000 CASE", "100\\%%", false},
        {"A_B", "A\\_B", true},
        {"AXB", "A\\_B", false},
        {"PERCHÉ", "perché", true},
        {"ÀBC", "_BC", true},             // one character, not one byte
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "%a%a%a%a%a%a%a%a%c", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " LIKE " + c.pattern);
        // Both sides are folded here, and that is what makes "mil%" match "MILANO" and "perché"
        // match "PERCHÉ".
        EXPECT_EQ(likeMatch(foldCase(c.text), foldCase(c.pattern), U'\\'), c.match);
    }
}

// containsPattern escapes %, _ and backslash, upper-cases the text and wraps it in %, so "100%_\x"
// gives "%100\%\_\\X%". startsWithPattern appends only the trailing %, and escapeLike escapes
// without changing case.
TEST(TextHelpersTest, LikePatternsEscapeUserText)
{
    EXPECT_EQ(Connection::containsPattern("rossi"), "%ROSSI%");
    EXPECT_EQ(Connection::containsPattern("100%_\\x"), "%100\\%\\_\\\\X%");
    EXPECT_EQ(Connection::startsWithPattern("città"), "CITTÀ%");
    EXPECT_EQ(Connection::escapeLike("a%b"), "a\\%b");
}

// The value of a Pwd or Password key, in any case, becomes ***. A braced value runs to its closing
// brace, with "}}" standing for one brace inside, so "se;cr}}et" is masked whole. Spaces after '='
// go with the value, an empty value is masked too, and names that merely end in Pwd, such as
// OldPwd, are left alone.
TEST(TextHelpersTest, SecretsAreHidden)
{
    struct Case {
        const char *in, *out;
    };
    const Case cases[] = {
        {"Driver=x;Uid=u;Pwd=secret;Port=1", "Driver=x;Uid=u;Pwd=***;Port=1"},
        {"PWD=secret", "PWD=***"},
        {"Password = secret;x=1", "Password =***;x=1"},
        {"pwd={se;cr}}et};Server=s", "pwd=***;Server=s"},
        {"dsn=VEL; UID=; PWD=", "dsn=VEL; UID=; PWD=***"},
        {"NoPwd here, OldPwd=x", "NoPwd here, OldPwd=x"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hideSecrets(c.in), c.out);
}

TEST(TextHelpersTest, IdentifiersAndScripts)
{
    EXPECT_TRUE(isIdentifier("T_COMUNI"));
    // The second argument allows dot-qualified names; without it the dot is refused.
    EXPECT_TRUE(isIdentifier("T_COMUNI.COMUNE", true));
    EXPECT_FALSE(isIdentifier("T_COMUNI.COMUNE"));
    // Refused even with dots allowed: empty names, a leading digit, spaces, semicolons, quotes,
    // brackets and a dot with no name on one side.
    for (const char *bad : {"", "1A", "A B", "A;B", "A'", "[A]", "A.", ".A", "A..B"})
        EXPECT_FALSE(isIdentifier(bad, true)) << bad;

    // splitScript splits on semicolons outside quoted text and -- comments, drops the comments,
    // trims each statement and skips empty ones. The ';' inside 'a;b', inside the doubled-quote
    // literal and inside the comment therefore do not split, and the script yields two statements.
    auto parts = splitScript("CREATE TABLE A (X TEXT); -- a comment; with a semicolon\n"
                             "INSERT INTO A VALUES ('a;b', 'it''s; fine');\n;  \n");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], "CREATE TABLE A (X TEXT)");
    EXPECT_EQ(parts[1], "INSERT INTO A VALUES ('a;b', 'it''s; fine')");
}

// parseMdbSelect accepts one SELECT of * or plain columns from one table, equality conditions
// joined by AND, and an ORDER BY list; each ? takes the next parameter in order.
TEST(MdbQueryTest, ParsesTheSelectsAnImporterNeeds)
{
    MdbSelect q = parseMdbSelect("SELECT * From REGPO  WHERE ocod=? and RPROG = 3 ORDER BY ocod, RPROG DESC, [RNUM]",
                                 {Value("01")});
    EXPECT_EQ(q.table, "REGPO");
    EXPECT_TRUE(q.columns.empty());
    ASSERT_EQ(q.where.size(), 2u);
    EXPECT_EQ(q.where[0].column, "ocod");
    EXPECT_EQ(q.where[0].value.toText(), "01");
    EXPECT_EQ(q.where[1].value.toInt(), 3);
    // Brackets around a name are removed, and DESC applies only to the column it follows.
    ASSERT_EQ(q.orderBy.size(), 3u);
    EXPECT_TRUE(q.orderBy[1].descending);
    EXPECT_EQ(q.orderBy[2].column, "RNUM");

    // A table prefix on a column is dropped, and a doubled quote in a literal becomes one quote.
    MdbSelect p = parseMdbSelect("select T.A, B from T where T.B = 'it''s'", {});
    EXPECT_EQ(p.columns, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(p.where[0].value.toText(), "it's");

    // Each of these throws: another verb, a comparison other than =, OR, a second statement, a
    // function, and a ? with no value for it.
    for (const char *bad : {"DELETE FROM T", "SELECT * FROM T WHERE A > 1", "SELECT * FROM T WHERE A = 1 OR B = 2",
                            "SELECT * FROM T; DROP TABLE T", "SELECT COUNT(*) FROM T", "SELECT * FROM T WHERE A = ?"})
        EXPECT_THROW(parseMdbSelect(bad, {}), DbError) << bad;
    // A parameter that no ? consumes is refused as well.
    EXPECT_THROW(parseMdbSelect("SELECT * FROM T", {Value(1)}), DbError);
}

TEST(CellTableTest, KeepsValuesThroughChangesAndErasures)
{
    // CellTable keeps a fixed column count set at construction. set changes one cell in place,
    // eraseRow moves later rows up so the old row 2 becomes row 1, and a row of the wrong width
    // throws.
    CellTable t(3);
    t.appendRow({Value(1), Value("uno"), Value()});
    t.appendRow({Value(2.5), Value(""), Value("àè")});
    t.appendRow({Value(-3), Value(std::string(5000, 'x')), Value(0)});
    ASSERT_EQ(t.rowCount(), 3u);
    EXPECT_EQ(t.get(0, 1), Value("uno"));
    EXPECT_TRUE(t.get(0, 2).isNull());
    EXPECT_TRUE(t.get(1, 1).isText());
    EXPECT_EQ(t.get(1, 2).toText(), "àè");
    EXPECT_EQ(t.get(2, 1).toText().size(), 5000u);
    t.set(0, 1, Value("changed"));
    t.set(0, 2, Value(7));
    t.set(1, 0, Value());
    t.eraseRow(1);
    ASSERT_EQ(t.rowCount(), 2u);
    EXPECT_EQ(t.get(0, 1).toText(), "changed");
    EXPECT_EQ(t.get(0, 2), Value(7));
    EXPECT_EQ(t.get(1, 0), Value(-3));
    EXPECT_THROW(t.appendRow({Value(1)}), DbError);
}

// applyMdbSelect runs a parsed query over rows held in memory: the filter keeps rows whose text
// equals the parameter ignoring case, the result has the listed columns in the listed order, and
// the rows are then sorted.
TEST(MdbQueryTest, FiltersAndSortsLikeJet)
{
    ResultSet all;
    all.columns = {{"COD", ColumnKind::Text}, {"NUM", ColumnKind::Integer}, {"DES", ColumnKind::Text}};
    all.data = CellTable(3);
    all.data.appendRow({Value("b"), Value(2), Value("due")});
    all.data.appendRow({Value("A"), Value(10), Value("dieci")});
    all.data.appendRow({Value("a"), Value(1), Value()});
    all.data.appendRow({Value(), Value(5), Value("cinque")});
    MdbSelect q = parseMdbSelect("SELECT DES, COD FROM X WHERE cod = ? ORDER BY NUM DESC", {Value("A")});
    ResultSet r = applyMdbSelect(q, all);
    ASSERT_EQ(r.columns.size(), 2u);
    EXPECT_EQ(r.columns[0].name, "DES");
    ASSERT_EQ(r.data.rowCount(), 2u);  // "A" and "a": text ignores case
    EXPECT_EQ(r.data.get(0, 0).toText(), "dieci");
    EXPECT_TRUE(r.data.get(1, 0).isNull());

    // COD then NUM: the Null code sorts first (NUM 5), 'a' and 'A' compare equal so NUM puts 1
    // before 10, and 'b' comes last with 2.
    r = applyMdbSelect(parseMdbSelect("SELECT * FROM X ORDER BY COD, NUM", {}), all);
    std::vector<long long> order;
    for (size_t i = 0; i < r.data.rowCount(); ++i)
        order.push_back(r.data.get(i, 1).toInt());
    EXPECT_EQ(order, (std::vector<long long>{5, 1, 10, 2}));  // Null first, then a/A by NUM

    r = applyMdbSelect(parseMdbSelect("SELECT * FROM X WHERE NUM = '2'", {}), all);
    ASSERT_EQ(r.data.rowCount(), 1u);  // a number equals the text of that number
    // An unknown column in WHERE throws instead of giving an empty result.
    EXPECT_THROW(applyMdbSelect(parseMdbSelect("SELECT * FROM X WHERE NOSUCH = 1", {}), all), DbError);
}

}  // namespace
