"""Type stubs of the compiled module's functions as the package exports them: the
compiled module's own signatures, and run's."""

from typing import Optional, Union

import numpy as np
import numpy.typing as npt

from ._core import (
    _Int,
    command_cycles as command_cycles,
    control_register_name as control_register_name,
    data_register_name as data_register_name,
    disassemble as disassemble,
    flag_bit_name as flag_bit_name,
    unr_divide as unr_divide,
    word as word,
)

def run(states: Union[npt.NDArray[np.uint32], npt.NDArray[np.int32], npt.NDArray[np.void]], word: _Int, /, *, precise: Optional[npt.NDArray[np.void]] = None) -> None: ...
