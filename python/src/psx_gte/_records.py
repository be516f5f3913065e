"""Records as numpy sees them: RECORD, one field per register and per signed 16-bit
half, and the helpers that pack and split halves."""

import re
import sys
from typing import Any, Dict, Tuple, Union

import numpy as np
import numpy.typing as npt

from . import _core
from ._arrays import _word_array
from ._functions import control_register_name, data_register_name

_Ints = Union[int, "np.integer[Any]", npt.ArrayLike]


def _halves_of(name: str, data: bool) -> Tuple[str, ...]:
    """The names of a register's low and high signed halves, or () for a register of one value.

    Data registers XY pack a screen or vertex point (VXY0: VX0, VY0); control registers
    whose name is two names pack two matrix entries (RT11RT12: RT11, RT12; LR3LG1: LR3, LG1).
    """
    if data:
        point = re.fullmatch(r"([A-Z])XY(\d)", name)
        return (f"{point[1]}X{point[2]}", f"{point[1]}Y{point[2]}") if point else ()
    low, high = name[: len(name) // 2], name[len(name) // 2 :]
    entry = r"[A-Z]+\d+"
    pair = len(name) % 2 == 0 and re.fullmatch(entry, low) and re.fullmatch(entry, high) and low[0] == high[0]
    return (low, high) if pair else ()


def _record_dtype() -> np.dtype:
    fields: Dict[str, Tuple[np.dtype, int]] = {}
    low, high = (0, 2) if sys.byteorder == "little" else (2, 0)
    for number in range(64):
        data = number < 32
        name = data_register_name(number) if data else control_register_name(number - 32)
        fields[name] = (np.dtype(np.uint32), 4 * number)
        for half, offset in zip(_halves_of(name, data), (low, high)):
            fields[half] = (np.dtype(np.int16), 4 * number + offset)
    return np.dtype({"names": list(fields), "formats": [f[0] for f in fields.values()],
                     "offsets": [f[1] for f in fields.values()], "itemsize": 256})


#: One record, 256 bytes, as a row of run's (N, 64) arrays and Gte.state: a uint32 field
#: per register by its mnemonic ("SXY2", "H"), and an int16 field per signed half that a
#: register packs: "VX0", "VY0" of VXY0, "SX2", "SY2" of SXY2, "RT11", "RT12" of
#: RT11RT12, and so for every matrix pair. records.view(RECORD)[:, 0] of an (N, 64)
#: array is N records; ["SX2"] of them a column of signed screen x.
RECORD: np.dtype = _record_dtype()
#: The dtype of run's `precise` output, a vertex as the precise hook sees it: screen_x,
#: screen_y (16 fraction bits), z (int64), quotient (uint32), vx, vy, vz, sx2, sy2
#: (int16), sz3 (uint16).
PRECISE_VERTEX: np.dtype = _core.PRECISE_VERTEX
_core._set_record_dtype(RECORD)

def _sixteen_bits(values: _Ints, name: str) -> npt.NDArray[np.int64]:
    array = np.asarray(values)
    if array.dtype.kind not in "iu":
        raise ValueError(f"pack16: {name} must be an array of integers, got dtype {array.dtype}")
    if array.size and (array.min() < -0x8000 or array.max() > 0xFFFF):
        raise ValueError(f"pack16: {name} must be 16-bit values, -0x8000 .. 0xFFFF, got {array.min()} .. {array.max()}")
    return array.astype(np.int64)


def pack16(lo: _Ints, hi: _Ints) -> npt.NDArray[np.uint32]:
    """The words holding `lo` in bits 0-15 and `hi` in bits 16-31, as VXY0, SXY2 and the
    matrix pairs hold them: lo and hi broadcast together, each signed or unsigned 16-bit
    (-0x8000 .. 0xFFFF). pack16(-1, 2) is 0x0002FFFF. A uint32 array (0-d for scalars)."""
    low, high = _sixteen_bits(lo, "lo"), _sixteen_bits(hi, "hi")
    return ((high & 0xFFFF) << 16 | (low & 0xFFFF)).astype(np.uint32)


def halves(words: _Ints) -> Tuple[npt.NDArray[np.int16], npt.NDArray[np.int16]]:
    """The signed halves of 32-bit words, (bits 0-15, bits 16-31) as int16 arrays:
    pack16's inverse. halves(0x0002FFFF) is (-1, 2)."""
    w = _word_array(words, "halves", "words")
    return (w & 0xFFFF).astype(np.uint16).view(np.int16), (w >> 16).astype(np.uint16).view(np.int16)
