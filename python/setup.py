"""Builds psx_gte._core from the module's own C++ sources (the repository's psx/ beside
this folder, or the copy an sdist carries in it) and the bindings in ext/."""

import re
import shutil
import sys
from pathlib import Path

try:
    from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext, naive_recompile
except ImportError:
    sys.exit(
        f"setup.py: pybind11 is missing for {sys.executable} (Python {sys.version.split()[0]}). "
        "Install it for that Python (Debian: apt-get install pybind11-dev python3-pybind11, then use "
        "/usr/bin/python3, or a venv made by it with --system-site-packages, and pip install --no-build-isolation), "
        "or let pip fetch it: pip install ./python without --no-build-isolation."
    )
from setuptools import setup
from setuptools.command.sdist import sdist

HERE = Path(__file__).resolve().parent
# The folder holding psx/: this one in an unpacked sdist, the repository's root in a checkout.
SOURCE_ROOT = HERE if (HERE / "psx" / "gte.h").is_file() else HERE.parent
if not (SOURCE_ROOT / "psx" / "gte.h").is_file():
    sys.exit(f"setup.py: the module's sources are missing: no psx/gte.h in {HERE} or {HERE.parent}")
# What the sdist carries of the repository beside this folder, as files of its own.
FROM_REPOSITORY = ["psx/gte.h", "psx/*.cpp", "psx/private/*.h"]
if SOURCE_ROOT != HERE:
    # The licence beside this file, where setuptools takes it into the sdist and the wheel's
    # metadata: in a checkout, a copy of the repository's (python/.gitignore ignores it).
    licence = (SOURCE_ROOT / "LICENSE").read_bytes()
    if not (HERE / "LICENSE").is_file() or (HERE / "LICENSE").read_bytes() != licence:
        (HERE / "LICENSE").write_bytes(licence)


def source(path):
    """A path of the module's sources for the build, relative to this folder as setuptools wants."""
    return str(Path("." if SOURCE_ROOT == HERE else "..") / path)


def module_sources():
    """The module's sources: every .cpp file of psx/, as every build of it takes them."""
    sources = sorted(source(f"psx/{p.name}") for p in (SOURCE_ROOT / "psx").glob("*.cpp"))
    if not sources:
        raise SystemExit("setup.py: psx/ holds no .cpp file")
    return sources


def version():
    """MAJOR.MINOR.PATCH from psx/gte.h, where the module's version lives."""
    header = (SOURCE_ROOT / "psx" / "gte.h").read_text()
    parts = [re.search(rf"#define PSX_GTE_VERSION_{p} (\d+)", header).group(1) for p in ("MAJOR", "MINOR", "PATCH")]
    return ".".join(parts)


# The headers every source may include: a change to one rebuilds them all.
HEADERS = sorted(
    [source(str(p.relative_to(SOURCE_ROOT))) for pattern in ("psx/*.h", "psx/private/*.h") for p in SOURCE_ROOT.glob(pattern)]
    + [str(p.relative_to(HERE)) for p in HERE.glob("ext/*.h")]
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
    include_dirs=[source(".")],  # the folder that holds psx/: the module includes "psx/private/..."
    cxx_std=20,
    # As the library's Release build is compiled (CMake's -O3), so batches run at its speed.
    extra_compile_args=["-O3"],
)


class sdist_with_sources(sdist):
    """The sdist with the module's sources as files in it, so that it builds on its own."""

    def make_release_tree(self, base_dir, files):
        # The extension's sources outside this folder (../psx/*.cpp) would be linked beside
        # the tree, into the checkout's python/psx/: they are copied in below instead.
        super().make_release_tree(base_dir, [f for f in files if not f.startswith("..")])
        if SOURCE_ROOT == HERE:
            return  # an sdist made from an sdist carries them already
        for pattern in FROM_REPOSITORY:
            for path in SOURCE_ROOT.glob(pattern):
                target = Path(base_dir) / path.relative_to(SOURCE_ROOT)
                target.parent.mkdir(parents=True, exist_ok=True)
                shutil.copy2(path, target)


setup(
    version=version(),
    package_dir={"": "src"},
    packages=["psx_gte"],
    package_data={"psx_gte": ["py.typed", "*.pyi"]},
    ext_modules=[core],
    cmdclass={"build_ext": build_ext, "sdist": sdist_with_sources},
)
