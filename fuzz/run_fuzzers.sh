#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour sanitizers on) and runs
# each for SECONDS, all at once; fails when any target reports a crash, hang, leak or growth.
#
#   bash fuzz/run_fuzzers.sh 60               every target for a minute
#   bash fuzz/run_fuzzers.sh 3600 fuzz_monitor   one target for an hour
#
# The corpora grow in fuzz/corpus-<target>/ and findings land in fuzz/artifacts/; a finding is
# replayed with: build-fuzz/bin/<target> fuzz/artifacts/<target>-crash-...
# fuzz/coverage.sh gives the line coverage per source file that a corpus reaches.
set -euo pipefail

seconds=${1:-60}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
build=${Z8_FUZZ_BUILD:-$root/build-fuzz}
artifacts=$root/fuzz/artifacts
all_targets=(fuzz_assembler fuzz_structure fuzz_command_line fuzz_differential fuzz_hex_loaders
             fuzz_basic_loader fuzz_monitor)
if [ $# -gt 0 ]; then targets=("$@"); else targets=("${all_targets[@]}"); fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZ8_FUZZ=ON -DZ8_TESTS=OFF -DZ8_BENCH=OFF >/dev/null
cmake --build "$build" -j8 --target "${all_targets[@]}" z8asm >/dev/null

# Seeds: the bundled examples, every test fixture, the examples assembled in both hex formats,
# and the hand-made inputs in fuzz/seeds/. They are rebuilt on every run.
seeds=$build/seeds
rm -rf "$seeds"
for target in "${all_targets[@]}"; do mkdir -p "$seeds/$target"; done
mkdir -p "$artifacts"
add_seeds() {  # add_seeds TARGET FILES...
    local target=$1 file sum
    shift
    for file in "$@"; do
        case $file in *.cpp | *.hpp | *.txt.cmake) continue ;; esac
        [ -f "$file" ] && [ "$(stat -c %s "$file")" -le 65536 ] || continue
        sum=$(sha1sum "$file" | cut -c1-16)
        cp "$file" "$seeds/$target/$sum"
    done
}
shopt -s nullglob globstar
add_seeds fuzz_assembler "$root"/examples/*.asm "$root"/tests/z8asm/**/* \
    "$root"/fuzz/seeds/fuzz_assembler/*
add_seeds fuzz_hex_loaders "$root"/tests/z8dis/**/* "$root"/fuzz/seeds/fuzz_hex_loaders/*
add_seeds fuzz_basic_loader "$root"/fuzz/seeds/fuzz_basic_loader/*
add_seeds fuzz_monitor "$root"/tests/z8dis/**/* "$root"/fuzz/seeds/fuzz_monitor/*
# BASIC seeds carry their load address in two leading bytes.
for file in "$root"/tests/z8dis/**/*.bas "$root"/tests/z8dis/**/*.txt; do
    [ -f "$file" ] || continue
    sum=$(sha1sum "$file" | cut -c1-16)
    { printf '\x10\x20'; cat "$file"; } >"$seeds/fuzz_basic_loader/$sum"
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Generated programs in both syntaxes, from the benchmark's generator.
c++ -std=c++17 -O1 -I"$root/bench" "$root/bench/gen_programs.cpp" -o "$scratch/gen"
for seed in 1 2 3; do
    "$scratch/gen" --lines 300 --seed "$seed" --z8 "$scratch/native.asm" --zilog "$scratch/zilog.asm"
    add_seeds fuzz_assembler "$scratch/native.asm" "$scratch/zilog.asm"
done
# The command line: options over the examples, each followed by its source.
options=("-m -l -s" "-i --syntax=native" "-z --cpu=z86c" "-b -y -M" "-o out/p.hex -b --fill=00"
         "-D DEBUG -D N=5 -I lib -M" "-w --werror -y" "--syntax=zilog -s" "-l -o lib/x.hex")
