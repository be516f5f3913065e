"""suite/README.md's Python runner, run as printed there over an adapter of
the checker's tests through ctypes: the unchanged adapter passes, one with a
planted fault fails. With jsonschema importable, the first 10 cases of every
file are also checked against suite/schema.json (jsonschema takes about 20 ms a case).

    readme_runner.py README SCHEMA SUITE_DIR CLEAN_ADAPTER FAULTY_ADAPTER
"""
import ctypes
import gzip
import io
import json
import os
import re
import sys
from contextlib import redirect_stdout

readme, schema_path, suite_dir, clean, faulty = sys.argv[1:6]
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

paths = [os.path.join(suite_dir, name) for name in ("RTPT.json.gz", "registers.json.gz")]
out = io.StringIO()
with redirect_stdout(out):
    assert runner["run"](AdapterGte(clean), paths) == 0, out.getvalue()
assert out.getvalue().splitlines()[-1] == "4000 cases, 0 failed", out.getvalue()

out = io.StringIO()
with redirect_stdout(out):
    failed = runner["run"](AdapterGte(faulty), [paths[1]])
last = out.getvalue().splitlines()[-1]
assert failed > 0 and last == f"2000 cases, {failed} failed", last
print(f"README runner: clean adapter 4000 cases pass; {os.path.basename(faulty)}: {last}")

try:
    import jsonschema
except ImportError:
    print("jsonschema not importable: the files are not checked against the schema")
    sys.exit(0)
with open(schema_path, encoding="utf-8") as f:
    validator = jsonschema.Draft202012Validator(json.load(f))
for name in sorted(os.listdir(suite_dir)):
    with gzip.open(os.path.join(suite_dir, name), "rt") as f:
        errors = list(validator.iter_errors(json.load(f)[:SCHEMA_CASES]))
    assert not errors, f"{name}: {errors[0].message} at {list(errors[0].absolute_path)}"
print(f"the first {SCHEMA_CASES} cases of {len(os.listdir(suite_dir))} files valid against the schema")
