"""A model conversion driven from outside the real application, like a user."""
import unittest

from appdriver import AppSession, converter_pids, run_tests, wait_until

BUNDLE = None
IDENTIFIER = "owner/model"


class ConversionTest(unittest.TestCase):
    def session(self, delay):
        app = AppSession(BUNDLE, environment={"BREVANTO_STANDIN_DELAY": delay})
        app.settings.update({
            "output_location": app.output_dir.as_uri(),
            "huggingface_identifier": IDENTIFIER,
        })
        return app

    def test_start_shortcut_runs_the_converter_to_the_end(self):
        with self.session("0.005") as app:
            window = app.main_window()
            self.assertIsNotNone(window, app.stdout)
            app.key(window, "ctrl+g")

            converted = app.output_dir / "owner_model"
            finished = wait_until(lambda: "MLPackages removed" in app.stdout, 90)
            self.assertTrue(finished, "the conversion never finished:\n" + app.stdout[-3000:])
            self.assertTrue(converted.is_dir(), "no output folder " + str(converted))

            out = app.stdout
            self.assertIn("Arguments", out)
            self.assertIn(f'"--model-version", "{IDENTIFIER}"', out)
            self.assertIn("Starting python converter", out)
            self.assertIn("Converting unet", out)
            self.assertLess(out.index("Converting unet"), out.index("MLPackages removed"))
            self.assertTrue(wait_until(lambda: not converter_pids(BUNDLE), 10))

    def test_stop_shortcut_halfway_leaves_no_converter(self):
        with self.session("0.05") as app:
            window = app.main_window()
            self.assertIsNotNone(window, app.stdout)
            app.key(window, "ctrl+g")
            self.assertTrue(wait_until(lambda: "Converting unet" in app.stdout, 60), app.stdout)
            self.assertTrue(converter_pids(BUNDLE), "the converter should be running")

            app.key(window, "ctrl+period")
            self.assertTrue(wait_until(lambda: not converter_pids(BUNDLE), 15),
                            "a converter process is left after stop")
            self.assertNotIn("MLPackages removed", app.stdout)
            self.assertIsNone(app.process.poll(), "the application should keep running")


if __name__ == "__main__":
    run_tests(globals())
