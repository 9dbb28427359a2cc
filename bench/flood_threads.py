#!/usr/bin/python3
"""Which thread bounds a flood in the real window, and what each costs per line.

Run under xvfb-run. Floods the window with the C producer (as window.py does), on
the model screen and with the Log panel open, and reads every thread's scheduler
figures (/proc/<pid>/task/<tid>/schedstat) just before the run starts and once the
window has drawn its last frame: the time each thread ran, waited for a processor,
and slept, beside the flood's own time from the producer's first byte to the
window's last frame. A thread that ran (or waited to run) for about the flood's
whole time bounds it; a thread that slept most of it waited for another stage.
The figures of a thread that ended during the flood are its last sampled ones
(every 5 ms); what no sample saw is summed as "unseen".

The window's thread also works before the flood (the run's view is made and the
Log panel opened, then frames are drawn while the converter waits to start), so
its time from the producer's first byte to the window's last frame is given on
a row of its own, read from the samples on either side of those two moments.
"""
import argparse
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from window import flood_bundle, launch_flood_window, read_stamps, start_run  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def thread_figures(pid):
    """{tid: (name, ran ns, waited ns)} for every live thread of the process."""
    figures = {}
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            name = (task / "comm").read_text(encoding="utf-8").strip()
            ran, waited, _ = (int(v) for v in (task / "schedstat").read_text().split())
        except (OSError, ValueError):
            continue
        figures[int(task.name)] = (name, ran, waited)
    return figures


class ThreadSampler:
    """Reads every thread's figures every few milliseconds and keeps the last
    ones seen, so a thread that ends before the flood is judged (the output
    reader, joined once the converter ends) still counts as itself."""

    def __init__(self, pid, interval=0.005):
        self.pid = pid
        self.interval = interval
        self.last = {}
        # (CLOCK_MONOTONIC ns, ns the window's thread had run, ns it had waited for a
        # processor) at each sample.
        self.window_series = []
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        while not self._stop.is_set():
            try:
                now = time.monotonic_ns()
                figures = thread_figures(self.pid)
                self.last.update(figures)
                if self.pid in figures:
                    self.window_series.append((now, *figures[self.pid][1:]))
            except OSError:
                pass
            time.sleep(self.interval)

    def stop(self):
        self._stop.set()
        self._thread.join()
        return self.last


def figures_at(series, moment):
    """The window thread's run and wait times at `moment`, interpolated between
    the samples around it (each a few milliseconds apart)."""
    before = [sample for sample in series if sample[0] <= moment]
    after = [sample for sample in series if sample[0] >= moment]
    if not before or not after:
        raise RuntimeError("no thread sample on both sides of a stamp")
    (t0, *old), (t1, *new) = before[-1], after[0]
    share = 0 if t1 == t0 else (moment - t0) / (t1 - t0)
    return [o + (n - o) * share for o, n in zip(old, new)]


def process_cpu_ns(pid):
    with open(f"/proc/{pid}/stat", encoding="ascii") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1e9 / TICKS


