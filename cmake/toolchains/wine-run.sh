#!/bin/sh
# Runs a Windows program under wine ($WINE, else wine on the PATH), as the
# emulator of the mingw64 build.
# Wine's own service processes inherit the program's output and live on after
# it, so a caller reading that output to its end (CTest) would wait for them:
# the program writes to files here, copied out once it exits. A wineserver
# kept for 10 s after the last program spares each test wine's start-up (when
# one is already running, starting it again only fails quietly).
wineserver -p10 </dev/null >/dev/null 2>&1
out=$(mktemp) && err=$(mktemp) || exit 125
"${WINE:-wine}" "$@" >"$out" 2>"$err"
status=$?
cat "$out"
cat "$err" >&2
rm -f "$out" "$err"
exit $status
