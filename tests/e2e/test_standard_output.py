"""Standard output cannot stop the real application: a reader that never reads,
a reader that has gone, and no standard output at all."""
import array
import fcntl
import os
import termios
import unittest

from appdriver import CLOSED, AppSession, converters_of, run_tests, wait_until

BUNDLE = None
IDENTIFIER = "owner/model"
# A first line longer than a pipe holds, then a run of a few seconds.
ENVIRONMENT = {"BREVANTO_STANDIN_DELAY": "0.03", "BREVANTO_STANDIN_LONG_LINE": "300000"}
# The sidebar's panel rows, below the menu bar and the title.
SIDEBAR_ROWS = (0, 80, 190, 110)
# A pipe holds 64 KiB in pages; partly filled pages leave it full a little below that.
PIPE_FULL = 48 * 1024


def unread_bytes(descriptor):
    count = array.array("i", [0])
    fcntl.ioctl(descriptor, termios.FIONREAD, count)
    return count[0]


class StandardOutputTest(unittest.TestCase):
    def session(self, stdout):
        app = AppSession(BUNDLE, environment=ENVIRONMENT, stdout=stdout)
        app.settings.update({
            "output_location": app.output_dir.as_uri(),
            "huggingface_identifier": IDENTIFIER,
        })
        return app

    def converted(self, app):
        return (app.output_dir / "owner_model" / "arguments.json").exists()

    def run_ended(self, app):
        return any("conversion succeeded in" in log.read_text(errors="replace")
                   for log in app.log_files())

    def assert_runs_to_the_end_and_quits(self, app):
        window = app.main_window()
        self.assertIsNotNone(window, "the main window never appeared")
        app.key(window, "ctrl+g")
        self.assertTrue(wait_until(lambda: self.converted(app), 90), "the conversion stalled")
        self.assertTrue(wait_until(lambda: not converters_of(app.process.pid), 10))
        # The converter gone is not yet the run's end in the window, and a close
        # before that end asks whether to stop the run instead of quitting.
        self.assertTrue(wait_until(lambda: self.run_ended(app), 30), "the run never ended")
        self.assertIsNone(app.process.poll(), "the application ended")
        app.close(window)
        self.assertTrue(wait_until(lambda: app.process.poll() is not None, 15))
        self.assertEqual(app.process.returncode, 0)

    def test_reader_that_never_reads_leaves_the_window_responsive(self):
        reader, writer = os.pipe()
        try:
            with self.session(writer) as app:
                os.close(writer)
                writer = None
                window = app.main_window()
                self.assertIsNotNone(window, "the main window never appeared")
                app.key(window, "ctrl+g")
                self.assertTrue(wait_until(lambda: unread_bytes(reader) >= PIPE_FULL, 30),
                                "standard output never filled: %d bytes" % unread_bytes(reader))
                self.assertTrue(converters_of(app.process.pid), "the run ended too early")
                model_panel = app.settled_pixels(window, *SIDEBAR_ROWS)
                self.assertIsNotNone(model_panel,
                                     "the sidebar never settled; it cannot show a panel switch")

                app.key(window, "ctrl+4")
                self.assertTrue(
                    wait_until(lambda: app.pixels(window, *SIDEBAR_ROWS) != model_panel, 10),
                    "Ctrl+4 did not change the panel while standard output was full")
                self.assertTrue(wait_until(lambda: self.converted(app), 90),
                                "the conversion stalled behind the full pipe")
                self.assertIsNone(app.process.poll(), "the application ended")
        finally:
            os.close(reader)
            if writer is not None:
                os.close(writer)

    def test_reader_gone_leaves_the_application_running(self):
        reader, writer = os.pipe()
        os.close(reader)
        try:
            with self.session(writer) as app:
                self.assert_runs_to_the_end_and_quits(app)
        finally:
            os.close(writer)

    def test_descriptor_one_closed_goes_to_dev_null(self):
        with self.session(CLOSED) as app:
            self.assertTrue(wait_until(lambda: app.main_window(timeout=0.1), 20))
            self.assertEqual(os.readlink(f"/proc/{app.process.pid}/fd/1"), "/dev/null")
            self.assert_runs_to_the_end_and_quits(app)


if __name__ == "__main__":
    run_tests(globals())
