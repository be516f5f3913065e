"""examples/gte_check_dask.py on a local Dask cluster of two worker processes:
a seeded run in 4 shards, merged, gives the unsplit run's table and findings
(labels, counts, first cases); a shard that cannot run is status 2. Skipped (status 77) without Dask distributed.

    python3 dask_shards.py GTE_CHECK ADAPTER SCRIPT WORK
"""
import json
import os
import shutil
import subprocess
import sys

try:
    import distributed  # noqa: F401
except ImportError:
    print("skipped: Dask distributed is not installed (Debian: python3-distributed)")
    sys.exit(77)

gte_check, adapter, script, work = sys.argv[1:5]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
run = ["--seed", "11", "--cases", "8000"]

whole = subprocess.run([gte_check, *run, "--json", f"{work}/whole.json", "--save", f"{work}/whole", adapter],
                       capture_output=True, text=True)
dask = subprocess.run([sys.executable, script, "--shards", "4", "--workers", "2", *run, "--gte-check", gte_check,
                       "--json", f"{work}/merged.json", "--save", f"{work}/merged", adapter],
                      capture_output=True, text=True)
assert whole.returncode == 1, whole.stdout + whole.stderr
assert dask.returncode == 1, dask.stdout + dask.stderr
assert "merged from 4 shard reports" in dask.stdout, dask.stdout

with open(f"{work}/whole.json", encoding="utf-8") as f:
    one = json.load(f)
with open(f"{work}/merged.json", encoding="utf-8") as f:
    merged = json.load(f)
for key in ("seed", "cases", "differing", "not_run", "planned", "table"):
    assert one[key] == merged[key], (key, one[key], merged[key])
def finding(f):
    return f["label"], f["count"], f["first_case"], f["origin"]
assert [finding(f) for f in one["findings"]] == [finding(f) for f in merged["findings"]], (one, merged)
assert len(one["findings"]) == 3, one["findings"]
# A shard that cannot run (no adapter there) is bad input, status 2 as gte-check's, never 1 ("something differs").
missing = subprocess.run([sys.executable, script, "--shards", "2", "--workers", "2", "--cases", "100", "--gte-check",
                          gte_check, f"{work}/no-such-adapter.so"], capture_output=True, text=True)
assert missing.returncode == 2, (missing.returncode, missing.stderr)
assert "gte_check_dask: shard " in missing.stderr and "no-such-adapter.so: no such file" in missing.stderr, missing.stderr

print(f"{len(merged['findings'])} findings in {merged['cases']} cases, the same in 4 shards on Dask as in one run")
