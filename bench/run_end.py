#!/usr/bin/python3
"""How long the window takes, once a conversion ends, to show it, for one build
or in alternating rounds against an earlier one (--baseline).

Run under xvfb-run, as bench/window.py. Each round runs every build once per
case, the builds' order swapped from one round to the next so a drift in the
machine's load reaches both alike:

- flood, model screen and Log panel open: the C producer floods --lines lines
  into the window (as window.py does); the whole flood, from the producer's
  first byte to the window's last frame, and the tail, from its last byte to
  that frame.
- paced run: the stand-in converter converts a model, paced
  (BREVANTO_STANDIN_DELAY, --delay), on the model screen; from the converter's
  exit (seen through a pidfd) to the first frame after it and to the last frame
  before the window falls quiet; and the application's resident size before
  the run and once the window is quiet after it (the success alert open).

Prints each run, then per build the median and the spread (lowest-highest) of
each figure, with the load average at the start and the end.
"""
import argparse
import os
import select
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from window import (FrameStamps, flood_bundles, resident_mib, session, start_run,  # noqa: E402
                    window_flood_frames)

QUIET_SECONDS = 1.0


def converter_child(pid):
    """The pid of the application's converter child, or None while it has none."""
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            children = (task / "children").read_text().split()
        except OSError:
            continue
        for child in children:
            try:
                command = Path(f"/proc/{child}/cmdline").read_bytes()
            except OSError:
                continue
            if b"BrevantoTools" in command:
                return int(child)
    return None


def wait_for_quiet(frames, timeout=30):
    """Waits until the window has drawn nothing for QUIET_SECONDS."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        count = len(frames.stamps)
        time.sleep(QUIET_SECONDS)
        if len(frames.stamps) == count:
            return
    raise RuntimeError("the window never fell quiet")


def paced_run(bundle, delay):
    """(ms from the converter's exit to the next frame, ms to the last frame of
    the burst, MiB resident before the run, MiB resident once quiet after it)."""
    app = session(bundle, {"BREVANTO_STANDIN_DELAY": str(delay)})
    app.write_settings()
    env = dict(os.environ, XDG_CONFIG_HOME=str(app.config_dir),
               XDG_STATE_HOME=str(app.state_dir), QT_QPA_PLATFORM="xcb",
               BREVANTO_STANDIN_DELAY=str(delay))
    app.process = subprocess.Popen(
        [str(Path(bundle) / "brevanto-model-converter"), "--report-frame-stamps"], env=env,
        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
    frames = FrameStamps(app.process.stderr)
    try:
        window = app.main_window()
        if window is None:
            raise RuntimeError("no window")
        time.sleep(2)
        wait_for_quiet(frames)
        before = resident_mib(app.process.pid)
        start_run(app, 0)
        deadline = time.monotonic() + 30
        child = None
        while child is None and time.monotonic() < deadline:
            child = converter_child(app.process.pid)
            time.sleep(0.002)
        if child is None:
            raise RuntimeError("the converter never started")
        descriptor = os.pidfd_open(child)
        try:
            poller = select.poll()
            poller.register(descriptor, select.POLLIN)
            if not poller.poll(600_000):
                raise RuntimeError("the converter never ended")
            exited = time.monotonic_ns()
        finally:
            os.close(descriptor)
        wait_for_quiet(frames)
        after = resident_mib(app.process.pid)
        following = [stamp for stamp in frames.stamps if stamp > exited]
        if not following:
            raise RuntimeError("no frame after the converter's exit")
        return ((following[0] - exited) / 1e6, (following[-1] - exited) / 1e6, before, after)
    finally:
        app.stop()
        app._temp.cleanup()


def flood(bundle, lines, log_panel, stamp):
    """(s of the whole flood, ms from the producer's last byte to the last frame)."""
    seconds, _, _ = window_flood_frames(bundle, lines, log_panel, stamp)
    stamps = Path(stamp).read_text(encoding="ascii").split()
    start = int(stamps[stamps.index("start") + 1])
    end = int(stamps[stamps.index("end") + 1])
    return seconds, (seconds * 1e9 - (end - start)) / 1e6


def spread(values, digits):
    return (f"{statistics.median(values):8.{digits}f} "
            f"({min(values):.{digits}f}-{max(values):.{digits}f})")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="build directory")
    parser.add_argument("--baseline", help="build directory of an earlier commit")
    parser.add_argument("--rounds", type=int, default=6)
    parser.add_argument("--lines", type=int, default=1_000_000)
    parser.add_argument("--delay", type=float, default=0.02,
                        help="the stand-in's pause before each progress update, s")
    parser.add_argument("--cases", default="model,log,paced",
                        help="which of model, log (the flood on each) and paced to run")
    args = parser.parse_args()
    cases = args.cases.split(",")
    builds = {"build": args.build}
    if args.baseline:
        builds["baseline"] = args.baseline
    figures = {}

    def record(name, figure, value):
        figures.setdefault((name, figure), []).append(value)

    print(f"Load average at the start: {os.getloadavg()[0]:.1f}")
    with tempfile.TemporaryDirectory(prefix="brevanto-bench-") as directory:
        bundles = flood_bundles(builds, directory)
        stamp = str(Path(directory) / "stamp")
        for round_number in range(args.rounds):
            order = list(builds) if round_number % 2 == 0 else list(reversed(builds))
            for name in order:
                for case in cases:
                    load = os.getloadavg()[0]
                    if case == "paced":
                        first, last, before, after = paced_run(
                            Path(builds[name]) / "bundle", args.delay)
                        record(name, "paced: exit to next frame ms", first)
                        record(name, "paced: exit to last frame ms", last)
                        record(name, "paced: MiB before the run", before)
                        record(name, "paced: MiB after the run", after)
                        print(f"{round_number + 1:3d} {name:>9} paced: exit to next frame "
                              f"{first:7.1f} ms, to last {last:7.1f} ms; {before:6.1f} MiB "
                              f"before, {after:6.1f} MiB after; load {load:.1f}", flush=True)
                    else:
                        seconds, tail = flood(bundles[name], args.lines, case == "log", stamp)
                        record(name, f"flood, {case}: whole s", seconds)
                        record(name, f"flood, {case}: last byte to last frame ms", tail)
                        print(f"{round_number + 1:3d} {name:>9} flood {case:>5}: {seconds:6.3f} s, "
                              f"last byte to last frame {tail:7.1f} ms; load {load:.1f}",
                              flush=True)
    print(f"\nMedian (lowest-highest) over {args.rounds} rounds")
    for (name, figure), values in figures.items():
        print(f"  {name:>9} {figure:42} {spread(values, 3 if figure.endswith(' s') else 1)}")
    print(f"Load average at the end: {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
