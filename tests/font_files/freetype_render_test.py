#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""End to end through the generated TrueType font, drawn by FreeType the way a host prints:
the library's grid lines, one under the other at the font's own line height, must decode to
the message and match a direct drawing of the modules pixel for pixel.

Usage: freetype_render_test.py --library libdmfont.so --ttf dmfont.ttf [--keep DIR]
"""

import argparse
import math
import os
import sys
import unittest

from PIL import Image, ImageDraw, ImageFont

import symbols

ARGS = None


def render_with_font(font, grid):
    """Prints the grid lines in the font, top line first, with the same quiet zone as the
    reference drawing."""
    quiet = symbols.QUIET_MODULES * symbols.MODULE_PX
    ascent, descent = font.getmetrics()
    line_height = ascent + descent
    width = len(grid[0]) * symbols.MODULE_PX + 2 * quiet
    image = Image.new("L", (width, len(grid) * line_height + 2 * quiet), 255)
    draw = ImageDraw.Draw(image)
    for line, text in enumerate(grid):
        draw.text((quiet, quiet + line * line_height), text, font=font, fill=0, anchor="la")
    return image


class FreeTypeRenderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.library = symbols.Library(ARGS.library)
        cls.font = ImageFont.truetype(ARGS.ttf, symbols.FONT_PX,
                                      layout_engine=ImageFont.Layout.BASIC)

    def test_line_height_is_four_modules(self):
        self.assertEqual(self.font.getmetrics(), (symbols.FONT_PX, 0))
        for char in "AP ":
            self.assertEqual(self.font.getlength(char), symbols.MODULE_PX, char)

    def test_each_glyph_draws_its_four_modules(self):
        grid = [chr(ord("A") + v) for v in range(16)]
        grid = ["".join(grid)]
        self.assertEqual(symbols.differing_pixels(render_with_font(self.font, grid),
                                                  symbols.draw_modules(grid)), 0)

    def test_symbols_print_and_decode(self):
        for name, message, size, _, (rows, cols) in symbols.CASES:
            with self.subTest(symbol=name):
                grid = self.library.grid(message, size)
                self.assertEqual(len(grid), math.ceil(rows / 4))
                self.assertEqual(len(grid[0]), cols)
                printed = render_with_font(self.font, grid)
                expected = symbols.draw_modules(grid)
                if ARGS.keep:
                    printed.save(os.path.join(ARGS.keep, "freetype-%s.png" % name))
                    expected.save(os.path.join(ARGS.keep, "modules-%s.png" % name))
                self.assertEqual(symbols.differing_pixels(printed, expected), 0)
                # The rows below the symbol in a half-filled last line stay light.
                quiet = symbols.QUIET_MODULES * symbols.MODULE_PX
                box = symbols.dark_box(printed)
                self.assertEqual(box, (quiet, quiet, quiet + cols * symbols.MODULE_PX,
                                       quiet + rows * symbols.MODULE_PX))
                self.assertEqual(symbols.decode(printed), message)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--library", required=True)
    parser.add_argument("--ttf", required=True)
    parser.add_argument("--keep", help="directory to save the images in")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
