#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs every target
# found there for a bounded time, then prints the executions and findings of
# each.
#
#   scripts/fuzz.sh                 # 60 s per target
#   FUZZ_SECONDS=10 scripts/fuzz.sh # shorter runs
#   scripts/fuzz.sh fuzz_inflate    # only the named targets
#
# Seeds come from fuzz/<area>/corpus/<target>/ (or fuzz/<area>/corpus/); the
# inputs a run adds go to build-fuzz/corpus/<target>/, never into the source
# tree. Crashes, leaks and timeouts are written as
# build-fuzz/findings/<target>-crash-*, -leak-*, -timeout-*.
# Environment: FUZZ_SECONDS (per target, default 60), FUZZ_JOBS (build jobs,
# default 4), FUZZ_BUILD_DIR (default <repo>/build-fuzz).
set -u -o pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-4}
# Targets that write files put them in TMPDIR: memory is faster than disk.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" \
    -DVEL_BUILD_FUZZ=ON -DVEL_BUILD_TESTS=OFF -DVEL_BUILD_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || { echo "fuzz.sh: configure failed" >&2; exit 1; }

# The targets: every executable that vel_add_fuzzer defines under fuzz/
# (CMake keeps a CMakeFiles/<target>.dir for each), or those named.
mapfile -t names < <(find "$build/fuzz" -mindepth 3 -maxdepth 3 -type d -path '*/CMakeFiles/*.dir' |
                     sed -E 's|.*/CMakeFiles/(.*)\.dir$|\1|' | grep -v '_autogen$' | sort -u)
if [ $# -gt 0 ]; then
    wanted=()
    for want in "$@"; do
        for name in "${names[@]}"; do
            [ "$want" = "$name" ] && wanted+=("$name")
        done
    done
    names=("${wanted[@]}")
fi
if [ ${#names[@]} -eq 0 ]; then
    echo "fuzz.sh: no fuzz targets found" >&2
    exit 1
fi
# Each target is built on its own, so that one that does not build does not
# keep the others from running.
mkdir -p "$build/logs"
status=0
summary=""
targets=()
for name in "${names[@]}"; do
    if ! cmake --build "$build" -j "$jobs" --target "$name" >"$build/logs/$name.build.log" 2>&1; then
        echo "== $name: build failed, see $build/logs/$name.build.log"
        summary+="$name: not built"$'\n'
        status=1
        continue
    fi
    path=$(cd "$build" && find fuzz -type f -executable -name "$name" -not -path '*/CMakeFiles/*' | head -1)
    [ -n "$path" ] && targets+=("$path")
done

mkdir -p "$build/findings"
for path in "${targets[@]}"; do
    name=$(basename "$path")
    area=$(basename "$(dirname "$path")")
    work="$build/corpus/$name"
    mkdir -p "$work"
    seeds=()
    if [ -d "$root/fuzz/$area/corpus/$name" ]; then
        seeds+=("$root/fuzz/$area/corpus/$name")
    elif [ -d "$root/fuzz/$area/corpus" ]; then
        seeds+=("$root/fuzz/$area/corpus")
    fi
    log="$build/logs/$name.log"
    echo "== $name: ${seconds}s"
    before=$(find "$build/findings" -name "$name-*" | wc -l)
    "$build/$path" "$work" "${seeds[@]}" \
        -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/findings/$name-" >"$log" 2>&1
    rc=$?
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')
    after=$(find "$build/findings" -name "$name-*" | wc -l)
    found=$((after - before))
    line="$name: ${execs:-0} executions, $found findings (exit $rc)"
    echo "   $line"
    if [ "$rc" -ne 0 ] || [ "$found" -ne 0 ]; then
        status=1
        grep -m 5 -E 'ERROR|SUMMARY|Test unit written' "$log" | sed 's/^/   /'
    fi
    summary+="$line"$'\n'
done

echo
echo "Summary:"
printf '%s' "$summary"
exit $status
