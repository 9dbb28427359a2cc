"""The real application window under Xvfb, checked from outside the process."""
import unittest

from appdriver import AppSession, run_tests, wait_until

BUNDLE = None


class WindowTest(unittest.TestCase):
    def test_opens_one_window_and_closing_it_quits(self):
        with AppSession(BUNDLE) as app:
            window = app.main_window()
            self.assertIsNotNone(window, "the main window never appeared:\n" + app.stdout)
            self.assertEqual(window.get_wm_name(), "Brevanto Model Converter")
            self.assertEqual(app.minimum_size(window), (800, 500))
            # The application icon, in sizes down to 16 px for title bars and task lists.
            sizes = app.icon_sizes(window)
            self.assertIn((16, 16), sizes)
            self.assertTrue(any(width >= 64 for width, _ in sizes), sizes)

            app.close(window)
            exited = wait_until(lambda: app.process.poll() is not None, 15)
            self.assertTrue(exited, "closing the window did not end the application")
            self.assertEqual(app.process.returncode, 0)


if __name__ == "__main__":
    run_tests(globals())
