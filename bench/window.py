#!/usr/bin/python3
"""What the user feels in the real window, each figure beside its floor from the same run.

Run under xvfb-run (scripts/bench does). The window uses whatever renderer the
application picks on this display.

- CPU: the application's own CPU time (every thread) over 10 s, as per cent of one
  core: idle on the model screen (the floor), during a run whose converter is
  silent (on the model screen, and with the Log panel opened as it starts, from
  then on), and during a paced conversion of the stand-in.
- Ingest: a flood from the C producer (bench_flood_producer, as the bundle's
  converter) through the real window, on the model screen and with the Log panel
  open, from the producer's first byte until the window has logged the last line;
  against the same producer piped into `cat > /dev/null`, and into xterm where it
  is installed. With the Log panel open, the longest gap between two frames while
  the flood runs.
- Memory: resident size of the application with an endless converter, sampled
  over two minutes (--endless-seconds), against the size before the run.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))
from appdriver import AppSession, wait_until  # noqa: E402

END_MARKER = "MLPackages removed"
TICKS = os.sysconf("SC_CLK_TCK")
PAGE = os.sysconf("SC_PAGE_SIZE")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat", encoding="ascii") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def resident_mib(pid):
    with open(f"/proc/{pid}/statm", encoding="ascii") as statm:
        return int(statm.read().split()[1]) * PAGE / 2**20


def cpu_percent(pid, seconds):
    before = cpu_seconds(pid)
    start = time.monotonic()
    time.sleep(seconds)
    return 100.0 * (cpu_seconds(pid) - before) / (time.monotonic() - start)


def session(bundle, environment, stdout=None):
    app = AppSession(bundle, environment=environment, stdout=stdout)
    app.settings.update({
        "output_location": app.output_dir.as_uri(),
        "huggingface_identifier": "bench/model",
    })
    return app


def start_run(app, settle):
    window = app.main_window()
    if window is None:
        raise RuntimeError("no window:\n" + app.stdout[-2000:])
    time.sleep(settle)
    app.key(window, "ctrl+g")
    return window


def measure_cpu(bundle, seconds):
    results = {}
    with session(bundle, {}) as app:
        app.main_window()
        time.sleep(3)
        results["idle, model screen (floor)"] = cpu_percent(app.process.pid, seconds)
    with session(bundle, {"BREVANTO_STANDIN_DELAY": "3600"}) as app:
        start_run(app, 2)
        if not wait_until(lambda: "Converting" in app.stdout or "Loading" in app.stdout, 30):
            raise RuntimeError("the silent run never started:\n" + app.stdout[-2000:])
        time.sleep(1)
        results["run with a silent converter"] = cpu_percent(app.process.pid, seconds)
    # The Log panel opened as the run starts: its first lines arrive as it opens.
    with session(bundle, {"BREVANTO_STANDIN_DELAY": "3600"}) as app:
        app.key(start_run(app, 2), "ctrl+4")
        results["silent run, Log panel open"] = cpu_percent(app.process.pid, seconds)
        if "Converting" not in app.stdout and "Loading" not in app.stdout:
            raise RuntimeError("the silent run never started:\n" + app.stdout[-2000:])
    with session(bundle, {}) as app:
        start_run(app, 2)
        wait_until(lambda: "Converting" in app.stdout, 30)
        results["paced conversion (stand-in)"] = cpu_percent(app.process.pid, seconds)
        finished = END_MARKER in app.stdout
    if finished:
        raise RuntimeError("the paced conversion ended within the measurement")
    return results


def flood_bundle(build, directory):
    """A bundle whose converter is the C producer."""
    bundle = Path(directory) / "bundle"
    bundle.mkdir()
    source = Path(build) / "bundle"
    for name in ("brevanto-model-converter", "xcrun"):
        shutil.copy2(source / name, bundle / name)
    shutil.copy2(Path(build) / "bench" / "bench_flood_producer", bundle / "BrevantoTools")
    return bundle



def flood_bundles(builds, directory):
    """A flood bundle for each named build, each in its own folder of `directory`."""
    bundles = {}
    for name, build in builds.items():
        Path(directory, name).mkdir()
        bundles[name] = flood_bundle(build, Path(directory, name))
    return bundles

def read_stamps(path):
    stamps = {}
    for line in Path(path).read_text(encoding="ascii").split("\n"):
        if line:
            what, ns = line.split()
            stamps[what] = int(ns)
    return stamps


def floor_cat(producer, lines, stamp):
    Path(stamp).unlink(missing_ok=True)
    env = dict(os.environ, BREVANTO_STANDIN_FLOOD=str(lines), BREVANTO_FLOOD_STAMP=stamp)
    cat = subprocess.Popen(["cat"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
    producer_process = subprocess.Popen(flood_command(producer), stdout=cat.stdin, env=env)
    cat.stdin.close()
    producer_process.wait()
    cat.wait()
    done = time.monotonic_ns()
    return (done - read_stamps(stamp)["start"]) / 1e9


def floor_xterm(producer, lines, stamp):
    xterm = shutil.which("xterm")
    if not xterm:
        return None
    Path(stamp).unlink(missing_ok=True)
    env = dict(os.environ, BREVANTO_STANDIN_FLOOD=str(lines), BREVANTO_FLOOD_STAMP=stamp)
    subprocess.run([xterm, "-geometry", "120x40", "-e"] + flood_command(producer),
                   env=env, check=True)
    done = time.monotonic_ns()
    return (done - read_stamps(stamp)["start"]) / 1e9


def flood_command(producer):
    return [str(producer), "--convert-vae-encoder", "--convert-vae-decoder", "--convert-unet",
            "--convert-text-encoder", "--quantize-nbits", "6",
            "--bundle-resources-for-brevanto", "--clean-up-mlpackages"]


class FrameStamps:
    """Reads the application's "frame <ns>" lines from its standard error, and
    the "request <ns>" lines of bench_update_request_stamps where it is loaded."""

    def __init__(self, stream):
        self.stamps = []
        self.requests = []
        self._thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self._thread.start()

    def _read(self, stream):
        for line in stream:
            if line.startswith(b"frame "):
                self.stamps.append(int(line.split()[1]))
            elif line.startswith(b"request "):
                self.requests.append(int(line.split()[1]))

    def gaps(self, start, end):
        """Each gap between two frames from `start` to `end` in ms, with when it
        began in s after `start`. The first runs from `start` itself: a flood's
        first frame can be the late one."""
        inside = [start] + [s for s in self.stamps if start < s <= end]
        return [((b - a) / 1e6, (a - start) / 1e9) for a, b in zip(inside, inside[1:])]

    def waits(self, start, end):
        """For each frame from `start` to `end` that something asked for, the
        wait in ms from the first request after the frame before it, with when
        that request came in s after `start`; empty without request stamps."""
        frames = [s for s in self.stamps if start < s <= end]
        requests = iter(r for r in self.requests if r >= start)
        request = next(requests, None)
        result = []
        for frame in frames:
            if request is not None and request <= frame:
                result.append(((frame - request) / 1e6, (request - start) / 1e9))
            while request is not None and request <= frame:
                request = next(requests, None)
        return result


def window_flood(bundle, lines, log_panel, stamp):
    """Seconds from the producer's first byte to the window's last frame that
    followed the flood, and the longest gap between frames in that time."""
    seconds, gaps = window_flood_gaps(bundle, lines, log_panel, stamp)
    return seconds, max(gaps, default=(float("nan"), 0))[0]


def request_stamps_library(build):
    """bench_update_request_stamps of `build`, or None where it was not built."""
    library = Path(build) / "bench" / "libbench_update_request_stamps.so"
    return library if library.exists() else None


def launch_flood_window(bundle, lines, stamp, preload=None):
    """The application whose converter floods `lines` lines 2 s after its start,
    and the reader of its frame stamps (and request stamps with `preload`, the
    path of bench_update_request_stamps)."""
    Path(stamp).unlink(missing_ok=True)
    environment = {"BREVANTO_STANDIN_FLOOD": str(lines), "BREVANTO_FLOOD_STAMP": stamp,
                   "BREVANTO_FLOOD_AFTER": "2"}
    app = session(bundle, environment)
    app.write_settings()
    env = dict(os.environ, XDG_CONFIG_HOME=str(app.config_dir), QT_QPA_PLATFORM="xcb",
               **environment)
    if preload:
        env["LD_PRELOAD"] = str(preload)
    # The log's copy goes where a desktop launch sends it; the frame stamps come
    # on standard error.
    app.process = subprocess.Popen(
        [str(Path(bundle) / "brevanto-model-converter"), "--report-frame-stamps"], env=env,
        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
    return app, FrameStamps(app.process.stderr)


def window_flood_gaps(bundle, lines, log_panel, stamp, preload=None):
    """As window_flood, with every gap between frames in that time (FrameStamps.gaps)."""
    seconds, gaps, _ = window_flood_frames(bundle, lines, log_panel, stamp, preload)
    return seconds, gaps


def window_flood_frames(bundle, lines, log_panel, stamp, preload=None):
    """As window_flood_gaps, with the frames' waits (FrameStamps.waits) as well."""
    app, frames = launch_flood_window(bundle, lines, stamp, preload)
    try:
        window = start_run(app, 2)
        if log_panel:
            app.key(window, "ctrl+4")
        if not wait_until(lambda: "end" in read_stamps(stamp) if Path(stamp).exists() else False,
                          600, interval=0.01):
            raise RuntimeError("the producer never finished")
        # The window has shown the whole flood once it stops drawing.
        while True:
            count = len(frames.stamps)
            time.sleep(1.0)
            if len(frames.stamps) == count:
                break
        stamps = read_stamps(stamp)
        done = frames.stamps[-1]
        if done < stamps["end"]:
            raise RuntimeError("no frame after the flood")
        return ((done - stamps["start"]) / 1e9, frames.gaps(stamps["start"], done),
                frames.waits(stamps["start"], done))
    finally:
        app.stop()
        app._temp.cleanup()


