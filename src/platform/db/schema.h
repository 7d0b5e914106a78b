#pragma once
// Making a new VEL database: the schema of data/schema/ and the reference
// rows of data/seed/, in one transaction.
#include "platform/db/database.h"

#include <string>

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

}  // namespace vel::db
