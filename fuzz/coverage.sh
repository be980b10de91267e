#!/usr/bin/env bash
# Line coverage of a corpus: builds the fuzz targets once more with clang's source-based coverage
# (-fprofile-instr-generate -fcoverage-mapping), runs TARGET once over every input of the
# corpora (-runs=0), and prints llvm-cov's report per source file of the two cores.
#
#   bash fuzz/coverage.sh fuzz_assembler fuzz/corpus-fuzz_assembler
#   Z8_COV_BUILD=/tmp/cov bash fuzz/coverage.sh fuzz_monitor /tmp/corpus-monitor
#
# Needs llvm-profdata and llvm-cov of clang's version (Debian: the package llvm-14).
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: coverage.sh TARGET CORPUS..." >&2; exit 2; }
target=$1
shift
root=$(cd "$(dirname "$0")/.." && pwd)
build=${Z8_COV_BUILD:-$root/build-fuzz-cov}
profdata=$(command -v llvm-profdata-14 || command -v llvm-profdata)
cov=$(command -v llvm-cov-14 || command -v llvm-cov)

flags="-fprofile-instr-generate -fcoverage-mapping"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZ8_FUZZ=ON -DZ8_TESTS=OFF -DZ8_BENCH=OFF -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" >/dev/null
cmake --build "$build" -j8 --target "$target" >/dev/null

profiles=$build/profiles-$target
rm -rf "$profiles"
mkdir -p "$profiles"
corpora=()
for corpus in "$@"; do corpora+=("$(cd "$corpus" && pwd)"); done
LLVM_PROFILE_FILE="$profiles/%p.profraw" "$build/bin/$target" -runs=0 -timeout=30 \
    -rss_limit_mb=2048 "${corpora[@]}" >"$profiles/run.log" 2>&1
"$profdata" merge -sparse "$profiles"/*.profraw -o "$profiles/merged.profdata"
"$cov" report "$build/bin/$target" -instr-profile="$profiles/merged.profdata" \
    "$root/z8asm" "$root/z8dis"
