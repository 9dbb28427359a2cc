"""Drives the real application binary from outside, like a user at an X display.

Each session gets its own settings and state folders (XDG_CONFIG_HOME,
XDG_STATE_HOME), so the user's own settings and run logs are never read or written.
"""
import argparse
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from pathlib import Path

from Xlib import X, Xatom, display, protocol

APP_NAME = "brevanto-model-converter"
SETTINGS_RELATIVE_PATH = Path("Brevanto") / "BrevantoModelConverter.conf"
CLOSED = object()


def wait_until(predicate, timeout, interval=0.1):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = predicate()
        if result:
            return result
        time.sleep(interval)
    return predicate()


def converter_pids(bundle_dir=None):
    """PIDs of every stand-in converter process still alive on this machine, or
    only of those started from the given bundle (other checkouts run tests too)."""
    suffix = (str(Path(bundle_dir).resolve()) + "/BrevantoTools").encode() if bundle_dir \
        else b"/BrevantoTools"
    pids = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            cmdline = (entry / "cmdline").read_bytes().split(b"\0")
        except OSError:
            continue
        if any(part.endswith(suffix) for part in cmdline[:2]):
            pids.append(int(entry.name))
    return pids


def parent_pid(pid):
    try:
        with open(f"/proc/{pid}/stat", encoding="utf-8") as stat:
            return int(stat.read().rsplit(")", 1)[1].split()[1])
    except (OSError, IndexError, ValueError):
        return None


def running(pid):
    """Alive and not a zombie waiting for whoever adopted it."""
    try:
        with open(f"/proc/{pid}/stat", encoding="utf-8") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (OSError, IndexError):
        return False


def listed_pids(path):
    """The process ids in a file, one a line (the stand-in's helper list)."""
    try:
        return [int(line) for line in Path(path).read_text(encoding="utf-8").split()]
    except FileNotFoundError:
        return []


def converters_of(parent):
    """PIDs of the stand-in converters the given process started."""
    return [pid for pid in converter_pids() if parent_pid(pid) == parent]


class AppSession:
    def __init__(self, bundle_dir, settings=None, environment=None, stdout=None):
        """stdout: where the application's standard output goes instead of the
        driver's reader: a descriptor, or CLOSED to start it with descriptor 1 closed."""
        self.bundle_dir = Path(bundle_dir)
        self._temp = tempfile.TemporaryDirectory(prefix="brevanto-e2e-")
        self.root = Path(self._temp.name)
        self.config_dir = self.root / "config"
        self.state_dir = self.root / "state"
        self.output_dir = self.root / "output"
        self.output_dir.mkdir()
        self.settings = dict(settings or {})
        self.environment = dict(environment or {})
        self.process = None
        self.stdout_target = stdout
        self._stdout = bytearray()
        self._stdout_lock = threading.Lock()
        self._display = display.Display()

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()
        self._temp.cleanup()

    def write_settings(self):
        path = self.config_dir / SETTINGS_RELATIVE_PATH
        path.parent.mkdir(parents=True, exist_ok=True)
        lines = ["[General]"] + [f"{key}={value}" for key, value in self.settings.items()]
        path.write_text("\n".join(lines) + "\n", encoding="utf-8")

    def start(self):
        self.write_settings()
        env = dict(os.environ)
        env.update({"XDG_CONFIG_HOME": str(self.config_dir), "XDG_STATE_HOME": str(self.state_dir),
                    "QT_QPA_PLATFORM": "xcb"})
        env.update(self.environment)
        if self.stdout_target is None:
            self.process = subprocess.Popen(
                [str(self.bundle_dir / APP_NAME)], env=env,
                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
            threading.Thread(target=self._read_stdout, daemon=True).start()
            return
        closed = self.stdout_target is CLOSED
        self.process = subprocess.Popen(
            [str(self.bundle_dir / APP_NAME)], env=env,
            stdout=subprocess.DEVNULL if closed else self.stdout_target,
            stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
            preexec_fn=(lambda: os.close(1)) if closed else None)

    def _read_stdout(self):
        for chunk in iter(lambda: self.process.stdout.read1(65536), b""):
            with self._stdout_lock:
                self._stdout += chunk

    @property
    def stdout(self):
        with self._stdout_lock:
            return self._stdout.decode("utf-8", errors="replace")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    # --- windows -----------------------------------------------------------
    def _windows_of_process(self):
        pid_atom = self._display.intern_atom("_NET_WM_PID")
        found = []

        def visit(window):
            try:
                prop = window.get_full_property(pid_atom, Xatom.CARDINAL)
                attributes = window.get_attributes()
                children = window.query_tree().children
            except Exception:  # windows come and go while we look
                return
            if prop and prop.value and prop.value[0] == self.process.pid \
                    and attributes.map_state == X.IsViewable:
                found.append(window)
            for child in children:
                visit(child)

        visit(self._display.screen().root)
        return found

    def main_window(self, timeout=20):
        def find():
            for window in self._windows_of_process():
                name = window.get_wm_name() or ""
                if "Brevanto Model Converter" in name:
                    return window
            return None
        return wait_until(find, timeout)

    def window_names(self):
        return [w.get_wm_name() or "" for w in self._windows_of_process()]

    def focus(self, window):
        subprocess.run(["xdotool", "windowfocus", "--sync", str(window.id)], check=False)

    def log_files(self):
        folder = self.state_dir / "Brevanto" / "BrevantoModelConverter" / "logs"
        return sorted(folder.glob("*.log")) if folder.is_dir() else []

    def key(self, window, keys):
        self.focus(window)
        subprocess.run(["xdotool", "key", "--clearmodifiers", keys], check=True)

    def close(self, window):
        """Asks the window to close, as a window manager's close button does."""
        protocols = self._display.intern_atom("WM_PROTOCOLS")
        delete = self._display.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(
            window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        self._display.flush()

    def icon_sizes(self, window):
        """The (width, height) of each image in the window's _NET_WM_ICON."""
        prop = window.get_full_property(self._display.intern_atom("_NET_WM_ICON"),
                                        Xatom.CARDINAL)
        values, sizes = list(prop.value) if prop else [], []
        while len(values) >= 2:
            width, height = values[0], values[1]
            sizes.append((width, height))
            values = values[2 + width * height:]
        return sizes

    def minimum_size(self, window):
        hints = window.get_wm_normal_hints()
        return (hints.min_width, hints.min_height)

    def pixels(self, window, x, y, width, height):
        """The window's pixels in a rectangle, as raw bytes."""
        return window.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF).data

    def settled_pixels(self, window, x, y, width, height, timeout=20):
        """The rectangle's pixels once drawn and unchanged for half a second; None
        if that never happens."""
        last = [None]

        def unchanged():
            now = self.pixels(window, x, y, width, height)
            settled = now == last[0] and any(now)
            last[0] = now
            return now if settled else None
        return wait_until(unchanged, timeout, interval=0.5)

    def screenshot(self, window, path):
        subprocess.run(["import", "-window", str(window.id), str(path)], check=True)


def run_tests(test_module_globals):
    """Runs a test script's tests with its BUNDLE set from the --bundle argument;
    other arguments go to unittest."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--bundle", required=True)
    args, rest = parser.parse_known_args()
    test_module_globals["BUNDLE"] = args.bundle
    unittest.main(argv=[sys.argv[0]] + rest)
