#!/usr/bin/env bash
# The simulator's loop program beside the same loop in the 8051 simulator s51 (sdcc-ucsim), in
# one run: instructions per second of each and their ratio. Figures only: it judges nothing.
#
#   bash bench/sim_bench.sh            five rounds of each
#   Z8_SIM_ROUNDS=10 bash bench/sim_bench.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${Z8_BENCH_BUILD:-$root/build-bench}
rounds=${Z8_SIM_ROUNDS:-5}

echo "building Release z8sim_bench in $build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZ8_TESTS=OFF -DZ8_BENCH=ON >/dev/null
cmake --build "$build" -j8 --target z8sim_bench >/dev/null

z8_output=$("$build/bin/z8sim_bench" "$rounds")
echo "$z8_output"
z8_rate=$(awk '$1 == "loop" { print $6; exit }' <<<"$z8_output")

command -v s51 >/dev/null || { echo "s51 is missing (Debian: sdcc-ucsim): no comparison"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The same loop for the 8051: mov r1,#128; 1: mov r2,#0; 2: mov r3,#128; 3: inc r4;
# djnz r3,3; djnz r2,2; djnz r1,1; sjmp $ -- a breakpoint on the sjmp ends the run.
printf ':0F00000079807A007B800CDBFDDAF9D9F580FE80\n:00000001FF\n' >"$work/loop51.ihx"
instructions=8454401
best=0
for _ in $(seq "$rounds"); do
    start=$(date +%s%N)
    printf 'break 0x000d\nrun\nquit\n' | s51 -t 8051 "$work/loop51.ihx" >"$work/s51.out" 2>&1
    elapsed=$(($(date +%s%N) - start))
    grep -q 'Simulated' "$work/s51.out" || { echo "s51 did not run the loop" >&2; exit 1; }
    if [ "$best" -eq 0 ] || [ "$elapsed" -lt "$best" ]; then best=$elapsed; fi
done
awk -v n="$instructions" -v ns="$best" -v z8="$z8_rate" 'BEGIN {
    s51 = n / (ns / 1e9) / 1e6
    printf "%-28s %10d instr %8.4f s %8.1f M instr/s\n", "s51, the same loop", n, ns / 1e9, s51
    printf "simulator / s51: %.1fx\n", z8 / s51
}'
