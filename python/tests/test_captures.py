"""The 1,150 hardware captures replayed through Gte, register for register."""

from collections import Counter

import psx_gte
from captures import read_captures, replay


def test_hardware_captures_replay_exactly(captures_path):
    cases = read_captures(captures_path)
    gte = psx_gte.Gte()
    failures = [f"{c.group} Test {c.name}: {d[0]}" for c in cases if (d := replay(gte, c))]
    assert failures == []
    assert len(cases) == 1150
    groups = Counter(c.group for c in cases)
    assert len(groups) == 23, "the 22 commands and the register-only group"
    assert set(groups.values()) == {50}
    # Every case runs its group's command and reads all 64 registers back.
    for c in cases:
        kinds = Counter(kind for kind, *_ in c.steps)
        assert kinds["read"] == 64 and kinds["command"] == (0 if c.group.startswith("0x40") else 1), c.name
