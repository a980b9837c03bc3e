#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Symbols drawn as a Python program draws a label: one ImageDraw.text call with the grid lines
joined by newlines, in Pillow's default text layout (HarfBuzz through raqm), which applies the
font's contextual substitution and places each glyph at its unhinted advance, k * px/4 rounded
to a whole pixel, while FreeType draws the glyph hinted. At every px size from 8 to 40 the
image must be the hinted glyphs at those origins, pixel for pixel (a dark module before a
dark one ceil(px/4) wide, so no light column opens where the rounded origins are a pixel
further apart than the advance rounded; the others as wide as the advance rounded, at 10 px
2 px and a column 66 % covered), and zxing-cpp must read the message.

Usage: pillow_layout_test.py --library libdmfont.so --ttf dmfont.ttf [--keep DIR]
"""

import argparse
import os
import sys
import unittest

import printing
import symbols

ARGS = None
PX_SIZES = range(8, 41)


class PillowDefaultLayout(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if printing.pillow_default_layout(ARGS.ttf) != "raqm":
            raise unittest.SkipTest("this Pillow has no raqm layout; its basic layout is "
                                    "fonts.freetype_render's and fonts.printing's")
        library = symbols.Library(ARGS.library)
        cls.grids = {name: library.grid(message, size)
                     for name, (message, size, _) in printing.SYMBOLS.items()}

    def test_every_px_size_draws_the_glyphs_at_their_origins_and_reads(self):
        for px in PX_SIZES:
            for name, grid in self.grids.items():
                with self.subTest(px=px, symbol=name):
                    image = printing.pillow_image(ARGS.ttf, grid, px)
                    if ARGS.keep:
                        image.save(os.path.join(ARGS.keep, "pillow-%dpx-%s.png" % (px, name)))
                    expected = printing.draw_at_unhinted_advances(grid, px,
                                                                  printing.freetype_quiet(px))
                    self.assertEqual(symbols.differing_pixels(image, expected), 0)
                    self.assertEqual(printing.decode_zxing(image), printing.SYMBOLS[name][0])

    def test_a_dark_run_has_no_light_column(self):
        """The failure this layout showed with glyphs rounded to the nearest pixel: at 9 px
        the origins of 'PPPPPPPP' are 0, 2, 5, 7, 9, 11, 14, 16 and a 2 px glyph left the
        columns 4 and 13 light. Every column of the run must be black (the joins reach the
        next glyph), and a lone dark module must not grow a light neighbour away: 'PAP'
        keeps at least round(px/4) - 1 light columns between its dark ones."""
        for px in PX_SIZES:
            with self.subTest(px=px):
                image = printing.pillow_image(ARGS.ttf, ["P" * 8], px)
                quiet = printing.freetype_quiet(px)
                row = [image.getpixel((x, quiet + px // 2)) for x in range(image.width)]
                run = row[quiet:quiet + int(8 * px / 4)]
                self.assertEqual([x for x, p in enumerate(run) if p > 0], [])
                image = printing.pillow_image(ARGS.ttf, ["PAP"], px)
                row = [image.getpixel((x, quiet + px // 2)) for x in range(image.width)]
                light = [p for p in row[quiet:quiet + int(3 * px / 4)] if p > 127]
                self.assertGreaterEqual(len(light), printing.grid_round(px / 4) - 1)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--library", required=True)
    parser.add_argument("--ttf", required=True)
    parser.add_argument("--keep", help="directory to save the images in")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
