#!/usr/bin/python3
"""The longest gap between two frames while a flood reaches the real window,
with the Log panel open or on the model screen (--screen), for one build or in
alternating rounds against an earlier one.

Run under xvfb-run, as bench/window.py. Each round floods the window of every
build once per size (the C producer as the converter), the builds' order
swapped from one round to the next so a drift in the machine's load reaches
both alike. Prints each run's longest gap, when it began (seconds
after the producer's first byte), the flood's time, the load average at the
run's start, and per build the median and the worst gap of each size, in the
whole flood and beginning in its first 50 ms (the Log panel's first page), the
first frame's delay (from the first byte to the first frame, what a run's first
lines wait for on a quiet window) and the flood's time.

A screen draws only what changes, so a gap can be a time when nothing changed.
Where --build holds bench_update_request_stamps, it is loaded into every
build's application, and each run also gives the longest wait of a frame: from
the first request for a frame after the one before to the frame that follows.
"""
import argparse
import os
import statistics
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from window import flood_bundles, request_stamps_library, window_flood_frames  # noqa: E402

# A gap that begins this soon after the flood's first byte counts as its start.
START_SECONDS = 0.05


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="build directory")
    parser.add_argument("--baseline", help="build directory of an earlier commit")
    parser.add_argument("--rounds", type=int, default=6)
    parser.add_argument("--sizes", default="100000,1000000")
    parser.add_argument("--screen", choices=["log", "model"], default="log",
                        help="the Log panel open, or the model screen's running view")
    args = parser.parse_args()
    sizes = [int(size) for size in args.sizes.split(",")]
    log_panel = args.screen == "log"
    builds = {"build": args.build}
    if args.baseline:
        builds["baseline"] = args.baseline

    preload = request_stamps_library(args.build)
    longest = {(name, lines): [] for name in builds for lines in sizes}
    at_start = {(name, lines): [] for name in builds for lines in sizes}
    longest_wait = {(name, lines): [] for name in builds for lines in sizes}
    first_frame = {(name, lines): [] for name in builds for lines in sizes}
    flood = {(name, lines): [] for name in builds for lines in sizes}
    with tempfile.TemporaryDirectory(prefix="brevanto-bench-") as directory:
        bundles = flood_bundles(builds, directory)
        stamp = str(Path(directory) / "stamp")
        print(f"{'round':>5} {'build':>9} {'lines':>8} {'gap ms':>7} {'at s':>6} "
              f"{'start gap ms':>13} {'first ms':>9} {'wait ms':>8} {'at s':>6} {'flood s':>8} {'load':>5}")
        for round_number in range(args.rounds):
            order = list(builds) if round_number % 2 == 0 else list(reversed(builds))
            for name in order:
                for lines in sizes:
                    load = os.getloadavg()[0]
                    seconds, gaps, waits = window_flood_frames(bundles[name], lines, log_panel,
                                                               stamp, preload)
                    gap, at = max(gaps)
                    start_gap = max(g for g, began in gaps if began < START_SECONDS)
                    wait, wait_at = max(waits, default=(float("nan"), float("nan")))
                    longest[(name, lines)].append(gap)
                    at_start[(name, lines)].append(start_gap)
                    longest_wait[(name, lines)].append(wait)
                    # The first gap runs from the flood's first byte.
                    first = gaps[0][0]
                    first_frame[(name, lines)].append(first)
                    flood[(name, lines)].append(seconds)
                    print(f"{round_number + 1:5d} {name:>9} {lines:8d} {gap:7.1f} {at:6.2f} "
                          f"{start_gap:13.1f} {first:9.1f} {wait:8.1f} {wait_at:6.2f} {seconds:8.2f} "
                          f"{load:5.1f}", flush=True)

    screen = "Log panel open" if log_panel else "model screen"
    print(f"\nLongest frame gap, {screen}, median (worst) ms: in the whole flood; "
          f"beginning in its first {START_SECONDS * 1000:.0f} ms")
    for key, values in longest.items():
        name, lines = key
        print(f"  {name:>9} {lines:8d} lines: {statistics.median(values):6.1f} "
              f"({max(values):.1f}); {statistics.median(at_start[key]):6.1f} "
              f"({max(at_start[key]):.1f}) over {len(values)} runs")
    if preload:
        print("Longest wait of a requested frame, median (worst) ms")
        for key, values in longest_wait.items():
            name, lines = key
            print(f"  {name:>9} {lines:8d} lines: {statistics.median(values):6.1f} "
                  f"({max(values):.1f}) over {len(values)} runs")

    print("From the first byte to the first frame, median (worst) ms; the flood until "
          "the window's last frame, median (range) s")
    for key, values in first_frame.items():
        name, lines = key
        print(f"  {name:>9} {lines:8d} lines: {statistics.median(values):6.1f} "
              f"({max(values):.1f}); {statistics.median(flood[key]):.2f} "
              f"({min(flood[key]):.2f}-{max(flood[key]):.2f}) over {len(values)} runs")


if __name__ == "__main__":
    main()
