#!/usr/bin/python3
"""Takes the README's screenshots of the real application under Xvfb.

Run through scripts/screenshots, which starts the X server. Every session uses a
temporary settings folder and the bundle's stand-in converter. Besides the
default window it pictures the narrowest window, a wide sidebar, a large
window, a dark palette and 1.5x scale, so layout faults show at every size.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))
from appdriver import AppSession, wait_until  # noqa: E402

PANEL_KEYS = {"model": "ctrl+1", "adapter": "ctrl+2", "controlNet": "ctrl+3", "log": "ctrl+4"}
PANEL_NAMES = {"model": "model", "adapter": "t2i-adapter", "controlNet": "controlnet", "log": "log"}
IDENTIFIER = "stabilityai/stable-diffusion-2-1-base"
# The dark palette comes from the desktop, as a user's would: qt6ct's "darker" scheme.
# The destination button in the default-sized window's header.
DESTINATION_BUTTON = (900, 45)
DARK_SCHEME = "/usr/share/qt6ct/colors/darker.conf"
# The checkpoint origin's chooser button in the default-sized window's form.
CHECKPOINT_BUTTON = (845, 167)
CHECKPOINT_BUTTON_NARROW = (715, 167)


def xdotool(*arguments):
    subprocess.run(["xdotool", *map(str, arguments)], check=True)


def resize(window, width, height):
    xdotool("windowsize", "--sync", window.id, width, height)
    settle()


def drag(window, start, end):
    xdotool("mousemove", "--window", window.id, *start, "mousedown", "1")
    for step in range(1, 11):
        x = start[0] + (end[0] - start[0]) * step // 10
        y = start[1] + (end[1] - start[1]) * step // 10
        xdotool("mousemove", "--window", window.id, x, y)
    xdotool("mouseup", "1")
    settle()


def split_handle(window, y):
    """The x of the line between the sidebar and the detail column: the darkest
    pixel of one row where the sidebar may end."""
    left, width = 195, 30
    pixels = subprocess.run(
        ["import", "-window", str(window.id), "-crop", f"{width}x1+{left}+{y}", "txt:-"],
        capture_output=True, text=True, check=True).stdout
    # Lines of "x,y: (red,green,blue...)" after a header line.
    brightness = {}
    for line in pixels.splitlines()[1:]:
        place, colour = line.split(":", 1)
        channels = colour.split("(", 1)[1].split(")", 1)[0].split(",")[:3]
        brightness[int(place.split(",")[0])] = sum(float(value) for value in channels)
    return left + min(brightness, key=brightness.get)


def seeded(bundle, dark=False, **environment):
    if dark:
        environment["QT_QPA_PLATFORMTHEME"] = "qt6ct"
    app = AppSession(bundle, environment=environment)
    app.settings.update({
        "output_location": app.output_dir.as_uri(),
        "huggingface_identifier": IDENTIFIER,
        "controlnet_huggingface_identifier": "lllyasviel/sd-controlnet-canny",
        "adapter_huggingface_identifier": "TencentARC/t2iadapter_canny_sd15v2",
        "compute_units": "cpuAndGPU",
        "compression": "quantizied6bit",
        "output_size": "custom",
    })
    if dark:
        qt6ct = app.config_dir / "qt6ct"
        qt6ct.mkdir(parents=True, exist_ok=True)
        (qt6ct / "qt6ct.conf").write_text(
            f"[Appearance]\ncolor_scheme_path={DARK_SCHEME}\ncustom_palette=true\n"
            "style=Fusion\nstandard_dialogs=default\n", encoding="utf-8")
    return app


def drawn(app):
    """The main window once its first frames are drawn and still: a loaded
    machine may take seconds for them."""
    window = app.main_window()
    app.settled_pixels(window, 0, 0, 300, 200)
    settle()
    return window


def settle(seconds=0.8):
    time.sleep(seconds)


def show(app, window, panel):
    app.key(window, PANEL_KEYS[panel])
    settle()


def every_screen(app, window, out, prefix):
    for panel in ("model", "adapter", "controlNet", "log"):
        show(app, window, panel)
        app.screenshot(window, out / f"{prefix}{PANEL_NAMES[panel]}.png")
    show(app, window, "model")


def run_until_unet(app):
    wait_until(lambda: "Running MIL" in app.stdout.split("Converting unet")[-1]
               if "Converting unet" in app.stdout else False, 60)
    settle(0.3)


def default_size(bundle, out):
    with seeded(bundle, BREVANTO_STANDIN_DELAY="0.08") as app:
        window = drawn(app)
        every_screen(app, window, out, "")
        app.key(window, "ctrl+g")
        run_until_unet(app)
        app.screenshot(window, out / "running.png")
        wait_until(lambda: "MLPackages removed" in app.stdout, 90)
        settle()
        app.screenshot(window, out / "success.png")
        app.key(window, "Escape")
        settle()
        # The log after a whole run, followed to its end.
        app.key(window, "ctrl+4")
        settle()
        app.screenshot(window, out / "log-after-run.png")
        app.key(window, "ctrl+1")
        settle()
        # The destination chooser opens at the chosen folder.
        xdotool("mousemove", "--window", window.id, *DESTINATION_BUTTON, "click", "1")
        settle(1.5)
        app.screenshot(window, out / "file-chooser.png")
        app.key(window, "Escape")


def narrow(bundle, out):
    with seeded(bundle, BREVANTO_STANDIN_DELAY="0.08") as app:
        window = drawn(app)
        resize(window, 800, 500)
        every_screen(app, window, out, "narrow-")
        # The sidebar dragged as wide as it goes leaves a 400 px detail column.
        handle = split_handle(window, 300)
        drag(window, (handle, 300), (handle + 220, 300))
        app.screenshot(window, out / "wide-sidebar.png")
        app.key(window, "ctrl+g")
        run_until_unet(app)
        app.screenshot(window, out / "narrow-running.png")


def large(bundle, out):
    with seeded(bundle) as app:
        window = drawn(app)
        resize(window, 1600, 1000)
        # The pointer left by an earlier scene would rest on the grown header's tools.
        xdotool("mousemove", "--window", window.id, 5, 990)
        settle()
        app.screenshot(window, out / "large.png")


def dark(bundle, out):
    with seeded(bundle, dark=True, BREVANTO_STANDIN_DELAY="0.08") as app:
        window = drawn(app)
        every_screen(app, window, out, "dark-")
        show(app, window, "adapter")
        app.key(window, "ctrl+g")
        wait_until(lambda: "Running MIL" in app.stdout, 60)
        settle(0.3)
        app.screenshot(window, out / "dark-running.png")


def checkpoint_chooser(bundle, out):
    # The checkpoint chooser opens beside the chosen checkpoint with it picked;
    # its filter leaves other files out and every folder in. Also in the
    # narrowest window with a dark palette.
    for dark_narrow in (False, True):
        app = seeded(bundle, dark=dark_narrow)
        models = app.root / "models"
        (models / "LoRA").mkdir(parents=True)
        for name in ("sd-v1-5.safetensors", "sd-v2-1.ckpt", "README.md"):
            (models / name).write_bytes(b"\0" * 4096)
        app.settings.update({"model_origin": "checkpoint",
                             "checkpoint_location": (models / "sd-v2-1.ckpt").as_uri()})
        with app:
            window = drawn(app)
            button = CHECKPOINT_BUTTON
            if dark_narrow:
                resize(window, 800, 500)
                button = CHECKPOINT_BUTTON_NARROW
            xdotool("mousemove", "--window", window.id, *button, "click", "1")
            settle(1.5)
            name = "dark-narrow-file-chooser.png" if dark_narrow else "file-chooser-checkpoint.png"
            app.screenshot(window, out / name)
            app.key(window, "Escape")


def native_chooser(bundle, out):
    # Where the desktop offers native dialogs (here the GTK platform theme, as a
    # GNOME session picks it), the choosers are the desktop's own. The dialog is
    # a window of its own, so the picture is taken of the screen.
    # A home of its own, and started there, so the places of this machine (its
    # bookmarks, the folder the script runs in) stay out of the dialog's list.
    home = Path(tempfile.mkdtemp(prefix="brevanto-home-"))
    bundle = Path(bundle).resolve()
    started_in = os.getcwd()
    os.chdir(home)
    try:
        with seeded(bundle, QT_QPA_PLATFORMTHEME="gtk3", HOME=str(home)) as app:
            window = drawn(app)
            xdotool("mousemove", "--window", window.id, *DESTINATION_BUTTON, "click", "1")
            settle(2.5)
            # No window manager runs here: the dialog is the application's other
            # visible top-level window.
            shown = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                    str(app.process.pid), "--name", "."],
                                   capture_output=True, text=True, check=True).stdout.split()
            dialog = next(each for each in shown if int(each) != int(window.id))
            subprocess.run(["import", "-window", dialog, str(out / "file-chooser-native.png")],
                           check=True)
            app.key(window, "Escape")
    finally:
        os.chdir(started_in)
        shutil.rmtree(home, ignore_errors=True)


def scaled(bundle, out):
    with seeded(bundle, QT_SCALE_FACTOR="1.5", BREVANTO_STANDIN_DELAY="0.08") as app:
        window = drawn(app)
        app.screenshot(window, out / "scaled.png")
        app.key(window, "ctrl+g")
        run_until_unet(app)
        app.screenshot(window, out / "scaled-running.png")


def failure(bundle, out):
    # A converter that fails halfway: the alert names the cause and quotes its error.
    with seeded(bundle, BREVANTO_STANDIN_DELAY="0", BREVANTO_STANDIN_FAIL_AT="unet") as app:
        window = drawn(app)
        app.key(window, "ctrl+g")
        wait_until(lambda: "conversion failed after" in app.stdout, 60)
        settle()
        app.screenshot(window, out / "failure.png")


def coreml_error(bundle, out):
    # A bundle without the Core ML compiler's stand-in shows the Core ML error.
    with tempfile.TemporaryDirectory() as bare:
        source = Path(bundle)
        for name in ("brevanto-model-converter", "BrevantoTools"):
            shutil.copy2(source / name, Path(bare) / name)
        with seeded(bare) as app:
            window = drawn(app)
            app.key(window, "ctrl+g")
            settle(1.2)
            app.screenshot(window, out / "coreml-error.png")


SCENES = {"default": default_size, "narrow": narrow, "large": large, "dark": dark,
          "scaled": scaled, "failure": failure, "coreml": coreml_error, "checkpoint": checkpoint_chooser,
          "native": native_chooser}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bundle", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("scenes", nargs="*", help="scenes to take: " + ", ".join(SCENES))
    args = parser.parse_args()
    unknown = set(args.scenes) - set(SCENES)
    if unknown:
        parser.error("unknown scenes: " + ", ".join(sorted(unknown)))
    # Absolute: a scene may change the working folder.
    out = Path(args.out).resolve()
    out.mkdir(parents=True, exist_ok=True)
    for scene in args.scenes or SCENES:
        SCENES[scene](args.bundle, out)
    print("screenshots written to", out)


if __name__ == "__main__":
    main()
