"""Records as numpy sees them: RECORD's fields and read views, write_records, Col,
pack16 and halves, run over int32 and RECORD arrays, and run's precise vertices
against the precise hook."""

import warnings

import numpy as np
import pytest

import psx_gte
from psx_gte import PRECISE_VERTEX, RECORD, Col, Ctrl, Data, Gte, Op, halves, pack16, word, write_records

# Packed registers and the signed halves RECORD names in them (low half first).
PACKED = [
    (Data.VXY0, "VX0", "VY0"), (Data.VXY2, "VX2", "VY2"), (Data.SXY0, "SX0", "SY0"), (Data.SXY2, "SX2", "SY2"),
    (Col.RT11RT12, "RT11", "RT12"), (Col.RT13RT21, "RT13", "RT21"), (Col.RT31RT32, "RT31", "RT32"),
    (Col.L13L21, "L13", "L21"), (Col.LR3LG1, "LR3", "LG1"), (Col.LB1LB2, "LB1", "LB2"),
]


def random_records(n, seed):
    return np.random.default_rng(seed).integers(0, 2**32, size=(n, 64), dtype=np.uint32)


def test_record_fields_are_the_registers_and_their_signed_halves():
    states = random_records(50, 1)
    records = states.view(RECORD)[:, 0]
    assert RECORD.itemsize == 256 and records.shape == (50,)
    for col in Col:
        assert np.array_equal(records[col.name], states[:, col]), col.name
    for col, low, high in PACKED:
        words = states[:, col].astype(np.int64)
        assert np.array_equal(records[low], (words & 0xFFFF ^ 0x8000) - 0x8000), low
        assert np.array_equal(records[high], (words >> 16 ^ 0x8000) - 0x8000), high
    # The halves are every matrix pair's and point's, and nothing else's.
    named = {n for n in RECORD.names if RECORD.fields[n][0] == np.int16 and not n.islower()}  # lower case: views
    assert len(named) == 6 + 6 + 3 * 4 * 2  # points VXY0-2, SXY0-2; four pairs each of RT, L, and LR..LB
    assert {h for _, *pair in PACKED for h in pair} <= named
    assert not named & set(Col.__members__) and "SXP" not in named


def reads(states, col):
    """What the CPU reads of register `col` in each record, through Gte."""
    gte = Gte()
    out = []
    for row in states:
        gte.load_state(row)
        out.append(gte.read_data(col % 32) if col < 32 else gte.read_ctrl(col % 32))
    return np.array(out, np.uint32)


# The views a numpy user is promised, by dtype.
VIEWS = {
    np.int16: "VZ0 VZ1 VZ2 IR0 IR1 IR2 IR3 RT33 L33 LB3 H DQA ZSF3 ZSF4",
    np.uint16: "OTZ SZ0 SZ1 SZ2 SZ3",
    np.int32: "TRX TRY TRZ RBK GBK BBK RFC GFC BFC OFX OFY DQB MAC0 MAC1 MAC2 MAC3",
}


def test_views_read_what_the_cpu_reads():
    states = random_records(400, 5)
    states[:100] &= 0x8000_FFFF  # and words with each half's top bit alone, to tell the extensions apart
    records = states.view(RECORD)[:, 0]
    computed = []
    for col in Col:
        read = reads(states, col)
        view = col.name.lower()
        if view in RECORD.names:
            assert np.array_equal(records[view].astype(np.int64) % 2**32, read), view
        elif not np.array_equal(records[col.name], read):
            computed.append(col.name)  # neither the word nor a view: made from other registers
        assert RECORD.fields[col.name][0] == np.uint32 and np.array_equal(records[col.name], states[:, col])
    assert computed == ["SXYP", "IRGB", "ORGB"]
    promised = {name.lower(): np.dtype(t) for t, names in VIEWS.items() for name in names.split()}
    assert {n: RECORD.fields[n][0] for n in RECORD.names if n.islower()} == promised


def test_write_records_stores_what_the_cpus_writes_store():
    # Every register, values of either sign and several dtypes, as Gte's writes one record at a time.
    rng = np.random.default_rng(6)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        for col in Col:
            states = random_records(30, int(col))
            values = rng.integers(-(2**31), 2**32, size=30)
            given = [values, values.astype(np.uint32), values.astype(np.int32).astype(np.int8), int(values[0]), -5]
            for v in given:
                expected = states.copy()
                gte = Gte()
                for i, w in enumerate(np.broadcast_to(v, 30)):
                    gte.load_state(expected[i])
                    (gte.write_data if col < 32 else gte.write_ctrl)(col % 32, int(w))
                    expected[i] = gte.state
                got = states.copy()
                write_records(got, col.name if col % 2 else col.name.lower(), v)
                assert np.array_equal(got, expected), (col.name, type(v))
                as_records = states.copy().view(RECORD)[:, 0]
                write_records(as_records, Data(col) if col < 32 else Ctrl(col - 32), v)
                assert np.array_equal(as_records.view(np.uint32).reshape(-1, 64), expected), col.name
    # The side effects are there: an SXYP write pushes, an IRGB write sets IR1-IR3.
    states = np.zeros((2, 64), np.uint32)
    write_records(states, "SXY2", 7)
    write_records(states, "SXYP", [-1, 9])
    write_records(states, Data.IRGB, 0x7FFF)
    rec = states.view(RECORD)[:, 0]
    assert rec["SXY1"].tolist() == [7, 7] and rec["SXY2"].tolist() == [2**32 - 1, 9] and rec["SXYP"].tolist() == [0, 0]
    assert rec["ir1"].tolist() == rec["ir3"].tolist() == [0xF80, 0xF80]


