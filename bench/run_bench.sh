#!/usr/bin/env bash
# Times a Release z8asm and z8dis on generated programs, beside GNU as and cat in the same run,
# and prints seconds, lines per second and peak memory. Figures only: it judges nothing.
#
#   bash bench/run_bench.sh            the whole run (a few minutes)
#   Z8_BENCH_SIZES="10000" bash bench/run_bench.sh    a quick look
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${Z8_BENCH_BUILD:-$root/build-bench}
data=${Z8_BENCH_DATA:-$build/bench-data}
sizes=${Z8_BENCH_SIZES:-"10000 100000 1000000"}
dense_sizes=${Z8_BENCH_DENSE_SIZES:-"10000 1000000"}
# The firmware-shaped program expands some five lines per line: at this size its expansions stay
# below what z8asm expands in one pass (16 MiB of text).
firmware_lines=${Z8_BENCH_FIRMWARE_LINES:-200000}

for tool in cmake as /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "run_bench.sh: $tool is missing" >&2; exit 1; }
done

echo "building Release z8asm (profile-guided), z8dis and the generator in $build"
bash "$root/scripts/release_build.sh" "$build" >/dev/null
z8asm=$build/bin/z8asm
z8dis=$build/bin/z8dis
gen=$build/bin/z8bench_gen
mkdir -p "$data"

# fresh FILE: the generated program exists and is newer than the generator that wrote it.
fresh() { [ -f "$1" ] && [ "$1" -nt "$gen" ]; }

# best_time CMD...: the fastest of several runs, in seconds, so that start-up noise and a busy
# neighbour count as little as possible: at least five runs and three seconds, at most twenty.
best_time() {
    local best=0 runs=0 total=0 start end elapsed
    while :; do
        start=$(date +%s%N)
        "$@" || { echo "run_bench.sh: failed: $*" >&2; return 1; }
        end=$(date +%s%N)
        elapsed=$((end - start))
        if [ "$runs" -eq 0 ] || [ "$elapsed" -lt "$best" ]; then best=$elapsed; fi
        runs=$((runs + 1))
        total=$((total + elapsed))
        if [ "$runs" -ge 5 ] && { [ "$total" -ge 3000000000 ] || [ "$runs" -ge 20 ]; }; then
            break
        fi
    done
    awk -v ns="$best" 'BEGIN { printf "%.4f", ns / 1e9 }'
}

# best_alternating ROUNDS -- CMD1... -- CMD2...: the fastest run of each of two commands, in
# seconds, run one after the other ROUNDS times, so that a busy spell of the machine weighs on
# both alike. Prints "SECONDS1 SECONDS2".
best_alternating() {
    local rounds=$1 first=() second=() best1=0 best2=0 round start elapsed
    shift 2
    while [ "$1" != -- ]; do first+=("$1"); shift; done
    shift
    second=("$@")
    for round in $(seq "$rounds"); do
        start=$(date +%s%N)
        "${first[@]}" || { echo "run_bench.sh: failed: ${first[*]}" >&2; return 1; }
        elapsed=$(($(date +%s%N) - start))
        if [ "$round" -eq 1 ] || [ "$elapsed" -lt "$best1" ]; then best1=$elapsed; fi
        start=$(date +%s%N)
        "${second[@]}" || { echo "run_bench.sh: failed: ${second[*]}" >&2; return 1; }
        elapsed=$(($(date +%s%N) - start))
        if [ "$round" -eq 1 ] || [ "$elapsed" -lt "$best2" ]; then best2=$elapsed; fi
    done
    awk -v a="$best1" -v b="$best2" 'BEGIN { printf "%.4f %.4f\n", a / 1e9, b / 1e9 }'
}

# peak_mb CMD...: maximum resident set size of one run, in MB.
peak_mb() {
    /usr/bin/time -f '%M' -o "$data/time.txt" "$@" >/dev/null 2>&1
    awk '{ kb = $1 } END { printf "%.1f", kb / 1024 }' "$data/time.txt"
}

printf '\n%-44s %9s %9s %12s %8s %12s\n' case lines seconds lines/s peak_MB output_bytes
row() {  # row NAME LINES SECONDS PEAK OUTPUT_FILE
    local bytes=-
    [ -n "${5:-}" ] && [ -f "$5" ] && bytes=$(stat -c %s "$5")
    awk -v n="$1" -v l="$2" -v s="$3" -v m="$4" -v b="$bytes" 'BEGIN {
        rate = (s > 0 && l != "-") ? sprintf("%.3g", l / s) : "-"
        printf "%-44s %9s %9s %12s %8s %12s\n", n, l, s, rate, m, b }'
}
declare -A secs