for example in "$root"/examples/*.asm; do
    for k in "${!options[@]}"; do
        { echo "prog ${options[$k]}"; echo "==file=="; cat "$example"
          printf '\n==file==\nN\tEQU\t3\n==file==\n\x01\x02\x03'; } >"$scratch/cl"
        add_seeds fuzz_command_line "$scratch/cl"
    done
done
# Projects of files: the example project, each file after a line "==file==", and every source
# of the assembler's seeds as a main file alone.
add_seeds fuzz_structure "$root"/fuzz/seeds/fuzz_structure/* "$seeds"/fuzz_assembler/*
if [ -f "$root/examples/project/lights.asm" ]; then
    { cat "$root/examples/project/lights.asm"; echo "==file=="
      cat "$root/examples/project/board.inc"; } >"$scratch/project"
    add_seeds fuzz_structure "$scratch/project"
fi
# The symbol files z8asm writes (-y), loaded beside the program they name.
for symbols in "$root"/examples/project/expected/*.sym; do
    [ -f "$symbols" ] || continue
    hex=${symbols%.sym}.hex
    { printf 'rm f2\nls f1\nu c\nsx zilog\nu c\nse 0 ffff 8b\nlc\nls f1\nx\n==file==\n'
      cat "$symbols"; printf '==file==\n'; cat "$hex"; } >"$scratch/symbols"
    add_seeds fuzz_monitor "$scratch/symbols"
done
# The differential target reads a seed, a line count, a label spacing, a size and a format.
for k in 0 1 2 3 4 5 6 7; do
    echo "$k" | sha256sum | head -c 14 >"$seeds/fuzz_differential/seed$k"
done
for example in "$root"/examples/*.asm; do
    name=$(basename "$example" .asm)
    cp "$example" "$scratch/$name.asm"
    for format in m i; do
        if "$build/bin/z8asm" "$scratch/$name" "-$format" >/dev/null 2>&1; then
            cp "$scratch/$name.hex" "$seeds/fuzz_hex_loaders/$name.$format"
            command=rm
            [ "$format" = i ] && command=ri
            printf '%s f1\nu\nu\nd\nwb f2 0 ff\nrb f2 100\nd 100\nx\n==file==\n' "$command" \
                >"$seeds/fuzz_monitor/$name.$format"
            cat "$scratch/$name.hex" >>"$seeds/fuzz_monitor/$name.$format"
        fi
    done
done

# Per target: an input of at most max_len bytes that takes longer than the timeout, or more
# memory than the limit, is a finding of its own. AddressSanitizer holds up to 256 MB of freed
# memory back by default, so that over an hour of expansions of megabytes the process's size
# creeps to the limit with no input at fault (a whole corpus ended at 859 MB, 165 MB with 16 MB
# held back): a smaller quarantine leaves the limit to measure what the inputs keep.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=32}
declare -A max_len=([fuzz_assembler]=16384 [fuzz_structure]=16384 [fuzz_command_line]=16384 [fuzz_differential]=64
                    [fuzz_hex_loaders]=65536 [fuzz_basic_loader]=16384 [fuzz_monitor]=16384)
pids=()
for target in "${targets[@]}"; do
    corpus=$root/fuzz/corpus-$target
    mkdir -p "$corpus"
    dict=()
    [ -f "$root/fuzz/$target.dict" ] && dict=(-dict="$root/fuzz/$target.dict")
    "$build/bin/$target" "$corpus" "$seeds/$target" "${dict[@]}" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
        -max_len="${max_len[$target]}" -print_final_stats=1 \
        -artifact_prefix="$artifacts/$target-" >"$build/$target.log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    if wait "${pids[$i]}"; then
        status=ok
    else
        status=FAILED
        failed=1
    fi
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$target.log" |
        grep -o '[0-9]*$' || echo '?')
    coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$build/$target.log" | tail -n 1 || true)
    echo "$target: $status, $runs executions, ${coverage:-no coverage line}"
    if [ "$status" = FAILED ]; then
        tail -n 60 "$build/$target.log"
    fi
done
exit "$failed"
