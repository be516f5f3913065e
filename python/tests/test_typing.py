"""The stubs against the runtime (mypy's stubtest) and a typed consumer (mypy --strict)."""

import subprocess
import sys
from pathlib import Path

import pytest

pytest.importorskip("mypy", reason="mypy is not installed (Debian: apt-get install mypy)")

HERE = Path(__file__).resolve().parent


def mypy(*args):
    return subprocess.run([sys.executable, "-m", *args], capture_output=True, text=True, cwd=HERE.parent)


def test_stubs_match_the_runtime():
    # The modules with stubs: the compiled one, the enums it names at import, its functions.
    result = mypy("mypy.stubtest", "psx_gte._core", "psx_gte._enums", "psx_gte._functions", "--allowlist", str(HERE / "stubtest_allowlist.txt"))
    assert result.returncode == 0, result.stdout + result.stderr


def test_a_typed_consumer_checks_strictly():
    result = mypy("mypy", "--strict", "--no-incremental", "--cache-dir", "/dev/null", str(HERE / "typed_consumer.py"))
    assert result.returncode == 0, result.stdout + result.stderr
