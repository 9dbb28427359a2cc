#!/usr/bin/python3
"""Stand-in for the BrevantoTools converter.

It accepts the converter's command line, prints what a real conversion
prints (log records, progress bars, step markers) and writes placeholder
files, not Core ML models, into <-o>/<resources dir name>/.

Everything a conversion prints goes to standard error, as the real tool's
does: records through Python's logging (its default "LEVEL:logger:message"
format) and progress bars through tqdm, each written at once, never waiting
for the reader, so a reader sees writes merged or split at any byte.
Argument errors come from argparse on standard error with exit status 2.

Environment knobs, read after the arguments are parsed (argument errors win):
  BREVANTO_STANDIN_DELAY=<seconds>    pause before every progress update
                                      (default 0.1: a default model, that is
                                      VAE encoder and decoder, Unet, text
                                      encoder and 6-bit quantization, takes
                                      about 15 seconds).
  BREVANTO_STANDIN_FAIL_AT=<step>     fail when <step> is reached: a Python
                                      traceback, an "ERROR:" record, exit 1.
                                      Steps: embeddings, vae_encoder,
                                      vae_decoder, unet, text_encoder,
                                      safety_checker, controlnet, t2i_adapter,
                                      quantization, bundling, clean_up. A step
                                      the run does not perform never fails.
  BREVANTO_STANDIN_FLOOD=<N>          print N output lines (records and
                                      progress updates, one write each) as
                                      fast as possible, about three progress
                                      updates per record, with the step
                                      markers and the end markers, then exit 0.
  BREVANTO_STANDIN_ONE_WRITE=1        send everything the run prints as one
                                      write when it ends.
  BREVANTO_STANDIN_SPLIT_WRITES=<n>   cut every write into pieces at byte
                                      positions drawn from seed <n>, each
                                      piece written on its own.
  BREVANTO_STANDIN_REPLAY=<file>      write the file's chunks verbatim, one
                                      write per chunk, then exit 0. The file
                                      is a sequence of "<decimal length>\\n"
                                      followed by exactly that many bytes.
  BREVANTO_STANDIN_REPLAY_GAP=<s>     pause between replayed chunks (0.05).
  BREVANTO_STANDIN_IGNORE_SIGTERM=1   ignore SIGTERM for the whole run.
  BREVANTO_STANDIN_NO_END_MARKER=1    exit 0 without bundling and clean-up.
  BREVANTO_STANDIN_LONG_LINE=<bytes>  before converting, print one line of
                                      that many bytes, then a line feed.
  BREVANTO_STANDIN_PID_FILE=<path>    write the process id there at start.
  BREVANTO_STANDIN_HELPER=<path>      at start, launch a helper process that
                                      runs until it is killed (it shares the
                                      output and, with IGNORE_SIGTERM, ignores
                                      SIGTERM too) and append its process id
                                      as a line to <path>.
"""

import argparse
import json
import logging
import os
import random
import shutil
import signal
import subprocess
import sys
import time
import traceback

from tqdm import tqdm

PROG = "BrevantoTools"
DEFAULT_DELAY = 0.1
DEFAULT_REPLAY_GAP = 0.05

MODULE_FLAGS = [
    ("vae_encoder", "convert_vae_encoder"),
    ("vae_decoder", "convert_vae_decoder"),
    ("unet", "convert_unet"),
    ("text_encoder", "convert_text_encoder"),
    ("safety_checker", "convert_safety_checker"),
]
RESOURCE_NAMES = {
    "vae_encoder": ["VAEEncoder"],
    "vae_decoder": ["VAEDecoder"],
    "unet": ["Unet"],
    "text_encoder": ["TextEncoder"],
    "safety_checker": ["SafetyChecker"],
    "controlnet": ["ControlNet"],
    "t2i_adapter": ["T2IAdapter"],
}
# Modules whose weights the quantization pass compresses.
COMPRESSIBLE = ("unet", "text_encoder", "controlnet", "t2i_adapter")
# Frontend op counts give each module's bars a plausible size; the Unet
# also gets twice the updates because it is by far the largest network.
FRONTEND_OPS = {
    "vae_encoder": 354,
    "vae_decoder": 426,
    "unet": 7311,
    "text_encoder": 843,
    "safety_checker": 1214,
    "controlnet": 3960,
    "t2i_adapter": 412,
}
FAIL_POINTS = ["embeddings"] + list(RESOURCE_NAMES) + ["quantization", "bundling", "clean_up"]


