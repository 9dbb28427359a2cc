#!/usr/bin/python3
"""The longest gap between two frames while a flood fills the Log panel of the
real window, for one build or in alternating rounds against an earlier one.

Run under xvfb-run, as bench/window.py. Each round floods the window of every
build once per size (the C producer as the converter, the Log panel open), the
builds' order swapped from one round to the next so a drift in the machine's
load reaches both alike. Prints each run's longest gap, when it began (seconds
after the producer's first byte), the flood's time, the load average at the
run's start, and per build the median and the worst gap of each size, in the
whole flood and beginning in its first 50 ms (the Log panel's first page).
"""
import argparse
import os
import statistics
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from window import flood_bundle, window_flood_gaps  # noqa: E402

# A gap that begins this soon after the flood's first byte counts as its start.
START_SECONDS = 0.05


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="build directory")
    parser.add_argument("--baseline", help="build directory of an earlier commit")
    parser.add_argument("--rounds", type=int, default=6)
    parser.add_argument("--sizes", default="100000,1000000")
    args = parser.parse_args()
    sizes = [int(size) for size in args.sizes.split(",")]
    builds = {"build": args.build}
    if args.baseline:
        builds["baseline"] = args.baseline

    longest = {(name, lines): [] for name in builds for lines in sizes}
    at_start = {(name, lines): [] for name in builds for lines in sizes}
    with tempfile.TemporaryDirectory(prefix="brevanto-bench-") as directory:
        bundles = {}
        for name, build in builds.items():
            Path(directory, name).mkdir()
            bundles[name] = flood_bundle(build, Path(directory, name))
        stamp = str(Path(directory) / "stamp")
        print(f"{'round':>5} {'build':>9} {'lines':>8} {'gap ms':>7} {'at s':>6} "
              f"{'start gap ms':>13} {'flood s':>8} {'load':>5}")
        for round_number in range(args.rounds):
            order = list(builds) if round_number % 2 == 0 else list(reversed(builds))
            for name in order:
                for lines in sizes:
                    load = os.getloadavg()[0]
                    seconds, gaps = window_flood_gaps(bundles[name], lines, True, stamp)
                    gap, at = max(gaps)
                    start_gap = max(g for g, began in gaps if began < START_SECONDS)
                    longest[(name, lines)].append(gap)
                    at_start[(name, lines)].append(start_gap)
                    print(f"{round_number + 1:5d} {name:>9} {lines:8d} {gap:7.1f} {at:6.2f} "
                          f"{start_gap:13.1f} {seconds:8.2f} {load:5.1f}", flush=True)

    print("\nLongest frame gap, Log panel open, median (worst) ms: in the whole flood; "
          f"beginning in its first {START_SECONDS * 1000:.0f} ms")
    for key, values in longest.items():
        name, lines = key
        print(f"  {name:>9} {lines:8d} lines: {statistics.median(values):6.1f} "
              f"({max(values):.1f}); {statistics.median(at_start[key]):6.1f} "
              f"({max(at_start[key]):.1f}) over {len(values)} runs")


if __name__ == "__main__":
    main()
