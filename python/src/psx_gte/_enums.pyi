"""Type stubs of the enums, whose members the compiled module names at import."""

import enum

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

class Col(enum.IntEnum):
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
    RT11RT12 = 32
    RT13RT21 = 33
    RT22RT23 = 34
    RT31RT32 = 35
    RT33 = 36
    TRX = 37
    TRY = 38
    TRZ = 39
    L11L12 = 40
    L13L21 = 41
    L22L23 = 42
    L31L32 = 43
    L33 = 44
    RBK = 45
    GBK = 46
    BBK = 47
    LR1LR2 = 48
    LR3LG1 = 49
    LG2LG3 = 50
    LB1LB2 = 51
    LB3 = 52
    RFC = 53
    GFC = 54
    BFC = 55
    OFX = 56
    OFY = 57
    H = 58
    DQA = 59
    DQB = 60
    ZSF3 = 61
    ZSF4 = 62
    FLAG = 63

class _FlagBits(enum.IntFlag):
    def __str__(self) -> str: ...

class Flag(_FlagBits):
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