class KnobError(Exception):
    pass


# ---------------------------------------------------------------- arguments


def lora_value(text):
    path, separator, ratio = text.rpartition(":")
    try:
        float(ratio)
    except ValueError:
        separator = ""
    if not separator or not path:
        raise argparse.ArgumentTypeError(f"expected <path>:<ratio>, got {text!r}")
    return text


def build_parser():
    parser = argparse.ArgumentParser(
        prog=PROG,
        allow_abbrev=False,
        description="Stand-in converter: writes placeholder files, not Core ML models.",
    )
    parser.add_argument("-o", required=True, help="output folder")
    parser.add_argument("--bundle-resources-for-brevanto", action="store_true")
    parser.add_argument("--clean-up-mlpackages", action="store_true")
    parser.add_argument(
        "--compute-unit", choices=["CPU_AND_NE", "CPU_AND_GPU", "CPU_ONLY", "ALL"], default="ALL"
    )
    parser.add_argument("--model-version")
    parser.add_argument("--resources-dir-name")
    parser.add_argument("--model-location")
    parser.add_argument("--model-checkpoint-location")
    parser.add_argument("--controlnet-version")
    parser.add_argument("--controlnet-location")
    parser.add_argument("--controlnet-checkpoint-location")
    parser.add_argument("--t2i-adapter-version")
    parser.add_argument(
        "--attention-implementation", choices=["ORIGINAL", "SPLIT_EINSUM_V2"], default="ORIGINAL"
    )
    parser.add_argument("--convert-vae-encoder", action="store_true")
    parser.add_argument("--convert-vae-decoder", action="store_true")
    parser.add_argument("--convert-unet", action="store_true")
    parser.add_argument("--chunk-unet", action="store_true")
    parser.add_argument("--t2i-adapter-support", action="store_true")
    parser.add_argument("--controlnet-support", action="store_true")
    parser.add_argument("--convert-text-encoder", action="store_true")
    parser.add_argument("--convert-safety-checker", action="store_true")
    parser.add_argument("--embeddings-location")
    parser.add_argument("--disable-cfg", action="store_true")
    parser.add_argument("--loras-to-merge", nargs="+", type=lora_value)
    parser.add_argument("--quantize-nbits", type=int, choices=[6, 8])
    parser.add_argument("--precision-full", action="store_true")
    parser.add_argument("--output-w", type=int)
    parser.add_argument("--output-h", type=int)
    parser.add_argument("--multisize", action="store_true")
    return parser


def resources_folder_name(parser, args):
    name = (
        args.resources_dir_name
        or args.model_version
        or args.controlnet_version
        or args.t2i_adapter_version
        or "converted"
    ).replace("/", "_")
    # "." or ".." would put the resources into -o itself or above it.
    if name in ("", ".", ".."):
        parser.error(f"argument --resources-dir-name: not a usable folder name: {name!r}")
    return name


def conversion_kind(args):
    if args.controlnet_version or args.controlnet_location or args.controlnet_checkpoint_location:
        return "controlnet"
    if args.t2i_adapter_version:
        return "t2i_adapter"
    return "model"


def requested_modules(args):
    modules = [module for module, flag in MODULE_FLAGS if getattr(args, flag)]
    if conversion_kind(args) != "model":
        modules.append(conversion_kind(args))
    return modules


# ---------------------------------------------------------------- knobs