def test_columns_name_control_registers_after_the_data_registers():
    assert (Col.SXY2, Col.LZCR, Col.RT11RT12, Col.H, Col.FLAG) == (14, 31, 32, 58, 63)
    assert all(Col[r.name] == r for r in Data) and all(Col[r.name] == 32 + r for r in Ctrl)


def test_pack16_and_halves_invert_each_other():
    lo = np.array([-0x8000, -1, 0, 0x7FFF, 0xFFFF])
    hi = np.array([0x7FFF, 2, -1, -0x8000, 0])
    words = pack16(lo, hi)
    assert words.dtype == np.uint32 and words.tolist() == [0x7FFF_8000, 0x0002_FFFF, 0xFFFF_0000, 0x8000_7FFF, 0xFFFF]
    low, high = halves(words)
    assert low.dtype == high.dtype == np.int16
    assert low.tolist() == [-0x8000, -1, 0, 0x7FFF, -1] and high.tolist() == [0x7FFF, 2, -1, -0x8000, 0]
    assert pack16(-1, 2) == 0x0002_FFFF and [int(h) for h in halves(-(2**31))] == [0, -0x8000]


def test_negative_values_go_in_through_views_without_a_warning():
    # As the README writes them: numpy 2 refuses a negative Python int stored into uint32.
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        states = np.zeros((3, 64), np.uint32)
        states.view(np.int32)[:, Col.TRX] = -100
        states[:, Col.VXY0] = pack16([-5, 6, -7], [8, -9, 10])
        states.view(RECORD)[:, 0]["VZ0"] = 1000
        states.view(RECORD)["RT11"] = -0x1000
    gte = Gte(states[0])
    assert gte.read_ctrl(Ctrl.TRX) == 2**32 - 100 and gte.read_data(Data.VXY0) == pack16(-5, 8)
    assert states[:, Col.RT11RT12].tolist() == [0xF000] * 3 and states[:, Col.VZ0].tolist() == [1000] * 3


@pytest.mark.parametrize("w", [word(Op.RTPT, sf=1), word(Op.NCDT, sf=1, lm=1), 0x3C])
def test_run_takes_int32_and_record_arrays_as_the_same_words(w):
    states = random_records(20, 2)
    expected = states.copy()
    psx_gte.run(expected, w)
    as_int32, as_records = states.view(np.int32).copy(), states.copy().view(RECORD)[:, 0]
    psx_gte.run(as_int32, w)
    psx_gte.run(as_records, w)
    assert np.array_equal(as_int32.view(np.uint32), expected)
    assert np.array_equal(as_records.view(np.uint32).reshape(-1, 64), expected)


def hooked_precise(states, w):
    """What the precise hook sees, record by record, through Gte."""
    seen = np.zeros((len(states), 3), PRECISE_VERTEX)
    gte = Gte()
    for i, row in enumerate(states):
        gte.load_state(row)
        gte.set_precise_vertex_hook(lambda v, i=i: seen.__setitem__((i, v.vertex), tuple(v)[4:7] + (v.quotient,) + v[1:4] + v[8:]))
        gte.command(w)
    return seen


@pytest.mark.parametrize("w", [word(Op.RTPS), word(Op.RTPT, sf=1), word(Op.RTPT, lm=1) | 0xFFF0_0000])
def test_run_fills_precise_as_the_hook_sees_it(w):
    states = random_records(300, 3)
    states[:100, Col.H] = 1000  # and game-like depths for a third of them
    states[:100, Data.VZ0] = states[:100, Data.VZ1] = states[:100, Data.VZ2] = 1500
    expected = hooked_precise(states, w)
    after = states.copy()
    psx_gte.run(after, w)

    precise = np.zeros((300, 3), PRECISE_VERTEX)
    psx_gte.run(states, w, precise=precise)
    assert np.array_equal(states, after)  # the records end as without precise
    assert np.array_equal(precise, expected)
    filled = 3 if Op(w & 0x3F) == Op.RTPT else 1  # the other slots stay zeros, as expected has them
    assert precise["quotient"][:, :filled].all(axis=0).all() and not precise["quotient"][:, filled:].any()


def test_run_leaves_precise_alone_for_other_commands():
    states = random_records(5, 4)
    precise = np.full((5, 3), 7, dtype=np.int8).view(np.void).repeat(40, axis=1).view(PRECISE_VERTEX)
    assert precise.shape == (5, 3)
    before = precise.copy()
    psx_gte.run(states, word(Op.NCDT), precise=precise)
    assert precise.tobytes() == before.tobytes()
