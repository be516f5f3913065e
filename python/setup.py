"""Builds psx_gte._core from the module's own C++ sources (psx/, the repository's
psx/ through a symlink, or the copy an sdist carries) and the bindings in ext/."""

import re
from pathlib import Path

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext, naive_recompile
from setuptools import setup

HERE = Path(__file__).resolve().parent


def module_sources():
    """The module's sources: every .cpp file of psx/, as every build of it takes them."""
    sources = sorted(f"psx/{p.name}" for p in (HERE / "psx").glob("*.cpp"))
    if not sources:
        raise SystemExit("setup.py: psx/ holds no .cpp file")
    return sources


def version():
    """MAJOR.MINOR.PATCH from psx/gte.h, where the module's version lives."""
    header = (HERE / "psx" / "gte.h").read_text()
    parts = [re.search(rf"#define PSX_GTE_VERSION_{p} (\d+)", header).group(1) for p in ("MAJOR", "MINOR", "PATCH")]
    return ".".join(parts)


# The headers every source may include: a change to one rebuilds them all.
HEADERS = sorted(
    str(p.relative_to(HERE)) for pattern in ("psx/*.h", "psx/private/*.h", "ext/*.h") for p in HERE.glob(pattern)
)


def needs_recompile(obj, src):
    """In a build folder kept from before, a source changed since, or any header."""
    newest_header = max((HERE / h).stat().st_mtime for h in HEADERS)
    return naive_recompile(obj, src) or Path(obj).stat().st_mtime < newest_header


# The sources compiled side by side (NPY_NUM_BUILD_JOBS sets how many; all cores by
# default), and in a build folder kept from before, only what changed since.
ParallelCompile("NPY_NUM_BUILD_JOBS", needs_recompile=needs_recompile).install()

core = Pybind11Extension(
    "psx_gte._core",
    sorted(str(p.relative_to(HERE)) for p in (HERE / "ext").glob("*.cpp")) + module_sources(),
    depends=HEADERS,
    include_dirs=["."],  # the folder that holds psx/: the module includes "psx/private/..."
    cxx_std=20,
    # As the library's Release build is compiled (CMake's -O3), so batches run at its speed.
    extra_compile_args=["-O3"],
)

setup(
    version=version(),
    package_dir={"": "src"},
    packages=["psx_gte"],
    package_data={"psx_gte": ["py.typed", "*.pyi"]},
    ext_modules=[core],
    cmdclass={"build_ext": build_ext},
)
