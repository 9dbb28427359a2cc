#!/usr/bin/python3
"""Takes the README's screenshots of the real application under Xvfb.

Run through scripts/screenshots, which starts the X server. Every session uses a
temporary settings folder and the bundle's stand-in converter.
"""
import argparse
import shutil
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))
from appdriver import AppSession, wait_until  # noqa: E402

# Centres of the sidebar rows, in window coordinates (menu bar included).
SIDEBAR_ROWS = {"model": (60, 91), "adapter": (60, 119), "controlNet": (60, 147), "log": (60, 175)}
IDENTIFIER = "stabilityai/stable-diffusion-2-1-base"


def click(app, window, position):
    import subprocess
    x, y = position
    subprocess.run(["xdotool", "mousemove", "--window", str(window.id), str(x), str(y),
                    "click", "1"], check=True)


def seeded(bundle, **environment):
    app = AppSession(bundle, environment=environment)
    app.settings.update({
        "output_location": app.output_dir.as_uri(),
        "huggingface_identifier": IDENTIFIER,
        "controlnet_huggingface_identifier": "lllyasviel/sd-controlnet-canny",
        "adapter_huggingface_identifier": "TencentARC/t2iadapter_canny_sd15v2",
        "compute_units": "cpuAndGPU",
        "compression": "quantizied6bit",
    })
    return app


def settle(seconds=0.8):
    time.sleep(seconds)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bundle", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    out = Path(args.out)
    out.mkdir(parents=True, exist_ok=True)

    with seeded(args.bundle, BREVANTO_STANDIN_DELAY="0.08") as app:
        window = app.main_window()
        settle()
        app.screenshot(window, out / "model.png")
        for panel, name in (("controlNet", "controlnet.png"), ("adapter", "t2i-adapter.png")):
            click(app, window, SIDEBAR_ROWS[panel])
            settle()
            app.screenshot(window, out / name)

        click(app, window, SIDEBAR_ROWS["model"])
        settle()
        app.key(window, "ctrl+g")
        wait_until(lambda: "Running MIL" in app.stdout.split("Converting unet")[-1]
                   if "Converting unet" in app.stdout else False, 60)
        settle(0.3)
        app.screenshot(window, out / "running.png")
        wait_until(lambda: "MLPackages removed" in app.stdout, 90)
        settle()
        app.screenshot(window, out / "success.png")
        app.key(window, "Escape")
        click(app, window, SIDEBAR_ROWS["log"])
        settle()
        app.screenshot(window, out / "log.png")

    # A converter that fails halfway: the alert names the cause and quotes its error.
    with seeded(args.bundle, BREVANTO_STANDIN_DELAY="0", BREVANTO_STANDIN_FAIL_AT="unet") as app:
        window = app.main_window()
        settle()
        app.key(window, "ctrl+g")
        wait_until(lambda: "conversion failed after" in app.stdout, 60)
        settle()
        app.screenshot(window, out / "failure.png")

    # A bundle without the Core ML compiler's stand-in shows the Core ML error.
    with tempfile.TemporaryDirectory() as bare:
        source = Path(args.bundle)
        for name in ("brevanto-model-converter", "BrevantoTools"):
            shutil.copy2(source / name, Path(bare) / name)
        with seeded(bare) as app:
            window = app.main_window()
            settle()
            app.key(window, "ctrl+g")
            settle(1.2)
            app.screenshot(window, out / "coreml-error.png")
    print("screenshots written to", out)


if __name__ == "__main__":
    main()
