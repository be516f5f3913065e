#!/bin/sh
# Instructions per command (and per game-frame polygon) of the module and of the
# frozen reference, counted by callgrind over the benchmark's own loops.
#   bench/icount.sh [BUILD_DIR] [ROW...]      (default build/bench, every row)
set -eu
build=${1:-build/bench}
[ $# -gt 0 ] && shift
rows=${*:-"RTPS NCLIP OP DPCS INTPL MVMVA NCDS CDP NCDT NCCS CC NCS NCT SQR DCPL DPCT AVSZ3 AVSZ4 RTPT GPF GPL NCCT game_frame"}
n=4000
count() { # impl variant row
    valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect='*measured*' \
        "$build/gte_icount" "$3" "$1" $2 "$n" 2>&1 | sed -n 's/.*Collected : *//p'
}
printf '%-12s %10s %10s %7s %12s %10s %7s\n' row module reference ratio overflow reference ratio
for row in $rows; do
    m=$(count module "" "$row"); r=$(count reference "" "$row")
    if [ "$row" = game_frame ]; then mo=-; ro=-; else
        mo=$(count module overflow "$row"); ro=$(count reference overflow "$row"); fi
    awk -v row="$row" -v m="$m" -v r="$r" -v mo="$mo" -v ro="$ro" -v n="$n" 'BEGIN {
        if (mo == "-") printf "%-12s %10.1f %10.1f %7.2f\n", row, m / n, r / n, r / m;
        else printf "%-12s %10.1f %10.1f %7.2f %12.1f %10.1f %7.2f\n", row, m / n, r / n, r / m, mo / n, ro / n, ro / mo }'
done
