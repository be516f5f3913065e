"""Records as numpy sees them: RECORD, one field per register, per signed 16-bit half
and per register the CPU reads as a fixed part of its word; write_records, the CPU's
register writes over arrays; and the helpers that pack and split halves."""

import re
import sys
from typing import Any, Dict, Optional, Tuple, Union

import numpy as np
import numpy.typing as npt

from . import _core
from ._arrays import _word_array
from ._enums import Col, Ctrl, Data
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


# Registers whose whole word the commands take as a signed 32-bit number: their views
# are int32. (Which registers read as 16 bits is asked of the module: _read_view.)
_SIGNED_WORDS = ("TRX", "TRY", "TRZ", "RBK", "GBK", "BBK", "RFC", "GFC", "BFC", "OFX", "OFY", "DQB",
                 "MAC0", "MAC1", "MAC2", "MAC3")


def _read_view(number: int) -> Optional[str]:
    """How the CPU reads register `number` (0-31 data, 32-63 control), asked of the module
    with words stored in a record: "i2" for bits 0-15 sign-extended, "u2" zero-extended,
    "u4" for the whole word, None for a read made from other registers (SXYP, IRGB, ORGB)."""
    gte = _core.Gte()
    views = {"i2": lambda w: ((w & 0xFFFF ^ 0x8000) - 0x8000) % 2**32, "u2": lambda w: w & 0xFFFF, "u4": lambda w: w}
    seen = set(views)
    for word in (0x1234_8765, 0xFEDC_3210):
        state = [0] * 64
        state[number] = word
        gte.load_state(state)
        read = gte.read_data(number) if number < 32 else gte.read_ctrl(number - 32)
        seen = {v for v in seen if views[v](word) == read}
    return seen.pop() if len(seen) == 1 else None


def _record_dtype() -> np.dtype:
    fields: Dict[str, Tuple[np.dtype, int]] = {}
    low, high = (0, 2) if sys.byteorder == "little" else (2, 0)
    for number in range(64):
        data = number < 32
        name = data_register_name(number) if data else control_register_name(number - 32)
        fields[name] = (np.dtype(np.uint32), 4 * number)
        for half, offset in zip(_halves_of(name, data), (low, high)):
            fields[half] = (np.dtype(np.int16), 4 * number + offset)
        view = _read_view(number)
        if view in ("i2", "u2"):
            fields[name.lower()] = (np.dtype(np.int16 if view == "i2" else np.uint16), 4 * number + low)
        elif view == "u4" and name in _SIGNED_WORDS:
            fields[name.lower()] = (np.dtype(np.int32), 4 * number)
    return np.dtype({"names": list(fields), "formats": [f[0] for f in fields.values()],
                     "offsets": [f[1] for f in fields.values()], "itemsize": 256})


#: One record, 256 bytes, as a row of run's (N, 64) arrays and Gte.state:
#:
#: - a uint32 field per register by its mnemonic ("SXY2", "H", "IR1"): the stored word;
#: - an int16 field per signed half that a register packs: "VX0", "VY0" of VXY0, "SX2",
#:   "SY2" of SXY2, "RT11", "RT12" of RT11RT12, and so for every matrix pair;
#: - a view per register the CPU reads as a fixed part of its word, named by its mnemonic
#:   in lower case: int16 "vz0"-"vz2", "ir0"-"ir3", "rt33", "l33", "lb3", "h", "dqa",
#:   "zsf3", "zsf4" (bits 0-15, sign-extended as read_data and read_ctrl read them);
#:   uint16 "otz", "sz0"-"sz3"; int32 "trx"-"trz", "rbk"-"bbk", "rfc"-"bfc", "ofx",
#:   "ofy", "dqb", "mac0"-"mac3" (the whole word, signed). Views are for reading; write
#:   registers with write_records, which stores what the CPU's write would.
#:
#: SXYP, IRGB and ORGB read values made from other registers (SXY2; IR1-IR3) and LZCR
#: the count an LZCS write stores: they have no view (LZCR's word is its read).
#: records.view(RECORD)[:, 0] of an (N, 64) array is N records; ["ir1"] of them a column
#: of signed IR1.
RECORD: np.dtype = _record_dtype()
#: The dtype of run's `precise` output, a vertex as the precise hook sees it: screen_x,
#: screen_y (16 fraction bits), z (int64), quotient (uint32), vx, vy, vz, sx2, sy2
#: (int16), sz3 (uint16).
PRECISE_VERTEX: np.dtype = _core.PRECISE_VERTEX
_core._set_record_dtype(RECORD)

_Register = Union[str, Data, Ctrl, Col]


def _register_of(register: _Register) -> Tuple[bool, int]:
    """(control, number) of a register given by mnemonic (either case) or as a member."""
    if isinstance(register, Col):
        return register >= 32, register % 32
    if isinstance(register, (Data, Ctrl)):
        return isinstance(register, Ctrl), int(register)
    if not isinstance(register, str):
        raise TypeError(f"write_records: register must be a mnemonic or a Data, Ctrl or Col member, "
                        f"got {type(register).__name__} {register!r}")
    column = Col.__members__.get(register.upper())
    if column is None:
        raise ValueError(f"write_records: register must be a register's mnemonic ('IR1', 'TRZ', 'SXYP'), "
                         f"got {register!r}")
    return _register_of(column)


def write_records(records: npt.NDArray[Any], register: _Register, values: _Ints) -> None:
    """Writes `register` of every record as the CPU does (MTC2 or CTC2), in place.

    records: as run takes them, an (N, 64) uint32 or int32 array or an (N,) RECORD
    array. register: a mnemonic ("TRZ", "ir1": either case) or a Data, Ctrl or Col
    member. values: one integer or one per record, of any integer dtype, each in
    -2**31 .. 2**32-1 (so -5 and 0xFFFFFFFB are the same word).

    Each record stores what Gte.write_data or Gte.write_ctrl would: the whole word, with
    the side effects (SXYP pushes SXY0-SXY2, IRGB sets IR1-IR3, LZCS sets LZCR, ORGB and
    LZCR ignore the write, FLAG keeps bits 12-30 and recomputes bit 31). No numpy warning
    whatever the sign.
    """
    ctrl, number = _register_of(register)
    if not isinstance(records, np.ndarray):
        raise TypeError(f"write_records: records must be a numpy.ndarray, got {type(records).__name__}")
    n = records.shape[0] if records.ndim else 0
    words = _word_array(values, "write_records", "values")
    try:
        words = np.broadcast_to(words, (n,))
    except ValueError:
        raise ValueError(f"write_records: values must be one value or one per record ({n}), "
                         f"got shape {words.shape}") from None
    _core._write_records(records, ctrl, number, np.ascontiguousarray(words))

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
