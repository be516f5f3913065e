"""Type stubs of psx_gte: the package's whole public interface (see its docstrings)."""

import enum
from dataclasses import dataclass
from typing import Any, Callable, Dict, NamedTuple, Optional, Sequence, Tuple, Union

import numpy as np
import numpy.typing as npt

__version__: str

_Int = Union[int, np.integer[Any]]
_Words = Union[npt.NDArray[np.uint32], Sequence[_Int]]
_IntArrayLike = Union[_Int, Sequence[_Int], npt.NDArray[np.integer[Any]]]

class PreciseVertex(NamedTuple):
    vertex: int
    vx: int
    vy: int
    vz: int
    screen_x: int
    screen_y: int
    z: int
    quotient: int
    sx2: int
    sy2: int
    sz3: int

_VertexHook = Callable[[int, int, int, int, int], object]
_PreciseVertexHook = Callable[[PreciseVertex], object]

class Gte:
    def __init__(self) -> None: ...
    def reset(self) -> None: ...
    def read_data(self, reg: _Int, /) -> int: ...
    def write_data(self, reg: _Int, value: _Int, /) -> None: ...
    def read_ctrl(self, reg: _Int, /) -> int: ...
    def write_ctrl(self, reg: _Int, value: _Int, /) -> None: ...
    def command(self, word: _Int, /) -> None: ...
    @property
    def state(self) -> npt.NDArray[np.uint32]: ...
    def load_state(self, state: _Words, /) -> None: ...
    def copy(self) -> Gte: ...
    def __copy__(self) -> Gte: ...
    def __deepcopy__(self, memo: object, /) -> Gte: ...
    def set_vertex_hook(self, hook: Optional[_VertexHook], /) -> None: ...
    def set_precise_vertex_hook(self, hook: Optional[_PreciseVertexHook], /) -> None: ...

def run(states: npt.NDArray[np.uint32], word: _Int, /) -> None: ...
def unr_divide(n: _Int, d: _Int, /) -> int: ...
def unr_divide_array(n: _IntArrayLike, d: _IntArrayLike) -> npt.NDArray[np.uint32]: ...
def command_cycles(word: _Int, /) -> int: ...
def disassemble(word: _Int, /) -> str: ...
def word(op: _Int, *, sf: _Int = 0, lm: _Int = 0, mx: _Int = 0, v: _Int = 0, cv: _Int = 0) -> int: ...
def data_register_name(reg: _Int, /) -> str: ...
def control_register_name(reg: _Int, /) -> str: ...
def flag_bit_name(bit: _Int, /) -> Optional[str]: ...

class Data(enum.IntEnum):
    VXY0 = 0
    VZ0 = 1
    VXY1 = 2
    VZ1 = 3
    VXY2 = 4
    VZ2 = 5
    RGBC = 6
    OTZ = 7
    IR0 = 8
    IR1 = 9
    IR2 = 10
    IR3 = 11
    SXY0 = 12
    SXY1 = 13
    SXY2 = 14
    SXYP = 15
    SZ0 = 16
    SZ1 = 17
    SZ2 = 18
    SZ3 = 19
    RGB0 = 20
    RGB1 = 21
    RGB2 = 22
    RES1 = 23
    MAC0 = 24
    MAC1 = 25
    MAC2 = 26
    MAC3 = 27
    IRGB = 28
    ORGB = 29
    LZCS = 30
    LZCR = 31

class Ctrl(enum.IntEnum):
    RT11RT12 = 0
    RT13RT21 = 1
    RT22RT23 = 2
    RT31RT32 = 3
    RT33 = 4
    TRX = 5
    TRY = 6
    TRZ = 7
    L11L12 = 8
    L13L21 = 9
    L22L23 = 10
    L31L32 = 11
    L33 = 12
    RBK = 13
    GBK = 14
    BBK = 15
    LR1LR2 = 16
    LR3LG1 = 17
    LG2LG3 = 18
    LB1LB2 = 19
    LB3 = 20
    RFC = 21
    GFC = 22
    BFC = 23
    OFX = 24
    OFY = 25
    H = 26
    DQA = 27
    DQB = 28
    ZSF3 = 29
    ZSF4 = 30
    FLAG = 31

class Flag(enum.IntFlag):
    ERROR = 0x80000000
    MAC1_POS = 0x40000000
    MAC2_POS = 0x20000000
    MAC3_POS = 0x10000000
    MAC1_NEG = 0x8000000
    MAC2_NEG = 0x4000000
    MAC3_NEG = 0x2000000
    IR1_SAT = 0x1000000
    IR2_SAT = 0x800000
    IR3_SAT = 0x400000
    COLOR_R_SAT = 0x200000
    COLOR_G_SAT = 0x100000
    COLOR_B_SAT = 0x80000
    SZ_OTZ_SAT = 0x40000
    DIV_OVERFLOW = 0x20000
    MAC0_POS = 0x10000
    MAC0_NEG = 0x8000
    SX2_SAT = 0x4000
    SY2_SAT = 0x2000
    IR0_SAT = 0x1000
    ERROR_MASK = 0x7F87E000
    WRITE_MASK = 0x7FFFF000

class Op(enum.IntEnum):
    RTPS = 0x01
    NCLIP = 0x06
    OP = 0x0C
    DPCS = 0x10
    INTPL = 0x11
    MVMVA = 0x12
    NCDS = 0x13
    CDP = 0x14
    NCDT = 0x16
    NCCS = 0x1B
    CC = 0x1C
    NCS = 0x1E
    NCT = 0x20
    SQR = 0x28
    DCPL = 0x29
    DPCT = 0x2A
    AVSZ3 = 0x2D
    AVSZ4 = 0x2E
    RTPT = 0x30
    GPF = 0x3D
    GPL = 0x3E
    NCCT = 0x3F

class Mx(enum.IntEnum):
    RT = 0
    LLM = 1
    LCM = 2
    RESERVED = 3

class V(enum.IntEnum):
    V0 = 0
    V1 = 1
    V2 = 2
    IR = 3

class Cv(enum.IntEnum):
    TR = 0
    BK = 1
    FC = 2
    NONE = 3

class Field(NamedTuple):
    shift: int
    mask: int

FIELDS: Dict[str, Field]
OPCODE_MASK: int

@dataclass(frozen=True)
class CommandInfo:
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
    def data_registers_read(self) -> Tuple[Data, ...]: ...
    def data_registers_written(self) -> Tuple[Data, ...]: ...
    def ctrl_registers_read(self) -> Tuple[Ctrl, ...]: ...
    def ctrl_registers_written(self) -> Tuple[Ctrl, ...]: ...

def describe_command(word: _Int) -> CommandInfo: ...
