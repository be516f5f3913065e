"""Records per second of psx_gte.run beside the C loop over the same records.

    python bench/throughput.py [--records N] [--rounds R] [--cxx c++]

Makes N game-like records and N records of random words (fixed seeds) and, for RTPS,
NCDT and MVMVA, times psx_gte.run and the C++ loops of bench/c_loop.cpp (compiled
here from the module's sources with -O3 -fPIC, as the extension is, and called
through ctypes) over a fresh copy of the same array, the three taking their rounds
in turn; each figure is the best of R rounds, since load from elsewhere only adds
time. Then two threads each run half the records at once, which only the GIL's
release lets overlap.
"""

import argparse
import ctypes
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

import numpy as np

import psx_gte
from psx_gte import Ctrl, Cv, Data, Mx, Op, V, word

HERE = Path(__file__).resolve().parent
WORDS = {
    "RTPS": word(Op.RTPS, sf=1),
    "NCDT": word(Op.NCDT, sf=1, lm=1),
    "MVMVA": word(Op.MVMVA, sf=1, mx=Mx.RT, v=V.V0, cv=Cv.TR),
}


def pair(low, high):
    """Two signed 16-bit halves in one word."""
    return (np.asarray(high, np.int64) & 0xFFFF) << 16 | (np.asarray(low, np.int64) & 0xFFFF)


def game_records(n, rng):
    """A camera's rotation and translation, vertices in front of it, three lights."""
    s = np.zeros((n, 64), np.int64)
    yaw, pitch = rng.uniform(-np.pi, np.pi, (2, n))
    cy, sy, cp, sp = np.cos(yaw), np.sin(yaw), np.cos(pitch), np.sin(pitch)
    m = np.stack([[cy, np.zeros(n), sy], [sy * sp, cp, -cy * sp], [-sy * cp, sp, cy * cp]])  # 3 x 3 x n
    rt = np.round(m * 0x1000).astype(np.int64)  # 4.12 fixed point
    c = 32
    s[:, c + Ctrl.RT11RT12] = pair(rt[0, 0], rt[0, 1])
    s[:, c + Ctrl.RT13RT21] = pair(rt[0, 2], rt[1, 0])
    s[:, c + Ctrl.RT22RT23] = pair(rt[1, 1], rt[1, 2])
    s[:, c + Ctrl.RT31RT32] = pair(rt[2, 0], rt[2, 1])
    s[:, c + Ctrl.RT33] = rt[2, 2] & 0xFFFF
    s[:, c + Ctrl.TRX], s[:, c + Ctrl.TRY] = rng.integers(-200, 200, (2, n))
    s[:, c + Ctrl.TRZ] = rng.integers(1500, 4000, n)
    for v in range(3):
        x, y, z = rng.integers(-500, 500, (3, n))
        s[:, 2 * v], s[:, 2 * v + 1] = pair(x, y), z & 0xFFFF
    light = rng.integers(-0x1000, 0x1000, (9, n))
    for r, (a, b) in zip((Ctrl.L11L12, Ctrl.L13L21, Ctrl.L22L23, Ctrl.L31L32), ((0, 1), (2, 3), (4, 5), (6, 7))):
        s[:, c + r] = pair(light[a], light[b])
    s[:, c + Ctrl.L33] = light[8] & 0xFFFF
    colour = rng.integers(0, 0x1000, (9, n))
    for r, (a, b) in zip((Ctrl.LR1LR2, Ctrl.LR3LG1, Ctrl.LG2LG3, Ctrl.LB1LB2), ((0, 1), (2, 3), (4, 5), (6, 7))):
        s[:, c + r] = pair(colour[a], colour[b])
    s[:, c + Ctrl.LB3] = colour[8]
    for r in (Ctrl.RBK, Ctrl.GBK, Ctrl.BBK):
        s[:, c + r] = rng.integers(0, 0x400, n) << 4  # 20.12: a dim background
    for r in (Ctrl.RFC, Ctrl.GFC, Ctrl.BFC):
        s[:, c + r] = rng.integers(0, 0x1000, n) << 4
    s[:, c + Ctrl.OFX], s[:, c + Ctrl.OFY] = 160 << 16, 120 << 16
    s[:, c + Ctrl.H] = 1000
    s[:, c + Ctrl.DQA], s[:, c + Ctrl.DQB] = -0x100 & 0xFFFF, 0x100_0000
    s[:, c + Ctrl.ZSF3], s[:, c + Ctrl.ZSF4] = 0x155, 0x100
    s[:, Data.RGBC] = rng.integers(0, 2**24, n) | 0x30 << 24
    s[:, Data.IR0] = rng.integers(0, 0x1000, n)
    return (s & 0xFFFF_FFFF).astype(np.uint32)


def rate(loop, records):
    """Records per second of loop(work) over a fresh copy of `records`."""
    work = records.copy()
    start = time.perf_counter()
    loop(work)
    return len(records) / (time.perf_counter() - start)


def two_threads(w):
    """run over two halves of the records at once, on two threads."""

    def loop(work):
        threads = [threading.Thread(target=psx_gte.run, args=(h, w)) for h in np.array_split(work, 2)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()

    return loop


def build_c_loop(cxx, folder):
    """bench/c_loop.cpp and the module's sources as a shared library, loaded."""
    root = HERE.parent / "psx"  # the module's sources, as the package compiles them
    out = folder / "c_loop.so"
    command = [cxx, "-std=c++20", "-O3", "-DNDEBUG", "-fPIC", "-shared", f"-I{root.parent}", str(HERE / "c_loop.cpp")]
    command += sorted(str(p) for p in root.glob("gte_*.cpp")) + ["-o", str(out)]
    print("$", " ".join(command), flush=True)
    subprocess.run(command, check=True)
    library = ctypes.CDLL(str(out))
    for name in ("c_loop_entry", "c_loop_command"):
        getattr(library, name).argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_uint32]
    return library


def c_loop(function, w):
    return lambda work: function(work.ctypes.data, len(work), w)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--records", type=int, default=1_000_000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--cxx", default="c++")
    args = parser.parse_args()

    rng = np.random.default_rng(20261217)
    sets = {
        "game-like": game_records(args.records, rng),
        "random words": rng.integers(0, 2**32, (args.records, 64), dtype=np.uint32),
    }
    print(f"psx_gte {psx_gte.__version__}, Python {sys.version.split()[0]}, numpy {np.__version__}, "
          f"{args.records:,} records, best of {args.rounds} rounds; records per second:")
    with tempfile.TemporaryDirectory() as tmp:
        library = build_c_loop(args.cxx, Path(tmp))
        print(f"{'records':<13} {'command':<7} {'run':>12} {'C loop':>12} {'C/run':>6} {'C command()':>12} "
              f"{'run, 2 threads':>15}")
        for label, records in sets.items():
            for name, w in WORDS.items():
                loops = [lambda work: psx_gte.run(work, w), c_loop(library.c_loop_entry, w),
                         c_loop(library.c_loop_command, w), two_threads(w)]
                best = [0.0] * len(loops)
                for _ in range(args.rounds):
                    best = [max(b, rate(loop, records)) for b, loop in zip(best, loops)]
                ours, entry, command, two = best
                print(f"{label:<13} {name:<7} {ours:>12,.0f} {entry:>12,.0f} {entry / ours:>6.2f} {command:>12,.0f} "
                      f"{two:>15,.0f}", flush=True)


if __name__ == "__main__":
    main()
