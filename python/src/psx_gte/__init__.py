"""A bit-exact model of the PSX geometry coprocessor (GTE, coprocessor 2).

The project's C++ module compiled as an extension: every result, FLAG included,
comes from the same sources as the native library.

- Gte: one coprocessor, with the CPU's register moves and commands, its state as a
  numpy array, and hooks of its own.
- run(states, word, precise=None): one command word over every record of an (N, 64)
  uint32 array, in place, at the C loop's speed, and the precise vertices of RTPS and
  RTPT if asked; unr_divide_array(n, d): the divider over arrays.
- RECORD, a record's dtype with a field per register, per signed half and per
  register's read view ("ir1", "sz3", "trz"); write_records, a register write over
  arrays, side effects included; Col, the columns of an (N, 64) array by register;
  pack16 and halves for packed halves.
- Data, Ctrl, Flag, Op, Mx, V, Cv: register numbers, FLAG bits, opcodes and MVMVA's
  operands by name; word(op, sf=..., ...) builds a command word.
- describe_command, disassemble, command_cycles, unr_divide, register and FLAG bit names.

Integers in, integers out: a non-integer is a TypeError, an integer out of range a
ValueError, and both name the function and the argument.
"""

from . import _core
from ._arrays import unr_divide_array
from ._core import Gte, PreciseVertex
from ._enums import Col, Ctrl, Cv, Data, Flag, Mx, Op, V
from ._facts import FIELDS, OPCODE_MASK, CommandInfo, Field, describe_command
from ._functions import (
    command_cycles,
    control_register_name,
    data_register_name,
    disassemble,
    flag_bit_name,
    run,
    unr_divide,
    word,
)
from ._records import PRECISE_VERTEX, RECORD, halves, pack16, write_records

__version__: str = _core.version()

__all__ = [
    "Col",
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
    "PRECISE_VERTEX",
    "PreciseVertex",
    "RECORD",
    "V",
    "command_cycles",
    "control_register_name",
    "data_register_name",
    "describe_command",
    "disassemble",
    "flag_bit_name",
    "halves",
    "pack16",
    "run",
    "unr_divide",
    "unr_divide_array",
    "word",
    "write_records",
]
