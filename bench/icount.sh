#!/bin/sh
# Instructions per command (and per game-frame polygon) of the module and of the
# frozen reference, counted by callgrind over the benchmark's own loops, on
# game-like, overflow-heavy and varied-lighting inputs; then the game frame as
# a recompiling host runs it, beside the call path.
#   bench/icount.sh [--mispredicts] [BUILD_DIR] [ROW...]   (default build/bench, every row)
# With --mispredicts it counts mispredicted conditional branches instead, under
# callgrind's simple predictor (no history): not a real CPU's figure, but a
# steady one that shows which branches the inputs make unpredictable.
set -eu
sim=""; field=1
if [ "${1:-}" = --mispredicts ]; then sim=--branch-sim=yes; field=3; shift; fi
build=${1:-build/bench}
[ $# -gt 0 ] && shift
rows=${*:-"RTPS NCLIP OP DPCS INTPL MVMVA NCDS CDP NCDT NCCS CC NCS NCT SQR DCPL DPCT AVSZ3 AVSZ4 RTPT GPF GPL NCCT game_frame recompiled_frame"}
n=4000
count() { # impl inputs row
    valgrind --tool=callgrind $sim --callgrind-out-file=/dev/null --toggle-collect='*measured*' \
        "$build/gte_icount" "$3" "$1" $2 "$n" 2>&1 | sed -n 's/.*Collected : *//p' | cut -d' ' -f"$field"
}
printf '%-16s %8s %9s %6s %9s %9s %6s %8s %9s %6s\n' row module reference ratio overflow reference ratio varied reference ratio
for row in $rows; do
    line=$(printf '%-16s' "$row")
    for inputs in "" overflow varied; do
        if [ "$row" = recompiled_frame ]; then # beside the call path's frame, in the reference's columns
            m=$(count module "$inputs" recompiled_frame); r=$(count module "$inputs" game_frame)
        else
            m=$(count module "$inputs" "$row"); r=$(count reference "$inputs" "$row")
        fi
        line="$line $(awk -v m="$m" -v r="$r" -v n="$n" -v f="$field" 'BEGIN {
            if (f == 1) printf "%8.1f %9.1f %6.2f", m / n, r / n, r / m;
            else if (m * 100 < n) printf "%8.2f %9.2f %6s", m / n, r / n, "-";
            else printf "%8.2f %9.2f %6.2f", m / n, r / n, r / m }')"
    done
    echo "$line"
done
[ "${rows%recompiled_frame}" = "$rows" ] || echo "(recompiled_frame: a recompiling host's frame; its reference columns are the call path's frame)"
