"""A bit-exact model of the PSX geometry coprocessor (GTE, coprocessor 2).

The project's C++ module compiled as an extension: every result, FLAG included,
comes from the same sources as the native library.

- Gte: one coprocessor, with the CPU's register moves and commands, its state as a
  numpy array, and hooks of its own.
- run(states, word): one command word over every record of an (N, 64) uint32 array,
  in place, at the C loop's speed; unr_divide_array(n, d): the divider over arrays.
- Data, Ctrl, Flag, Op, Mx, V, Cv: register numbers, FLAG bits, opcodes and MVMVA's
  operands by name; word(op, sf=..., ...) builds a command word.
- describe_command, disassemble, command_cycles, unr_divide, register and FLAG bit names.

Integers in, integers out: a non-integer is a TypeError, an integer out of range a
ValueError, and both name the function and the argument.
"""

from __future__ import annotations

import enum
from dataclasses import dataclass
from typing import NamedTuple, Optional, Tuple

import numpy as np

from . import _core
from ._core import (
    Gte,
    PreciseVertex,
    command_cycles,
    control_register_name,
    data_register_name,
    disassemble,
    flag_bit_name,
    run,
    unr_divide,
    word,
)

__version__: str = _core.version()

__all__ = [
    "Cv",
    "CommandInfo",
    "Ctrl",
    "Data",
    "FIELDS",
    "Field",
    "Flag",
    "Gte",
    "Mx",
    "OPCODE_MASK",
    "Op",
    "PreciseVertex",
    "V",
    "command_cycles",
    "control_register_name",
    "data_register_name",
    "describe_command",
    "disassemble",
    "flag_bit_name",
    "run",
    "unr_divide",
    "unr_divide_array",
    "word",
]


def _enum(kind, name, members, doc):
    made = kind(name, members, module=__name__, qualname=name)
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
    enum.IntFlag,
    "Flag",
    [(flag_bit_name(bit), 1 << bit) for bit in range(31, 11, -1)]
    + [("ERROR_MASK", _core.FLAG_ERROR_MASK), ("WRITE_MASK", _core.FLAG_WRITE_MASK)],
    "FLAG (control register 31) bits by name: Flag.ERROR (bit 31, set when any bit of\n"
    "ERROR_MASK is), Flag.MAC1_POS (30) ... Flag.IR0_SAT (12); bits 0-11 are always 0.\n"
    "ERROR_MASK holds the bits that set ERROR, WRITE_MASK the bits a FLAG write keeps.\n"
    "Flag(gte.read_ctrl(Ctrl.FLAG)) shows a FLAG value by its bits' names.",
)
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


class Field(NamedTuple):
    """Where a field sits in a command word: (word >> shift) & (mask >> shift) is its value."""

    shift: int
    mask: int


#: The command word's fields other than the opcode, in the order a disassembly shows
#: them: FIELDS["sf"] is Field(shift=19, mask=0x80000).
FIELDS = {name: Field(shift, mask) for name, shift, mask in _core.FIELDS}
#: The opcode's bits in a command word, 0x3F.
OPCODE_MASK: int = _core.OPCODE_MASK


@dataclass(frozen=True)
class CommandInfo:
    """What one command word does, as describe_command gives it.

    mnemonic: "RTPS" ... "NCCT", or None for an unrecognised opcode (which only clears FLAG).
    opcode, cycles: bits 0-5 of the word; the cycles command_cycles gives (0 if unrecognised).
    fields: the names of the fields it reads, in FIELDS order: ("sf", "lm") for RTPS.
    data_reads, data_writes, ctrl_reads, ctrl_writes: registers it reads and may write,
    bit r for register r. A register outside the read masks never changes any result; one
    outside the write masks never changes. Every word writes FLAG; none reads it.
    mx, v, cv: MVMVA's operands by name ("RT", "V0", "TR"); None for other commands.
    """

    mnemonic: Optional[str]
    opcode: int
    cycles: int
    fields: Tuple[str, ...]
    data_reads: int
    data_writes: int
    ctrl_reads: int
    ctrl_writes: int
    mx: Optional[str]
    v: Optional[str]
    cv: Optional[str]

    def data_registers_read(self) -> Tuple[Data, ...]:
        """The data registers of data_reads, in number order."""
        return tuple(r for r in Data if self.data_reads >> r & 1)

    def data_registers_written(self) -> Tuple[Data, ...]:
        """The data registers of data_writes, in number order."""
        return tuple(r for r in Data if self.data_writes >> r & 1)

    def ctrl_registers_read(self) -> Tuple[Ctrl, ...]:
        """The control registers of ctrl_reads, in number order."""
        return tuple(r for r in Ctrl if self.ctrl_reads >> r & 1)

    def ctrl_registers_written(self) -> Tuple[Ctrl, ...]:
        """The control registers of ctrl_writes, in number order."""
        return tuple(r for r in Ctrl if self.ctrl_writes >> r & 1)


def describe_command(word: int) -> CommandInfo:
    """What `word` does, for exactly this word (MVMVA's masks follow its mx, v and cv).

    describe_command(word(Op.MVMVA, sf=1, mx=Mx.LLM, v=V.IR, cv=Cv.NONE)) reads IR1-IR3
    and L11L12-L33 and may write MAC1-MAC3, IR1-IR3 and FLAG, in 8 cycles.
    """
    return CommandInfo(**_core._describe_command(word))


_WORD_MIN, _WORD_MAX = -(1 << 31), (1 << 32) - 1


def _word_array(values, name: str) -> np.ndarray:
    """`values` as uint32 words: integers of any dtype in -2**31 .. 2**32-1."""
    array = np.asarray(values)
    if array.dtype == np.uint32:
        return array
    if array.dtype.kind not in "iu":
        raise ValueError(f"unr_divide_array: {name} must be an array of integers, got dtype {array.dtype}")
    if array.size and (array.min() < _WORD_MIN or array.max() > _WORD_MAX):
        raise ValueError(
            f"unr_divide_array: {name} must hold 32-bit words, -2**31 .. 2**32-1, "
            f"got values {array.min()} .. {array.max()}"
        )
    return array.astype(np.uint32)  # a negative word wraps to its unsigned view, as in C


def unr_divide_array(n, d) -> np.ndarray:
    """unr_divide over arrays: a new uint32 array of n and d broadcast together.

    n and d are arrays (or scalars, or sequences) of integers in -2**31 .. 2**32-1, of
    any integer dtype. Each element is exactly unr_divide(n, d); the loop runs in C with
    the GIL released.
    """
    a, b = _word_array(n, "n"), _word_array(d, "d")
    try:
        a, b = np.broadcast_arrays(a, b)
    except ValueError:
        raise ValueError(f"unr_divide_array: n and d must broadcast together, got shapes {a.shape} and {b.shape}") from None
    out = np.empty(a.shape, np.uint32)
    _core._unr_divide_into(np.ascontiguousarray(a).reshape(-1), np.ascontiguousarray(b).reshape(-1), out.reshape(-1))
    return out
