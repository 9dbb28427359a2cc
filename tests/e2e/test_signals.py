"""Termination signals to the real application during a quiet run, and the stop
shortcut: neither the converter nor the helper it started is left behind."""
import os
import signal
import unittest

from appdriver import AppSession, converters_of, listed_pids, run_tests, running, wait_until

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

    def test_sigkill_to_the_application_ends_the_converter(self):
        with self.session() as app:
            _, converter, _ = self.start_quiet_run(app)
            app.process.kill()
            app.process.wait(15)
            self.assert_gone([converter], "the converter")

    def test_stop_shortcut_ends_the_tree(self):
        with self.session() as app:
            window, converter, helper = self.start_quiet_run(app)
            app.key(window, "ctrl+period")
            self.assert_gone([converter, helper], "the converter or its helper")
            self.assertIsNone(app.process.poll(), "the application should keep running")


if __name__ == "__main__":
    run_tests(globals())
