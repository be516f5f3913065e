"""The committed JSON suite (suite/v2): a sample of every file, its first 100 cases and then
every tenth. Command cases through the batch API, register moves through Gte, the divider
through unr_divide_array; each written in its file's write order."""

import gzip
import json

import numpy as np
import pytest

import psx_gte
from psx_gte import Gte, Op

COMMAND_FILES = [op.name for op in Op] + ["unrecognised"]
FIRST, STEP = 100, 10


def load(suite_dir, name):
    """The file's object, its cases cut to the sample."""
    with gzip.open(suite_dir / f"{name}.json.gz", "rt") as f:
        suite = json.load(f)
    assert suite["format"] == "psx-gte-suite/2"
    suite["cases"] = [c for i, c in enumerate(suite["cases"]) if i < FIRST or i % STEP == 0]
    return suite


def written(gte: Gte, suite, initial) -> np.ndarray:
    """The record after a reset and the 64 writes of `initial` in the file's order, side effects included."""
    gte.reset()
    words = initial["data"] + initial["ctrl"]
    for r in suite["write_order"]:
        if r < 32:
            gte.write_data(r, words[r])
        else:
            gte.write_ctrl(r - 32, words[r])
    return gte.state


def read_back(gte: Gte, record: np.ndarray):
    """The 64 registers of a record as the CPU reads them, as the suite lists them."""
    gte.load_state(record)
    return {"data": [gte.read_data(r) for r in range(32)], "ctrl": [gte.read_ctrl(r) for r in range(32)]}


@pytest.mark.parametrize("name", COMMAND_FILES)
def test_command_cases_through_run(suite_v2_dir, name):
    suite = load(suite_v2_dir, name)
    cases = suite["cases"]
    gte = Gte()
    records = np.array([written(gte, suite, c["initial"]) for c in cases], dtype=np.uint32)
    for c, record in zip(cases, records):
        assert read_back(gte, record) == c["before"], c["name"]
    words = np.array([c["word"] for c in cases], dtype=np.uint32)
    for w in np.unique(words):  # one run per distinct word, over all its cases at once
        chosen = np.nonzero(words == w)[0]
        block = np.ascontiguousarray(records[chosen])
        psx_gte.run(block, int(w))
        records[chosen] = block
    mismatched = [c["name"] for c, record in zip(cases, records) if read_back(gte, record) != c["final"]]
    assert mismatched == []
    assert all(c["cycles"] == psx_gte.command_cycles(c["word"]) for c in cases)
    opcodes = {c["word"] & psx_gte.OPCODE_MASK for c in cases}
    assert len(cases) >= 250 and (name == "unrecognised" or opcodes == {Op[name]})


@pytest.mark.parametrize("name", ["RTPS", "RTPT"])
def test_vertices_through_hooks(suite_v2_dir, name):
    suite = load(suite_v2_dir, name)
    gte = Gte()
    for c in suite["cases"]:
        seen = []
        written(gte, suite, c["initial"])
        gte.set_vertex_hook(lambda *vertex: seen.append(list(vertex)))
        gte.command(c["word"])
        gte.set_vertex_hook(None)
        assert seen == c["vertices"], c["name"]


def test_register_move_cases(suite_v2_dir):
    suite = load(suite_v2_dir, "registers")
    gte = Gte()
    moves = 0
    for c in suite["cases"]:
        assert read_back(gte, written(gte, suite, c["initial"])) == c["before"], c["name"]
        for op in c["operations"]:
            move = getattr(gte, op["op"])
            if op["op"].startswith("write_"):
                move(op["reg"], op["value"])
            else:
                assert move(op["reg"]) == op["value"], (c["name"], op)
            moves += 1
        assert read_back(gte, gte.state) == c["final"], c["name"]
    assert len(suite["cases"]) >= 250 and moves > 0


def test_divider_cases_through_unr_divide_array(suite_v2_dir):
    cases = load(suite_v2_dir, "divider")["cases"]
    n, d, quotient = (np.array([c[k] for c in cases], dtype=np.uint32) for k in ("n", "d", "quotient"))
    np.testing.assert_array_equal(psx_gte.unr_divide_array(n, d), quotient)
    assert len(cases) >= 250
