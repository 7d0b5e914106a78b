// The declared type of every column of the current schema
// (data/schema/schema.sql) that is not plain unbounded text. A test checks
// that this list and the schema file agree, and that a new PostgreSQL
// database declares the same types.
//
// It is kept here, compiled in, rather than read from the database: SQLite
// keeps whatever type an older release declared (a database upgraded from
// the first schema still says ARAG VARCHAR(50), while the program stores
// 250 characters there), so only the schema file tells, for both engines
// alike, what a server built from it enforces.
#include "platform/db/schema.h"

#include "platform/db/backend.h"

#include <array>

namespace vel::db {

namespace {

struct Declared {
    std::string_view table;
    std::string_view column;
    ColumnType type;
};

constexpr ColumnType smallInt{ColumnType::SmallInt, 0};
constexpr ColumnType dbl{ColumnType::Double, 0};
constexpr ColumnType varchar(int n) { return ColumnType{ColumnType::Text, n}; }

// The codes other rows find a record by are as long as the program makes
// them and its boxes take them: a customer code is its progressive in six
// digits, an agency code eleven characters, an operation or register number
// seven. Other texts are unbounded, or as wide as a schema upgrade made
// them. A new database declares these lengths; an existing one keeps the
// types it was made with (SQLite enforces none, and no upgrade narrows a
// server's column under what an archive may already hold), so the imports
// and the restore check every value against this list, on every engine and
// whatever the database's age.
constexpr std::array<Declared, 27> kDeclared = {{
    {"AGENZIE", "OCOD", varchar(11)},
    {"ANAGRAFE", "APROG", smallInt},
    {"ANAGRAFE", "ACOD", varchar(6)},
    {"ANAGRAFE", "AIDT", varchar(10)},
    {"ANAGRAFE", "ARAG", varchar(250)},
    {"ANAGRAFE", "ASTATOE", varchar(250)},
    {"ANAGRAFE", "VASTATOE", varchar(250)},
    {"ANAGRAFE", "ARLOCA", varchar(250)},
    {"ANAGRAFE", "ARINDI", varchar(250)},
    {"ANAGRAFE", "ANASDT", varchar(10)},
    {"ANAGRAFE", "ANASLOCA", varchar(250)},
    {"ANAGRAFE", "ADOCAUT", varchar(250)},
    {"ANAGRAFE", "ADOCDT", varchar(10)},
    {"ANAGRAFE", "ADOCDTSC", varchar(10)},
    {"ANAGRAFE", "APEP", smallInt},
    {"OPERAZIONI", "OPROG", smallInt},
    {"OPERAZIONI", "OPNUM", varchar(7)},
    {"OPERAZIONI", "OPDATAV", varchar(10)},
    {"OPERAZIONI", "OPAUIDATAV", varchar(10)},
    {"OPERAZIONI", "OPLOCAZ", varchar(1)},
    {"REGAUI", "RPROG", smallInt},
    {"REGAUI", "RNUM", varchar(7)},
    {"REGAUI", "RIMP", dbl},
    {"REGAUI", "RIMPC", dbl},
    {"REGAUI", "OPNUM", varchar(255)},
    {"REGAUI", "RDTV", varchar(10)},
    {"REGAUI", "RDTIV", varchar(10)},
}};

}  // namespace

std::optional<ColumnType> declaredType(std::string_view table, std::string_view column)
{
    if (detail::schemaSpelling(table).empty() || detail::schemaSpelling(column).empty())
        return std::nullopt;
    for (const Declared &d : kDeclared)
        if (detail::sameName(d.table, table) && detail::sameName(d.column, column))
            return d.type;
    return ColumnType{};
}

long long ColumnType::minimum() const
{
    return kind == SmallInt ? -32768 : kind == Integer ? -2147483648LL : 0;
}

long long ColumnType::maximum() const
{
    return kind == SmallInt ? 32767 : kind == Integer ? 2147483647LL : 0;
}

}  // namespace vel::db
