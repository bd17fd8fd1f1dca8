#!/usr/bin/env bash
# Checks the formatting of every source file against .clang-format, that the station's window files include one
# another in no circle, and runs clang-tidy's checks of .clang-tidy over the program's sources; any failing fails
# the run. Needs the build's compile commands.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
echo "-- formatting (${#sources[@]} files)"
if ! clang-format --dry-run --Werror "${sources[@]}" 2>/tmp/esd-format.$$; then
    grep -E '^[^ ].*: (error|warning):' /tmp/esd-format.$$ | cut -d: -f1 | sort -u | sed 's/^/  not formatted: /'
    rm -f /tmp/esd-format.$$
    echo "formatting: run clang-format -i on the files above"
    exit 1
fi
rm -f /tmp/esd-format.$$
echo "-- include circles among the station's windows"
python3 scripts/include-circles.py
mapfile -t units < <(git ls-files 'src/*.cpp')
echo "-- clang-tidy (${#units[@]} files)"
printf '%s\n' "${units[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2>/dev/null \
    >/tmp/esd-tidy.$$ || { grep -E 'error:' -A3 /tmp/esd-tidy.$$ | head -80; rm -f /tmp/esd-tidy.$$; echo "clang-tidy found faults"; exit 1; }
rm -f /tmp/esd-tidy.$$
echo "lint: formatting and clang-tidy clean"
