#!/usr/bin/env bash
# Time and peak memory of each row of the hostile-input tables (z8asm's and z8dis's), each row in
# a process of its own: the test executable of a Release build, filtered to the one row, so
# that the figure covers making the row's input as well as the run. Prints one line per row and
# marks a row that takes a second or more, or 64 MB or more.
#
#   bash bench/hostile_bench.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${Z8_BENCH_BUILD:-$root/build-bench-hostile}
command -v /usr/bin/time >/dev/null || { echo "hostile_bench.sh: /usr/bin/time is missing" >&2; exit 1; }

echo "building the Release tests in $build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZ8_TESTS=ON -DZ8_BENCH=OFF >/dev/null
cmake --build "$build" -j8 --target z8asm_tests z8dis_tests >/dev/null

over=0
printf '%-10s %-48s %8s %8s %s\n' table row seconds MB ""
for suite in z8asm z8dis; do
    binary=$build/bin/${suite}_tests
    # "Prefix/Hostile." then "  Case/Name": one row per name.
    rows=$("$binary" --gtest_list_tests --gtest_filter='*Hostile*' |
        awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }')
    for row in $rows; do
        figures=$( { /usr/bin/time -f '%e %M' "$binary" --gtest_filter="$row" >/dev/null; } 2>&1 |
            tail -n 1)
        read -r seconds kilobytes <<<"$figures"
        megabytes=$(awk -v k="$kilobytes" 'BEGIN { printf "%.1f", k / 1024 }')
        mark=""
        if awk -v s="$seconds" -v k="$kilobytes" 'BEGIN { exit !(s >= 1 || k >= 65536) }'; then
            mark="OVER"
            over=1
        fi
        printf '%-10s %-48s %8s %8s %s\n' "${row%%/*}" "${row##*/}" "$seconds" "$megabytes" "$mark"
    done
done
exit "$over"
