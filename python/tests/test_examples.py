"""The examples as a reader runs them: your_gte.py against a suite file, as shipped and
with its planted fault."""

import subprocess
import sys
from pathlib import Path

import pytest

EXAMPLES = Path(__file__).resolve().parents[1] / "examples"


def your_gte(*args):
    return subprocess.run([sys.executable, str(EXAMPLES / "your_gte.py"), *map(str, args)],
                          capture_output=True, text=True)


def test_your_gte_matches_the_suite_as_shipped(suite_dir):
    result = your_gte(suite_dir / "NCDS.json.gz", suite_dir / "registers.json.gz")
    assert result.returncode == 0, result.stdout + result.stderr
    assert result.stdout == "4000 cases run from 2 files, every register of every case as expected\n"


def test_your_gte_reports_a_planted_fault_by_register_and_flag_bit(suite_dir):
    result = your_gte("--fault", suite_dir / "RTPT.json.gz")
    assert result.returncode == 1
    lines = result.stdout.splitlines()
    assert lines[0].startswith("RTPT.json.gz: case 'RTPT sf=") and lines[1].startswith("  command 0x")
    assert "after the command, ctrl 31 (FLAG): 0x" in result.stdout
    assert "FLAG bits missing: DIV_OVERFLOW; unexpected: none" in result.stdout


def test_divider_plot_over_a_sample_of_divisors(tmp_path):
    pytest.importorskip("matplotlib", reason="the divider plot needs matplotlib (Debian: apt-get install python3-matplotlib)")
    out = tmp_path / "divider.png"
    result = subprocess.run([sys.executable, str(EXAMPLES / "divider_error.py"), "--step", "509", "--out", str(out)],
                            capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    # "... error against the exact quotient -2.1 .. +1.9; ...": within the divider's promised 3 units.
    low, high = (float(x) for x in result.stdout.split("exact quotient ")[1].split(";")[0].split(" .. "))
    assert -3.5 < low < 0 < high < 3.5
    assert out.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
