#!/usr/bin/python3
"""Where the time to the first frame goes, in the application and in the floor.

Each program is run under `perf record` (processor-clock samples with call
stacks, and every switch of its threads off a processor with the stack it
stopped in) until its first frame, the programs taking turns, on the current X
display (run under xvfb-run). Up to the moment its "first-frame" line is read,
the main thread's processor time is split by the function `main` was in (or
"before main" for the dynamic linker and static initializers), the first frame's
own work by its stages, and the main thread's time off a processor into sleeping
(waiting for another thread, the X server or a file) and waiting for a
processor, each by the function `main` was in. Medians over the runs are
printed side by side with the difference; perf's own overhead inflates every
figure by some tens of per cent, alike for both programs.

Needs `perf` (Debian's linux-perf) and the right to trace (root, or a
kernel.perf_event_paranoid of -1).
"""
import argparse
import collections
import os
import random
import re
import shutil
import statistics
import subprocess
import tempfile
import time

FREQUENCY = 2000
# Deep enough for the QML engine's stacks to reach main.
STACK_BYTES = 32768
# The first frame's stages, named by the functions that do them.
FRAME_STAGES = ("polishItems", "syncSceneGraph", "renderSceneGraph")
SAMPLE_HEADER = re.compile(r"\s*(\d+)\s+([\d.]+):\s+(\S+):\s*(.*)$")
FRAME_LINE = re.compile(r"[0-9a-f]+ (.*) \(([^)]*)\)$")
SWITCH_STATE = re.compile(r"prev_state=(\S+)")


def record(command, env, data):
    """Runs the command under perf; returns the monotonic time (ms) at which its
    first-frame line was read."""
    perf = ["perf", "record", "-q", "-o", data, "-m", "16M", "-k", "mono",
            "-e", f"cpu-clock/freq={FREQUENCY},call-graph=dwarf,stack-size={STACK_BYTES}/",
            "-e", f"sched:sched_switch/call-graph=dwarf,stack-size={STACK_BYTES}/", "--"]
    process = subprocess.Popen(perf + command, env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    first_frame = None
    for line in process.stdout:
        if line.startswith(b"first-frame") and first_frame is None:
            first_frame = time.clock_gettime(time.CLOCK_MONOTONIC) * 1000.0
    if process.wait() != 0 or first_frame is None:
        raise RuntimeError(f"{command[0]} ended without a first frame")
    return first_frame


def events_of(data):
    """Yields (thread, time in ms, event name, details, stack of function names)."""
    text = subprocess.run(["perf", "script", "-i", data, "-F", "tid,time,event,trace,ip,sym,dso"],
                          capture_output=True, text=True, check=True).stdout
    current = None
    for line in text.splitlines():
        header = SAMPLE_HEADER.match(line)
        if header:
            if current:
                yield current
            current = (int(header[1]), float(header[2]) * 1000.0, header[3], header[4], [])
            continue
        frame = FRAME_LINE.match(line.strip())
        if current and frame:
            current[4].append(frame[1])
    if current:
        yield current


def phase_of(stack):
    """The function main was in, or "before main"; in the event loop, the frame's stage."""
    if "main" not in stack:
        starting = any(function.startswith(("_dl_", "_start", "_init")) for function in stack)
        return "before main" if starting else "stack not unwound to main"
    below_main = stack[stack.index("main") - 1] if stack.index("main") > 0 else "main"
    if below_main == "QCoreApplication::exec":
        for stage in FRAME_STAGES:
            if any(stage in function for function in stack):
                return f"event loop: {stage}"
        return "event loop: other"
    return below_main


def profile(command, env):
    """One run's figures: {figure name: ms}."""
    with tempfile.TemporaryDirectory() as folder:
        data = os.path.join(folder, "perf.data")
        first_frame = record(command, dict(env, XDG_CONFIG_HOME=folder), data)
        events = list(events_of(data))
    main_thread = events[0][0]
    figures = collections.Counter()
    figures["first frame after exec"] = first_frame - events[0][1]
    sample = 1000.0 / FREQUENCY
    switched_off = {}
    for thread, moment, name, details, stack in events:
        if moment > first_frame:
            break
        if thread in switched_off:
            # The thread runs again: it was off a processor since its switch.
            since, state, phase = switched_off.pop(thread)
            kind = "waiting for a processor" if state.startswith("R") else "sleeping"
            figures[f"main thread {kind}"] += moment - since
            figures[f"  {kind}: {phase}"] += moment - since
        if name.startswith("cpu-clock"):
            if thread == main_thread:
                figures["main thread on a processor"] += sample
                figures[f"  on a processor: {phase_of(stack)}"] += sample
            else:
                figures["other threads on a processor"] += sample
        elif name.startswith("sched:sched_switch") and thread == main_thread:
            state = SWITCH_STATE.search(details)
            switched_off[thread] = (moment, state[1] if state else "?", phase_of(stack))
    return figures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="build directory")
    parser.add_argument("--runs", type=int, default=4)
    parser.add_argument("--floor-renderer", default="software",
                        help="the renderer the application chose (startup.py prints it)")
    parser.add_argument("--threshold", type=float, default=0.0,
                        help="print only figures that differ by more (ms)")
    args = parser.parse_args()
    if shutil.which("perf") is None:
        raise SystemExit("perf is not installed (Debian: linux-perf)")

    env = dict(os.environ, QT_QPA_PLATFORM="xcb")
    floor_env = dict(env)
    floor_env.update({"software": {"QT_QUICK_BACKEND": "software"},
                      "opengl": {"QSG_RHI_BACKEND": "opengl"}}[args.floor_renderer])
    programs = {
        "application": ([os.path.join(args.build, "bundle", "brevanto-model-converter"),
                         "--quit-after-first-frame"], env),
        "floor": ([os.path.join(args.build, "bench", "bench_minimal_window")], floor_env),
    }
    # Not counted: the first run warms the file cache and, where the display has
    # no session bus yet, pays for the one D-Bus starts on the display.
    profile(*programs["application"])
    load_before = os.getloadavg()[0]
    runs = {name: [] for name in programs}
    order = list(programs)
    for _ in range(args.runs):
        # A fixed order favours one program (startup.py measured 5 %), so each
        # round takes its own.
        random.shuffle(order)
        for name in order:
            command, program_env = programs[name]
            runs[name].append(profile(command, program_env))
    load_after = os.getloadavg()[0]

    print(f"Time to the first frame under perf, median of {args.runs} runs (ms), load average "
          f"{load_before:.1f} before and {load_after:.1f} after")
    names = sorted(set().union(*(figures for each in runs.values() for figures in each)),
                   key=lambda name: (not name.startswith(("first", "main", "other")), name))
    print(f"{'':58} {'application':>11} {'floor':>7} {'difference':>10}")
    for name in names:
        app, floor = (statistics.median(figures[name] for figures in runs[program])
                      for program in ("application", "floor"))
        if abs(app - floor) > args.threshold or not name.startswith("  "):
            print(f"{name[:58]:58} {app:11.1f} {floor:7.1f} {app - floor:+10.1f}")


if __name__ == "__main__":
    main()
