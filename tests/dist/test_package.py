"""The Debian package: its control fields and file list, the tree it installs,
and the installed application run through its bin/ entry."""
import argparse
import os
import stat
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from appdriver import AppSession, wait_until

APP_ID = "com.brevanto.ModelConverter"
BUNDLE = "usr/lib/brevanto-model-converter"
ARGS = None


def dpkg_deb(*arguments):
    return subprocess.run(["dpkg-deb", *arguments], check=True, capture_output=True,
                          text=True).stdout


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls._temp = tempfile.TemporaryDirectory(prefix="brevanto-package-")
        cls.scratch = Path(cls._temp.name)
        # A folder of its own keeps this run's staging apart from scripts/package.
        subprocess.run(["cpack", "-G", "DEB", "-B", str(cls.scratch / "out")],
                       cwd=ARGS.build, check=True, capture_output=True)
        debs = list((cls.scratch / "out").glob("*.deb"))
        assert len(debs) == 1, debs
        cls.deb = debs[0]
        cls.root = cls.scratch / "root"
        dpkg_deb("-x", str(cls.deb), str(cls.root))

    @classmethod
    def tearDownClass(cls):
        cls._temp.cleanup()

    def field(self, name):
        return dpkg_deb("-f", str(self.deb), name).strip()

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "brevanto-model-converter")
        self.assertEqual(self.field("Version"), ARGS.version)
        depends = [d.strip().split(" ")[0] for d in self.field("Depends").split(",")]
        # Computed from the linked libraries, and the modules loaded at run time.
        for package in ["libc6", "libqt6core6", "libqt6gui6", "libqt6quick6", "libqt6svg6",
                        "qt6-qpa-plugins", "qml6-module-qtquick-controls",
                        "qml6-module-qtquick-dialogs", "qml6-module-qtquick-shapes",
                        "python3", "python3-tqdm"]:
            self.assertIn(package, depends)
        self.assertEqual(self.field("Recommends"), "qt6-translations-l10n")
        self.assertIn("stand-in converter", self.field("Description"))

    def test_file_list_in_standard_places(self):
        listing = dpkg_deb("-c", str(self.deb))
        entries = {line.split()[5].removeprefix("./"): line for line in listing.splitlines()}
        expected = [
            f"{BUNDLE}/brevanto-model-converter", f"{BUNDLE}/BrevantoTools", f"{BUNDLE}/xcrun",
            f"{BUNDLE}/brevanto-run-guard",
            "usr/bin/brevanto-model-converter",
            f"usr/share/applications/{APP_ID}.desktop",
            f"usr/share/metainfo/{APP_ID}.metainfo.xml",
            f"usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg",
        ] + [f"usr/share/icons/hicolor/{s}x{s}/apps/{APP_ID}.png" for s in (16, 32, 48, 256)]
        for path in expected:
            self.assertIn(path, entries)
        self.assertIn("-> ../lib/brevanto-model-converter/brevanto-model-converter",
                      entries["usr/bin/brevanto-model-converter"])

    def test_installed_tree_is_complete(self):
        for name in ["brevanto-model-converter", "BrevantoTools", "xcrun", "brevanto-run-guard"]:
            mode = (self.root / BUNDLE / name).stat().st_mode
            self.assertTrue(mode & stat.S_IXOTH, name + " is not executable")
        self.assertTrue((self.root / "usr/bin/brevanto-model-converter").resolve().samefile(
            self.root / BUNDLE / "brevanto-model-converter"))
        # Desktop entry, metainfo and icon agree with one another.
        subprocess.run(["appstreamcli", "validate-tree", "--no-net", str(self.root)],
                       check=True, capture_output=True)

    def test_bin_entry_runs_the_converter_from_the_bundle(self):
        # A decoy beside the bin/ entry and on PATH: neither may be run.
        bin_dir = self.root / "usr/bin"
        marker = self.scratch / "decoy-ran"
        decoy = bin_dir / "BrevantoTools"
        decoy.write_text(f"#!/bin/sh\ntouch '{marker}'\n")
        decoy.chmod(0o755)
        try:
            session = AppSession(bin_dir, environment={
                "BREVANTO_STANDIN_DELAY": "0.002",
                "PATH": f"{bin_dir}{os.pathsep}{os.environ['PATH']}"})
            session.settings.update({"output_location": session.output_dir.as_uri(),
                                     "huggingface_identifier": "owner/model"})
            with session as app:
                window = app.main_window()
                self.assertIsNotNone(window, app.stdout)
                app.key(window, "ctrl+g")
                finished = wait_until(lambda: "MLPackages removed" in app.stdout, 90)
                self.assertTrue(finished, app.stdout[-3000:])
                self.assertTrue((app.output_dir / "owner_model").is_dir())
            self.assertFalse(marker.exists(), "the decoy converter was run")
        finally:
            decoy.unlink()


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--version", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
