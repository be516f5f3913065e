#!/usr/bin/env python3
"""Runs one gte-check run as shards on a Dask cluster and merges them.

Each Dask task runs one shard (gte-check --shard K/N --json ...) on a worker
and hands its JSON report back; this client then runs gte-check --merge on
them, which prints the report the whole run would have given. gte-check and
the adapter must be at the same paths on every worker (a shared folder, or
installed alike). Needs Dask distributed (Debian: python3-distributed).

    python3 examples/gte_check_dask.py --shards 64 --cases 1000000000 \\
        --scheduler tcp://scheduler:8786 ./my_gte_adapter.so
    python3 examples/gte_check_dask.py --shards 4 --workers 2 ./my_gte_adapter.so

Without --scheduler it starts a local cluster of --workers processes. The exit
status is gte-check's: 0 nothing differs, 1 something does, 2 bad input.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile


def run_shard(gte_check, adapter, seed, cases, shard, shards, extra):
    """One shard on a worker: its JSON report's text."""
    with tempfile.TemporaryDirectory(prefix="gte-check-shard-") as work:
        report = os.path.join(work, "report.json")
        command = [gte_check, "--seed", str(seed), "--cases", str(cases), "--shard", f"{shard}/{shards}",
                   "--jobs", "1", "--json", report, "--save", os.path.join(work, "cases"), *extra, adapter]
        done = subprocess.run(command, capture_output=True, text=True)
        if done.returncode not in (0, 1):
            raise RuntimeError(f"shard {shard}/{shards}: {done.stderr.strip() or done.returncode}")
        with open(report, encoding="utf-8") as f:
            return f.read()


def fail(message):
    """A message on standard error and status 2, bad input as gte-check has it (1 says something differs)."""
    print(f"gte_check_dask: {message}", file=sys.stderr)
    return 2


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("adapter", help="the adapter library, at the same path on every worker")
    parser.add_argument("--shards", type=int, default=4, help="parts of the run, one Dask task each (default 4)")
    parser.add_argument("--seed", type=int, help="the run's seed (default: a new one, printed)")
    parser.add_argument("--cases", type=int, default=1000000, help="random cases of the whole run (default 1000000)")
    parser.add_argument("--scheduler", help="a Dask scheduler's address (default: a local cluster)")
    parser.add_argument("--workers", type=int, default=os.cpu_count(),
                        help="the local cluster's worker processes (default: one per core)")
    parser.add_argument("--gte-check", default=shutil.which("gte-check") or "gte-check",
                        help="gte-check's path on the workers and here (default: the one on PATH)")
    parser.add_argument("--save", default="gte-check-findings", help="where the merged report saves its cases")
    parser.add_argument("--json", help="the merged report for machines")
    parser.add_argument("extra", nargs=argparse.REMAINDER, help="after --: more options for every shard (--only ...)")
    args = parser.parse_args()
    if args.shards < 1:
        parser.error("--shards needs a number above 0")
    extra = args.extra[1:] if args.extra[:1] == ["--"] else args.extra
    seed = args.seed if args.seed is not None else random.randrange(1000000000)
    gte_check = os.path.abspath(args.gte_check) if os.sep in args.gte_check else args.gte_check
    adapter = os.path.abspath(args.adapter)

    try:
        from distributed import Client, LocalCluster
    except ImportError:
        return fail(f"Dask distributed is not installed for {sys.executable} (Debian's python3-distributed "
                    "is for /usr/bin/python3: apt-get install python3-distributed, and run the script with it)")
    if args.scheduler:
        client = Client(args.scheduler)
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True, dashboard_address=None)
        client = Client(cluster)
    print(f"gte_check_dask: seed {seed}, {args.shards} shards on {len(client.scheduler_info()['workers'])} workers",
          file=sys.stderr)
    futures = [client.submit(run_shard, gte_check, adapter, seed, args.cases, k, args.shards, extra, pure=False)
               for k in range(1, args.shards + 1)]
    try:
        reports = client.gather(futures)
    except RuntimeError as e:
        return fail(str(e))
    finally:
        client.close()

    with tempfile.TemporaryDirectory(prefix="gte-check-merge-") as work:
        paths = []
        for k, text in enumerate(reports, 1):
            paths.append(os.path.join(work, f"shard-{k}.json"))
            with open(paths[-1], "w", encoding="utf-8") as f:
                f.write(text)
        merge = [gte_check, "--save", args.save, *(["--json", args.json] if args.json else []), "--merge", *paths]
        return subprocess.run(merge).returncode


if __name__ == "__main__":
    sys.exit(main())
