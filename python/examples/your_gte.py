"""Check your GTE against the JSON suite, case by case, and see the first difference.

    python examples/your_gte.py [--fault] [SUITE_FILE ...]

YourGte below stands in for the GTE you are building: give its six methods to your
testbench (an HDL simulation driven through cocotb, a C model through ctypes, an FPGA
over a debug link) and run this script. It replays the suite's files (by default all
of suite/v1 beside this package) case by case: reset, the 64 register writes, the 64
reads before the command, the command, the 64 reads after it; and register-move cases
move by move. At the first difference it stops and prints the case, the command and the
register by name, FLAG by the names of the bits that differ, and the registers the
command reads, so that the case can be rerun on its own.

As shipped, YourGte is psx_gte itself and every case matches; --fault plants a bug of
the kind a new design has (a FLAG bit not wired), to show the report.
"""

import argparse
import gzip
import json
import sys
from pathlib import Path

import psx_gte
from psx_gte import Ctrl, Data, Flag

SUITE = Path(__file__).resolve().parents[2] / "suite" / "v1"


class YourGte:
    """Your coprocessor: these six methods are all the script needs."""

    def __init__(self, fault=False):
        self.model = psx_gte.Gte()
        self.fault = fault

    def reset(self):  # every register 0
        self.model.reset()

    def write_data(self, reg, value):  # MTC2
        self.model.write_data(reg, value)

    def read_data(self, reg):  # MFC2
        return self.model.read_data(reg)

    def write_ctrl(self, reg, value):  # CTC2
        self.model.write_ctrl(reg, value)

    def read_ctrl(self, reg):  # CFC2
        return self.model.read_ctrl(reg)

    def command(self, word):  # COP2
        self.model.command(word)
        if self.fault:  # the planted bug: the divider's overflow never reaches FLAG
            flag = self.model.read_ctrl(Ctrl.FLAG)
            self.model.write_ctrl(Ctrl.FLAG, flag & ~Flag.DIV_OVERFLOW)


def register_name(bank, r):
    return f"{bank} {r} ({Data(r).name if bank == 'data' else Ctrl(r).name})"


def flag_bits(value):
    return ", ".join(Flag(1 << b).name for b in range(31, 11, -1) if value >> b & 1) or "none"


def first_difference(gte, expected):
    """The first register that reads differently from `expected`, as text, or None."""
    for bank, read in (("data", gte.read_data), ("ctrl", gte.read_ctrl)):
        for r, want in enumerate(expected[bank]):
            got = read(r)
            if got != want:
                text = f"{register_name(bank, r)}: 0x{got:08x}, expected 0x{want:08x}"
                if bank == "ctrl" and r == Ctrl.FLAG:
                    text += (f"\n    FLAG bits missing: {flag_bits(want & ~got)}; unexpected: {flag_bits(got & ~want)}"
                             f"\n    expected FLAG: {flag_bits(want)}")
                return text
    return None


def read_registers(word, initial):
    """The registers `word` reads and their initial values, for rerunning the case."""
    info = psx_gte.describe_command(word)
    data = [f"{Data(r).name}=0x{initial['data'][r]:08x}" for r in info.data_registers_read()]
    ctrl = [f"{Ctrl(r).name}=0x{initial['ctrl'][r]:08x}" for r in info.ctrl_registers_read()]
    return " ".join(data + ctrl)


def replay(gte, case):
    """Runs one suite case on `gte`; the first difference as text, or None."""
    gte.reset()
    for r, v in enumerate(case["initial"]["data"]):
        gte.write_data(r, v)
    for r, v in enumerate(case["initial"]["ctrl"]):
        gte.write_ctrl(r, v)
    if "before" in case and (diff := first_difference(gte, case["before"])) is not None:
        return f"before the command, {diff}"
    for op in case.get("operations", []):
        move = getattr(gte, op["op"])
        if op["op"].startswith("write_"):
            move(op["reg"], op["value"])
        elif (got := move(op["reg"])) != op["value"]:
            bank = op["op"].split("_")[1]
            return f"{op['op']} {register_name(bank, op['reg'])}: 0x{got:08x}, expected 0x{op['value']:08x}"
    if "word" in case:
        gte.command(case["word"])
    diff = first_difference(gte, case["final"])
    return None if diff is None else f"after the command, {diff}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("files", nargs="*", type=Path, help="suite files (default: every file of suite/v1)")
    parser.add_argument("--fault", action="store_true", help="plant a bug in the stand-in, to see a report")
    args = parser.parse_args()
    files = args.files or sorted(SUITE.glob("*.json.gz"))
    if not files:
        sys.exit(f"your_gte.py: no suite files at {SUITE}; name them on the command line")

    gte = YourGte(fault=args.fault)
    cases = 0
    for path in files:
        with gzip.open(path, "rt") as f:
            suite = json.load(f)
        for case in suite:
            if "quotient" in case:
                continue  # divider.json.gz: for a divider of your own, compare it with case["quotient"]
            cases += 1
            diff = replay(gte, case)
            if diff is not None:
                print(f"{path.name}: case {case['name']!r} differs")
                if "word" in case:
                    word = case["word"]
                    print(f"  command 0x{word:08x}: {psx_gte.disassemble(word)}")
                    print(f"  it reads {read_registers(word, case['initial'])}")
                print(f"  {diff}")
                print(f"{cases} cases run, the last one differs")
                return 1
    print(f"{cases} cases run from {len(files)} files, every register of every case as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
