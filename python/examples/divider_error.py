"""The divider's error against exact division, over its whole domain, as a plot.

    python examples/divider_error.py [--out divider_error.png] [--step 1]

RTPS and RTPT divide H by SZ3 with the coprocessor's reciprocal method, not an exact
division. This runs psx_gte.unr_divide_array over every dividend and divisor the
hardware can see without saturating (16-bit operands, n < 2d, about 3.2 billion pairs;
--step K takes every K-th divisor) and plots, per divisor, the least and greatest
difference from the exact quotient n * 0x10000 / d, and how often the result differs
from the rounded quotient by each amount. Needs matplotlib (Debian: python3-matplotlib).
"""

import argparse
import time

import matplotlib

matplotlib.use("Agg")  # a file, no window
import matplotlib.pyplot as plt
import numpy as np

import psx_gte

N = np.arange(0x10000, dtype=np.int64)  # every 16-bit dividend


def measure(divisors):
    """Per divisor the least and greatest error against the exact quotient, and counts
    of the error against the rounded quotient (index 8 is 0)."""
    low, high = np.empty(len(divisors)), np.empty(len(divisors))
    counts = np.zeros(17, np.int64)
    for start in range(0, len(divisors), 64):
        d = divisors[start : start + 64, None].astype(np.int64)
        valid = N < 2 * d  # at n >= 2d the divider saturates at 0x1FFFF and flags it
        got = psx_gte.unr_divide_array(N, d).astype(np.int64)
        error = got - N * 0x10000 / d  # in units of the result's last bit, 2**-16
        low[start : start + 64] = np.where(valid, error, np.inf).min(axis=1)
        high[start : start + 64] = np.where(valid, error, -np.inf).max(axis=1)
        against_rounded = got - (N * 0x10000 + d // 2) // d
        counts += np.bincount(against_rounded[valid] + 8, minlength=17)
    return low, high, counts


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default="divider_error.png")
    parser.add_argument("--step", type=int, default=1, help="take every STEP-th divisor (1: all)")
    args = parser.parse_args()

    divisors = np.arange(1, 0x10000, args.step)
    began = time.perf_counter()
    low, high, counts = measure(divisors)
    pairs = counts.sum()
    print(f"{pairs:,} pairs in {time.perf_counter() - began:.0f} s; error against the exact quotient "
          f"{low.min():+.3f} .. {high.max():+.3f}; equal to the rounded quotient: {counts[8] / pairs:.2%}")

    fig, (band, bars) = plt.subplots(2, 1, figsize=(9, 7), gridspec_kw={"height_ratios": [3, 2]})
    band.fill_between(divisors, 0, high, step="mid", color="tab:blue", linewidth=0, label="greatest")
    band.fill_between(divisors, low, 0, step="mid", color="tab:orange", linewidth=0, label="least")
    band.axhline(0, color="black", linewidth=0.6)
    band.set_xscale("log", base=2)
    band.set_xlim(1, 0x10000)
    band.set_xlabel("divisor d (SZ3)")
    band.set_ylabel("unr_divide(n, d) − n·0x10000/d\n(units of $2^{-16}$)")
    band.set_title(f"The GTE's divider against exact division: every n < 2d, 16-bit operands "
                   f"({pairs / 1e9:.2f} billion pairs)", fontsize=10)
    band.legend(loc="lower right", fontsize=8, title="error over all n, per d", title_fontsize=8)
    band.grid(alpha=0.3)

    shown = np.nonzero(counts)[0]
    values = shown - 8
    bars.bar(values, counts[shown] / pairs * 100, color="tab:blue")
    for v, c in zip(values, counts[shown]):
        bars.annotate(f"{c / pairs:.3%}", (v, c / pairs * 100), ha="center", va="bottom", fontsize=8)
    bars.set_yscale("log")
    bars.set_xticks(values)
    bars.set_xlabel("unr_divide(n, d) − round(n·0x10000/d)")
    bars.set_ylabel("share of pairs (%)")
    bars.grid(alpha=0.3, axis="y")
    fig.tight_layout()
    fig.savefig(args.out, dpi=110)
    print(f"wrote {args.out}")


if __name__ == "__main__":
    main()
