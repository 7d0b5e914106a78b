#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
BUILD=${VEL_TEST_BUILD:-build}
# Optimised without debug information: the suite builds about a third faster.
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp}
# Everything scripts/deps.sh installs is here: a test that finds a tool, a
# package's file or the PostgreSQL server missing fails and names it instead
# of skipping (tests/support/installati.h).
export VEL_TEST_INSTALLATI=1
./scripts/with-postgres.sh ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)" "$@"
