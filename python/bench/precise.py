"""run(..., precise=out) against the Python loop it replaces (a precise hook per record),
over 20,000 game-like RTPT records: records per second of each, the best of a few rounds.

    python bench/precise.py
"""

import time

import numpy as np

import psx_gte
from psx_gte import Col, Gte, Op, PRECISE_VERTEX, word
n = 20_000
rng = np.random.default_rng(1)
states = np.zeros((n, 64), np.uint32)
states[:, Col.H] = 1000
for c in (Col.RT11RT12, Col.RT22RT23, Col.RT33): states[:, c] = 0x1000
for v in range(3):
    states[:, 2 * v] = psx_gte.pack16(rng.integers(-300, 300, n), rng.integers(-300, 300, n))
    states[:, 2 * v + 1] = rng.integers(300, 3000, n)
w = word(Op.RTPT, sf=1)
def batch():
    s = states.copy(); out = np.zeros((n, 3), PRECISE_VERTEX); t = time.perf_counter(); psx_gte.run(s, w, precise=out); return time.perf_counter() - t
def loop():
    g = Gte(); seen = []
    g.set_precise_vertex_hook(seen.append)
    t = time.perf_counter()
    for row in states:
        g.load_state(row); g.command(w)
    return time.perf_counter() - t
b = min(batch() for _ in range(5)); l = min(loop() for _ in range(3))
print(f"records/s: run(precise=) {n/b/1e6:.2f} M, precise hook loop {n/l/1e6:.3f} M, ratio {l/b:.0f}x")
