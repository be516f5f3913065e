#!/usr/bin/env python3
"""Turns gte_bench's JSON output into the README's performance tables.

    build/bench/gte_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \\
        --benchmark_out=bench.json --benchmark_out_format=json
    bench/readme_table.py bench.json
"""
import json
import math
import sys

COMMANDS = ["RTPS", "NCLIP", "OP", "DPCS", "INTPL", "MVMVA", "NCDS", "CDP", "NCDT", "NCCS", "CC",
            "NCS", "NCT", "SQR", "DCPL", "DPCT", "AVSZ3", "AVSZ4", "RTPT", "GPF", "GPL", "NCCT"]
DISTRIBUTIONS = [("", "game-like"), ("/overflow", "overflow-heavy"), ("/varied", "varied lighting")]
OPERATIONS = ["read_data", "write_data", "read_ctrl", "write_ctrl", "unr_divide"]
FRAME = "game_frame_polygon"


def geomean(values):
    return math.exp(sum(math.log(v) for v in values) / len(values))


def share(row, name):
    return f"{100 * row[name]:.0f} %"


def shares(row):
    return " | ".join(share(row, n) for n in ("ir_clamps", "color_clamps", "mac_clamps"))


def main(path):
    try:
        with open(path, encoding="utf-8") as f:
            benchmarks = json.load(f)["benchmarks"]
    except (OSError, ValueError, KeyError) as e:
        print(f"readme_table.py: cannot read {path}: {e}", file=sys.stderr)
        return 2
    rows = {b["run_name"]: b for b in benchmarks if b.get("aggregate_name") == "median"}
    missing = [c + s for c in COMMANDS for s, _ in DISTRIBUTIONS if c + s not in rows]
    missing += [n for n in OPERATIONS if n not in rows]
    if missing:
        print(f"readme_table.py: {path} has no median for {', '.join(missing[:3])}"
              f"{' ...' if len(missing) > 3 else ''} (run with --benchmark_repetitions)", file=sys.stderr)
        return 1
    means = []
    for s, label in DISTRIBUTIONS:
        print(f"| command ({label}) | ns | × console | × reference | IR clamps | colour clamps | MAC clamps |")
        print("|---|---:|---:|---:|---:|---:|---:|")
        for c in COMMANDS:
            r = rows[c + s]
            print(f"| {c} | {r['real_time']:.1f} | {r['x_console']:.0f} | {r['x_reference']:.2f} | {shares(r)} |")
        print()
        means.append(f"{label} {geomean([rows[c + s]['x_console'] for c in COMMANDS]):.1f}× console, "
                     f"{geomean([rows[c + s]['x_reference'] for c in COMMANDS]):.2f}× reference")
    print("geometric mean over the 22 commands: " + "; ".join(means))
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
        print("usage: readme_table.py BENCH_JSON", file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