def flood_threads(bundle, lines, log_panel, stamp, perf_output=None):
    app, frames = launch_flood_window(bundle, lines, stamp)
    try:
        window = app.main_window()
        if window is None:
            raise RuntimeError("no window")
        time.sleep(2)
        pid = app.process.pid
        before = thread_figures(pid)
        cpu_before = process_cpu_ns(pid)
        sampler = ThreadSampler(pid)
        perf = None
        if perf_output:
            perf = subprocess.Popen(["perf", "record", "-q", "-F", "2000", "--call-graph", "dwarf",
                                     "--per-thread", "-p", str(pid), "-o", perf_output],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(0.5)
        start_run(app, 0)
        if log_panel:
            app.key(window, "ctrl+4")
        while not (Path(stamp).exists() and "end" in read_stamps(stamp)):
            time.sleep(0.01)
        while True:
            count = len(frames.stamps)
            time.sleep(1.0)
            if len(frames.stamps) == count:
                break
        after = sampler.stop()
        if perf:
            perf.send_signal(signal.SIGINT)
            perf.wait()
        cpu_after = process_cpu_ns(pid)
        stamps = read_stamps(stamp)
        flood_ns = frames.stamps[-1] - stamps["start"]
        frame_count = sum(1 for s in frames.stamps if stamps["start"] <= s <= frames.stamps[-1])
        gap_ms = max(frames.gaps(stamps["start"], frames.stamps[-1]),
                     default=(float("nan"), 0))[0]
        series = sampler.window_series
        window_in_flood = [end - start for start, end in
                           zip(figures_at(series, stamps["start"]),
                               figures_at(series, frames.stamps[-1]))]
    finally:
        app.stop()
        app._temp.cleanup()
    rows = {}
    seen = {}
    for tid, (name, ran, waited) in sorted(after.items()):
        old = before.get(tid, (name, 0, 0))
        # Threads of one name (unnamed ones take the program's) are told apart by age.
        seen[name] = seen.get(name, 0) + 1
        key = "window (main)" if tid == pid else f"{name} #{seen[name]}"
        total = rows.setdefault(key, [0, 0])
        total[0] += ran - old[1]
        total[1] += waited - old[2]
    # The log's next block is faulted in by a thread of its own, one per block.
    short = [key for key, (ran, _) in rows.items()
             if key != "window (main)" and ran < 10e6 and key.split(" #")[0] == "brevanto-model-"]
    if short:
        rows["short-lived threads"] = [sum(rows[key][0] for key in short),
                                       sum(rows[key][1] for key in short)]
        for key in short:
            del rows[key]
    listed = sum(ran for ran, _ in rows.values())
    rows["unseen"] = [max(cpu_after - cpu_before - listed, 0), 0]
    # Not part of the sum above: a share of the window's own row.
    rows["window, flood only"] = window_in_flood
    return flood_ns, rows, frame_count, gap_ms


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="build directory")
    parser.add_argument("--lines", type=int, default=1_000_000)
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--perf", help="also record each flood with perf into <this>-<screen>-<n>.data")
    args = parser.parse_args()
    print(f"Load average at the start: {os.getloadavg()[0]:.1f}")
    with tempfile.TemporaryDirectory(prefix="brevanto-bench-") as directory:
        bundle = flood_bundle(args.build, directory)
        stamp = str(Path(directory) / "stamp")
        for log_panel in (False, True):
            screen = "log" if log_panel else "model"
            runs = [flood_threads(bundle, args.lines, log_panel, stamp,
                                  f"{args.perf}-{screen}-{n}.data" if args.perf else None)
                    for n in range(args.repetitions)]
            floods = [run[0] for run in runs]
            names = sorted({name for run in runs for name in run[1]})
            print(f"\n{args.lines} lines, {'Log panel' if log_panel else 'model screen'}: "
                  f"flood {statistics.median(floods) / 1e9:.3f} s (median of {len(runs)}; "
                  f"{', '.join(f'{f / 1e9:.3f}' for f in floods)}); frames drawn "
                  f"{', '.join(str(run[2]) for run in runs)}, longest gaps "
                  f"{', '.join(f'{run[3]:.1f}' for run in runs)} ms")
            print(f"  {'thread':18} {'ran s':>7} {'ns/line':>8} {'of flood':>9} "
                  f"{'waited for a CPU s':>19}")
            for name in names:
                ran = statistics.median(run[1].get(name, [0, 0])[0] for run in runs)
                waited = statistics.median(run[1].get(name, [0, 0])[1] for run in runs)
                if ran < 1e6:
                    continue
                share = ran / statistics.median(floods)
                print(f"  {name:18} {ran / 1e9:7.3f} {ran / args.lines:8.0f} {share:9.0%} "
                      f"{waited / 1e9:19.3f}")
    print(f"Load average at the end: {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