def knob_float(name, default):
    text = os.environ.get(name, "")
    if text == "":
        return default
    try:
        value = float(text)
    except ValueError:
        value = -1.0
    if not value >= 0.0 or value == float("inf"):
        raise KnobError(f"{name}={text!r}: expected a number of seconds, 0 or more")
    return value


def knob_count(name):
    text = os.environ.get(name, "")
    if text == "":
        return None
    if not text.isdigit():
        raise KnobError(f"{name}={text!r}: expected a whole number, 0 or more")
    return int(text)


def knob_flag(name):
    text = os.environ.get(name, "").strip().lower()
    if text in ("", "0", "false", "no", "off"):
        return False
    if text in ("1", "true", "yes", "on"):
        return True
    raise KnobError(f"{name}={text!r}: expected 1 or 0")


def knob_fail_point():
    text = os.environ.get("BREVANTO_STANDIN_FAIL_AT", "")
    if text and text not in FAIL_POINTS:
        raise KnobError(f"BREVANTO_STANDIN_FAIL_AT={text!r}: expected one of {', '.join(FAIL_POINTS)}")
    return text or None


def write_pid_file(path):
    temporary = f"{path}.{os.getpid()}.tmp"
    with open(temporary, "w", encoding="utf-8") as file:
        file.write(f"{os.getpid()}\n")
    os.replace(temporary, path)  # readers never see a half-written file


# A helper as real converters start them (compilers, workers): it outlives
# the converter unless someone ends it.
HELPER_CODE = "import time\nwhile True:\n    time.sleep(3600)\n"


def start_helper(pid_list):
    helper = subprocess.Popen([sys.executable, "-c", HELPER_CODE], stdin=subprocess.DEVNULL)
    descriptor = os.open(pid_list, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644)
    try:
        os.write(descriptor, f"{helper.pid}\n".encode())  # one write: lines never mix
    finally:
        os.close(descriptor)


# ---------------------------------------------------------------- output


class Output:
    """Standard error as a text stream: every write goes to the descriptor at
    once. The knobs merge the whole run into one write or cut each write at
    random byte positions, to show a reader both extremes."""

    encoding = "utf-8"

    def __init__(self, fd=2, one_write=False, split_seed=None):
        self.fd = fd
        self.held = bytearray() if one_write else None
        self.split = random.Random(split_seed) if split_seed is not None else None

    def write(self, text):
        data = text.encode("utf-8") if isinstance(text, str) else bytes(text)
        if self.held is not None:
            self.held += data
        elif self.split is not None:
            position = 0
            while position < len(data):
                size = self.split.randint(1, 24)
                self.write_all(data[position : position + size])
                position += size
                os.sched_yield()  # lets a reader wake up between the pieces
        else:
            self.write_all(data)
        return len(text)

    def write_all(self, data):
        view = memoryview(data)
        while view:
            view = view[os.write(self.fd, view) :]

    def flush(self):
        pass

    def isatty(self):
        return False

    def close(self):
        """Sends what the one-write knob held back."""
        if self.held:
            self.write_all(self.held)
            self.held = bytearray()


LOG = logging.getLogger("__main__")
COREMLTOOLS_LOG = logging.getLogger("coremltools")


def clock(seconds):
    minutes, seconds = divmod(int(seconds), 60)
    hours, minutes = divmod(minutes, 60)
    return f"{hours}:{minutes:02d}:{seconds:02d}" if hours else f"{minutes:02d}:{seconds:02d}"


def progress_bar(label, done, total, elapsed, unit, rate):
    """One progress update in the shape of a tqdm bar, starting with a carriage return."""
    fraction = done / total
    filled = fraction * 10
    whole = int(filled)
    if whole >= 10:
        bar = "█" * 10
    else:
        bar = "█" * whole + " ▏▎▍▌▋▊▉"[int((filled - whole) * 8)] + " " * (9 - whole)
    if done == 0:
        timing = f"[00:00<?, ? {unit}/s]"
    else:
        timing = f"[{clock(elapsed)}<{clock((total - done) / rate)}, {rate:.1f} {unit}/s]"
    end = "\n" if done == total else ""
    return f"\r{label}: {fraction * 100:3.0f}%|{bar}| {done}/{total} {timing}{end}"