# assemble NAME BASE OPTIONS...: stdout (the listing, if any) goes to a file, as a makefile would,
# and so do the warnings (the generated programs' ORG goes back on purpose).
assemble() {
    "$z8asm" "$@" >"$data/stdout.txt" 2>"$data/stderr.txt"
}

for n in $sizes; do
    base=$data/prog$n
    fresh "$base.asm" && fresh "$data/zilog$n.asm" ||
        "$gen" --lines "$n" --z8 "$base.asm" --x86 "$base.s" --zilog "$data/zilog$n.asm"
    for fmt in m i z; do
        for listing in "" l; do
            opts=(-"$fmt")
            [ -n "$listing" ] && opts+=(-l)
            name="z8asm ${opts[*]}"
            t=$(best_time assemble "$base" "${opts[@]}")
            m=$(peak_mb "$z8asm" "$base" "${opts[@]}")
            secs["$name $n"]=$t
            row "$name ($n lines)" "$n" "$t" "$m" "$data/stdout.txt"
            if [ -n "$listing" ]; then
                cp "$data/stdout.txt" "$data/listing$n.txt"
                cp "$base.hex" "$data/prog$n.$fmt.hex"
            fi
        done
    done
    # The Zilog-syntax twin: the same program, the same object file.
    t=$(best_time assemble "$data/zilog$n" --syntax=zilog -m)
    m=$(peak_mb "$z8asm" "$data/zilog$n" --syntax=zilog -m)
    secs["zilog $n"]=$t
    row "z8asm --syntax=zilog -m ($n lines)" "$n" "$t" "$m" "$data/zilog$n.hex"
    t=$(best_time as --64 -o "$base.o" "$base.s")
    m=$(peak_mb as --64 -o "$base.o" "$base.s")
    secs["as $n"]=$t
    row "GNU as, x86-64 ($n lines)" "$n" "$t" "$m" "$base.o"
    t=$(best_time sh -c 'cat "$1" "$1" >/dev/null' sh "$base.asm")
    secs["cat $n"]=$t
    row "cat source twice ($n lines)" "$n" "$t" - ""
    bytes=$(stat -c %s "$data/listing$n.txt")
    t=$(best_time sh -c 'head -c "$1" /dev/zero >"$2"' sh "$bytes" "$data/zero.txt")
    secs["write $n"]=$t
    row "write listing-sized file ($n)" - "$t" - "$data/zero.txt"
    t=$(best_time sh -c 'cat "$1" >"$2"' sh "$data/listing$n.txt" "$data/copy.txt")
    secs["copy $n"]=$t
    row "cat listing to file ($n)" - "$t" - "$data/copy.txt"
done

for n in $dense_sizes; do
    base=$data/labels$n
    fresh "$base.asm" || "$gen" --lines "$n" --label-every 1 --z8 "$base.asm" --x86 "$base.s"
    t=$(best_time assemble "$base" -m)
    m=$(peak_mb "$z8asm" "$base" -m)
    secs["labels $n"]=$t
    row "z8asm -m, a label on every line ($n)" "$n" "$t" "$m" "$base.hex"
    t=$(best_time as --64 -o "$base.o" "$base.s")
    row "GNU as, a label on every line ($n)" "$n" "$t" - "$base.o"
done

# z8dis: a full 64 KiB image that z8asm wrote, loaded and listed whole.
image=$data/image
fresh "$image.asm" || "$gen" --image-bytes 65536 --z8 "$image.asm"
"$z8asm" "$image" -m >/dev/null && cp "$image.hex" "$data/image.srec"
"$z8asm" "$image" -i >/dev/null && cp "$image.hex" "$data/image.ihex"
{ echo "rm $data/image.srec"; echo "x"; } >"$data/load-srec.txt"
{ echo "ri $data/image.ihex"; echo "x"; } >"$data/load-ihex.txt"
for kind in srec ihex; do
    cmd=rm
    [ "$kind" = ihex ] && cmd=ri
    { echo "$cmd $data/image.$kind"; echo "u 0"; for _ in $(seq 3299); do echo u; done; echo x; } \
        >"$data/list-$kind.txt"
