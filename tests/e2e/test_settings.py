"""The real window and its runs follow the settings file, whoever writes it; a
settings folder that cannot be written is said in the window."""
import os
import subprocess
import sys
import time
import unittest

from appdriver import SETTINGS_RELATIVE_PATH, AppSession, run_tests, wait_until

BUNDLE = None
# The compute-units picker and the note under it, below the identifier field
# (whose cursor blinks) in the default 1060x720 window.
COMPUTE_UNITS_ROWS = (210, 185, 840, 70)
# The top of the window, under the menu bar: the banner's place.
BANNER_STRIP = (0, 26, 1060, 40)

# Another process: writes the file aside and renames it into place, as editors
# and sync tools do.
SECOND_PROCESS = """
import os, sys
path = sys.argv[1]
text = open(path, encoding="utf-8").read().replace("compute_units=cpuAndGPU", "compute_units=all")
with open(path + ".new", "w", encoding="utf-8") as new:
    new.write(text)
os.replace(path + ".new", path)
"""


class SettingsTest(unittest.TestCase):
    def test_second_process_changes_window_and_next_run(self):
        app = AppSession(BUNDLE, environment={"BREVANTO_STANDIN_DELAY": "0"})
        app.settings.update({
            "output_location": app.output_dir.as_uri(),
            "huggingface_identifier": "owner/model",
            "compute_units": "cpuAndGPU",
        })
        with app:
            window = app.main_window()
            self.assertIsNotNone(window, app.stdout)
            before = app.settled_pixels(window, *COMPUTE_UNITS_ROWS)
            self.assertIsNotNone(before, "the picker never settled; it cannot show a change")

            subprocess.run([sys.executable, "-c", SECOND_PROCESS,
                            str(app.config_dir / SETTINGS_RELATIVE_PATH)], check=True)

            self.assertTrue(
                wait_until(lambda: app.pixels(window, *COMPUTE_UNITS_ROWS) != before, 10),
                "the window still shows the old compute units")
            app.key(window, "ctrl+g")
            self.assertTrue(wait_until(lambda: "Arguments [" in app.stdout, 20), app.stdout)
            arguments = next(line for line in app.stdout.splitlines()
                             if line.startswith("Arguments ["))
            self.assertIn('"--compute-unit", "ALL"', arguments)

    def banner_strip(self, app):
        window = app.main_window()
        self.assertIsNotNone(window, app.stdout)
        strip = app.settled_pixels(window, *BANNER_STRIP)
        self.assertIsNotNone(strip, "the window never settled")
        return strip

    def test_unwritable_settings_folder_is_said_in_the_window(self):
        with AppSession(BUNDLE) as app:
            usual = self.banner_strip(app)

        app = AppSession(BUNDLE)
        # The settings folder's name is taken by a file: nothing can be saved,
        # whatever the user's rights.
        app.write_settings = lambda: (app.config_dir.mkdir(parents=True),
                                      (app.config_dir / SETTINGS_RELATIVE_PATH.parent).touch())
        with app:
            self.assertNotEqual(self.banner_strip(app), usual, "no message in the window")
            window = app.main_window()
            app.key(window, "ctrl+3")
            time.sleep(0.5)
            self.assertIsNone(app.process.poll(), "the application ended")


if __name__ == "__main__":
    run_tests(globals())
