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
OPERATIONS = ["read_data", "write_data", "read_ctrl", "write_ctrl", "unr_divide"]
FRAMES = ["game_frame_polygon/real_time/threads:1", "game_frame_polygon/real_time/threads:2"]


def geomean(values):
    return math.exp(sum(math.log(v) for v in values) / len(values))


def main(path):
    rows = {b["run_name"]: b for b in json.load(open(path))["benchmarks"]
            if b.get("aggregate_name") == "median"}
    print("| command | ns (game-like) | × console | × reference "
          "| ns (overflow-heavy) | × console | × reference |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    game, heavy = [], []
    for c in COMMANDS:
        g, o = rows[c], rows[c + "/overflow"]
        game.append(g)
        heavy.append(o)
        print(f"| {c} | {g['real_time']:.1f} | {g['x_console']:.0f} | {g['x_reference']:.2f} "
              f"| {o['real_time']:.1f} | {o['x_console']:.0f} | {o['x_reference']:.2f} |")
    print()
    print(f"geometric mean over the 22 commands: game-like "
          f"{geomean([r['x_console'] for r in game]):.1f}× console, "
          f"{geomean([r['x_reference'] for r in game]):.2f}× reference; overflow-heavy "
          f"{geomean([r['x_console'] for r in heavy]):.1f}× console, "
          f"{geomean([r['x_reference'] for r in heavy]):.2f}× reference")
    print()
    print("| operation | ns | × console | × reference |")
    print("|---|---:|---:|---:|")
    for n in OPERATIONS:
        print(f"| {n} | {rows[n]['real_time']:.2f} | – | {rows[n]['x_reference']:.2f} |")
    for n in FRAMES:
        b = rows[n]
        console = f"{b['x_console']:.1f}" if "x_console" in b else "–"
        reference = f"{b['x_reference']:.2f}" if "x_reference" in b else "–"
        print(f"| {n} | {b['real_time']:.1f} ({b['items_per_second'] / 1e6:.1f} M polygons/s, "
              f"{b['commands'] / 1e6:.1f} M commands/s) | {console} | {reference} |")


if __name__ == "__main__":
    main(sys.argv[1])
