"""The register-capture format of gte-replay and the hardware captures, read strictly.

    -------------- GTE 0x01 RTPS ...          a group header
    Test N                                    a new case: every register 0
    > r[i] = 0xVALUE                          a write: r[0..31] data, r[32..63] control
    GTE 0x01 RTPS (sf=S, lm=L, tx=CV, vx=V, mx=MX[, word=0xWORD])   a command
    < r[i] = 0xVALUE                          a read, and the value it must give
    ==== ... ====                             an end line; blank lines end a case too

A line that is none of these raises, so a damaged file cannot pass unread.
"""

import re
from dataclasses import dataclass, field
from typing import List, Tuple

import psx_gte

_MOVE = re.compile(r"([<>]) r\[(\d+)\] = 0x([0-9a-fA-F]{1,8})")
_COMMAND = re.compile(
    r"GTE 0x([0-9a-fA-F]{1,2}) \S+ \(sf=(\d), lm=(\d), tx=(\d), vx=(\d), mx=(\d)(?:, word=0x([0-9a-fA-F]{1,8}))?\)"
)
_GROUP = re.compile(r"-{4,}.*?GTE 0x([0-9a-fA-F]{1,2}) (\S+)")


@dataclass
class Case:
    group: str
    name: str
    line: int
    steps: List[Tuple[str, int, int, int]] = field(default_factory=list)  # (kind, r or word, value, line)


def read_captures(path) -> List[Case]:
    cases: List[Case] = []
    group, current = "", None
    with open(path, encoding="latin-1") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("===="):
                current = None
            elif line.startswith("----"):
                m = _GROUP.fullmatch(line) or _GROUP.match(line)
                if m is None:
                    raise ValueError(f"line {number}: group header without GTE 0xOP NAME")
                group, current = f"0x{int(m[1], 16):02x} {m[2]}", None
            elif line.startswith("Test "):
                current = Case(group, line[5:], number)
                cases.append(current)
            elif (m := _MOVE.fullmatch(line)) is not None and current is not None:
                kind = "write" if m[1] == ">" else "read"
                if int(m[2]) >= 64:
                    raise ValueError(f"line {number}: r[{m[2]}] is no register")
                current.steps.append((kind, int(m[2]), int(m[3], 16), number))
            elif (m := _COMMAND.fullmatch(line)) is not None and current is not None:
                op, sf, lm, cv, v, mx = (int(m[1], 16), *map(int, m.group(2, 3, 4, 5, 6)))
                word = int(m[7], 16) if m[7] else psx_gte.word(op, sf=sf, lm=lm, mx=mx, v=v, cv=cv)
                current.steps.append(("command", word, 0, number))
            else:
                raise ValueError(f"line {number}: unrecognised or outside a case: {line[:60]!r}")
    return cases


def replay(gte: psx_gte.Gte, case: Case) -> List[str]:
    """Runs a case from reset; the differences, as 'r[14] (SXY2) expected 0x... got 0x...' lines."""
    gte.reset()
    differences = []
    for kind, r, value, line in case.steps:
        if kind == "write":
            (gte.write_data if r < 32 else gte.write_ctrl)(r % 32, value)
        elif kind == "command":
            gte.command(r)
        else:
            got = (gte.read_data if r < 32 else gte.read_ctrl)(r % 32)
            if got != value:
                name = psx_gte.Data(r).name if r < 32 else psx_gte.Ctrl(r - 32).name
                differences.append(f"line {line}: r[{r}] ({name}) expected 0x{value:08x} got 0x{got:08x}")
    return differences
