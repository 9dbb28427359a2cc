"""Reads the texts a running application shows, through the accessibility tree
(AT-SPI), the way a screen reader does.

A private session bus is started for the test process; the application, started
afterwards with this process's environment, registers on the accessibility bus
that the bus activates.
"""
import os
import signal
import subprocess
import time

_bus_pid = None


def start_private_session_bus():
    """Must run before the application starts and before anything touches AT-SPI."""
    global _bus_pid
    address, pid = subprocess.run(
        ["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
        capture_output=True, text=True, check=True).stdout.split()
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
    os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    _bus_pid = int(pid)


def stop_private_session_bus():
    if _bus_pid:
        try:
            os.kill(_bus_pid, signal.SIGTERM)
        except ProcessLookupError:
            pass


def _atspi():
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
    return Atspi


def _application(pid):
    Atspi = _atspi()
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is not None and application.get_process_id() == pid:
            return application
    return None


def _texts(node, Atspi, found):
    try:
        if not node.get_state_set().contains(Atspi.StateType.SHOWING):
            return found
        name = node.get_name()
        if name:
            found.append(name)
        try:
            text = Atspi.Text.get_text(node, 0, -1)
        except Exception:  # not a text object
            text = ""
        if text and text != name:
            found.append(text)
        for index in range(node.get_child_count()):
            child = node.get_child_at_index(index)
            if child is not None:
                _texts(child, Atspi, found)
    except Exception:  # an object that went away while it was read
        pass
    return found


def showing_texts(pid):
    """Every name and text of the objects the application shows, in tree order."""
    application = _application(pid)
    return _texts(application, _atspi(), []) if application is not None else []


def wait_for_text(pid, predicate, timeout):
    """The showing texts once one of them satisfies the predicate, or None."""
    deadline = time.monotonic() + timeout
    while True:
        texts = showing_texts(pid)
        if any(predicate(text) for text in texts):
            return texts
        if time.monotonic() > deadline:
            return None
        time.sleep(0.2)