# ---------------------------------------------------------------- conversion


class Conversion:
    def __init__(self, args, folder_name, out, delay, fail_at):
        self.args = args
        self.out = out
        self.delay = delay
        self.fail_at = fail_at
        self.output_folder = args.o
        self.resources_folder = os.path.join(args.o, folder_name)
        self.folder_name = folder_name
        self.packages = []

    def fail_point(self, step):
        if self.fail_at == step:
            raise RuntimeError(f"stand-in failure requested at {step} (BREVANTO_STANDIN_FAIL_AT)")

    def bar(self, label, total, unit, updates):
        # Every update is drawn (no minimum interval), as a slow real pass draws them.
        with tqdm(total=total, desc=label, unit=unit, file=self.out, mininterval=0, miniters=1,
                  ascii=False, dynamic_ncols=False) as progress:
            for update in range(1, updates + 1):
                time.sleep(self.delay)
                progress.update(round(total * update / updates) - progress.n)

    def run(self, long_line, ends):
        args = self.args
        os.makedirs(self.output_folder, exist_ok=True)
        if long_line is not None:
            self.out.write(long_line_text(long_line))
            self.out.write("\n")
        LOG.info(f"Initializing pipeline {args.model_version or self.folder_name}")
        LOG.info(f"Compute unit {args.compute_unit}, attention {args.attention_implementation}")
        if args.embeddings_location:
            self.load_embeddings(args.embeddings_location)
        for lora in args.loras_to_merge or []:
            path, _, ratio = lora.rpartition(":")
            LOG.info(f"Merging LoRA {path} with ratio {float(ratio):.2f}")
        for module in requested_modules(args):
            self.convert(module)
        if args.quantize_nbits is not None:
            self.quantize(args.quantize_nbits)
        if not ends:
            return
        if args.bundle_resources_for_brevanto:
            self.bundle()
        if args.clean_up_mlpackages:
            self.clean_up()

    def load_embeddings(self, location):
        LOG.info("Loading embeddings")
        self.fail_point("embeddings")
        try:
            names = sorted(os.listdir(location))
        except OSError:
            names = []
        if names:
            LOG.info(f"Loaded {len(names)} embeddings from {location}")
        else:
            LOG.warning(f"No embeddings found in {location}")

    def convert(self, module):
        updates = 2 if module == "unet" else 1
        LOG.info(f"Converting {module}")
        self.bar("Converting PyTorch Frontend ==> MIL Ops", FRONTEND_OPS[module], "ops", 8 * updates)
        self.fail_point(module)
        if module in ("vae_decoder", "unet", "controlnet"):
            COREMLTOOLS_LOG.warning(
                "Output of the traced graph is a tuple; it is flattened in the converted model"
            )
        self.bar("Running MIL frontend_pytorch pipeline", 5, "passes", 3 * updates)
        self.bar("Running MIL default pipeline", 79, "passes", 10 * updates)
        self.bar("Running MIL backend_mlprogram pipeline", 12, "passes", 4 * updates)
        self.write_package(module)
        if module == "unet" and self.args.chunk_unet:
            LOG.info("Splitting unet into two chunks")
            self.write_package("unet_chunk1")
            self.write_package("unet_chunk2")

    def write_package(self, module):
        path = os.path.join(self.output_folder, f"{self.folder_name}_{module}.mlpackage")
        write_placeholder(path, f"placeholder package for {module}")
        self.packages.append(path)
        LOG.info(f"Saved {module} into {path}")

    def quantize(self, bits):
        LOG.info("Quantizing weights")
        self.fail_point("quantization")
        for module in requested_modules(self.args):
            if module in COMPRESSIBLE:
                ops = FRONTEND_OPS[module] // 3
                self.bar("Running compression pass quantize_weights", ops, "ops", 8)
                LOG.info(f"Compressed {module} to {bits} bits")

    def bundle(self):
        LOG.info("Bundling resources for Brevanto")
        self.fail_point("bundling")
        os.makedirs(self.resources_folder, exist_ok=True)
        write_placeholder_text(
            os.path.join(self.resources_folder, "PLACEHOLDER.txt"),
            "These files were written by the stand-in converter. They are placeholders,\n"
            "not Core ML models: build with a real converter to get usable resources.\n",
        )
        write_placeholder_text(
            os.path.join(self.resources_folder, "arguments.json"),
            json.dumps(sys.argv[1:], indent=1) + "\n",
        )
        for module in requested_modules(self.args):
            for name in resource_names(module, self.args.chunk_unet):
                write_placeholder(
                    os.path.join(self.resources_folder, f"{name}.mlmodelc"),
                    f"placeholder compiled model for {module}",
                )
        if conversion_kind(self.args) == "model":  # tokenizer files belong to a full model
            write_placeholder_text(os.path.join(self.resources_folder, "merges.txt"), "#placeholder\n")
            write_placeholder_text(os.path.join(self.resources_folder, "vocab.json"), "{}\n")
        LOG.info(f"Resources written to {self.resources_folder}")

    def clean_up(self):
        self.fail_point("clean_up")
        # Only the packages this run wrote: never anything else in -o.
        for path in self.packages:
            shutil.rmtree(path, ignore_errors=True)
        LOG.info("MLPackages removed")


