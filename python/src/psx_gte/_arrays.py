"""The divider over numpy arrays (run, the batch of commands, is compiled: _core._run)."""

import numpy as np
import numpy.typing as npt

from . import _core

_WORD_MIN, _WORD_MAX = -(1 << 31), (1 << 32) - 1


def _word_array(values: npt.ArrayLike, function: str, name: str) -> npt.NDArray[np.uint32]:
    """`values` as uint32 words: integers of any dtype in -2**31 .. 2**32-1."""
    array = np.asarray(values)
    if array.dtype == np.uint32:
        return array
    if array.dtype.kind not in "iu":
        raise ValueError(f"{function}: {name} must be an array of integers, got dtype {array.dtype}")
    if array.size and (array.min() < _WORD_MIN or array.max() > _WORD_MAX):
        raise ValueError(
            f"{function}: {name} must hold 32-bit words, -2**31 .. 2**32-1, "
            f"got values {array.min()} .. {array.max()}"
        )
    return array.astype(np.uint32)  # a negative word wraps to its unsigned view, as in C


def unr_divide_array(n: npt.ArrayLike, d: npt.ArrayLike) -> npt.NDArray[np.uint32]:
    """unr_divide over arrays: a new uint32 array of n and d broadcast together.

    n and d are arrays (or scalars, or sequences) of integers in -2**31 .. 2**32-1, of
    any integer dtype. Each element is exactly unr_divide(n, d); the loop runs in C with
    the GIL released.
    """
    a, b = _word_array(n, "unr_divide_array", "n"), _word_array(d, "unr_divide_array", "d")
    try:
        a, b = np.broadcast_arrays(a, b)
    except ValueError:
        raise ValueError(f"unr_divide_array: n and d must broadcast together, got shapes {a.shape} and {b.shape}") from None
    out = np.empty(a.shape, np.uint32)
    _core._unr_divide_into(np.ascontiguousarray(a).reshape(-1), np.ascontiguousarray(b).reshape(-1), out.reshape(-1))
    return out
