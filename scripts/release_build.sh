#!/usr/bin/env bash
# Builds the Release z8asm and z8dis in BUILD_DIR (default build-release), z8asm guided by a
# profile of its own runs: an instrumented z8asm first assembles training sources (the
# examples, the test fixtures' sources and generated programs, in both syntaxes, with and
# without macros, listed and not), then z8asm is built again from that profile. The generated
# programs are small and of another seed than the benchmark's, so that the profile follows what
# assembling does, not one input.
#
#   bash scripts/release_build.sh [BUILD_DIR]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(mkdir -p "${1:-$root/build-release}" && cd "${1:-$root/build-release}" && pwd)
train=$build/training
common=(-S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZ8_TESTS=OFF -DZ8_BENCH=ON)

cmake "${common[@]}" -DZ8_PROFILE=generate >/dev/null
rm -rf "$build/profile" "$train"
cmake --build "$build" -j"$(nproc)" --target z8asm z8bench_gen >/dev/null
mkdir -p "$train"
gen=$build/bin/z8bench_gen
z8asm=$build/bin/z8asm
"$gen" --lines 20000 --seed 7 --z8 "$train/native.asm" --zilog "$train/zilog.asm"
"$gen" --lines 20000 --seed 7 --macros yes --z8 "$train/macros.asm"
cp "$root"/examples/*.asm "$train/"
for source in "$train"/*.asm; do
    name=${source%.asm}
    case $name in
        */zilog) syntax=--syntax=zilog ;;
        *) syntax= ;;
    esac
    "$z8asm" "$name" $syntax >/dev/null 2>&1 || true
    "$z8asm" "$name" $syntax -l -s -i >/dev/null 2>&1 || true
done
# The test fixtures' sources, in both syntaxes: small programs of other habits, errors too.
mkdir -p "$train/fixtures"
n=0
for source in "$root"/tests/z8asm/golden/*/files/*.asm "$root"/examples/project/*.asm; do
    [ -f "$source" ] || continue
    n=$((n + 1))
    cp "$source" "$train/fixtures/f$n.asm"
    cp "$(dirname "$source")"/*.inc "$train/fixtures/" 2>/dev/null || true
    for syntax in --syntax=native --syntax=zilog; do
        "$z8asm" "$train/fixtures/f$n" $syntax -l >/dev/null 2>&1 || true
    done
done

cmake "${common[@]}" -DZ8_PROFILE=use >/dev/null
cmake --build "$build" -j"$(nproc)" --target z8asm z8dis z8bench_gen >/dev/null
echo "release_build.sh: $build/bin/z8asm and $build/bin/z8dis"
