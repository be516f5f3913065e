#!/bin/sh
# CI's guard on the speed hosts get: instructions per command (game-like
# records, loop and call included, as bench/icount.sh counts them) of the module
# built by GCC -O2 beside GCC -O3; fails when any command's -O2 count exceeds
# its -O3 count by more than the bound. Instruction counts are exact, so the
# guard cannot drift with the machine's load as times do.
#   bench/icount_guard.sh [--build] [O3_BUILD O2_BUILD]   (default build/icount-o3 build/icount-o2)
# With --build it first configures and builds gte_icount in both, from the
# bench and bench-gcc-o2 presets.
#
# The bound, 1.15: with every step written out the two counts differ by the
# benchmark loop's own instructions (it is compiled -O2 too), 3 a command,
# which is 1.08 times the cheapest command's count (AVSZ3, 36 and 39); a
# three-component step left as a loop makes the -O2 code 1.4 to 2.2 times as
# long (every lighting and colour command, RTPS, RTPT, MVMVA, SQR, GPF, GPL
# before they were written out).
set -eu
bound=1.15
n=2000
build=false
if [ "${1:-}" = --build ]; then build=true; shift; fi
if [ $# -ne 0 ] && [ $# -ne 2 ]; then
    echo "usage: icount_guard.sh [--build] [O3_BUILD O2_BUILD]" >&2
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

count() { # build row
    valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect='*measured*' \
        "$1/gte_icount" "$2" module "$n" 2>&1 | sed -n 's/.*Collected : *//p'
}
rows="RTPS NCLIP OP DPCS INTPL MVMVA NCDS CDP NCDT NCCS CC NCS NCT SQR DCPL DPCT AVSZ3 AVSZ4 RTPT GPF GPL NCCT game_frame"
failed=0
printf '%-12s %8s %8s %6s\n' row -O3 -O2 ratio
for row in $rows; do
    a=$(count "$o3" "$row")
    b=$(count "$o2" "$row")
    if [ -z "$a" ] || [ -z "$b" ]; then
        echo "icount_guard.sh: callgrind counted nothing for $row" >&2
        exit 2
    fi
    verdict=$(awk -v a="$a" -v b="$b" -v n="$n" -v bound="$bound" -v row="$row" 'BEGIN {
        r = b / a; printf "%-12s %8.1f %8.1f %6.2f", row, a / n, b / n, r
        if (r > bound) printf "  over %.2f", bound
        print ""; exit r > bound }') || failed=$((failed + 1))
    echo "$verdict"
done
if [ "$failed" -ne 0 ]; then
    echo "icount_guard.sh: $failed rows over the bound: GCC -O2 code much longer than -O3's (a step left as a loop?)" >&2
    exit 1
fi
echo "every row's -O2 count within $bound times its -O3 count"
