#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Structure of the generated barcode font: metrics, glyph outlines, names, reproducibility.

Usage: font_structure_test.py --ttf FILE --woff2 FILE --script build_font.py --version X.Y.Z
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from fontTools.misc import timeTools
from fontTools.ttLib import TTFont

ARGS = None
EM = 1024
MODULE = 256
LETTERS = [chr(ord("A") + v) for v in range(16)]
# The variants the contextual substitution draws: letter v (with dark modules) with the modules
# j (a subset of its dark ones, the same weights) reaching to the join edge.
VARIANTS = {"%s.join%d" % (LETTERS[v], j): (v, j) for v in range(1, 16) for j in range(16)
            if v & j == j}
RIGHT_EDGE_CVT, SHORT_EDGE_CVT, JOIN_EDGE_CVT = 5, 6, 7


MAX_REACH = 32  # an eighth of a module: dark modules stay within a few percent of nominal


def expected_rectangles(value, reach):
    """The (yMin, yMax) of each dark run of the glyph for value, top module worth 8; a run that
    starts at the top module reaches `reach` units above the em."""
    bits = format(value, "04b")  # top module first
    return sorted((EM - m.end() * MODULE,
                   EM - m.start() * MODULE + (reach if m.start() == 0 else 0))
                  for m in re.finditer("1+", bits))


def contours(font, glyph_name):
    glyf = font["glyf"]
    glyph = glyf[glyph_name]
    if glyph.numberOfContours == 0:
        return []
    coords, ends, flags = glyph.getCoordinates(glyf)
    result, start = [], 0
    for end in ends:
        result.append(([tuple(p) for p in coords[start:end + 1]],
                       [f & 1 for f in flags[start:end + 1]]))
        start = end + 1
    return result


def bytecode(font, glyph_name):
    program = getattr(font["glyf"][glyph_name], "program", None)
    return program.getBytecode() if program else b""


def miap_moves(code):
    """The (axis, rounding, point, control value) of each MIAP of a glyph program made of
    SVTCA, RTG, RUTG and PUSHB[2] point cvt MIAP[1] or MIAP[0] (rounding "none"); anything
    else fails the test."""
    moves, axis, rounding, i = [], None, "RTG", 0
    while i < len(code):
        op = code[i]
        if op in (0x00, 0x01):  # SVTCA[y], SVTCA[x]
            axis, i = "yx"[op], i + 1
        elif op in (0x18, 0x7C):  # RTG, RUTG
            rounding, i = {0x18: "RTG", 0x7C: "RUTG"}[op], i + 1
        elif op == 0xB1 and code[i + 3] in (0x3E, 0x3F):  # PUSHB[2] point cvt, MIAP[0/1]
            moves.append((axis, rounding if code[i + 3] == 0x3F else "none", code[i + 1],
                          code[i + 2]))
            i += 4
        else:
            raise AssertionError("unexpected instruction 0x%02x at %d" % (op, i))
    return moves


def signed_area(points):
    return sum(x0 * y1 - x1 * y0
               for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1])) / 2


class FontStructureTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.ttf = TTFont(ARGS.ttf)
        cls.woff2 = TTFont(ARGS.woff2)

    def test_vertical_metrics_make_lines_abut(self):
        font = self.ttf
        self.assertEqual(font["head"].unitsPerEm, EM)
        hhea, os2 = font["hhea"], font["OS/2"]
        self.assertEqual((hhea.ascent, hhea.descent, hhea.lineGap), (EM, 0, 0))
        self.assertEqual((os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap), (EM, 0, 0))
        self.assertEqual((os2.usWinAscent, os2.usWinDescent), (EM, 0))
        self.assertTrue(os2.fsSelection & (1 << 7), "USE_TYPO_METRICS")
        self.assertTrue(os2.fsSelection & (1 << 6), "REGULAR")
        self.assertGreaterEqual(os2.version, 4)
        self.assertEqual(os2.fsType, 0)

    def test_glyph_set_and_character_map(self):
        """The letters are mapped; their variants are reached only by substitution."""
        font = self.ttf
        self.assertEqual(sorted(font.getGlyphOrder()),
                         sorted([".notdef", "space"] + LETTERS + list(VARIANTS)))
        self.assertEqual(font.getGlyphOrder()[0], ".notdef")
        table = font["cmap"].getcmap(3, 1)
        self.assertIsNotNone(table)
        self.assertEqual(table.format, 4)
        expected = {ord(c): c for c in LETTERS}
        expected[0x20] = "space"
        self.assertEqual(table.cmap, expected)

    def test_every_advance_is_one_module(self):
        hmtx = self.ttf["hmtx"]
        for name in self.ttf.getGlyphOrder():
            self.assertEqual(hmtx[name], (MODULE, 0), name)
        self.assertEqual(self.ttf["post"].isFixedPitch, 1)

    def test_blank_glyphs_have_one_point_and_no_area(self):
        """One point, so that the glyph has instructions for its advance; it draws nothing."""
        for name in (".notdef", "space", "A"):
            self.assertEqual(contours(self.ttf, name), [([(0, 0)], [1])], name)

    def font_reach(self):
        """The one reach of the font: how far the dark runs of 'P' pass the right edge."""
        (points, _), = contours(self.ttf, "P")
        return max(x for x, _ in points) - MODULE

    def test_each_dark_run_is_one_clockwise_rectangle_with_the_reach(self):
        reach = self.font_reach()
        self.assertGreater(reach, 0)
        self.assertLessEqual(reach, MAX_REACH)
        for value, name in enumerate(LETTERS[1:], 1):  # 'A' has none: the test above
            with self.subTest(glyph=name):
                rectangles = []
                for points, on_curve in contours(self.ttf, name):
                    self.assertEqual(len(points), 4)
                    self.assertEqual(on_curve, [1, 1, 1, 1])
                    self.assertLess(signed_area(points), 0, "clockwise")
                    xs = sorted({x for x, _ in points})
                    ys = sorted({y for _, y in points})
                    # Every dark run reaches the same amount past the right edge.
                    self.assertEqual(xs, [0, MODULE + reach])
                    self.assertEqual(len(ys), 2)
                    self.assertEqual(sorted(points), [(0, ys[0]), (0, ys[1]),
                                                      (MODULE + reach, ys[0]),
                                                      (MODULE + reach, ys[1])])
                    rectangles.append(tuple(ys))
                self.assertEqual(sorted(rectangles), expected_rectangles(value, reach))
        head = self.ttf["head"]
        self.assertEqual((head.xMin, head.yMin, head.xMax, head.yMax),
                         (0, 0, MODULE + reach, EM + reach))

    def test_variants_have_the_outline_of_their_letter(self):
        """A variant draws what its letter draws, unhinted (and for an auto-hinter): the same
        rectangles, with two more points on the right edge, at the same place, at each module
        edge where the right edge changes kind (short or join), and nowhere else."""
        reach = self.font_reach()
        for name, (value, joins) in VARIANTS.items():
            letter = contours(self.ttf, LETTERS[value])
            with self.subTest(glyph=name):
                got = contours(self.ttf, name)
                self.assertEqual(len(got), len(letter))
                for (points, on_curve), (letter_points, _) in zip(got, letter):
                    self.assertEqual(on_curve, [1] * len(points))
                    cuts = [y for (x, y), after in zip(points, points[1:] + points[:1])
                            if (x, y) == after]
                    at_cuts = {(MODULE + reach, y) for y in cuts}
                    self.assertEqual([p for p in points if p not in at_cuts], letter_points)
                    self.assertEqual(len(points), len(letter_points) + 2 * len(cuts))
                    self.assertTrue(all(x == MODULE + reach for x, y in points if y in cuts))
                    run = range((EM - min(EM, max(y for _, y in letter_points))) // MODULE,
                                (EM - min(y for _, y in letter_points)) // MODULE)
                    kinds = [(joins >> (3 - m)) & 1 for m in run]
                    expected_cuts = [EM - m * MODULE for m, k in zip(run[1:], kinds[1:])
                                     if k != kinds[m - run[0] - 1]]
                    self.assertEqual(sorted(cuts, reverse=True), expected_cuts)

    def test_calt_substitutes_each_letter_by_the_next(self):
        """HarfBuzz (hb-shape) shapes every pair of letters: the first becomes the variant
        whose modules that are dark in the second too reach to the join edge, the second
        (before a space) the variant without joins; 'A', without dark modules, stays itself."""
        if shutil.which("hb-shape") is None:
            self.skipTest("hb-shape (libharfbuzz-bin) is not installed")
        pairs = [a + b for a in LETTERS for b in LETTERS]
        result = subprocess.run(["hb-shape", "--no-clusters", "--no-positions", ARGS.ttf,
                                 " ".join(pairs)], check=True, capture_output=True,
                                text=True).stdout.strip()
        names = result.strip("[]").split("|")
        expected = []
        for pair in pairs:
            first, second = (ord(c) - ord("A") for c in pair)
            expected += ["%s.join%d" % (pair[0], first & second) if first else pair[0],
                         "%s.join0" % pair[1] if second else pair[1], "space"]
        self.assertEqual(names, expected[:-1])
        self.assertEqual(self.ttf["OS/2"].usMaxContext, 2)

    def test_instructions_snap_every_point_to_a_module_edge(self):
        """prep turns on dropout control; each glyph moves each of its points, in x and in y,
        to the control value of its module edge, in x rounded up to the grid and in y rounded
        to it, and moves its advance the same way; a right edge goes unrounded to control
        value 5 in a letter, and in a variant to 6 (before a light module of the next letter)
        or 7 (the join, before a dark one), which prep puts on the grid per size: the edges
        of all glyphs round alike. (What the edges come to per size is held by the drawings
        in the render tests.)"""
        font = self.ttf
        self.assertEqual(list(font["cvt "].values),
                         [k * MODULE for k in range(5)] + [MODULE, MODULE, MODULE])
        prep = font["prep"].program.getAssembly()
        self.assertTrue(any(line.startswith("SCANCTRL") for line in prep), prep)
        self.assertTrue(any(line.startswith("SCANTYPE") for line in prep), prep)
        self.assertEqual(font["gasp"].gaspRange, {0xFFFF: 0x000F})
        reach = self.font_reach()
        for name in [".notdef", "space"] + LETTERS + list(VARIANTS):
            joins = VARIANTS.get(name, (0, None))[1]
            with self.subTest(glyph=name):
                glyph = font["glyf"][name]
                coords = glyph.getCoordinates(font["glyf"])[0]
                outline = [] if contours(font, name) == [([(0, 0)], [1])] else list(coords)
                moves = miap_moves(bytecode(font, name))
                advance_point = len(coords) + 1  # the second phantom point
                expected = {("x", "RUTG", advance_point, 1)}
                for point, (x, y) in enumerate(outline):
                    # The reach is snapped away: each edge goes to its module edge, in y, and
                    # in x but for the right side, whose points go to the edge prep sets for
                    # their kind (below).
                    if x != MODULE + reach:
                        expected.add(("x", "RUTG", point, x // MODULE))
                    expected.add(("y", "RTG", point, {EM + reach: EM}.get(y, y) // MODULE))
                start = 0
                for points, _ in contours(font, name) if outline else []:
                    # The right side, top to bottom, in pairs: the top and bottom of a piece
                    # of modules of one kind; the kind is that of the piece's top module.
                    rights = [(start + i, y) for i, (x, y) in enumerate(points)
                              if x == MODULE + reach]
                    for (upper, y_top), (lower, _) in zip(rights[0::2], rights[1::2]):
                        module = (EM - min(y_top, EM)) // MODULE
                        cvt = RIGHT_EDGE_CVT if joins is None else \
                            JOIN_EDGE_CVT if (joins >> (3 - module)) & 1 else SHORT_EDGE_CVT
                        expected |= {("x", "none", upper, cvt), ("x", "none", lower, cvt)}
                    start += len(points)
                self.assertEqual(sorted(moves), sorted(expected))
        maxp = font["maxp"]
        self.assertGreaterEqual(maxp.maxStackElements, 3)
        self.assertGreaterEqual(maxp.maxSizeOfInstructions,
                                max(len(bytecode(font, n)) for n in LETTERS))

    def test_woff2_holds_the_same_font(self):
        # A WOFF2 encoder sets head flag bit 11 (font converted), which changes its checksum.
        for field in ("unitsPerEm", "fontRevision", "created", "modified", "xMin", "yMin",
                      "xMax", "yMax", "macStyle", "lowestRecPPEM"):
            self.assertEqual(getattr(self.woff2["head"], field), getattr(self.ttf["head"], field))
        self.assertEqual(self.woff2["head"].flags & ~(1 << 11), self.ttf["head"].flags)
        for tag in ("hhea", "OS/2", "hmtx", "cmap", "name", "post", "maxp", "gasp", "cvt ",
                    "prep"):
            with self.subTest(table=tag):
                self.assertEqual(self.woff2[tag].compile(self.woff2),
                                 self.ttf[tag].compile(self.ttf))
        for name in self.ttf.getGlyphOrder():
            self.assertEqual(contours(self.woff2, name), contours(self.ttf, name), name)
            self.assertEqual(bytecode(self.woff2, name), bytecode(self.ttf, name), name)

    def test_names_are_our_own(self):
        name = self.ttf["name"]
        family = name.getDebugName(1)
        self.assertTrue(family.startswith("dmfont"), family)
        self.assertEqual(name.getDebugName(2), "Regular")
        self.assertIn(ARGS.version, name.getDebugName(3))
        self.assertIn(ARGS.version, name.getDebugName(5))
        self.assertTrue(name.getDebugName(6).startswith("dmfont"))
        self.assertIn("dmfont developers", name.getDebugName(0))
        self.assertIn("MIT", name.getDebugName(13))
        self.assertEqual(name.getName(1, 3, 1, 0x409).toUnicode(), family)
        major, minor = ARGS.version.split(".")[:2]
        self.assertAlmostEqual(self.ttf["head"].fontRevision, int(major) + int(minor) / 1000)

    def test_build_is_reproducible(self):
        # Rebuild with the build's own timestamp, whether it came from SOURCE_DATE_EPOCH or not.
        epoch = self.ttf["head"].created + timeTools.epoch_diff
        built = {}
        for run in range(2):
            with tempfile.TemporaryDirectory() as tmp:
                paths = {ext: os.path.join(tmp, "dmfont." + ext) for ext in ("ttf", "woff2")}
                env = dict(os.environ, SOURCE_DATE_EPOCH=str(epoch))
                subprocess.run([sys.executable, ARGS.script, "--version", ARGS.version,
                                "--ttf", paths["ttf"], "--woff2", paths["woff2"]],
                               check=True, env=env)
                for ext, path in paths.items():
                    with open(path, "rb") as f:
                        built[run, ext] = f.read()
        for ext, path in (("ttf", ARGS.ttf), ("woff2", ARGS.woff2)):
            with open(path, "rb") as f:
                from_build = f.read()
            self.assertEqual(built[0, ext], built[1, ext], ext)
            self.assertEqual(built[0, ext], from_build, ext)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--ttf", required=True)
    parser.add_argument("--woff2", required=True)
    parser.add_argument("--script", required=True)
    parser.add_argument("--version", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
