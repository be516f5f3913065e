import os
from pathlib import Path

import pytest

# The hardware captures beside the checkout (../shared from the repository root), read in place.
CAPTURES = Path(__file__).resolve().parents[2] / ".." / "shared" / "hw" / "gte-captures.log"


@pytest.fixture(scope="session")
def captures_path():
    if not CAPTURES.is_file():
        pytest.skip(f"no hardware captures at {CAPTURES.resolve()}")
    return CAPTURES


# The JSON test suite committed beside the package (suite/v1 and suite/v2 of the
# repository), or the folder PSX_GTE_SUITE (v1) or PSX_GTE_SUITE_V2 names.
SUITE = Path(os.environ.get("PSX_GTE_SUITE") or Path(__file__).resolve().parents[2] / "suite" / "v1")
SUITE_V2 = Path(os.environ.get("PSX_GTE_SUITE_V2") or Path(__file__).resolve().parents[2] / "suite" / "v2")


def suite_folder(folder, variable):
    if not sorted(folder.glob("*.json.gz")):
        pytest.skip(f"no JSON suite at {folder} (set {variable} to its folder)")
    return folder


@pytest.fixture(scope="session")
def suite_dir():
    return suite_folder(SUITE, "PSX_GTE_SUITE")


@pytest.fixture(scope="session")
def suite_v2_dir():
    return suite_folder(SUITE_V2, "PSX_GTE_SUITE_V2")
