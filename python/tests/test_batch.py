"""run and unr_divide_array against the one-at-a-time calls they batch."""

import numpy as np
import pytest
from hypothesis import given, seed, settings
from hypothesis import strategies as st

import psx_gte
from psx_gte import Gte, Op, word

# Register values near the edges where clamps and overflows happen, and any word.
EDGES = [0, 1, 0x7FFF, 0x8000, 0xFFFF, 0x1_0000, 0x7FFF_FFFF, 0x8000_0000, 0xFFFF_FFFF, 0x1000, 0xFFFF_8000]
register_word = st.one_of(st.sampled_from(EDGES), st.integers(0, 0xFFFF_FFFF))
record = st.lists(register_word, min_size=64, max_size=64)
# Recognised commands with any fields and stray bits, and any word at all.
command_word = st.one_of(
    st.builds(
        lambda op, sf, lm, mx, v, cv, stray: word(op, sf=sf, lm=lm, mx=mx, v=v, cv=cv) | stray << 20,
        st.sampled_from(list(Op)), st.integers(0, 1), st.integers(0, 1), st.integers(0, 3), st.integers(0, 3),
        st.integers(0, 3), st.integers(0, 0xFFF),
    ),
    st.integers(0, 0xFFFF_FFFF),
)


def one_at_a_time(records: np.ndarray, w: int) -> np.ndarray:
    gte = Gte()
    out = np.empty_like(records)
    for i, r in enumerate(records):
        gte.load_state(r)
        gte.command(w)
        out[i] = gte.state
    return out


@seed(20261217)
@settings(max_examples=400, deadline=None, database=None)
@given(st.lists(record, min_size=1, max_size=6), command_word)
def test_run_equals_commands_one_at_a_time(records, w):
    states = np.array(records, dtype=np.uint32)
    expected = one_at_a_time(states, w)
    psx_gte.run(states, w)
    np.testing.assert_array_equal(states, expected)


@pytest.mark.parametrize("opcode", range(64))
def test_run_over_random_records_for_every_opcode(opcode):
    rng = np.random.default_rng(opcode)
    records = rng.integers(0, 2**32, size=(64, 64), dtype=np.uint32)
    fields = int(rng.integers(0, 2**26)) << 6  # every field and stray bit at random
    w = fields | opcode
    expected = one_at_a_time(records, w)
    psx_gte.run(records, w)
    np.testing.assert_array_equal(records, expected)


def test_run_on_rows_of_a_larger_array_and_on_none():
    rng = np.random.default_rng(7)
    block = rng.integers(0, 2**32, size=(10, 64), dtype=np.uint32)
    untouched = block.copy()
    w = word(Op.NCDT, sf=1)
    psx_gte.run(block[3:6], w)  # a C-contiguous slice of rows: only those change
    np.testing.assert_array_equal(block[3:6], one_at_a_time(untouched[3:6], w))
    np.testing.assert_array_equal(np.delete(block, [3, 4, 5], axis=0), np.delete(untouched, [3, 4, 5], axis=0))
    psx_gte.run(np.empty((0, 64), np.uint32), w)


@seed(20261218)
@settings(max_examples=200, deadline=None, database=None)
@given(st.lists(st.tuples(register_word, register_word), min_size=1, max_size=50))
def test_unr_divide_array_equals_unr_divide(pairs):
    n, d = np.array(pairs, dtype=np.uint32).T
    assert psx_gte.unr_divide_array(n, d).tolist() == [psx_gte.unr_divide(a, b) for a, b in pairs]


def test_unr_divide_array_broadcasts_and_takes_any_integer_dtype():
    n = np.arange(0, 0x20000, 0x1111, dtype=np.int64)
    d = np.array([[1], [0x7FFF], [0xFFFF]], dtype=np.uint16)
    out = psx_gte.unr_divide_array(n, d)
    assert out.dtype == np.uint32 and out.shape == (3, n.size)
    assert out.tolist() == [[psx_gte.unr_divide(int(a), int(b)) for a in n] for b in d[:, 0]]
    # Negative words are their unsigned views; a scalar gives a 0-d array.
    assert psx_gte.unr_divide_array(np.int32(-1), [0x10000, -1]).tolist() == [
        psx_gte.unr_divide(0xFFFF_FFFF, 0x10000),
        psx_gte.unr_divide(0xFFFF_FFFF, 0xFFFF_FFFF),
    ]
    assert psx_gte.unr_divide_array(0x8000, 0x10000).shape == ()
