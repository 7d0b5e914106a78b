#pragma once
// What a test does when an outside tool, a package's file or the throwaway
// PostgreSQL server it needs is missing.
//
// ./test.sh (which CI runs) installs every tool through scripts/deps.sh and
// starts the server through scripts/with-postgres.sh, and says so by setting
// VEL_TEST_INSTALLATI=1. There a missing tool is a fault of the install step:
// the test fails and names it. Run any other way (ctest by hand, one test
// binary), the test skips.
//
//   if (!fs::exists(file))
//       VEL_MANCA("fonts-urw-base35 (" << file << ")");
//
// Only in functions returning void (a test body, SetUp), like GTEST_SKIP.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace veltest {

// True under ./test.sh, where everything scripts/deps.sh installs is present.
inline bool strumentiInstallati()
{
    const char *v = std::getenv("VEL_TEST_INSTALLATI");
    return v && std::strcmp(v, "1") == 0;
}

} // namespace veltest

// `cosa` names what is missing; it may be a chain of << parts.
#define VEL_MANCA(cosa)                                                                                    \
    do {                                                                                                   \
        if (::veltest::strumentiInstallati())                                                              \
            GTEST_FAIL() << "missing under ./test.sh, which installs it (scripts/deps.sh, "                  \
                            "scripts/with-postgres.sh): "                                                  \
                         << cosa;                                                                          \
        else                                                                                               \
            GTEST_SKIP() << "missing, skipped outside ./test.sh: " << cosa;                                \
    } while (0)

// A case on the PostgreSQL server: without a server named in
// VEL_TEST_PG_CONNSTR (scripts/with-postgres.sh) it fails under ./test.sh
// and skips elsewhere.
#define VEL_RICHIEDI_POSTGRES()                                                                            \
    do {                                                                                                   \
        const char *connessionePg = std::getenv("VEL_TEST_PG_CONNSTR");                                    \
        if (!connessionePg || !*connessionePg)                                                             \
            VEL_MANCA("PostgreSQL: VEL_TEST_PG_CONNSTR not set (scripts/with-postgres.sh)");               \
    } while (0)
