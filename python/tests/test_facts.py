"""Names, command words and the facts of every command word, against what the commands do."""

from importlib.metadata import version

import numpy as np
import pytest

import psx_gte
from psx_gte import Ctrl, Cv, Data, Flag, Mx, Op, V, describe_command, disassemble, word


def test_names_and_version():
    assert [psx_gte.data_register_name(r) for r in (0, 14, 31, Data.SXY2)] == ["VXY0", "SXY2", "LZCR", "SXY2"]
    assert psx_gte.control_register_name(31) == "FLAG" and Ctrl.FLAG == 31 and Data.SXY2 == 14
    assert [psx_gte.flag_bit_name(b) for b in (31, 30, 17, 12)] == ["ERROR", "MAC1_POS", "DIV_OVERFLOW", "IR0_SAT"]
    assert [psx_gte.flag_bit_name(b) for b in (0, 11, 32, -1, 2**80)] == [None] * 5
    assert all(Flag(1 << b).name == psx_gte.flag_bit_name(b) for b in range(12, 32))
    assert psx_gte.__version__ == version("psx-gte")  # the package's version is the module's


def test_word_places_every_field_where_the_module_reads_it():
    for sf in (0, 1):
        for lm in (0, 1):
            assert disassemble(word(Op.RTPS, sf=sf, lm=lm)) == f"RTPS sf={sf} lm={lm}"
            for mx in Mx:
                for v in V:
                    for cv in Cv:
                        w = word(Op.MVMVA, sf=sf, lm=lm, mx=mx, v=v, cv=cv)
                        info = describe_command(w)
                        assert (info.mx, info.v, info.cv) == (mx.name, v.name, cv.name)
                        assert disassemble(w) == f"MVMVA sf={sf} lm={lm} mx={mx.name} v={v.name} cv={cv.name}"
    assert word(Op.RTPS, sf=1) == 0x80001
    assert word(Op.NCLIP) == Op.NCLIP


@pytest.mark.parametrize("opcode", range(64))
def test_describe_command_for_every_opcode(opcode):
    info = describe_command(opcode | 0xFFFF_FFC0)  # every other bit set: the facts are the opcode's and fields'
    assert info.opcode == opcode and info.cycles == psx_gte.command_cycles(opcode)
    if opcode in set(Op):
        assert info.mnemonic == Op(opcode).name and info.cycles > 0
        assert disassemble(opcode).split()[0] == info.mnemonic
        assert set(info.fields) <= set(psx_gte.FIELDS) and ("mx" in info.fields) == (opcode == Op.MVMVA)
        assert Ctrl.FLAG in info.ctrl_registers_written() and Ctrl.FLAG not in info.ctrl_registers_read()
    else:
        assert (info.mnemonic, info.cycles, info.fields, info.data_writes, info.ctrl_writes) == (
            None, 0, (), 0, 1 << Ctrl.FLAG
        )
        assert disassemble(opcode) == f"UNRECOGNISED op=0x{opcode:02x}"


def test_rtps_and_mvmva_facts_by_name():
    rtps = describe_command(word(Op.RTPS, sf=1))
    assert (rtps.cycles, rtps.fields) == (15, ("sf", "lm"))
    assert {Data.VXY0, Data.VZ0} <= set(rtps.data_registers_read()) and Data.VXY1 not in rtps.data_registers_read()
    assert Ctrl.H in rtps.ctrl_registers_read() and Data.SXY2 in rtps.data_registers_written()
    mvmva = describe_command(word(Op.MVMVA, sf=1, mx=Mx.LLM, v=V.IR, cv=Cv.NONE))
    assert mvmva.data_registers_read() == (Data.IR1, Data.IR2, Data.IR3)
    assert mvmva.ctrl_registers_read() == (Ctrl.L11L12, Ctrl.L13L21, Ctrl.L22L23, Ctrl.L31L32, Ctrl.L33)
    assert mvmva.data_registers_written() == (Data.IR1, Data.IR2, Data.IR3, Data.MAC1, Data.MAC2, Data.MAC3)
    assert mvmva.ctrl_registers_written() == (Ctrl.FLAG,)


def as_record_mask(data: int, ctrl: int) -> np.ndarray:
    """Register masks (bit r for register r) as a boolean mask over the 64 words of a record."""
    bits = np.arange(32)
    return np.concatenate([(data >> bits) & 1, (ctrl >> bits) & 1]).astype(bool)


@pytest.mark.parametrize("op", list(Op))
def test_register_masks_hold_on_random_records(op):
    # Run each command with random fields on random records: words outside the write
    # masks never change, and changing every word outside the read masks changes no
    # result. A mask given for the wrong register file or bit order fails both.
    rng = np.random.default_rng(int(op))
    for _ in range(4):
        w = int(rng.integers(0, 2**26)) << 6 | op
        info = describe_command(w)
        writes = as_record_mask(info.data_writes, info.ctrl_writes)
        reads = as_record_mask(info.data_reads, info.ctrl_reads)
        records = rng.integers(0, 2**32, size=(256, 64), dtype=np.uint32)
        after = records.copy()
        psx_gte.run(after, w)
        np.testing.assert_array_equal(after[:, ~writes], records[:, ~writes])
        assert (after[:, writes] != records[:, writes]).any(axis=0).all(), "every written register changes somewhere"
        shaken = records.copy()
        shaken[:, ~reads] = rng.integers(0, 2**32, size=(256, int((~reads).sum())), dtype=np.uint32)
        psx_gte.run(shaken, w)
        np.testing.assert_array_equal(shaken[:, writes], after[:, writes])


def test_flag_str_names_its_bits_and_command_info_shows_masks_in_hex():
    assert str(Flag(0x8002_0000)) == "ERROR|DIV_OVERFLOW" and str(Flag(0)) == "0"
    assert str(Flag.ERROR | Flag.IR0_SAT | 1) == "ERROR|IR0_SAT|0x1"
    text = repr(describe_command(word(Op.RTPS, sf=1)))
    assert text.startswith("CommandInfo(mnemonic='RTPS', opcode=1, cycles=15, fields=('sf', 'lm'), data_reads=0x")
    assert "ctrl_writes=0x80000000" in text and text.endswith("mx=None, v=None, cv=None)")
    assert describe_command(np.uint32(Op.NCLIP)).mnemonic == "NCLIP"


def test_help_shows_signatures_and_nothing_of_the_binding():
    import pydoc

    text = pydoc.render_doc(psx_gte, renderer=pydoc.plaintext)
    assert "PyCapsule" not in text and "pybind11" not in text.split("CLASSES")[0]
    for signature in ("word(op, *, sf=0, lm=0, mx=0, v=0, cv=0)", "run(states, word, /, *, precise=None)",
                      "unr_divide(n, d, /)", "disassemble(word, /)"):
        assert signature in pydoc.render_doc(getattr(psx_gte, signature.split("(")[0]), renderer=pydoc.plaintext)
    gte = pydoc.render_doc(psx_gte.Gte, renderer=pydoc.plaintext)
    assert "__init__(self, state=None)" in gte
    assert "(...)" not in gte.split("Methods defined here:")[1].split("----")[0]  # each method's signature shown
