"""A consumer that mypy --strict checks against the package's stubs (test_typing.py)."""

from typing import List, Optional

import numpy as np
import numpy.typing as npt

import psx_gte
from psx_gte import PRECISE_VERTEX, RECORD, Col, CommandInfo, Ctrl, Data, Flag, Gte, Op, PreciseVertex, word

gte = Gte()
gte.write_ctrl(Ctrl.H, 1000)
gte.write_data(Data.VZ0, np.uint16(1000))
gte.command(word(Op.RTPS, sf=1))
sxy2: int = gte.read_data(Data.SXY2)
flag = Flag(gte.read_ctrl(Ctrl.FLAG))
errors: bool = Flag.ERROR in flag
state: npt.NDArray[np.uint32] = gte.state
gte.load_state(state)
gte.load_state([0] * 64)
twin: Gte = gte.copy()

vertices: List[PreciseVertex] = []
gte.set_vertex_hook(lambda vx, vy, vz, sx2, sy2: None)
gte.set_precise_vertex_hook(vertices.append)
gte.set_vertex_hook(None)

records = np.zeros((4, 64), np.uint32)
psx_gte.run(records, word(Op.NCDT, sf=1, lm=1))
records[:, Col.H] = 1000
records[:, Col.VXY0] = psx_gte.pack16(np.array([-1, 2, 3, 4]), 5)
sx, sy = psx_gte.halves(records[:, Col.SXY2])
precise = np.zeros((4, 3), PRECISE_VERTEX)
psx_gte.run(records.view(RECORD)[:, 0], word(Op.RTPT), precise=precise)
psx_gte.write_records(records, "TRZ", -200)
psx_gte.write_records(records, Ctrl.H, np.array([1, 2, 3, 4]))
ir1: npt.NDArray[np.int16] = records.view(RECORD)[:, 0]["ir1"]
restored: Gte = Gte(records[0])
flag_text: str = str(Flag.ERROR)
quotients: npt.NDArray[np.uint32] = psx_gte.unr_divide_array(np.arange(10), 3)
info: CommandInfo = psx_gte.describe_command(Op.MVMVA)
mnemonic: Optional[str] = info.mnemonic
registers: List[Data] = list(info.data_registers_read())
text: str = psx_gte.disassemble(0x80001) + psx_gte.__version__
name: Optional[str] = psx_gte.flag_bit_name(17)

def one_argument(vx: int) -> None: ...


# Each line below is wrong; strict mode reports an ignore that silences nothing, so
# stubs that accepted one of them would fail the check.
gte.read_data("SXY2")  # type: ignore[arg-type]
gte.set_vertex_hook(one_argument)  # type: ignore[arg-type]
psx_gte.word(Op.RTPS, 1)  # type: ignore[misc]
psx_gte.run(records, 1, np.zeros((4, 3), PRECISE_VERTEX))  # type: ignore[misc]
bad: str = gte.read_ctrl(0)  # type: ignore[assignment]
psx_gte.write_records(records, 58, 0)  # type: ignore[arg-type]
