"""A stored output folder whose name is not valid UTF-8: the real application
refuses the run with an error naming the folder, and writes nothing anywhere."""
import os
import time
import unittest
from urllib.parse import quote_from_bytes

from appdriver import AppSession, converters_of, run_tests, wait_until

BUNDLE = None
REFUSAL = "not valid in the file-name encoding (UTF-8)"


class PathsTest(unittest.TestCase):
    def test_output_folder_not_utf8_is_refused(self):
        app = AppSession(BUNDLE, environment={"BREVANTO_STANDIN_DELAY": "0"})
        parent = os.fsencode(app.output_dir)
        folder = parent + b"/caf\xe9"
        os.mkdir(folder)
        app.settings.update({
            "output_location": "file://" + quote_from_bytes(folder),
            "huggingface_identifier": "owner/model",
        })
        with app:
            window = app.main_window()
            self.assertIsNotNone(window, app.stdout)
            app.key(window, "ctrl+g")
            self.assertTrue(wait_until(lambda: REFUSAL in app.stdout, 20), app.stdout[-2000:])
            self.assertIn("/caf\ufffd\u201d cannot be used", app.stdout)
            time.sleep(1)  # a converter launched anyway would have written by now
            self.assertEqual(converters_of(app.process.pid), [])
            self.assertNotIn("Arguments [", app.stdout)
            self.assertEqual(os.listdir(parent), [b"caf\xe9"], "something was written beside it")
            self.assertEqual(os.listdir(folder), [], "something was written into it")
            self.assertIsNone(app.process.poll(), "the application ended")
            if os.environ.get("BREVANTO_E2E_SCREENSHOT"):
                app.screenshot(window, os.environ["BREVANTO_E2E_SCREENSHOT"])


if __name__ == "__main__":
    run_tests(globals())
