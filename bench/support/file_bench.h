#pragma once
// What the benchmarks on files share: the folder they keep their files in
// and the program's schema script.
#include "platform/db/schema.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace velbench {

// VEL_BENCH_DIR, or /tmp.
inline std::filesystem::path cartellaBench()
{
    const char *d = std::getenv("VEL_BENCH_DIR");
    return d ? d : "/tmp";
}

// The statements that make the program's tables (data/schema/schema.sql).
inline std::string scriptSchema()
{
    std::ifstream in(vel::db::defaultDataDir() + "/schema/schema.sql");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace velbench
