#!/bin/sh
# Runs a Windows program under wine ($WINE, else wine on the PATH), as the
# emulator of the mingw64 build.
# Wine's own service processes inherit the program's output and live on after
# it, so a caller reading that output to its end (CTest) would wait for them:
# the program writes to files here, copied out once it exits. A wineserver
# kept for 10 s after the last program spares each test wine's start-up (when
# one is already running, starting it again only fails quietly).
# On a loaded machine wine now and then fails to start a program at all: no
# output and a failing status. Every program run here prints something when it
# fails, so that case alone is run once more, and says so.
out=$(mktemp) && err=$(mktemp) || exit 125
for attempt in 1 2; do
  wineserver -p10 </dev/null >/dev/null 2>&1
  "${WINE:-wine}" "$@" >"$out" 2>"$err"
  status=$?
  if [ "$status" -eq 0 ] || [ -s "$out" ] || [ -s "$err" ] || [ "$attempt" -eq 2 ]; then
    break
  fi
  echo "wine-run.sh: $1 gave no output and status $status (wine did not start it?); running it again" >&2
done
cat "$out"
cat "$err" >&2
rm -f "$out" "$err"
exit $status
