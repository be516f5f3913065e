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


# The JSON test suite committed beside the package (suite/v1 of the repository), or
# the folder PSX_GTE_SUITE names.
SUITE = Path(os.environ.get("PSX_GTE_SUITE") or Path(__file__).resolve().parents[2] / "suite" / "v1")


@pytest.fixture(scope="session")
def suite_dir():
    if not sorted(SUITE.glob("*.json.gz")):
        pytest.skip(f"no JSON suite at {SUITE} (set PSX_GTE_SUITE to its folder)")
    return SUITE
