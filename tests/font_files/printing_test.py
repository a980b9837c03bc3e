#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Symbols printed through the barcode font at sizes where rounding opens seams between glyphs
and lines, in the hosts users print from, read back by zxing-cpp and libdmtx: a slice of the
size matrix of scripts/print-matrix.sh, chosen from sizes that failed before the font's dark
modules reached past the glyph box and its instructions snapped the edges.

Usage: printing_test.py --library libdmfont.so --ttf dmfont.ttf --woff2 dmfont.woff2
                        [--chromium chromium] [--soffice soffice] [--keep DIR]
"""

import argparse
import os
import shutil
import sys
import tempfile
import unittest

from PIL import Image

import printing
import symbols

ARGS = None
NAMES = list(printing.SYMBOLS)


def read_back(test, image, path, name, label):
    """Both decoders must read the message (zxing-cpp alone for 144 x 144, which libdmtx
    orders differently from ISO/IEC 16022)."""
    message = printing.SYMBOLS[name][0]
    if ARGS.keep:
        image.save(os.path.join(ARGS.keep, label + ".png"))
    test.assertEqual(printing.decode_zxing(image), message, label + ": zxing-cpp")
    if name != "144x144":
        test.assertEqual(printing.decode_dmtx(path, timeout_ms=30000), message,
                         label + ": libdmtx")


class Hosts(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        library = symbols.Library(ARGS.library)
        cls.grids = {name: library.grid(message, size)
                     for name, (message, size, _) in printing.SYMBOLS.items()}
        with open(ARGS.woff2, "rb") as f:
            cls.woff2 = f.read()
        cls.workdir = tempfile.mkdtemp(prefix="printing-test-")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.workdir, ignore_errors=True)

    def read_pdf(self, pdf, label, name, rasters):
        for dpi, antialias in rasters:
            raster = "%s-%d-%s" % (label, dpi, "aa" if antialias else "mono")
            with self.subTest(raster=raster):
                path = printing.rasterise(pdf, dpi, antialias, os.path.join(self.workdir, raster))
                with Image.open(path) as image:
                    image.load()
                    read_back(self, image, path, name, raster)
                os.unlink(path)

    def test_freetype_is_grid_fitted_at_every_size(self):
        """FreeType runs the instructions: at px sizes that are not a multiple of 4 each edge
        lies on its module edge rounded to the grid (rounded up in x, with the advance; at
        10 px the right edge 2 px and 42/64), the same in every glyph, so the print in
        Pillow's basic layout (hinted advances) equals the grid-fitted drawing pixel for pixel
        (no reach, and no grey but the partly covered column at 10 px) and decodes."""
        for px in (9, 10, 13, 14, 17, 18, 21, 22, 12, 16):
            for name in NAMES:
                with self.subTest(px=px, symbol=name):
                    grid = self.grids[name]
                    image = printing.freetype_image(ARGS.ttf, grid, px)
                    expected = printing.draw_grid_fitted(grid, px, printing.freetype_quiet(px))
                    self.assertEqual(symbols.differing_pixels(image, expected), 0)
                    if px in (9, 10, 13, 14):
                        path = printing.save_pgm(image, os.path.join(self.workdir, "ft.pgm"))
                        read_back(self, image, path, name, "freetype-%dpx-%s" % (px, name))

    def test_chromium_print_to_pdf(self):
        """Print to PDF of a page with the font at whole CSS px sizes (where Chromium does not
        snap the lines apart) and at pt sizes that are whole px; rasterised like a printer."""
        if not ARGS.chromium:
            self.skipTest("chromium not found")
        cases = [("px", 10, "hello"), ("px", 13, "16x48"), ("pt", 9, "16x48"),
                 ("pt", 12, "hello"), ("pt", 9, "144x144")]
        for unit, size, name in cases:
            label = "chromium-%g%s-%s" % (size, unit, name)
            pdf = printing.chromium_pdf(ARGS.chromium, self.grids[name], size, self.woff2,
                                        os.path.join(self.workdir, label + ".pdf"), unit)
            self.read_pdf(pdf, label, name, [(300, False), (300, True), (600, False)])

    def test_chromium_screenshots_are_the_modules_apart_from_the_reach(self):
        """Chromium draws unhinted: at 12 and 16 px (3 and 4 px per module) the screenshot is
        the modules pixel for pixel, except the one partly covered pixel column right of a
        dark module and row above a line's top modules, which the reach covers by
        reach x px / 1024; at 10 px (2.5 px per module) it reads."""
        if not ARGS.chromium:
            self.skipTest("chromium not found")
        reach = printing.font_reach(ARGS.ttf)
        for px, name in ((12, "hello"), (16, "16x48"), (10, "hello")):
            with self.subTest(px=px, symbol=name):
                grid = self.grids[name]
                shot = printing.chromium_screenshot(ARGS.chromium, grid, px, self.woff2)
                path = printing.save_pgm(shot, os.path.join(self.workdir, "shot.pgm"))
                read_back(self, shot, path, name, "chromium-shot-%dpx-%s" % (px, name))
                if px % 4:
                    continue
                cover, band = printing.reach_coverage(grid, px // 4, printing.QUIET_MODULES,
                                                      reach * px / 1024)
                pixels = shot.load()
                off = []
                for y, row in enumerate(cover):
                    for x, c in enumerate(row):
                        darkness = 1 - pixels[x, y] / 255
                        if band[y][x] and abs(darkness - c) >= 0.25:
                            off.append((x, y, darkness, c))
                        elif not band[y][x] and pixels[x, y] != (0 if c else 255):
                            off.append((x, y, darkness, c))
                self.assertEqual(off[:5], [])

    def test_libreoffice_writer_and_calc(self):
        """Writer paragraphs with single and with exact line spacing, and a Calc cell with
        line breaks, exported to PDF by headless LibreOffice seeing the font through a private
        fontconfig setup."""
        if not ARGS.soffice:
            self.skipTest("soffice not found")
        cases = [("writer", 7, "hello"), ("writer", 8, "16x48"), ("writer", 10, "hello"),
                 ("writer-exact", 13, "16x48"), ("calc", 10, "hello")]
        documents = []
        for host, pt, name in cases:
            if host == "calc":
                data, ext = printing.calc_document(self.grids[name], pt), "fods"
            else:
                spacing = "exact" if host == "writer-exact" else "single"
                data, ext = printing.writer_document(self.grids[name], pt, spacing), "fodt"
            path = os.path.join(self.workdir, "%s-%gpt-%s.%s" % (host, pt, name, ext))
            with open(path, "wb") as f:
                f.write(data)
            documents.append(path)
        font_dir = os.path.join(self.workdir, "fonts")
        os.makedirs(font_dir, exist_ok=True)
        shutil.copy(ARGS.ttf, os.path.join(font_dir, "dmfont.ttf"))
        pdfs = printing.soffice_convert(ARGS.soffice, documents, self.workdir, font_dir,
                                        self.workdir)
        for (host, pt, name), pdf in zip(cases, pdfs):
            self.read_pdf(pdf, "%s-%gpt-%s" % (host, pt, name), name,
                          [(300, False), (300, True), (600, False)])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--library", required=True)
    parser.add_argument("--ttf", required=True)
    parser.add_argument("--woff2", required=True)
    parser.add_argument("--chromium", default=shutil.which("chromium"))
    parser.add_argument("--soffice", default=shutil.which("soffice"))
    parser.add_argument("--keep", help="directory to save the rasters in")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
