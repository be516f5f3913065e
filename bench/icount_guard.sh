#!/bin/sh
# CI's guard on the module's speed, in instructions per command (game-like
# records, loop and call included, as bench/icount.sh counts them), which are
# exact and cannot drift with the machine's load as times do. It fails when
#  - a command's count at GCC -O2 exceeds its count at GCC -O3 by more than
#    the bound (the speed hosts get, who build -O2), or
#  - a command's count at GCC -O3 exceeds the committed baseline
#    (bench/icount_baseline.txt) by more than the margin (a change that makes
#    the module slower shows here before anyone times it).
#   bench/icount_guard.sh [--build] [--update-baseline] [O3_BUILD O2_BUILD]
#                                       (default build/icount-o3 build/icount-o2)
# With --build it first configures and builds gte_icount in both, from the
# bench and bench-gcc-o2 presets. With --update-baseline it writes the -O3
# counts it measured into the baseline instead of checking them against it:
# commit that with the change that made the module faster (or, said why in the
# commit, slower).
#
# The bound, 1.15: with every step written out the two counts differ by the
# benchmark loop's own instructions (it is compiled -O2 too), 3 a command,
# which is 1.08 times the cheapest command's count (AVSZ3, 36 and 39); a
# three-component step left as a loop makes the -O2 code 1.4 to 2.2 times as
# long (every lighting and colour command, RTPS, RTPT, MVMVA, SQR, GPF, GPL
# before they were written out). The margin, 1.05: the counts are exact for a
# given compiler (GCC 12 here), so anything past it is a change of the code.
set -eu
bound=1.15
margin=1.05
n=2000
baseline=$(dirname "$0")/icount_baseline.txt
build=false update=false
while [ $# -gt 0 ]; do
    case $1 in
    --build) build=true; shift ;;
    --update-baseline) update=true; shift ;;
    *) break ;;
    esac
done
if [ $# -ne 0 ] && [ $# -ne 2 ]; then
    echo "usage: icount_guard.sh [--build] [--update-baseline] [O3_BUILD O2_BUILD]" >&2
    exit 2
fi
o3=${1:-build/icount-o3}
o2=${2:-build/icount-o2}
if $build; then
    cmake --preset bench -B "$o3" -DPSX_GTE_BENCH_HOST_BUILDS=OFF >/dev/null
    cmake --preset bench-gcc-o2 -B "$o2" >/dev/null
    cmake --build "$o3" --target gte_icount
    cmake --build "$o2" --target gte_icount
fi
for b in "$o3" "$o2"; do
    if [ ! -x "$b/gte_icount" ]; then
        echo "icount_guard.sh: no $b/gte_icount (build it, or pass --build)" >&2
        exit 2
    fi
done
command -v valgrind >/dev/null || { echo "icount_guard.sh: valgrind is not installed" >&2; exit 2; }
if ! $update && [ ! -r "$baseline" ]; then
    echo "icount_guard.sh: no baseline $baseline (write one with --update-baseline)" >&2
    exit 2
fi

count() { # build row
    valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect='*measured*' \
        "$1/gte_icount" "$2" module "$n" 2>&1 | sed -n 's/.*Collected : *//p'
}
rows="RTPS NCLIP OP DPCS INTPL MVMVA NCDS CDP NCDT NCCS CC NCS NCT SQR DCPL DPCT AVSZ3 AVSZ4 RTPT GPF GPL NCCT game_frame"
failed=0 failed_rows=""
measured=""
printf '%-12s %8s %8s %6s %9s %6s\n' row -O3 -O2 ratio baseline ratio
for row in $rows; do
    a=$(count "$o3" "$row")
    b=$(count "$o2" "$row")
    if [ -z "$a" ] || [ -z "$b" ]; then
        echo "icount_guard.sh: callgrind counted nothing for $row" >&2
        exit 2
    fi
    measured="$measured$(awk -v a="$a" -v n="$n" -v row="$row" 'BEGIN { printf "%s %.1f", row, a / n }')
"
    # The baseline's count for this row, or none when updating it (or when the row is new).
    base=""
    $update || base=$(awk -v row="$row" '$1 == row { print $2 }' "$baseline")
    verdict=$(awk -v a="$a" -v b="$b" -v n="$n" -v bound="$bound" -v margin="$margin" -v row="$row" \
        -v base="$base" -v update="$update" 'BEGIN {
        r = b / a; printf "%-12s %8.1f %8.1f %6.2f", row, a / n, b / n, r
        bad = 0
        if (update == "true") printf " %9s %6s", "-", "-"
        else if (base == "") { printf " %9s %6s  no baseline", "-", "-"; bad = 1 }
        else {
            g = (a / n) / base; printf " %9.1f %6.2f", base, g
            if (g > margin) { printf "  -O3 over the baseline by more than %.2f", margin; bad = 1 }
        }
        if (r > bound) { printf "  -O2 over %.2f times -O3", bound; bad = 1 }
        print ""; exit bad }') || { failed=$((failed + 1)); failed_rows="$failed_rows $row"; }
    echo "$verdict"
done
if $update; then
    {
        echo "# Instructions per command at GCC -O3 (bench preset), game-like records, loop and call included:"
        echo "# bench/icount_guard.sh fails when a row grows past $margin times its count here."
        echo "# Written by bench/icount_guard.sh --update-baseline."
        printf '%s' "$measured"
    } >"$baseline"
    echo "wrote $baseline"
fi
if [ "$failed" -ne 0 ]; then
    echo "icount_guard.sh: $failed failing:$failed_rows (each says why at the end of its line above)" >&2
    exit 1
fi
$update || echo "every row's -O2 count within $bound times its -O3 count, and its -O3 count within $margin times the baseline"
