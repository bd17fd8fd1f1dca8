#!/usr/bin/env bash
# Installs what is missing, builds, checks the formatting and runs clang-tidy, and runs every test: the unit and
# window tests, the same records and parser tests under AddressSanitizer and UndefinedBehaviorSanitizer, and a
# bounded run of each fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

scripts/install-deps.sh

echo "== build"
# Line tables are enough for a backtrace or a profile, and full debug information nearly doubles the build of
# the tests.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
    -DESD_WERROR=ON -DESD_TESTS=ON -DESD_BENCH=ON >/dev/null
cmake --build build -j"$jobs"

echo "== formatting and clang-tidy"
scripts/lint.sh build

echo "== tests"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300

echo "== tests under the sanitizers"
# Line tables are all a sanitizer's report needs.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DESD_SANITIZE=ON -DESD_TESTS=ON \
    -DESD_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs" --target esd_sanitized_tests
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 600 -L sanitized

echo "== fuzzing (bounded)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" -DESD_FUZZ=ON -DESD_TESTS=OFF -DESD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target esd_fuzzers
seconds=${ESD_FUZZ_SECONDS:-20}
for fuzzer in build-fuzz/fuzz/fuzz_*; do
    [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue
    name=$(basename "$fuzzer")
    corpus="$root/fuzz/corpus/${name#fuzz_}"
    mkdir -p "$corpus"
    work=$(mktemp -d)
    echo "-- $name for ${seconds}s"
    # Crashers kept from earlier runs are replayed first, then new inputs are searched for.
    "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=8192 -artifact_prefix="$work/" \
        "$work" "$corpus" >"$work/log" 2>&1 || { tail -40 "$work/log"; echo "$name found a crash"; exit 1; }
    rm -rf "$work"
done
echo "fuzz: all fuzzers ran clean"
