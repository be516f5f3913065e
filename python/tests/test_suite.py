"""The committed JSON suite (suite/v1): command cases through the batch API, register
moves through Gte, the divider through unr_divide_array; every case of every file."""

import gzip
import json

import numpy as np
import pytest

import psx_gte
from psx_gte import Gte, Op

COMMAND_FILES = [op.name for op in Op]


def load(suite_dir, name):
    with gzip.open(suite_dir / f"{name}.json.gz", "rt") as f:
        return json.load(f)


def written(gte: Gte, initial) -> np.ndarray:
    """The record after a reset and the 64 writes of `initial`, side effects included."""
    gte.reset()
    for r, v in enumerate(initial["data"]):
        gte.write_data(r, v)
    for r, v in enumerate(initial["ctrl"]):
        gte.write_ctrl(r, v)
    return gte.state


def read_back(gte: Gte, record: np.ndarray):
    """The 64 registers of a record as the CPU reads them, as the suite lists them."""
    gte.load_state(record)
    return {"data": [gte.read_data(r) for r in range(32)], "ctrl": [gte.read_ctrl(r) for r in range(32)]}


@pytest.mark.parametrize("name", COMMAND_FILES)
def test_command_cases_through_run(suite_dir, name):
    cases = load(suite_dir, name)
    gte = Gte()
    records = np.array([written(gte, c["initial"]) for c in cases], dtype=np.uint32)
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
    assert len(cases) >= 2000 and {c["word"] & psx_gte.OPCODE_MASK for c in cases} == {Op[name]}


@pytest.mark.parametrize("name", ["RTPS", "RTPT"])
def test_vertices_through_hooks(suite_dir, name):
    gte = Gte()
    for c in load(suite_dir, name):
        seen = []
        written(gte, c["initial"])
        gte.set_vertex_hook(lambda *vertex: seen.append(list(vertex)))
        gte.command(c["word"])
        gte.set_vertex_hook(None)
        assert seen == c["vertices"], c["name"]


def test_register_move_cases(suite_dir):
    cases = load(suite_dir, "registers")
    gte = Gte()
    moves = 0
    for c in cases:
        written(gte, c["initial"])
        for op in c["operations"]:
            move = getattr(gte, op["op"])
            if op["op"].startswith("write_"):
                move(op["reg"], op["value"])
            else:
                assert move(op["reg"]) == op["value"], (c["name"], op)
            moves += 1
        assert read_back(gte, gte.state) == c["final"], c["name"]
    assert len(cases) == 2000 and moves > 0


def test_divider_cases_through_unr_divide_array(suite_dir):
    cases = load(suite_dir, "divider")
    n, d, quotient = (np.array([c[k] for c in cases], dtype=np.uint32) for k in ("n", "d", "quotient"))
    np.testing.assert_array_equal(psx_gte.unr_divide_array(n, d), quotient)
    assert len(cases) == 2000
