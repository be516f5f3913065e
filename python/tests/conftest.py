from pathlib import Path

import pytest

# The hardware captures beside the checkout (../shared from the repository root), read in place.
CAPTURES = Path(__file__).resolve().parents[2] / ".." / "shared" / "hw" / "gte-captures.log"


@pytest.fixture(scope="session")
def captures_path():
    if not CAPTURES.is_file():
        pytest.skip(f"no hardware captures at {CAPTURES.resolve()}")
    return CAPTURES
