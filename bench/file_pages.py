#!/usr/bin/python3
"""Which parts of the application's own file are resident at its first frame.

The application is stopped (SIGSTOP) the moment its "first-frame" line arrives,
like bench/memory_map.py does; each page of its file's mappings is looked up
in /proc/<pid>/pagemap and counted under the ELF section that holds it. A page
is either the file's own (shared with the page cache) or a private copy made
when the dynamic linker wrote relocations into it. Run it under xvfb-run.

The kernel maps a faulting page of a file together with its neighbours that
are in the page cache (64 KiB around it by default), so a section is resident
where anything near it was touched, not only where it was read.
"""
import argparse
import collections
import os
import re
import struct
import subprocess
import tempfile

from startup import application_and_floor, inspect_at_first_frame

PRESENT = 1 << 63
FILE_OR_SHARED = 1 << 61
PAGE = 4096


def sections(path):
    """(name, file offset, size) of each section in the file, from readelf."""
    listing = subprocess.run(["readelf", "-SW", path], capture_output=True, text=True,
                             check=True).stdout
    pattern = re.compile(r"\s*\[\s*\d+\]\s+(\S+)\s+\S+\s+[0-9a-f]+\s+([0-9a-f]+)\s+([0-9a-f]+)")
    found = []
    for line in listing.splitlines():
        match = pattern.match(line)
        if match and match.group(1) != "NULL":
            found.append((match.group(1), int(match.group(2), 16), int(match.group(3), 16)))
    return found


def resident_pages(pid, path):
    """(file offset, is the file's own page) of every resident page mapped from path."""
    pages = []
    with open(f"/proc/{pid}/maps") as maps, open(f"/proc/{pid}/pagemap", "rb") as pagemap:
        for line in maps:
            fields = line.split()
            if len(fields) < 6 or os.path.realpath(fields[5]) != path:
                continue
            start, end = (int(address, 16) for address in fields[0].split("-"))
            offset = int(fields[2], 16)
            for address in range(start, end, PAGE):
                pagemap.seek(address // PAGE * 8)
                entry = struct.unpack("Q", pagemap.read(8))[0]
                if entry & PRESENT:
                    pages.append((offset + address - start, bool(entry & FILE_OR_SHARED)))
    return pages


def pages_at_first_frame(command, env):
    path = os.path.realpath(command[0])
    pages, _ = inspect_at_first_frame(command, env, lambda pid: resident_pages(pid, path))
    return path, pages


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="build directory")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as config:
        app, _, env = application_and_floor(args.build, config)
        path, pages = pages_at_first_frame(app, env)
    resident = collections.Counter()
    copied = collections.Counter()
    layout = sections(path)
    for offset, own in pages:
        name = next((name for name, start, size in layout if start <= offset < start + size),
                    "(between sections)")
        resident[name] += PAGE // 1024
        if not own:
            copied[name] += PAGE // 1024
    sizes = {name: size // 1024 for name, _, size in layout}
    print(f"{os.path.basename(path)} at its first frame: {len(pages) * PAGE // 1024} KiB resident "
          f"of a {os.path.getsize(path) // 1024} KiB file, {sum(copied.values())} KiB of it "
          f"private copies (relocations)")
    print(f"{'section':24} {'size (KiB)':>11} {'resident':>9} {'copied':>7}")
    for name, kib in resident.most_common():
        print(f"{name:24} {sizes.get(name, 0):11} {kib:9} {copied[name]:7}")


if __name__ == "__main__":
    main()
