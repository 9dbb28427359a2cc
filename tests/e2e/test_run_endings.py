"""Every way a conversion ends, read off the real window through its
accessibility tree: a success alert, a "Conversion failed" alert that names the
cause and quotes the converter's error, or (for a user stop) nothing at all."""
import os
import shutil
import signal
import stat
import tempfile
import unittest
from pathlib import Path

import accessibility
from appdriver import APP_NAME, AppSession, converter_pids, run_tests, wait_until

BUNDLE = None

SUCCESS_MESSAGES = {
    "ctrl+1": "Model successfully converted",
    "ctrl+2": "T2IAdapter successfully converted",
    "ctrl+3": "ControlNet successfully converted",
}


def has(texts, wanted):
    return texts is not None and any(wanted in text for text in texts)


class RunEndingsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        accessibility.start_private_session_bus()

    @classmethod
    def tearDownClass(cls):
        accessibility.stop_private_session_bus()

    def session(self, environment, bundle=None):
        app = AppSession(bundle or BUNDLE, environment=environment)
        app.settings.update({
            "output_location": app.output_dir.as_uri(),
            "huggingface_identifier": "owner/model",
            "adapter_huggingface_identifier": "owner/adapter",
            "controlnet_huggingface_identifier": "owner/net",
        })
        return app

    def start(self, app, panel="ctrl+1"):
        window = app.main_window()
        self.assertIsNotNone(window, app.stdout)
        app.key(window, panel)
        app.key(window, "ctrl+g")
        return window

    def wait_for_failure(self, app, cause):
        texts = accessibility.wait_for_text(app.process.pid, lambda t: cause in t, 60)
        self.assertTrue(has(texts, cause), "no failure alert naming the cause:\n%s\n%s"
                        % (texts, app.stdout[-2000:]))
        self.assertTrue(has(texts, "Conversion failed"), texts)
        self.assertTrue(has(texts, "Show Log"), texts)
        return texts

    # The stand-in writes without waiting for the window, as a real converter does.
    def test_every_screen_converts_with_an_unpaced_converter(self):
        with self.session({"BREVANTO_STANDIN_DELAY": "0"}) as app:
            for panel, message in SUCCESS_MESSAGES.items():
                window = self.start(app, panel)
                texts = accessibility.wait_for_text(app.process.pid, lambda t: t == message, 60)
                self.assertTrue(has(texts, message), "%s: no success alert:\n%s\n%s"
                                % (panel, texts, app.stdout[-2000:]))
                self.assertFalse(has(texts, "Conversion failed"), texts)
                app.key(window, "Escape")
                self.assertTrue(wait_until(
                    lambda: not has(accessibility.showing_texts(app.process.pid), message), 10))

    def test_a_converter_killed_by_the_kernel_is_named(self):
        pid_file = Path(tempfile.mkdtemp(prefix="brevanto-pid-")) / "converter.pid"
        with self.session({"BREVANTO_STANDIN_DELAY": "0.2",
                           "BREVANTO_STANDIN_PID_FILE": str(pid_file)}) as app:
            self.start(app)
            self.assertTrue(wait_until(lambda: "Converting unet" in app.stdout, 60), app.stdout)
            os.kill(int(pid_file.read_text()), signal.SIGKILL)
            texts = self.wait_for_failure(
                app, "The converter was killed by signal 9 (SIGKILL). This usually means the "
                "system ran out of memory")
            self.assertIn("Model conversion failed after", app.stdout)
        shutil.rmtree(pid_file.parent, ignore_errors=True)

    def test_a_converter_that_exits_after_an_error_record_is_named(self):
        with self.session({"BREVANTO_STANDIN_DELAY": "0", "BREVANTO_STANDIN_FAIL_AT": "unet"}) as app:
            self.start(app)
            texts = self.wait_for_failure(app, "The converter exited with status 1.")
            self.assertTrue(has(texts, "Conversion failed: stand-in failure requested at unet "
                                       "(BREVANTO_STANDIN_FAIL_AT)"), texts)

    def test_an_argument_error_is_named(self):
        # A bundle of its own: the application finds its converter beside itself.
        bundle = Path(tempfile.mkdtemp(prefix="brevanto-bundle-"))
        try:
            shutil.copy2(Path(BUNDLE) / APP_NAME, bundle / APP_NAME)
            shutil.copy2(Path(BUNDLE) / "xcrun", bundle / "xcrun")
            converter = bundle / "BrevantoTools"
            converter.write_text(
                "#!/bin/sh\n"
                "echo 'usage: BrevantoTools [-h] -o O' >&2\n"
                "echo 'BrevantoTools: error: unrecognized arguments: --chunk-unet' >&2\n"
                "exit 2\n", encoding="utf-8")
            converter.chmod(converter.stat().st_mode | stat.S_IXUSR)
            with self.session({}, bundle=bundle) as app:
                self.start(app)
                texts = self.wait_for_failure(app, "The converter exited with status 2.")
                self.assertTrue(has(texts, "BrevantoTools: error: unrecognized arguments: "
                                           "--chunk-unet"), texts)
        finally:
            shutil.rmtree(bundle, ignore_errors=True)

    def test_a_user_stop_raises_nothing(self):
        with self.session({"BREVANTO_STANDIN_DELAY": "0.2"}) as app:
            window = self.start(app)
            self.assertTrue(wait_until(lambda: "Converting unet" in app.stdout, 60), app.stdout)
            # The form waits hidden behind the run's steps; a screen reader does not read it.
            texts = accessibility.showing_texts(app.process.pid)
            self.assertTrue(has(texts, "Stop conversion"), texts)
            self.assertFalse(has(texts, "Model origin"), texts)
            app.key(window, "ctrl+period")
            self.assertTrue(wait_until(lambda: "stopped by the user" in app.stdout, 15),
                            app.stdout[-2000:])
            self.assertTrue(wait_until(lambda: not converter_pids(BUNDLE), 15))
            texts = accessibility.showing_texts(app.process.pid)
            self.assertTrue(has(texts, "Start conversion"), texts)
            self.assertTrue(has(texts, "Model origin"), texts)
            self.assertFalse(has(texts, "Conversion failed"), texts)
            self.assertFalse(has(texts, "successfully converted"), texts)


if __name__ == "__main__":
    run_tests(globals())
