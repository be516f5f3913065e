#!/usr/bin/env bash
# CI's Python job, from the repository root or anywhere: a virtual environment over
# Debian's Python and packages, the package installed from python/ and its tests run,
# then an sdist and a wheel built; the sdist unpacked outside the repository must
# build a wheel of its own, a clone without symlinks must make a whole sdist, and
# each wheel is installed into a fresh environment that runs the README's first
# example. Scratch in build/python/ of the repository.
set -euo pipefail
cd "$(dirname "$0")/.."

python=/usr/bin/python3  # Debian's: another Python first on PATH cannot see Debian's packages
packages=(python3-dev python3-venv pybind11-dev python3-pybind11 python3-setuptools python3-wheel python3-numpy
          python3-pytest python3-hypothesis python3-build python3-matplotlib mypy g++)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "python/ci.sh: missing Debian packages; install them with: apt-get install ${missing[*]}" >&2
  exit 2
fi

work=build/python
rm -rf "$work" python/build
mkdir -p "$work"
step() { echo "== $* ($(date -u +%T))"; }

step "virtual environment and install"
"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/pip" install --quiet --no-build-isolation ./python
# A wheel made straight from the checkout carries the licence too.
find "$work/venv/lib" -path '*/psx_gte-*.dist-info/*' -name LICENSE | grep -q . ||
  { echo "python/ci.sh: the package installed from ./python lacks LICENSE in its metadata" >&2; exit 1; }

step "tests"
"$work/venv/bin/python" -m pytest -p no:cacheprovider python/tests

step "sdist and wheel"
"$work/venv/bin/python" -m build --no-isolation --sdist --wheel --outdir "$work/dist" python >"$work/build.log"
sdist=$(ls "$work"/dist/*.tar.gz)
wheel=$(ls "$work"/dist/*.whl)
ls -l "$sdist" "$wheel"
# The sdist carries the module's sources and the licence, copied in from the repository.
for f in psx/gte.h psx/gte_rtp.cpp psx/private/gte_arith.h ext/gte_object.cpp LICENSE; do
  tar -tzvf "$sdist" | grep -E "^-.* psx[-_]gte-[^/]+/$f\$" >/dev/null || { echo "python/ci.sh: $sdist lacks $f as a file" >&2; exit 1; }
done

step "a wheel from the sdist alone, outside the repository"
alone=$(mktemp -d)
trap 'rm -rf "$alone"' EXIT
tar -xzf "$sdist" -C "$alone"
"$work/venv/bin/python" -m build --no-isolation --wheel --outdir "$work/from-sdist" "$alone"/*/ >"$work/build-from-sdist.log"

step "a checkout without symlinks (core.symlinks=false, as on Windows) makes a whole sdist"
git clone -q -c core.symlinks=false "$PWD" "$alone/checkout"
"$work/venv/bin/python" -m build --no-isolation --sdist --outdir "$alone/nosym-dist" "$alone/checkout/python" >"$work/build-nosym.log"
for f in psx/gte.h psx/gte_rtp.cpp psx/private/gte_arith.h LICENSE; do
  tar -tzvf "$alone"/nosym-dist/*.tar.gz | grep -E "^-.* psx[-_]gte-[^/]+/$f\$" >/dev/null ||
    { echo "python/ci.sh: the sdist of a checkout without symlinks lacks $f" >&2; exit 1; }
done
# Building leaves nothing in the checkout that git would show (no stray python/psx/).
stray=$(git -C "$alone/checkout" status --porcelain --untracked-files=all)
if [ -n "$stray" ]; then
  echo "python/ci.sh: building the sdist left files in the checkout: $stray" >&2
  exit 1
fi

step "consumers"
"$work/venv/bin/python" python/scripts/consumer.py "$wheel"
"$work/venv/bin/python" python/scripts/consumer.py "$(ls "$work"/from-sdist/*.whl)"
