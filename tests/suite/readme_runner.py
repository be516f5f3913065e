"""suite/README.md's Python runner, run as printed there over an adapter of
the checker's tests through ctypes: the unchanged adapter passes the first
cases of a command file and of the register-move file, and one with a planted
fault (SXYP written without the push) fails register-move cases, each reported
by register name. With jsonschema importable, the first and last 10 cases of
every v2 file are also checked against suite/v2/schema.json.

    readme_runner.py README SCHEMA SUITE_DIR CLEAN_ADAPTER FAULTY_ADAPTER
"""
import ctypes
import gzip
import io
import json
import os
import re
import shutil
import sys
import tempfile
from contextlib import redirect_stdout

readme, schema_path, suite_dir, clean, faulty = sys.argv[1:6]
CASES = 300  # of each file the runner replays (ctypes makes each case slow)
SCHEMA_CASES = 10


class Impl(ctypes.Structure):
    """psx_gte_check_impl of psx/gte_check.h."""
    _fields_ = [
        ("abi_version", ctypes.c_uint32), ("name", ctypes.c_char_p),
        ("create", ctypes.CFUNCTYPE(ctypes.c_void_p)), ("destroy", ctypes.CFUNCTYPE(None, ctypes.c_void_p)),
        ("read_data", ctypes.CFUNCTYPE(ctypes.c_uint32, ctypes.c_void_p, ctypes.c_int)),
        ("write_data", ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_int, ctypes.c_uint32)),
        ("read_ctrl", ctypes.CFUNCTYPE(ctypes.c_uint32, ctypes.c_void_p, ctypes.c_int)),
        ("write_ctrl", ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_int, ctypes.c_uint32)),
        ("command", ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_uint32)),
        ("unr_divide", ctypes.CFUNCTYPE(ctypes.c_uint32, ctypes.c_uint32, ctypes.c_uint32)),
    ]


class AdapterGte:
    """The runner's six operations over an adapter library."""
    def __init__(self, path):
        entry = ctypes.CDLL(path).psx_gte_check_adapter
        entry.restype = ctypes.POINTER(Impl)
        self.impl = entry().contents
        self.gte = None

    def reset(self):
        if self.gte is not None:
            self.impl.destroy(self.gte)
        self.gte = self.impl.create()

    def write_data(self, r, v): self.impl.write_data(self.gte, r, v)
    def read_data(self, r): return self.impl.read_data(self.gte, r)
    def write_ctrl(self, r, v): self.impl.write_ctrl(self.gte, r, v)
    def read_ctrl(self, r): return self.impl.read_ctrl(self.gte, r)
    def command(self, word): self.impl.command(self.gte, word)


with open(readme, encoding="utf-8") as f:
    blocks = re.findall(r"```python\n(.*?)```", f.read(), re.S)
assert len(blocks) == 1, "one ```python block in suite/README.md"
runner = {}
exec(blocks[0], runner)


def run(gte, paths):
    out = io.StringIO()
    with redirect_stdout(out):
        failed = runner["run"](gte, paths)
    return failed, out.getvalue().splitlines()


work = tempfile.mkdtemp(prefix="suite-runner-")
try:
    # The first cases of two files, beside names.json as a runner finds them.
    shutil.copy(os.path.join(suite_dir, "names.json"), work)
    paths = []
    for name in ("RTPT.json.gz", "registers.json.gz"):
        with gzip.open(os.path.join(suite_dir, name), "rt") as f:
            suite = json.load(f)
        suite["cases"] = suite["cases"][:CASES]
        paths.append(os.path.join(work, name))
        with gzip.open(paths[-1], "wt") as f:
            json.dump(suite, f)

    failed, lines = run(AdapterGte(clean), paths)
    assert failed == 0 and lines == [f"{2 * CASES} cases, 0 failed"], lines

    failed, lines = run(AdapterGte(faulty), [paths[1]])
    assert failed > 0 and lines[-1] == f"{CASES} cases, {failed} failed", lines[-1]
    first = lines[0]
    assert re.match(r"registers\.json\.gz: write SXYP #15: .*SXY\d 0x[0-9a-f]{8}, expected 0x[0-9a-f]{8}", first), first
    print(f"README runner: clean adapter {2 * CASES} cases pass; {os.path.basename(faulty)}: {lines[-1]}")
    print(f"  first failure: {first}")
finally:
    shutil.rmtree(work)

try:
    import jsonschema
except ImportError:
    print("jsonschema not importable: the files are not checked against the schema")
    sys.exit(0)
with open(schema_path, encoding="utf-8") as f:
    validator = jsonschema.Draft202012Validator(json.load(f))
files = sorted(n for n in os.listdir(suite_dir) if n.endswith(".json.gz"))
for name in files:
    with gzip.open(os.path.join(suite_dir, name), "rt") as f:
        suite = json.load(f)
    suite["cases"] = suite["cases"][:SCHEMA_CASES] + suite["cases"][-SCHEMA_CASES:]
    errors = list(validator.iter_errors(suite))
    assert not errors, f"{name}: {errors[0].message} at {list(errors[0].absolute_path)}"
print(f"the first and last {SCHEMA_CASES} cases of {len(files)} files valid against the schema")