done
echo x >"$data/start.txt"
monitor() { "$z8dis" <"$1" >"$data/monitor.txt"; }
for session in start load-srec load-ihex list-srec list-ihex; do
    t=$(best_time monitor "$data/$session.txt")
    m=$(peak_mb sh -c '"$1" <"$2"' sh "$z8dis" "$data/$session.txt")
    row "z8dis $session" - "$t" "$m" "$data/monitor.txt"
done

# Hostile input: 1 MB of each, so that its time is the time per megabyte; the long lines stay
# just under the longest line z8asm reads (1 MiB).
hostile=$data/hostile
mkdir -p "$hostile"
awk 'BEGIN { printf "\tNOP\t;"; for (i = 0; i < 1048576 - 64; i++) printf "x"; printf "\n" }' \
    >"$hostile/longline.asm"
awk 'BEGIN { printf "\tDB\t'"'"'"; for (i = 0; i < 1048576 - 64; i++) printf "A"; printf "\n" }' \
    >"$hostile/longdb.asm"
awk 'BEGIN { for (i = 0; i < 1048576 / 16; i++) printf "Q%09d:\tNOP\n", i }' >"$hostile/labels.asm"
for src in longline longdb labels; do
    t=$(best_time assemble "$hostile/$src" -l -s)
    m=$(peak_mb "$z8asm" "$hostile/$src" -l -s)
    row "z8asm -l -s, 1 MB $src" - "$t" "$m" "$data/stdout.txt"
done
awk 'BEGIN { printf "rb "; for (i = 0; i < 1048576; i++) printf "n"; printf "\nx\n" }' \
    >"$hostile/longname.txt"
awk 'BEGIN { for (i = 0; i < 1048576 / 2; i++) print "u"; print "x" }' >"$hostile/u-flood.txt"
awk 'BEGIN { for (i = 0; i < 1048576 / 2; i++) print "d"; print "x" }' >"$hostile/d-flood.txt"
awk 'BEGIN { print "a 0"; for (i = 0; i < 1048576 / 3; i++) print "5a"; print "."; print "x" }' \
    >"$hostile/alter.txt"
awk 'BEGIN { for (i = 0; i < 1048576 / 44; i++) print ":20000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00" }' \
    >"$hostile/big.ihex"
awk 'BEGIN { for (i = 0; i < 1048576 / 16; i++) printf "%d PRINT I\n", i % 65000 }' >"$hostile/big.bas"
{ echo "ri $hostile/big.ihex"; echo "bf $hostile/big.bas 0"; echo x; } >"$hostile/loads.txt"
# A hostile session may fail a command on purpose (a file name of 1 MB): status 1 is expected.
hostile_monitor() { "$z8dis" <"$1" >"$data/monitor.txt" || [ $? -eq 1 ]; }
for session in longname u-flood d-flood alter loads; do
    t=$(best_time hostile_monitor "$hostile/$session.txt")
    m=$(peak_mb sh -c '"$1" <"$2"' sh "$z8dis" "$hostile/$session.txt")
    row "z8dis, 1 MB session $session" - "$t" "$m" "$data/monitor.txt"
done

# The headline comparison once more, the two assemblers taking turns.
big=$(echo "$sizes" | tr ' ' '\n' | sort -n | tail -n 1)
read -r alt_as alt_z8 < <(best_alternating 20 -- as --64 -o "$data/prog$big.o" "$data/prog$big.s" \
    -- assemble "$data/prog$big" -m)
row "GNU as, x86-64, taking turns ($big lines)" "$big" "$alt_as" - ""
row "z8asm -m, taking turns ($big lines)" "$big" "$alt_z8" - ""
read -r alt_as_z alt_zilog < <(best_alternating 20 -- as --64 -o "$data/prog$big.o" \
    "$data/prog$big.s" -- assemble "$data/zilog$big" --syntax=zilog -m)
row "GNU as, x86-64, turns with the Zilog twin" "$big" "$alt_as_z" - ""
row "z8asm --syntax=zilog -m, taking turns ($big)" "$big" "$alt_zilog" - ""
# A program that includes a header of macros and calls them on a fifth of its lines, beside its
# GNU as twin (.include and .macro), taking turns.
fresh "$data/macros$big.asm" ||
    "$gen" --lines "$big" --macros yes --z8 "$data/macros$big.asm" --x86 "$data/macros$big.s"
