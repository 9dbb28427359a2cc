#!/usr/bin/python3
"""Start-up time and peak memory of the application against a minimal Qt Quick window.

Each program is started RUNS times, the programs taking turns, on the current X display (run under xvfb-run);
it quits after its first frame. Time is measured from just before the process is
spawned to the moment its "first-frame" line is read; peak resident memory is the
child's ru_maxrss reported by wait4. Medians are printed.
"""
import argparse
import os
import statistics
import subprocess
import tempfile
import time


def measure(command, env):
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               stdin=subprocess.DEVNULL, env=env)
    first_frame = None
    for line in process.stdout:
        if line.strip() == b"first-frame":
            first_frame = time.perf_counter() - start
    _, status, usage = os.wait4(process.pid, 0)
    if first_frame is None or status != 0:
        raise RuntimeError(f"{command[0]} exited with status {status} before its first frame")
    return first_frame * 1000.0, usage.ru_maxrss / 1024.0


def median_runs(commands, env, runs):
    """Runs the programs in turn, round after round, so drifting machine load
    weighs on each of them alike; returns the median time and memory of each."""
    for command in commands.values():
        measure(command, env)  # warm the file cache; not counted
    samples = {name: [] for name in commands}
    for _ in range(runs):
        for name, command in commands.items():
            samples[name].append(measure(command, env))
    return {name: (statistics.median(s[0] for s in runs_of),
                   statistics.median(s[1] for s in runs_of))
            for name, runs_of in samples.items()}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="build directory")
    parser.add_argument("--runs", type=int, default=10)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as config:
        env = dict(os.environ, XDG_CONFIG_HOME=config, QT_QPA_PLATFORM="xcb")
        app = [os.path.join(args.build, "bundle", "brevanto-model-converter"),
               "--quit-after-first-frame"]
        floor = [os.path.join(args.build, "bench", "bench_minimal_window")]
        results = median_runs({
            "application": app,
            "floor: Qt Quick Controls window": floor,
            "floor: plain Qt Quick window": floor + ["--plain"],
        }, env, args.runs)

    print(f"Start-up, median of {args.runs} runs, {os.cpu_count()} cores")
    print(f"{'program':36} {'first frame (ms)':>17} {'peak RSS (MiB)':>15}")
    for name, (ms, mib) in results.items():
        print(f"{name:36} {ms:17.1f} {mib:15.1f}")
    app_ms, app_mib = results["application"]
    for name in list(results)[1:]:
        ms, mib = results[name]
        print(f"ratio application / {name[7:]}: time {app_ms / ms:.2f}, memory {app_mib / mib:.2f}")


if __name__ == "__main__":
    main()
