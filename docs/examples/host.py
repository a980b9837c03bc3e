#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Encodes a message with dmfont through ctypes and prints its font grid, one line per row.

usage: host.py [--library PATH] MESSAGE [ENCODATION [SIZE [TILDE]]]   (TILDE -1: escapes on)

Print the lines in the dmfont barcode font, top line first, with no line spacing.
"""
import argparse
import os
import sys

# The one ctypes binding of dmfont: beside this file when copied, else the repository's.
_HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [_HERE, os.path.join(_HERE, "..", "..", "python", "dmfont")]
from ctypes_binding import Classic  # noqa: E402


def encode(library, message, encodation=0, size=0, tilde=False):
    """Returns the font grid of `message` (bytes, at most 1999, no NUL) as a list of lines."""
    lines = library.grid(message, encodation, size, tilde)
    if lines is None:
        raise ValueError("the message fits no Data Matrix symbol")
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--library", help="path of dmfont.dll or libdmfont.so")
    parser.add_argument("message")
    parser.add_argument("encodation", type=int, nargs="?", default=0,
                        help="0 automatic, 1 ASCII, 2 C40, 3 Text, 4 Base256")
    parser.add_argument("size", type=int, nargs="?", default=0,
                        help="0 automatic, 1..24 square, 25..30 rectangular")
    parser.add_argument("tilde", type=int, nargs="?", default=0,
                        help="-1 turns tilde escapes on")
    args = parser.parse_args()
    library = Classic(args.library)  # dmfont.dll (WinDLL, __stdcall) or libdmfont.so.1
    try:
        # The library takes 8-bit characters: Latin-1 maps U+0000..U+00FF onto them.
        lines = encode(library, args.message.encode("latin-1"), args.encodation, args.size,
                       args.tilde == -1)
    except ValueError as error:
        print(error, file=sys.stderr)
        return 1
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
