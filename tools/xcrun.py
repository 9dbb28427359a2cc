#!/usr/bin/python3
"""Stand-in for the developer-tools launcher on systems without a Core ML
compiler. It answers only the compiler's version query, which is all the
application asks before a conversion."""

import sys

VERSION_LINE = "coremlcompiler-3405.2.1 (stand-in)"


def main(arguments):
    if arguments == ["coremlcompiler", "version"]:
        print(VERSION_LINE, flush=True)
        return 0
    asked = " ".join(arguments) or "(nothing)"
    print(f'xcrun: error: this stand-in only answers "coremlcompiler version", not: {asked}',
          file=sys.stderr, flush=True)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
