"""The command word's fields and the facts of a command word, from the compiled module."""

from dataclasses import dataclass, fields
from typing import Any, Dict, NamedTuple, Optional, Tuple, Union

import numpy as np

from . import _core
from ._enums import Ctrl, Data


class Field(NamedTuple):
    """Where a field sits in a command word: (word >> shift) & (mask >> shift) is its value."""

    shift: int
    mask: int


#: The command word's fields other than the opcode, in the order a disassembly shows
#: them: FIELDS["sf"] is Field(shift=19, mask=0x80000).
FIELDS: Dict[str, Field] = {name: Field(shift, mask) for name, shift, mask in _core.FIELDS}
#: The opcode's bits in a command word, 0x3F.
OPCODE_MASK: int = _core.OPCODE_MASK


@dataclass(frozen=True, repr=False)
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

    def __repr__(self) -> str:
        # The register masks in hex, bit r for register r.
        masks = ("data_reads", "data_writes", "ctrl_reads", "ctrl_writes")
        shown = (f"{f.name}={getattr(self, f.name):#010x}" if f.name in masks else f"{f.name}={getattr(self, f.name)!r}"
                 for f in fields(self))
        return f"CommandInfo({', '.join(shown)})"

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


def describe_command(word: Union[int, "np.integer[Any]"]) -> CommandInfo:
    """What `word` does, for exactly this word (MVMVA's masks follow its mx, v and cv).

    describe_command(word(Op.MVMVA, sf=1, mx=Mx.LLM, v=V.IR, cv=Cv.NONE)) reads IR1-IR3
    and L11L12-L33 and may write MAC1-MAC3, IR1-IR3 and FLAG, in 8 cycles.
    """
    return CommandInfo(**_core._describe_command(word))
