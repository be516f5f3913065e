"""A consumer's first use: installs a wheel into a fresh virtual environment and runs
the README's first example there, from a folder outside the repository, comparing its
output with the text the README shows after it.

    python scripts/consumer.py WHEEL
"""

import re
import subprocess
import sys
import tempfile
from pathlib import Path

README = Path(__file__).resolve().parents[1] / "README.md"


def first_example():
    text = README.read_text()
    found = re.search(r"```python\n(.*?)```\s*\nprints\s*\n\s*```text\n(.*?)```", text, re.S)
    if found is None:
        sys.exit(f"consumer: no ```python example followed by 'prints' and a ```text block in {README}")
    return found[1], found[2]


def main():
    if len(sys.argv) != 2 or not sys.argv[1].endswith(".whl"):
        sys.exit("usage: consumer.py WHEEL")
    wheel = Path(sys.argv[1]).resolve()
    code, expected = first_example()
    with tempfile.TemporaryDirectory() as tmp:
        env = Path(tmp) / "venv"
        # Debian's numpy comes from the system's packages; nothing is fetched.
        subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(env)], check=True)
        subprocess.run([str(env / "bin" / "pip"), "install", "--quiet", "--no-index", str(wheel)], check=True)
        (Path(tmp) / "example.py").write_text(code)
        run = subprocess.run([str(env / "bin" / "python"), "example.py"], cwd=tmp, capture_output=True, text=True)
        where = subprocess.run([str(env / "bin" / "python"), "-c", "import psx_gte; print(psx_gte.__file__)"],
                               cwd=tmp, capture_output=True, text=True, check=True).stdout.strip()
    if run.returncode != 0 or run.stdout != expected:
        sys.exit(f"consumer: the README's first example, run from {wheel.name}, printed\n{run.stdout}{run.stderr}"
                 f"instead of\n{expected}")
    if not where.startswith(str(env)):
        sys.exit(f"consumer: psx_gte was imported from {where}, not the fresh environment")
    print(f"consumer: {wheel.name} installed into a fresh environment; the README's first example prints what it shows")


if __name__ == "__main__":
    main()
