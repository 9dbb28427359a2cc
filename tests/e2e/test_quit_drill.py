"""Quitting the real application while two conversions run leaves no converter behind."""
import os
import time
import unittest

from appdriver import AppSession, converter_pids, converters_of, run_tests, wait_until

BUNDLE = None
# A converter that ignores SIGTERM: quitting must kill it at once, not wait for
# it through the grace period the stop button gives.
ENVIRONMENT = {"BREVANTO_STANDIN_DELAY": "0.2", "BREVANTO_STANDIN_IGNORE_SIGTERM": "1"}
# Waiting out the 3 s grace period of each converter in turn took over 6 s; this
# bound catches that while leaving a slow machine room to shut down.
QUIT_LIMIT_SECONDS = 5.5


def alive(pid):
    return os.path.exists(f"/proc/{pid}")


class QuitDrillTest(unittest.TestCase):
    def test_closing_the_window_ends_both_running_converters_at_once(self):
        app = AppSession(BUNDLE, environment=ENVIRONMENT)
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
            self.assertIn('"--controlnet-version", "owner/net"', app.stdout)
            # Both are past their start-up, with SIGTERM ignored.
            self.assertTrue(wait_until(lambda: app.stdout.count("Compute unit") == 2, 20),
                            app.stdout[-2000:])

            closed_at = time.monotonic()
            app.close(window)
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


if __name__ == "__main__":
    run_tests(globals())
