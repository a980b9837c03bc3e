#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Encodes a message with dmfont through ctypes and prints its font grid, one line per row.

usage: host.py [--library PATH] MESSAGE [ENCODATION [SIZE [TILDE]]]   (TILDE -1: escapes on)

Print the lines in the dmfont barcode font, top line first, with no line spacing.
"""
import argparse
import ctypes
import sys


def load_dmfont(path=None):
    """Loads the library and declares its four functions."""
    if sys.platform == "win32":
        # WinDLL: __stdcall, the convention of the 32-bit DLL (64-bit Windows has only one).
        library = ctypes.WinDLL(path or "dmfont.dll")
    else:
        library = ctypes.CDLL(path or "libdmfont.so.1")
    library.DMEncode.argtypes = [ctypes.c_char_p, ctypes.c_int16, ctypes.c_int16, ctypes.c_int16]
    library.DMEncode.restype = ctypes.c_int32
    library.DMGetRows.argtypes = []
    library.DMGetRows.restype = ctypes.c_int32
    library.DMGetCols.argtypes = []
    library.DMGetCols.restype = ctypes.c_int32
    library.DMGetCharAt.argtypes = [ctypes.c_int16, ctypes.c_int16]
    library.DMGetCharAt.restype = ctypes.c_int16
    return library


def encode(library, message, encodation=0, size=0, tilde=False):
    """Returns the font grid of `message` (bytes, at most 1999, no NUL) as a list of lines."""
    if library.DMEncode(message, encodation, size, -1 if tilde else 0) == 0:
        raise ValueError("the message fits no Data Matrix symbol")
    rows, cols = library.DMGetRows(), library.DMGetCols()
    return ["".join(chr(library.DMGetCharAt(row, col)) for col in range(cols))
            for row in range(rows)]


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
    library = load_dmfont(args.library)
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