def measure_ingest(build, sizes, repetitions):
    rows = []
    with tempfile.TemporaryDirectory(prefix="brevanto-bench-") as directory:
        bundle = flood_bundle(build, directory)
        producer = bundle / "BrevantoTools"
        stamp = str(Path(directory) / "stamp")
        for lines in sizes:
            cat_times, xterm_times = [], []
            for _ in range(repetitions):
                cat_times.append(floor_cat(producer, lines, stamp))
            if shutil.which("xterm"):
                xterm_times.append(floor_xterm(producer, lines, stamp))
            for log_panel in (False, True):
                times, gaps = [], []
                for _ in range(repetitions):
                    seconds, gap = window_flood(bundle, lines, log_panel, stamp)
                    times.append(seconds)
                    gaps.append(gap)
                rows.append({
                    "lines": lines, "log_panel": log_panel,
                    "app": statistics.median(times), "gap": max(gaps),
                    "cat": statistics.median(cat_times),
                    "xterm": statistics.median(xterm_times) if xterm_times else None,
                })
    return rows


def measure_endless(build, seconds):
    """RSS with a converter that prints without end: the C producer's flood of
    a billion lines stands for it. Its standard output is dropped: the copy of
    an endless log runs to gigabytes."""
    with tempfile.TemporaryDirectory(prefix="brevanto-bench-") as directory, \
            session(flood_bundle(build, directory), {"BREVANTO_STANDIN_FLOOD": "1000000000"},
                    stdout=subprocess.DEVNULL) as app:
        app.main_window()
        time.sleep(2)
        before = resident_mib(app.process.pid)
        start_run(app, 0)
        samples = []
        start = time.monotonic()
        while time.monotonic() - start < seconds:
            time.sleep(5)
            samples.append((time.monotonic() - start, resident_mib(app.process.pid)))
    return before, samples


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="build directory")
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--sizes", default="100000,1000000")
    parser.add_argument("--endless-seconds", type=float, default=120)
    parser.add_argument("--only", choices=["cpu", "ingest", "endless"])
    args = parser.parse_args()
    bundle = Path(args.build) / "bundle"
    print(f"Machine: {os.cpu_count()} cores; renderer: the application's default on this display")

    if args.only in (None, "cpu"):
        cpu = measure_cpu(bundle, args.seconds)
        print(f"\nCPU of the application over {args.seconds:.0f} s, per cent of one core")
        for name, percent in cpu.items():
            print(f"  {name:34} {percent:6.1f} %")

    if args.only in (None, "ingest"):
        sizes = [int(size) for size in args.sizes.split(",")]
        rows = measure_ingest(args.build, sizes, args.repetitions)
        print(f"\nFlood from the C producer, median of {args.repetitions}; "
              "floor: producer | cat > /dev/null")
        print(f"{'lines':>9} {'screen':>11} {'app s':>8} {'floor s':>8} {'app/floor':>10} "
              f"{'xterm s':>8} {'app/xterm':>10} {'longest frame gap ms':>21}")
        for row in rows:
            xterm = f"{row['xterm']:8.2f}" if row["xterm"] else f"{'-':>8}"
            versus = f"{row['app'] / row['xterm']:10.2f}" if row["xterm"] else f"{'-':>10}"
            print(f"{row['lines']:9d} {'Log panel' if row['log_panel'] else 'model':>11} "
                  f"{row['app']:8.2f} {row['cat']:8.2f} {row['app'] / row['cat']:10.2f} "
                  f"{xterm} {versus} {row['gap']:21.1f}")
        if not shutil.which("xterm"):
            print("  (xterm is not installed: no terminal to compare with)")

    if args.only in (None, "endless"):
        before, samples = measure_endless(args.build, args.endless_seconds)
        print(f"\nEndless converter for {args.endless_seconds:.0f} s: resident MiB "
              f"(before the run {before:.1f})")
        print("  " + ", ".join(f"{t:.0f} s: {mib:.0f}" for t, mib in samples))
        print(f"  peak {max(m for _, m in samples):.1f} MiB; last minute "
              f"{min(m for t, m in samples if t >= samples[-1][0] - 60):.1f}"
              f"-{max(m for t, m in samples if t >= samples[-1][0] - 60):.1f} MiB")


if __name__ == "__main__":
    main()
