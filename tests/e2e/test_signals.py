"""Termination signals to the real application during a quiet run, and the stop
shortcut: neither the converter nor the helper it started is left behind, and
the run's log file keeps every record read before the end."""
import os
import re
import signal
import subprocess
import time
import unittest

from appdriver import (AppSession, converter_pids, converters_of, listed_pids, run_tests, running,
                       wait_until)

BUNDLE = None
# After its first records the converter prints nothing for a minute.
QUIET_DELAY = "60"


class SignalTest(unittest.TestCase):
    def session(self):
        app = AppSession(BUNDLE)
        self.helper_list = app.root / "helpers"
        app.environment.update({"BREVANTO_STANDIN_DELAY": QUIET_DELAY,
                                "BREVANTO_STANDIN_HELPER": str(self.helper_list)})
        app.settings.update({
            "output_location": app.output_dir.as_uri(),
            "huggingface_identifier": "owner/model",
        })
        return app

    def start_quiet_run(self, app):
        """Starts a conversion and waits until it has gone quiet; returns the
        window, the converter's and the helper's process ids."""
        window = app.main_window()
        self.assertIsNotNone(window, app.stdout)
        app.key(window, "ctrl+g")
        converters = wait_until(lambda: converters_of(app.process.pid), 20)
        self.assertTrue(converters, "the conversion did not start:\n" + app.stdout[-2000:])
        helpers = wait_until(lambda: listed_pids(self.helper_list), 20)
        self.assertTrue(helpers, "the converter started no helper")
        self.assertTrue(wait_until(lambda: "Compute unit" in app.stdout, 20), app.stdout[-2000:])
        self.addCleanup(lambda: [os.kill(pid, signal.SIGKILL) for pid in helpers if running(pid)])
        return window, converters[0], helpers[0]

    def assert_gone(self, pids, what):
        self.assertTrue(wait_until(lambda: not any(running(pid) for pid in pids), 5),
                        f"{what} outlived the application: {[p for p in pids if running(p)]}")

    def test_termination_signals_end_the_tree_and_exit_0(self):
        for signal_number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=signal_number.name), self.session() as app:
                _, converter, helper = self.start_quiet_run(app)
                app.process.send_signal(signal_number)
                self.assertTrue(wait_until(lambda: app.process.poll() is not None, 15),
                                "the application did not end")
                self.assertEqual(app.process.returncode, 0, app.stdout[-2000:])
                self.assertIn("Quitting on " + signal_number.name, app.stdout)
                self.assert_gone([converter, helper], "the converter or its helper")

    def test_sigkill_to_the_application_ends_the_tree_and_loses_no_record(self):
        with self.session() as app:
            _, converter, helper = self.start_quiet_run(app)
            started = wait_until(lambda: re.search(r"^Converting (\w+)$", app.stdout, re.M), 20)
            self.assertTrue(started, app.stdout[-2000:])
            # The run's log file is flushed at least once a second.
            time.sleep(1.5)
            app.process.kill()
            app.process.wait(15)
            self.assert_gone([converter, helper], "the converter or its helper")
            self.assertEqual(converter_pids(BUNDLE), [])
            logs = app.log_files()
            self.assertEqual(len(logs), 1, logs)
            text = logs[0].read_text(encoding="utf-8")
            for record in ("WARNING:__main__:This is a stand-in converter",
                           "INFO:__main__:Initializing pipeline owner/model",
                           "INFO:__main__:Compute unit ",
                           "INFO:__main__:Converting " + started.group(1) + "\n"):
                self.assertIn(record, text)

    def test_losing_the_display_ends_the_application_and_its_tree(self):
        server = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24",
                                   "-nolisten", "tcp"], stdout=subprocess.PIPE)
        self.addCleanup(lambda: (server.kill(), server.wait()))
        number = server.stdout.readline().decode().strip()
        self.assertTrue(number.isdigit(), "Xvfb gave no display number")
        shared_display = os.environ["DISPLAY"]
        self.addCleanup(lambda: os.environ.__setitem__("DISPLAY", shared_display))
        os.environ["DISPLAY"] = ":" + number
        with self.session() as app:
            _, converter, helper = self.start_quiet_run(app)
            server.kill()
            server.wait()
            self.assertTrue(wait_until(lambda: app.process.poll() is not None, 15),
                            "the application outlived its display")
            # Ended, not crashed on the way out.
            self.assertEqual(app.process.returncode, 1, app.stdout[-2000:])
            self.assert_gone([converter, helper], "the converter or its helper")

    def test_stop_shortcut_ends_the_tree(self):
        with self.session() as app:
            window, converter, helper = self.start_quiet_run(app)
            app.key(window, "ctrl+period")
            self.assert_gone([converter, helper], "the converter or its helper")
            self.assertIsNone(app.process.poll(), "the application should keep running")


if __name__ == "__main__":
    run_tests(globals())
