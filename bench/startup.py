#!/usr/bin/python3
"""Start-up time and peak memory of the application against minimal Qt Quick windows.

Each program is started RUNS times, the programs taking turns, on the current X
display (run under xvfb-run); it quits after its first frame. Time is measured
from just before the process is spawned to the moment its "first-frame" line is
read; peak resident memory is the child's ru_maxrss reported by wait4, and its
processor time (user and system, up to its exit) comes from the same report:
on a loaded machine it moves less than the time to the first frame. Medians are
printed.

Given --baseline (another build directory, say of the commit before a change),
that build's application takes its turn in the same rounds, so a change is
measured against its predecessor under the same machine load.

The floors draw with the renderer the application chose on this display (each
program names its renderer on the first-frame line): without a GPU the
application picks Qt Quick's software renderer, and a floor drawing through
emulated OpenGL instead would load a driver the application never loads.
"""
import argparse
import os
import random
import signal
import statistics
import subprocess
import tempfile
import time

# How a floor is told to use a renderer the application named.
RENDERER_ENVIRONMENT = {
    "software": {"QT_QUICK_BACKEND": "software"},
    "opengl": {"QSG_RHI_BACKEND": "opengl"},
    "vulkan": {"QSG_RHI_BACKEND": "vulkan"},
}


def inspect_at_first_frame(command, env, inspect):
    """Runs a program, stops it (SIGSTOP) the moment its "first-frame" line
    arrives, calls inspect(pid) on it, lets it go on to its exit and returns
    what inspect returned with the program's resource usage."""
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               stdin=subprocess.DEVNULL, env=env)
    found = None
    for line in process.stdout:
        if line.startswith(b"first-frame") and found is None:
            os.kill(process.pid, signal.SIGSTOP)
            found = inspect(process.pid)
            os.kill(process.pid, signal.SIGCONT)
    _, status, usage = os.wait4(process.pid, 0)
    if found is None or status != 0:
        raise RuntimeError(f"{command[0]} exited with status {status} before its first frame")
    return found, usage

def measure(command, env):
    """Returns the first frame's time (ms), the peak resident memory (MiB), the
    renderer and the processor time (ms)."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               stdin=subprocess.DEVNULL, env=env)
    first_frame = None
    renderer = None
    for line in process.stdout:
        words = line.split()
        if words and words[0] == b"first-frame":
            first_frame = time.perf_counter() - start
            renderer = words[1].decode() if len(words) > 1 else "unknown"
    _, status, usage = os.wait4(process.pid, 0)
    if first_frame is None or status != 0:
        raise RuntimeError(f"{command[0]} exited with status {status} before its first frame")
    processor = (usage.ru_utime + usage.ru_stime) * 1000.0
    return first_frame * 1000.0, usage.ru_maxrss / 1024.0, renderer, processor


def application_and_floor(build, config):
    """The application's and the Controls floor's command lines in a build, and
    the environment both start in (settings kept in the folder config)."""
    env = dict(os.environ, XDG_CONFIG_HOME=config, QT_QPA_PLATFORM="xcb")
    app = [os.path.join(build, "bundle", "brevanto-model-converter"), "--quit-after-first-frame"]
    floor = [os.path.join(build, "bench", "bench_minimal_window")]
    return app, floor, env


def median_runs(programs, runs):
    """Runs the programs in turn, round after round, so drifting machine load
    weighs on each of them alike; returns the median time, memory and processor
    time of each.

    Each round takes the programs in a new random order. In a fixed order,
    where the application always started just after the baseline had exited,
    a build given as its own baseline measured 1.05 of its own time (median of
    six runs of 20 rounds); in random orders 1.00 (100 rounds)."""
    samples = {name: [] for name in programs}
    order = list(programs)
    for _ in range(runs):
        random.shuffle(order)
        for name in order:
            command, env = programs[name]
            first_frame, memory, _, processor = measure(command, env)
            samples[name].append((first_frame, memory, processor))
    return {name: tuple(statistics.median(sample[i] for sample in runs_of) for i in range(3))
            for name, runs_of in samples.items()}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="build directory")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--baseline", help="build directory of an application to compare with")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as config:
        app, floor, env = application_and_floor(args.build, config)
        # The first run of each warms the file cache and is not counted; the
        # application's names the renderer the floors are given.
        renderer = measure(app, env)[2]
        if renderer not in RENDERER_ENVIRONMENT:
            raise RuntimeError(f"no way to give the floors the application's renderer {renderer}")
        floor_env = dict(env, **RENDERER_ENVIRONMENT[renderer])
        programs = {
            "application": (app, env),
            "floor: Qt Quick Controls window": (floor, floor_env),
            "floor: plain Qt Quick window": (floor + ["--plain"], floor_env),
        }
        if args.baseline:
            programs["baseline application"] = (
                [os.path.join(args.baseline, "bundle", "brevanto-model-converter"),
                 "--quit-after-first-frame"], env)
        for name, (command, program_env) in list(programs.items())[1:]:
            floor_renderer = measure(command, program_env)[2]
            if floor_renderer != renderer:
                raise RuntimeError(f"{name} drew with {floor_renderer}, not {renderer}")
        load_before = os.getloadavg()[0]
        results = median_runs(programs, args.runs)
        load_after = os.getloadavg()[0]

    print(f"Start-up, median of {args.runs} runs, {os.cpu_count()} cores, load average "
          f"{load_before:.1f} before and {load_after:.1f} after; every program draws with "
          f"the {renderer} renderer, the application's choice on this display")
    print(f"{'program':36} {'first frame (ms)':>17} {'peak RSS (MiB)':>15} {'CPU (ms)':>9}")
    for name, (ms, mib, cpu) in results.items():
        print(f"{name:36} {ms:17.1f} {mib:15.1f} {cpu:9.0f}")
    app_ms, app_mib, app_cpu = results["application"]
    for name in list(results)[1:]:
        ms, mib, cpu = results[name]
        print(f"ratio application / {name.removeprefix('floor: ')}: time {app_ms / ms:.2f}, "
              f"memory {app_mib / mib:.2f}, CPU {app_cpu / cpu:.2f}")


if __name__ == "__main__":
    main()
