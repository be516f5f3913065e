"""Register numbers, FLAG bits, opcodes and MVMVA's operands by name, as enums made
from the compiled module's own names (never restated here: _enums.pyi lists them
for type checkers, and stubtest checks it against these)."""

import enum

from . import _core
from ._core import control_register_name, data_register_name, flag_bit_name


class _FlagBits(enum.IntFlag):
    """FLAG's bits; str() names the bits set."""

    def __str__(self) -> str:
        value = int(self)
        if not value:
            return "0"
        return "|".join(flag_bit_name(b) or hex(1 << b) for b in range(31, -1, -1) if value >> b & 1)


def _enum(kind, name, members, doc):
    made = kind(name, members, module="psx_gte", qualname=name)  # as psx_gte exports it
    made.__doc__ = doc
    return made


def _numbered(names):
    """(name, value) pairs of names numbered from 0, as a field's values are."""
    return [(n, i) for i, n in enumerate(names)]


# The names are the module's own (psx_gte_data_register_name and the header's lists).
Data = _enum(
    enum.IntEnum,
    "Data",
    [(data_register_name(r), r) for r in range(32)],
    "Data register numbers by mnemonic: Data.VXY0 (0) ... Data.LZCR (31).",
)
Ctrl = _enum(
    enum.IntEnum,
    "Ctrl",
    [(control_register_name(r), r) for r in range(32)],
    "Control register numbers by mnemonic: Ctrl.RT11RT12 (0) ... Ctrl.FLAG (31).",
)
Flag = _enum(
    _FlagBits,
    "Flag",
    [(flag_bit_name(bit), 1 << bit) for bit in range(31, 11, -1)]
    + [("ERROR_MASK", _core.FLAG_ERROR_MASK), ("WRITE_MASK", _core.FLAG_WRITE_MASK)],
    "FLAG (control register 31) bits by name: Flag.ERROR (bit 31, set when any bit of\n"
    "ERROR_MASK is), Flag.MAC1_POS (30) ... Flag.IR0_SAT (12); bits 0-11 are always 0.\n"
    "ERROR_MASK holds the bits that set ERROR, WRITE_MASK the bits a FLAG write keeps.\n"
    "str(Flag(gte.read_ctrl(Ctrl.FLAG))) names a FLAG value's bits: 'ERROR|DIV_OVERFLOW'.",
)
Col = _enum(
    enum.IntEnum,
    "Col",
    [(data_register_name(r), r) for r in range(32)] + [(control_register_name(r), 32 + r) for r in range(32)],
    "Columns of the (N, 64) arrays run takes, by register: Col.SXY2 (14) for data register\n"
    "SXY2, Col.H (58) for control register H; a Col member is no register number for\n"
    "read_data or write_ctrl, which refuse it.",
)
# A member of one where the other is meant is refused, not taken as its number.
_core._set_register_enums(Data, Ctrl)
Op = _enum(
    enum.IntEnum,
    "Op",
    list(_core.COMMANDS),
    "The opcodes of the 22 commands the hardware recognises: Op.RTPS (0x01) ... Op.NCCT\n"
    "(0x3F). The other 42 opcodes only clear FLAG.",
)
Mx = _enum(
    enum.IntEnum,
    "Mx",
    _numbered(_core.MX_NAMES),
    "MVMVA's matrix (the mx field): rotation, light, light colour, and RESERVED, no stored\n"
    "matrix: the hardware multiplies by a mix of RGBC's red, IR0, RT13 and RT22.",
)
V = _enum(enum.IntEnum, "V", _numbered(_core.V_NAMES), "MVMVA's vector (the v field): V0, V1, V2, or IR (IR1-IR3).")
Cv = _enum(enum.IntEnum, "Cv", _numbered(_core.CV_NAMES), "MVMVA's translation (the cv field): TR, BK, FC, or NONE.")