# GNU as looks for an .include in the current folder and the -I ones, z8asm beside the source.
read -r alt_as_m alt_macros < <(best_alternating 20 -- as --64 -I "$data" -o "$data/macros$big.o" \
    "$data/macros$big.s" -- assemble "$data/macros$big" -m)
row "GNU as, x86-64, macros and an include ($big)" "$big" "$alt_as_m" - ""
m=$(peak_mb "$z8asm" "$data/macros$big" -m)
row "z8asm -m, macros and an include, turns ($big)" "$big" "$alt_macros" "$m" ""
# Shaped like macro-heavy firmware: nearly every line a call of a macro that calls another, and
# a small file included on one line in twenty; beside its GNU as twin, taking turns.
fw=$data/firmware$firmware_lines
fresh "$fw.asm" ||
    "$gen" --lines "$firmware_lines" --firmware yes --z8 "$fw.asm" --x86 "$fw.s"
read -r alt_as_f alt_firmware < <(best_alternating 20 -- as --64 -I "$data" -o "$fw.o" "$fw.s" \
    -- assemble "$fw" -m)
row "GNU as, x86-64, firmware-shaped ($firmware_lines)" "$firmware_lines" "$alt_as_f" - ""
m=$(peak_mb "$z8asm" "$fw" -m)
row "z8asm -m, firmware-shaped, turns ($firmware_lines)" "$firmware_lines" "$alt_firmware" "$m" \
    "$fw.hex"
# And the listing's cost, with and without it taking turns.
read -r alt_plain alt_listed < <(best_alternating 20 -- assemble "$data/prog$big" -m \
    -- assemble "$data/prog$big" -m -l)
row "z8asm -m, turns with -m -l ($big lines)" "$big" "$alt_plain" - ""
row "z8asm -m -l, turns with -m ($big lines)" "$big" "$alt_listed" - ""

echo
echo "ratios (from the rows above)"
ratio() { awk -v a="$2" -v b="$3" -v n="$1" 'BEGIN { if (b > 0) printf "  %-60s %.2f\n", n, a / b }'; }
small=$(echo "$sizes" | tr ' ' '\n' | sort -n | head -n 1)
ratio "GNU as time / z8asm -m time, $big lines" "${secs[as $big]}" "${secs[z8asm -m $big]}"
ratio "the same, taking turns twenty times" "$alt_as" "$alt_z8"
ratio "GNU as time / z8asm --syntax=zilog -m time, taking turns" "$alt_as_z" "$alt_zilog"
ratio "GNU as time / z8asm -m time, macros and an include, turns" "$alt_as_m" "$alt_macros"
ratio "GNU as time / z8asm -m time, firmware-shaped, turns" "$alt_as_f" "$alt_firmware"
ratio "z8asm -m time / cat source twice, $big lines" "${secs[z8asm -m $big]}" "${secs[cat $big]}"
ratio "z8asm -m time per line, $big / $small lines" \
    "$(awk -v t="${secs[z8asm -m $big]}" -v n="$big" 'BEGIN { print t / n }')" \
    "$(awk -v t="${secs[z8asm -m $small]}" -v n="$small" 'BEGIN { print t / n }')"
dbig=$(echo "$dense_sizes" | tr ' ' '\n' | sort -n | tail -n 1)
dsmall=$(echo "$dense_sizes" | tr ' ' '\n' | sort -n | head -n 1)
ratio "labelled lines, time per line, $dbig / $dsmall" \
    "$(awk -v t="${secs[labels $dbig]}" -v n="$dbig" 'BEGIN { print t / n }')" \
    "$(awk -v t="${secs[labels $dsmall]}" -v n="$dsmall" 'BEGIN { print t / n }')"
extra=$(awk -v a="$alt_listed" -v b="$alt_plain" 'BEGIN { print a - b }')
ratio "listing cost, taking turns, / writing its bytes, $big lines" "$extra" "${secs[write $big]}"
for n in $sizes; do
    extra=$(awk -v a="${secs[z8asm -m -l $n]}" -v b="${secs[z8asm -m $n]}" 'BEGIN { print a - b }')
    ratio "listing cost (-m -l minus -m) / writing its bytes, $n lines" "$extra" \
        "${secs[write $n]}"
done
