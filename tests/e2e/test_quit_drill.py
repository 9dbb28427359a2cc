"""Quitting the real application while two conversions run leaves no converter
and no helper of a converter behind."""
import os
import time
import unittest

from appdriver import AppSession, converter_pids, converters_of, listed_pids, run_tests
from appdriver import running as still_running
from appdriver import wait_until

BUNDLE = None
# A converter that ignores SIGTERM: quitting must kill it at once, not wait for
# it through the grace period the stop button gives.
ENVIRONMENT = {"BREVANTO_STANDIN_DELAY": "0.2", "BREVANTO_STANDIN_IGNORE_SIGTERM": "1"}
# Waiting out the 3 s grace period of each converter in turn took over 6 s; this
# bound catches that while leaving a slow machine room to shut down.
QUIT_LIMIT_SECONDS = 5.5


def alive(pid):
    return os.path.exists(f"/proc/{pid}")


# A point of the sidebar that nothing but a modal alert's dimming changes.
_undimmed = {}


def dimmed(app, window):
    """True while a modal alert dims the window."""
    height = window.get_geometry().height
    pixel = app.pixels(window, 8, height - 8, 1, 1)
    return pixel != _undimmed.setdefault(window.id, pixel)


class QuitDrillTest(unittest.TestCase):
    def test_closing_the_window_ends_both_running_converters_at_once(self):
        app = AppSession(BUNDLE, environment=ENVIRONMENT)
        helper_list = app.root / "helpers"
        app.environment["BREVANTO_STANDIN_HELPER"] = str(helper_list)
        app.settings.update({
            "output_location": app.output_dir.as_uri(),
            "huggingface_identifier": "owner/model",
            "controlnet_huggingface_identifier": "owner/net",
        })
        with app:
            window = app.main_window()
            self.assertIsNotNone(window, app.stdout)

            def own_converters():
                return converters_of(app.process.pid)

            app.key(window, "ctrl+g")
            self.assertTrue(wait_until(lambda: len(own_converters()) == 1, 20),
                            "the model conversion did not start:\n" + app.stdout[-2000:])
            app.key(window, "ctrl+3")  # the ControlNet panel
            app.key(window, "ctrl+g")
            running = wait_until(lambda: len(own_converters()) == 2 and own_converters(), 20)
            self.assertTrue(running, "two converters should run:\n" + app.stdout[-2000:])
            # The log's copy reaches standard output from a thread of its own, so
            # the second run's arguments may follow its converter's start.
            self.assertTrue(wait_until(lambda: '"--controlnet-version", "owner/net"' in app.stdout,
                                       10), app.stdout[-2000:])
            # Both are past their start-up, with SIGTERM ignored.
            self.assertTrue(wait_until(lambda: app.stdout.count("Compute unit") == 2, 20),
                            app.stdout[-2000:])
            helpers = listed_pids(helper_list)
            self.assertEqual(len(helpers), 2, "each converter should have started a helper")

            self.assertFalse(dimmed(app, window))  # notes the undimmed look
            closed_at = time.monotonic()
            app.close(window)
            # Closing asks first; Enter chooses "Stop and Quit".
            self.assertTrue(wait_until(lambda: dimmed(app, window), 10), "no quit alert")
            app.key(window, "Return")
            exited = wait_until(lambda: app.process.poll() is not None, 15, interval=0.05)
            quit_seconds = time.monotonic() - closed_at
            self.assertTrue(exited, "closing the window did not end the application")
            self.assertEqual(app.process.returncode, 0, app.stdout[-2000:])
            self.assertLess(quit_seconds, QUIT_LIMIT_SECONDS,
                            "quitting waited for the converters instead of killing them")
            self.assertEqual([pid for pid in running if alive(pid)], [],
                             "a converter outlived the application")
            self.assertTrue(wait_until(lambda: not converter_pids(BUNDLE), 5),
                            "converter processes are left: %s" % converter_pids(BUNDLE))
            self.assertTrue(wait_until(lambda: not any(still_running(pid) for pid in helpers), 5),
                            "a converter's helper outlived the application")
            # Each run's log file was closed with the way it ended.
            logs = app.log_files()
            self.assertEqual(len(logs), 2, logs)
            for log in logs:
                self.assertRegex(log.read_text(encoding="utf-8"),
                                 r"conversion stopped after \d+ s: the application quit\n$")

    def test_cancelling_the_quit_alert_keeps_the_conversion(self):
        app = AppSession(BUNDLE, environment={"BREVANTO_STANDIN_DELAY": "0.2"})
        app.settings.update({"output_location": app.output_dir.as_uri(),
                             "huggingface_identifier": "owner/model"})
        with app:
            window = app.main_window()
            self.assertIsNotNone(window, app.stdout)
            app.key(window, "ctrl+g")
            self.assertTrue(wait_until(lambda: len(converters_of(app.process.pid)) == 1, 20),
                            "the conversion did not start:\n" + app.stdout[-2000:])
            converter = converters_of(app.process.pid)[0]
            self.assertFalse(dimmed(app, window))  # notes the undimmed look
            app.key(window, "ctrl+q")
            self.assertTrue(wait_until(lambda: dimmed(app, window), 10), "no quit alert")
            app.key(window, "Escape")
            self.assertTrue(wait_until(lambda: not dimmed(app, window), 10), "the alert stayed")
            # The alert is gone: Enter now quits nothing.
            app.key(window, "Return")
            time.sleep(1.5)
            self.assertIsNone(app.process.poll(), "Cancel quit the application")
            self.assertTrue(alive(converter), "Cancel ended the conversion")
            output_before = len(app.stdout)
            self.assertTrue(wait_until(lambda: len(app.stdout) > output_before, 10),
                            "the conversion stopped printing")

            app.key(window, "ctrl+q")
            self.assertTrue(wait_until(lambda: dimmed(app, window), 10), "no quit alert")
            app.key(window, "Return")
            self.assertTrue(wait_until(lambda: app.process.poll() is not None, 15),
                            "confirming did not quit")
            self.assertEqual(app.process.returncode, 0, app.stdout[-2000:])
            self.assertTrue(wait_until(lambda: not alive(converter), 5), "a converter is left")


if __name__ == "__main__":
    run_tests(globals())
