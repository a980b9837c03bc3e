# SPDX-License-Identifier: MIT
"""Shared pieces of the end-to-end font tests: the symbols, the library's grid, the reference
drawing of the modules and the decoder."""

import ctypes

import zxingcpp
from PIL import Image, ImageChops

MODULE_PX = 8  # a 32 px font: four modules per em
FONT_PX = 4 * MODULE_PX
QUIET_MODULES = 2


def _long_message(length):
    """Deterministic printable ASCII that exercises more than one encodation."""
    text = "".join(chr(33 + (i * 7919 + i * i * 31) % 94) for i in range(length // 2))
    digits = "".join(str((i * 37) % 10) for i in range(length - len(text)))
    return text[: len(text) // 2] + digits + text[len(text) // 2:]


# (name, message, size argument of DMEncode, size as the tool's -s option, (rows, cols))
CASES = [
    ("small", "123456", 0, "auto", (10, 10)),
    ("rectangular", "dmfont 16x48 rectangle", 30, "16x48", (16, 48)),
    ("largest", _long_message(1200), 24, "144x144", (144, 144)),
]


class Library:
    """The shared library through its four exported functions, as a host calls them."""

    def __init__(self, path):
        lib = ctypes.CDLL(path)
        lib.DMEncode.argtypes = [ctypes.c_char_p, ctypes.c_int16, ctypes.c_int16, ctypes.c_int16]
        lib.DMEncode.restype = ctypes.c_int32
        lib.DMGetRows.restype = ctypes.c_int32
        lib.DMGetCols.restype = ctypes.c_int32
        lib.DMGetCharAt.argtypes = [ctypes.c_int16, ctypes.c_int16]
        lib.DMGetCharAt.restype = ctypes.c_int16
        self._lib = lib

    def grid(self, message, size):
        width = self._lib.DMEncode(message.encode("latin-1"), 0, size, 0)
        if width == 0:
            raise ValueError("message fits no symbol")
        rows, cols = self._lib.DMGetRows(), self._lib.DMGetCols()
        assert cols == width
        return ["".join(chr(self._lib.DMGetCharAt(r, c)) for c in range(cols))
                for r in range(rows)]


def draw_modules(grid, module_px=MODULE_PX, quiet=QUIET_MODULES):
    """Draws the modules of the grid directly (no font), four module rows per grid line, with
    a quiet zone; grayscale, 0 dark and 255 light."""
    cols, lines = len(grid[0]), len(grid)
    image = Image.new("L", ((cols + 2 * quiet) * module_px, (4 * lines + 2 * quiet) * module_px),
                      255)
    for line, text in enumerate(grid):
        for col, char in enumerate(text):
            value = ord(char) - ord("A")
            assert 0 <= value < 16, char
            for i in range(4):
                if value & (8 >> i):
                    x = (quiet + col) * module_px
                    y = (quiet + 4 * line + i) * module_px
                    image.paste(0, (x, y, x + module_px, y + module_px))
    return image


def dark_box(image):
    """Bounding box of the pixels darker than 50% gray."""
    return image.point(lambda p: 255 if p < 128 else 0).getbbox()


def decode(image):
    result = zxingcpp.read_barcode(image, formats=zxingcpp.BarcodeFormat.DataMatrix)
    return None if result is None else result.text


def differing_pixels(a, b):
    """Number of pixels in which two equally sized grayscale images differ."""
    if a.size != b.size:
        return -1
    histogram = ImageChops.difference(a, b).histogram()
    return sum(histogram[1:])
