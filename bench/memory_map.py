#!/usr/bin/python3
"""Where the resident memory is at the first frame, the application against the
minimal Qt Quick Controls window.

Each program is stopped (SIGSTOP) the moment its "first-frame" line arrives,
its /proc/<pid>/smaps is read and summed by mapping, then it is let go to quit.
Run it under xvfb-run, like bench/startup.py. The median over --runs runs of
each mapping's resident size is printed side by side, largest difference
first, with the peak (VmHWM) and the resident total at the stop.

Mappings are named by their file (a library's text and data are summed as one
file), or by kind: "[heap]", "[anonymous]", "[stack]", "fonts" (any file under
/usr/share/fonts), "qml cache" (a .qmlc file), "JavaScript heap, stack and
code" (the QML engine's own mappings) and "shared memory" (SysV, memfd, /dev/shm:
the X connection's images).
"""
import argparse
import collections
import os
import statistics
import tempfile

from startup import RENDERER_ENVIRONMENT, application_and_floor, inspect_at_first_frame, measure


def mapping_name(path):
    if not path:
        return "[anonymous]"
    if path.startswith("/usr/share/fonts") or path.endswith((".ttf", ".otf", ".ttc")):
        return "fonts"
    if path.endswith(".qmlc") or "/qmlcache/" in path:
        return "qml cache"
    if ":QtQml" in path:
        return "JavaScript heap, stack and code"
    if path.startswith(("/SYSV", "/memfd:", "/dev/shm")):
        return "shared memory"
    if path.startswith("["):
        return path
    return os.path.basename(path.split(" (deleted)")[0])


def read_smaps(pid):
    """Resident kiB by mapping name, and the status lines about memory."""
    resident = collections.Counter()
    current = None
    with open(f"/proc/{pid}/smaps") as smaps:
        for line in smaps:
            fields = line.split()
            if "-" in fields[0] and not fields[0].endswith(":"):
                current = mapping_name(" ".join(fields[5:]) if len(fields) > 5 else "")
            elif fields[0] == "Rss:":
                resident[current] += int(fields[1])
    status = {}
    with open(f"/proc/{pid}/status") as status_file:
        for line in status_file:
            key, _, value = line.partition(":")
            if key in ("VmHWM", "VmRSS", "RssAnon", "RssFile", "RssShmem"):
                status[key] = int(value.split()[0])
    return resident, status


def stopped_at_first_frame(command, env):
    (resident, memory_status), usage = inspect_at_first_frame(command, env, read_smaps)
    memory_status["ru_maxrss"] = usage.ru_maxrss
    return resident, memory_status


def medians(snapshots):
    names = set().union(*(resident for resident, _ in snapshots))
    resident = {name: statistics.median(s[0].get(name, 0) for s in snapshots) for name in names}
    keys = snapshots[0][1].keys()
    status = {key: statistics.median(s[1][key] for s in snapshots) for key in keys}
    return resident, status


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="build directory")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--threshold", type=float, default=0.1,
                        help="smallest difference shown, MiB")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as config:
        app, floor, env = application_and_floor(args.build, config)
        renderer = measure(app, env)[2]
        floor_env = dict(env, **RENDERER_ENVIRONMENT[renderer])
        measure(floor, floor_env)
        app_runs, floor_runs = [], []
        for _ in range(args.runs):
            app_runs.append(stopped_at_first_frame(app, env))
            floor_runs.append(stopped_at_first_frame(floor, floor_env))
    app_resident, app_status = medians(app_runs)
    floor_resident, floor_status = medians(floor_runs)

    print(f"Resident memory at the first frame, median of {args.runs} runs, MiB "
          f"(load average {os.getloadavg()[0]:.1f})")
    print(f"{'':28} {'application':>12} {'floor':>8} {'difference':>11}")
    for key in ("ru_maxrss", "VmHWM", "VmRSS", "RssAnon", "RssFile", "RssShmem"):
        a, f = app_status[key] / 1024, floor_status[key] / 1024
        print(f"{key:28} {a:12.2f} {f:8.2f} {a - f:11.2f}")
    print()
    names = set(app_resident) | set(floor_resident)
    rows = sorted(((app_resident.get(n, 0) - floor_resident.get(n, 0)) / 1024, n) for n in names)
    for difference, name in reversed(rows):
        if abs(difference) >= args.threshold:
            print(f"{name[:28]:28} {app_resident.get(name, 0) / 1024:12.2f} "
                  f"{floor_resident.get(name, 0) / 1024:8.2f} {difference:11.2f}")


if __name__ == "__main__":
    main()