def resource_names(module, chunked):
    if module == "unet" and chunked:
        return ["UnetChunk1", "UnetChunk2"]
    return RESOURCE_NAMES[module]


def write_placeholder(folder, text):
    os.makedirs(folder, exist_ok=True)
    write_placeholder_text(os.path.join(folder, "placeholder.txt"), text + "\n")


def write_placeholder_text(path, text):
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)


def long_line_text(size):
    pattern = "abcdefghijklmnopqrstuvwxyz0123456789"
    return (pattern * (size // len(pattern) + 1))[:size]


def report_failure(out, error):
    out.write(traceback.format_exc())
    LOG.error(f"Conversion failed: {error}")


# ---------------------------------------------------------------- flood and replay


def flood(out, args, folder_name, count, ends):
    """Writes `count` lines shaped like a conversion with no pauses between them."""
    markers = [b"INFO:__main__:Loading embeddings\n"] if args.embeddings_location else []
    markers += [f"INFO:__main__:Converting {module}\n".encode() for module in requested_modules(args)]
    if args.quantize_nbits is not None:
        markers.append(b"INFO:__main__:Quantizing weights\n")
    end_markers = []
    if ends and args.bundle_resources_for_brevanto:
        end_markers.append(b"INFO:__main__:Bundling resources for Brevanto\n")
    if ends and args.clean_up_mlpackages:
        end_markers.append(b"INFO:__main__:MLPackages removed\n")

    # The body is groups of one record and up to three progress updates; a
    # count too small for every step marker is raised so none is lost.
    body_count = max(count - 1 - len(end_markers), len(markers))
    groups = max((body_count + 3) // 4, len(markers), 1)
    records = [b"INFO:coremltools:Graph pass %d finished\n" % (group % 7) for group in range(groups)]
    for group in range(0, groups, 5):
        records[group] = b"WARNING:coremltools:Constant folding skipped for a dynamic shape\n"
    for index, marker in enumerate(markers):
        records[index * groups // len(markers)] = marker
    labels = ["Running MIL default pipeline", "Running MIL backend_mlprogram pipeline",
              "Converting PyTorch Frontend ==> MIL Ops"]
    bars = [[progress_bar(label, done, 79, done / 30.1, "passes", 30.1).encode() for done in (26, 53, 79)]
            for label in labels]
    bar_count = max(body_count - groups, 0)
    chunks = []
    for group in range(groups):
        chunks.append(records[group])
        in_group = bar_count * (group + 1) // groups - bar_count * group // groups
        chunks.extend(bars[group % len(bars)][3 - in_group :])  # the last update ends the line

    out.write("WARNING:__main__:This is a stand-in converter: it writes placeholder files, not Core ML models\n")
    for chunk in chunks + end_markers:
        out.write(chunk)
    if end_markers:
        folder = os.path.join(args.o, folder_name)
        os.makedirs(folder, exist_ok=True)
        write_placeholder_text(os.path.join(folder, "PLACEHOLDER.txt"), "Flood run of the stand-in converter.\n")


def read_replay(path):
    with open(path, "rb") as file:
        data = file.read()
    chunks = []
    position = 0
    while position < len(data):
        header_end = data.find(b"\n", position)
        header = data[position:header_end] if header_end >= 0 else data[position:]
        if header_end < 0 or not header.isdigit():
            raise KnobError(f"replay file {path}: no chunk length at byte {position}: {header[:20]!r}")
        start = header_end + 1
        end = start + int(header)
        if end > len(data):
            raise KnobError(
                f"replay file {path}: chunk at byte {position} announces {int(header)} bytes,"
                f" only {len(data) - start} follow"
            )
        chunks.append(data[start:end])
        position = end
    return chunks


def replay(out, chunks, gap):
    for index, chunk in enumerate(chunks):
        if index and gap:
            time.sleep(gap)
        out.write(chunk)


# ---------------------------------------------------------------- main


def main():
    parser = build_parser()
    args = parser.parse_args()
    folder_name = resources_folder_name(parser, args)
    try:
        out = Output(
            one_write=knob_flag("BREVANTO_STANDIN_ONE_WRITE"),
            split_seed=knob_count("BREVANTO_STANDIN_SPLIT_WRITES"),
        )
    except KnobError as error:
        sys.stderr.write(f"ERROR:__main__:stand-in converter: {error}\n")
        return 1
    sys.stderr = out
    logging.basicConfig(level=logging.INFO, stream=out)
    try:
        return run(args, folder_name, out)
    finally:
        out.close()


def run(args, folder_name, out):
    try:
        pid_file = os.environ.get("BREVANTO_STANDIN_PID_FILE")
        if pid_file:
            write_pid_file(pid_file)
        if knob_flag("BREVANTO_STANDIN_IGNORE_SIGTERM"):
            signal.signal(signal.SIGTERM, signal.SIG_IGN)
        helper_pid_list = os.environ.get("BREVANTO_STANDIN_HELPER")
        if helper_pid_list:
            start_helper(helper_pid_list)  # after the line above: it inherits the disposition
        ends = not knob_flag("BREVANTO_STANDIN_NO_END_MARKER")
        replay_file = os.environ.get("BREVANTO_STANDIN_REPLAY")
        if replay_file:
            replay(out, read_replay(replay_file), knob_float("BREVANTO_STANDIN_REPLAY_GAP", DEFAULT_REPLAY_GAP))
            return 0
        flood_count = knob_count("BREVANTO_STANDIN_FLOOD")
        if flood_count is not None:
            flood(out, args, folder_name, flood_count, ends)
            return 0
        conversion = Conversion(
            args, folder_name, out, knob_float("BREVANTO_STANDIN_DELAY", DEFAULT_DELAY), knob_fail_point()
        )
        long_line = knob_count("BREVANTO_STANDIN_LONG_LINE")
    except (KnobError, OSError) as error:
        sys.stderr.write(f"ERROR:__main__:stand-in converter: {error}\n")
        return 1

    LOG.warning("This is a stand-in converter: it writes placeholder files, not Core ML models")
    try:
        conversion.run(long_line, ends)
    except BrokenPipeError:
        return 1
    except Exception as error:
        report_failure(out, error)
        return 1
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except BrokenPipeError:
        sys.exit(1)
