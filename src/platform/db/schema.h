#pragma once
// Making a new VEL database: the schema of data/schema/ and the reference
// rows of data/seed/, in one transaction.
#include "platform/db/database.h"

#include <optional>
#include <string>
#include <string_view>

namespace vel::db {

enum class SchemaVersion {
    Current,         // what a new database gets (with the four "REL" markers)
    BeforeUpgrades,  // the older schema, for tests of the start-up upgrades (SQLite only)
};

// The data folder of the source tree (compiled in), holding schema/ and seed/.
std::string defaultDataDir();

// Creates every table and loads the reference rows. Refuses a database that
// already holds any of VEL's tables. Everything happens in one transaction:
// on failure nothing is left behind and DbError is thrown.
void createDatabase(Connection &c, const std::string &dataDir = defaultDataDir(),
                    SchemaVersion version = SchemaVersion::Current);

// A column's type as the current schema declares it, the same for every
// engine: what a server built from data/schema/schema.sql refuses is what
// a check before writing must refuse on SQLite too.
struct ColumnType {
    enum Kind { Text, SmallInt, Integer, Double };
    Kind kind = Text;
    int maxChars = 0;  // Text: VARCHAR(n) holds n characters; 0 is unbounded

    // The range of an integer kind (0, 0 for the others).
    long long minimum() const;
    long long maximum() const;
    bool operator==(const ColumnType &) const = default;
};

// The declared type of a column of the schema's tables (names in any case);
// nothing for a table or column the schema does not know.
std::optional<ColumnType> declaredType(std::string_view table, std::string_view column);

}  // namespace vel::db
