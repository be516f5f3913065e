#!/usr/bin/env python3
"""Turns gte_bench's JSON output into the performance tables of docs/performance.md.

    build/bench/gte_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \\
        --benchmark_out=bench.json --benchmark_out_format=json
    bench/performance_tables.py bench.json

The commands are the benchmark's own command rows, in the order they appear.
"""
import json
import math
import sys

PROG = "performance_tables.py"
DISTRIBUTIONS = [("", "game-like"), ("/overflow", "overflow-heavy"), ("/varied", "varied lighting")]
OPERATIONS = ["read_data", "write_data", "read_ctrl", "write_ctrl", "unr_divide"]
FRAME = "game_frame_polygon"


def geomean(values):
    return math.exp(sum(math.log(v) for v in values) / len(values))


def share(row, name):
    return f"{100 * row[name]:.0f} %"


def shares(row):
    return " | ".join(share(row, n) for n in ("ir_clamps", "color_clamps", "mac_clamps"))


def commands(rows):
    """The mnemonics of the command rows (those that time one command word: a
    console ratio and no items, which the frames' polygons are), in order."""
    names = []
    for name, row in rows.items():
        if "x_console" not in row or "items_per_second" in row:
            continue
        for s, _ in DISTRIBUTIONS:
            if s and name.endswith(s):
                name = name[:-len(s)]
        if name not in names:
            names.append(name)
    return names


def main(path):
    try:
        with open(path, encoding="utf-8") as f:
            benchmarks = json.load(f)["benchmarks"]
    except (OSError, ValueError, KeyError) as e:
        print(f"{PROG}: cannot read {path}: {e}", file=sys.stderr)
        return 2
    rows = {b["run_name"]: b for b in benchmarks if b.get("aggregate_name") == "median"}
    names = commands(rows)
    if not names:
        print(f"{PROG}: {path} has no command row with a median (run with --benchmark_repetitions)", file=sys.stderr)
        return 1
    missing = [c + s for c in names for s, _ in DISTRIBUTIONS if c + s not in rows]
    missing += [n for n in OPERATIONS if n not in rows]
    if missing:
        print(f"{PROG}: {path} has no median for {', '.join(missing[:3])}"
              f"{' ...' if len(missing) > 3 else ''} (run with --benchmark_repetitions)", file=sys.stderr)
        return 1
    means = []
    for s, label in DISTRIBUTIONS:
        print(f"| command ({label}) | ns | × console | × reference | IR clamps | colour clamps | MAC clamps |")
        print("|---|---:|---:|---:|---:|---:|---:|")
        for c in names:
            r = rows[c + s]
            print(f"| {c} | {r['real_time']:.1f} | {r['x_console']:.0f} | {r['x_reference']:.2f} | {shares(r)} |")
        print()
        means.append(f"{label} {geomean([rows[c + s]['x_console'] for c in names]):.1f}× console, "
                     f"{geomean([rows[c + s]['x_reference'] for c in names]):.2f}× reference")
    print(f"geometric mean over the {len(names)} commands: " + "; ".join(means))
    print()
    print("| operation | ns | × console | × reference |")
    print("|---|---:|---:|---:|")
    for n in OPERATIONS:
        print(f"| {n} | {rows[n]['real_time']:.2f} | – | {rows[n]['x_reference']:.2f} |")
    print()
    print("| game frame, per polygon | ns | M polygons/s | M commands/s | × console | × reference "
          "| IR clamps | colour clamps | MAC clamps |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    for s, label in DISTRIBUTIONS:
        for threads in (1, 2):
            b = rows.get(f"{FRAME}{s}/real_time/threads:{threads}")
            if b is None:
                continue
            console = f"{b['x_console']:.1f}" if "x_console" in b else "–"
            reference = f"{b['x_reference']:.2f}" if "x_reference" in b else "–"
            clamps = shares(b) if "ir_clamps" in b else "– | – | –"
            print(f"| {label}, {threads} thread{'s' if threads > 1 else ''} | {b['real_time']:.1f} "
                  f"| {b['items_per_second'] / 1e6:.1f} | {b['commands'] / 1e6:.1f} | {console} | {reference} "
                  f"| {clamps} |")
    print()
    print("| recompiled frame, per polygon | ns | M polygons/s | M commands/s | × call path |")
    print("|---|---:|---:|---:|---:|")
    for s, label in DISTRIBUTIONS:
        b = rows.get(f"recompiled_frame_polygon{s}/real_time")
        if b is not None:
            print(f"| {label} | {b['real_time']:.1f} | {b['items_per_second'] / 1e6:.1f} "
                  f"| {b['commands'] / 1e6:.1f} | {b['x_call_path']:.2f} |")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(f"usage: {PROG} BENCH_JSON", file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
