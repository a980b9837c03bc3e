#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Builds the dmfont barcode font: a TrueType font, its WOFF2, and a C++ source embedding both.

Glyph 'A' + v draws one column of four stacked modules, the top one worth 8
(v = 8*m0 + 4*m1 + 2*m2 + m3, 1 = dark). A module is 256 units of a 1024-unit
em, so one line of text is exactly four module rows high and one character is
one module wide; with zero descender and line gap, lines and characters abut.

Dark modules reach REACH units past the glyph box to the right, and the top
module above the em, so that the joins with the next glyph and the line above
overlap instead of meeting on a hairline that rounding can open. TrueType
instructions snap every edge onto its module edge on the pixel grid where a
host grid-fits, so hinted rendering is exact and the reach vanishes there.

The letters' horizontal edges and advance round up, so that hosts placing
glyphs at the hinted advance draw them abutting exactly. Hosts that draw the
hinted glyphs at their unhinted advances (HarfBuzz) put glyph origins 2 or 3 px
apart at 9 px: a glyph as wide as the shorter step opens a light column inside
dark runs, one as wide as the longer grows every dark module. So a contextual
substitution (calt, which HarfBuzz applies by default) draws each letter in a
variant whose modules before a dark module of the next letter reach to the join
edge, the advance rounded up, and whose others (and all at a line's end) end at
the short edge, the advance rounded. The variants have the outlines of their
letter, so unhinted hosts draw the same.
docs/font-design.md gives the argument and the measurements.

The output is reproducible: the head timestamps come from SOURCE_DATE_EPOCH
when it is set, otherwise from a fixed date, and nothing else varies.
"""

import argparse
import array
import io
import os
import sys

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.misc.timeTools import timestampSinceEpoch
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables import ttProgram
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphCoordinates

FAMILY = "dmfont Data Matrix"
STYLE = "Regular"
PS_NAME = "dmfontDataMatrix-Regular"
UNITS_PER_EM = 1024
MODULE = 256  # units per module: four modules fill the em
MODULES_PER_GLYPH = 4
FIRST_CHAR = ord("A")
GLYPH_COUNT = 16
DEFAULT_EPOCH = 1704067200  # 2024-01-01T00:00:00Z, used when SOURCE_DATE_EPOCH is not set
REACH = 16  # units a dark module reaches past the glyph box: to the right, and up from the top

DESCRIPTION = (
    "Barcode font of the dmfont Data Matrix encoder. Each letter A to P draws one column "
    "of four stacked modules, the top one worth 8; print the encoder's grid lines in it, "
    "one line under the other, to print the symbol."
)
COPYRIGHT = "Copyright (c) dmfont developers"
LICENSE = ("This font is part of dmfont and is licensed under the MIT License: permission is "
           "granted, free of charge, to use, copy, modify, merge, publish, distribute, "
           "sublicense and/or sell copies, provided the copyright notice and this permission "
           "notice are included. It is provided \"as is\", without warranty of any kind.")
LICENSE_URL = "https://opensource.org/licenses/MIT"

# TrueType bytecode (opcodes of the TrueType instruction set).
PUSHB_1, PUSHB_2, PUSHW_1 = 0xB0, 0xB1, 0xB8
SVTCA_Y, SVTCA_X = 0x00, 0x01
MIAP_ROUND, MIAP_NO_ROUND = 0x3F, 0x3E
RTG, RUTG = 0x18, 0x7C
FLAG_ON_CURVE = 0x01  # glyf point flag
SCANCTRL, SCANTYPE, INSTCTRL, SCVTCI = 0x85, 0x8D, 0x8E, 0x1D
RCVT, WCVTP, CEILING, MPPEM, EQ, IF, EIF = 0x45, 0x44, 0x67, 0x4B, 0x54, 0x58, 0x59
ROUND_GREY = 0x68  # ROUND[00]: by the round state, no engine compensation

# Control values: the module edges 0, 256, 512, 768 and 1024, each edge of a glyph is tied to one,
# and the right edges of a dark module, which prep sets per size: RIGHT_EDGE in the letters,
# and in the variants SHORT_EDGE before a light module of the next letter and JOIN_EDGE before
# a dark one.
CVT = [k * MODULE for k in range(MODULES_PER_GLYPH + 1)] + [MODULE, MODULE, MODULE]
RIGHT_EDGE = len(CVT) - 3
SHORT_EDGE = len(CVT) - 2
JOIN_EDGE = len(CVT) - 1

# Sizes (ppem) at which the right and the short edge are not the advance rounded up and
# rounded but this many 1/64 px: at 10 px a module is 2.5 px, HarfBuzz's rounded origins step
# 3, 2, 3, 2 px, and a glyph 3 px wide makes a dark module next to a light one 0.5 px (20 %)
# too wide, more than libdmtx takes; 2 px and 42/64 halves the gain. docs/font-design.md has
# the measurements.
RIGHT_EDGE_AT_PPEM = {10: 170}

# Run once per size, before any glyph:
PREP = bytes([
    # Dropout control at every size, smart mode without stubs (scan type 4), so thin modules
    # at tiny sizes keep their pixels in a monochrome raster.
    PUSHW_1, 0x01, 0xFF, SCANCTRL,
    PUSHB_1, 4, SCANTYPE,
    # Instruction control selector 3 = 4: the font is native to subpixel rendering, so a
    # subpixel interpreter applies the horizontal instructions too, not only the vertical ones.
    PUSHB_2, 4, 3, INSTCTRL,
    # Control value cut-in of 64 pixels: every edge snaps to its control value, reach or not.
    PUSHW_1, 0x10, 0x00, SCVTCI,
    # The right edge and the join: the advance (the module edge 256) rounded up, the widest
    # step between rounded glyph origins, so that a dark run has no gap whatever the steps.
    PUSHB_2, RIGHT_EDGE, 1, RCVT, CEILING, WCVTP,
    PUSHB_2, JOIN_EDGE, 1, RCVT, CEILING, WCVTP,
    # The short edge: the advance rounded, where the next letter's module is light, ...
    PUSHB_2, SHORT_EDGE, 1, RCVT, ROUND_GREY, WCVTP,
])
for _ppem, _edge in sorted(RIGHT_EDGE_AT_PPEM.items()):
    # ... and it and the right edge a measured fraction at the sizes where whole pixels grow a
    # module too much.
    for _cvt in (RIGHT_EDGE, SHORT_EDGE):
        PREP += bytes([MPPEM, PUSHB_1, _ppem, EQ, IF, PUSHB_1, _cvt, PUSHW_1, _edge >> 8,
                       _edge & 0xFF, WCVTP, EIF])


def dark_runs(value):
    """Yields (first, last) module indices, 0 at the top, of each vertical run of dark modules."""
    bits = [(value >> (MODULES_PER_GLYPH - 1 - i)) & 1 for i in range(MODULES_PER_GLYPH)]
    i = 0
    while i < MODULES_PER_GLYPH:
        if bits[i]:
            j = i
            while j + 1 < MODULES_PER_GLYPH and bits[j + 1]:
                j += 1
            yield i, j
            i = j + 1
        else:
            i += 1


def glyph_contours(value, reach=REACH, joins=None):
    """The contour of each dark run of the glyph, clockwise as TrueType wants filled outer
    contours: a list of (x, y, control value in x, control value in y) per point. A run is a
    rectangle that reaches `reach` units right of the glyph box, and above it when it starts
    at the top module; the control values name the edge each point snaps to. The right edge
    snaps to RIGHT_EDGE in a letter (`joins` None); in a variant, of the modules in `joins`
    (a subset of `value`, the same weights) to JOIN_EDGE, of the others to SHORT_EDGE. Where
    that changes inside a run the right side has two points
    at the module edge, one for the modules above and one for those below, which the
    instructions move apart, so that unhinted the run stays the letter's rectangle (also for
    an auto-hinter, which would treat a run cut in two as two stems).

    The overlap between lines comes from the top, not from below the baseline: a glyph that
    reaches below the baseline gets a descent in hosts that take it from the glyph bounds
    (Chromium), which then move every line by half of it, off the pixel grid."""
    right_x = MODULE + reach
    for first, last in dark_runs(value):
        def edge(module):  # the right edge's control value for a module of the run
            if joins is None:
                return RIGHT_EDGE
            return JOIN_EDGE if (joins >> (MODULES_PER_GLYPH - 1 - module)) & 1 else SHORT_EDGE

        top = UNITS_PER_EM - first * MODULE + (reach if first == 0 else 0)
        bottom = UNITS_PER_EM - (last + 1) * MODULE
        top_cvt, bottom_cvt = MODULES_PER_GLYPH - first, MODULES_PER_GLYPH - 1 - last
        points = [(0, bottom, 0, bottom_cvt), (0, top, 0, top_cvt),
                  (right_x, top, edge(first), top_cvt)]
        for module in range(first + 1, last + 1):
            if edge(module) != edge(module - 1):
                y = UNITS_PER_EM - module * MODULE
                points += [(right_x, y, edge(module - 1), MODULES_PER_GLYPH - module),
                           (right_x, y, edge(module), MODULES_PER_GLYPH - module)]
        points.append((right_x, bottom, edge(last), bottom_cvt))
        yield points


def draw_glyph(value, reach=REACH, joins=None):
    """The outline and its instructions: every point is moved to the control value of its
    module edge, in x rounded up to the grid and in y rounded to it, and so is the advance; a
    right edge goes to the edge of its kind that prep sets for the size (glyph_contours).

    Rounding up in x is for hosts that place glyphs at the hinted advance (Pillow's basic
    layout, GDI): the glyphs abut exactly, one column of ceil(ppem / 4) whole pixels each.

    A glyph without dark modules gets a single point, which draws nothing, so that it has
    instructions and its advance rounds like the others'."""
    code, coordinates, ends = [], [], []
    for contour in glyph_contours(value, reach, joins):
        for x, y, cx, cy in contour:
            code.append((len(coordinates), cx, cy))
            coordinates.append((x, y))
        ends.append(len(coordinates) - 1)
    glyph = Glyph()
    if not code:
        coordinates, ends = [(0, 0)], [0]
    glyph.numberOfContours = len(ends)
    glyph.coordinates = GlyphCoordinates(coordinates)
    glyph.endPtsOfContours = ends
    glyph.flags = bytearray([FLAG_ON_CURVE] * len(coordinates))
    point = len(coordinates)
    advance_point = point + 1  # the second phantom point, after the outline's points
    data = [SVTCA_X, RUTG]
    for p, cx, _ in code:
        if cx in (RIGHT_EDGE, SHORT_EDGE, JOIN_EDGE):  # prep has put it on the grid
            data += [PUSHB_2, p, cx, MIAP_NO_ROUND]
        else:
            data += [PUSHB_2, p, cx, MIAP_ROUND]
    data += [PUSHB_2, advance_point, 1, MIAP_ROUND]
    if code:
        data += [SVTCA_Y, RTG]
        for p, _, cy in code:
            data += [PUSHB_2, p, cy, MIAP_ROUND]
    program = ttProgram.Program()
    program.fromBytecode(bytes(data))
    glyph.program = program
    return glyph


def join_variants():
    """{(value, joins): glyph name} of the variants: each letter with dark modules, the
    modules `joins` (a subset of its dark ones) reaching to the join edge."""
    return {(v, j): "%s.join%d" % (chr(FIRST_CHAR + v), j) for v in range(1, GLYPH_COUNT)
            for j in range(GLYPH_COUNT) if j & v == j}


def joins_feature(variants):
    """Feature code of the contextual substitution: letter g before letter h becomes the
    variant of g whose modules that are dark in h too reach to the join edge (the others end
    at the short edge), and a letter before anything else (a line's end) the variant without
    joins. One lookup per h does the substitution, applied to any letter before h; HarfBuzz
    applies calt by default."""
    letters = [chr(FIRST_CHAR + v) for v in range(GLYPH_COUNT)]
    lines = ["languagesystem DFLT dflt;", "languagesystem latn dflt;",
             "@LETTERS = [%s];" % " ".join(letters)]
    for h in range(GLYPH_COUNT):
        subs = " ".join("sub %s by %s;" % (letters[v], variants[v, v & h])
                        for v in range(1, GLYPH_COUNT))
        lines.append("lookup before_%s { %s } before_%s;" % (letters[h], subs, letters[h]))
    lines.append("lookup joins {")
    lines += ["  sub @LETTERS' lookup before_%s %s;" % (letters[h], letters[h])
              for h in range(GLYPH_COUNT)]
    lines.append("} joins;")
    # then the letters left, before anything but a letter (a line's end), end short too
    lines.append("lookup line_end { %s } line_end;" % " ".join(
        "sub %s by %s;" % (letters[v], variants[v, 0]) for v in range(1, GLYPH_COUNT)))
    lines.append("feature calt { lookup joins; lookup line_end; } calt;")
    return "\n".join(lines) + "\n"


def build_font(version, reach=REACH):
    major, minor = (version.split(".") + ["0"])[:2]
    revision = float("%d.%03d" % (int(major), int(minor)))
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", DEFAULT_EPOCH))
    timestamp = timestampSinceEpoch(epoch)

    letters = [chr(FIRST_CHAR + v) for v in range(GLYPH_COUNT)]
    variants = join_variants()
    glyph_order = [".notdef", "space"] + letters + [variants[k] for k in sorted(variants)]
    glyphs = {".notdef": draw_glyph(0, reach), "space": draw_glyph(0, reach)}
    for v, name in enumerate(letters):
        glyphs[name] = draw_glyph(v, reach)
    for (v, j), name in variants.items():
        glyphs[name] = draw_glyph(v, reach, j)
    cmap = {ord(" "): "space"}
    cmap.update({ord(name): name for name in letters})

    fb = FontBuilder(UNITS_PER_EM, isTTF=True)
    fb.setupGlyphOrder(glyph_order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({name: (MODULE, 0) for name in glyph_order})
    fb.setupHorizontalHeader(ascent=UNITS_PER_EM, descent=0, lineGap=0)
    fb.updateHead(fontRevision=revision, created=timestamp, modified=timestamp,
                  # Bit 0: baseline at y=0; bit 1: left sidebearing at x=0; bit 3: integer
                  # ppem; bit 4: instructions may alter advance widths (they round them up).
                  flags=0x001B, lowestRecPPEM=4)
    fb.setupNameTable({
        "copyright": COPYRIGHT,
        "familyName": FAMILY,
        "styleName": STYLE,
        "uniqueFontIdentifier": "%s %s %s" % (FAMILY, STYLE, version),
        "fullName": "%s %s" % (FAMILY, STYLE),
        "version": "Version %.3f; dmfont %s" % (revision, version),
        "psName": PS_NAME,
        "description": DESCRIPTION,
        "licenseDescription": LICENSE,
        "licenseInfoURL": LICENSE_URL,
    })
    fb.setupOS2(
        version=4,
        xAvgCharWidth=MODULE,
        fsType=0,  # installable: the font is meant to be embedded in documents and pages
        achVendID="NONE",
        fsSelection=0x0040 | 0x0080,  # REGULAR, USE_TYPO_METRICS
        usFirstCharIndex=ord(" "),
        usLastCharIndex=FIRST_CHAR + GLYPH_COUNT - 1,
        sTypoAscender=UNITS_PER_EM,
        sTypoDescender=0,
        sTypoLineGap=0,
        usWinAscent=UNITS_PER_EM,
        usWinDescent=0,
        ulUnicodeRange1=1,  # Basic Latin
        ulCodePageRange1=1,  # Latin 1
        sxHeight=UNITS_PER_EM,
        sCapHeight=UNITS_PER_EM,
        usDefaultChar=0,
        usBreakChar=ord(" "),
        usMaxContext=2,  # calt looks one glyph ahead
    )
    fb.setupPost(isFixedPitch=1, underlinePosition=-MODULE // 2, underlineThickness=MODULE // 4)
    fb.setupMaxp()
    font = fb.font
    cvt = newTable("cvt ")
    cvt.values = array.array("h", CVT)
    font["cvt "] = cvt
    prep = newTable("prep")
    prep.program = ttProgram.Program()
    prep.program.fromBytecode(PREP)
    font["prep"] = prep
    maxp = font["maxp"]
    maxp.maxZones = 1
    maxp.maxTwilightPoints = 0
    maxp.maxStorage = 0
    maxp.maxFunctionDefs = 0
    maxp.maxInstructionDefs = 0
    maxp.maxStackElements = 3
    maxp.maxSizeOfInstructions = max(len(font["glyf"][n].program.getBytecode())
                                     for n in glyph_order)
    # Grid fitting and smoothing at every size: hinted, every edge lies on a pixel boundary.
    gasp = newTable("gasp")
    gasp.version = 1
    gasp.gaspRange = {0xFFFF: 0x000F}
    font["gasp"] = gasp
    addOpenTypeFeaturesFromString(font, joins_feature(variants))
    fb.font.recalcTimestamp = False
    return fb.font


def font_bytes(font):
    out = io.BytesIO()
    font.save(out)
    return out.getvalue()


def woff2_bytes(ttf):
    font = TTFont(io.BytesIO(ttf), recalcTimestamp=False)
    font.flavor = "woff2"
    return font_bytes(font)


def cpp_array(name, data):
    lines = [
        'extern "C" const unsigned int %sSize = %du;' % (name, len(data)),
        'extern "C" const unsigned char %s[] = {' % name,
    ]
    for i in range(0, len(data), 16):
        lines.append("    " + ", ".join("0x%02x" % b for b in data[i:i + 16]) + ",")
    lines.append("};")
    return lines


def cpp_source(woff2, ttf):
    lines = [
        "// Generated by fonts/build_font.py: the dmfont barcode font as WOFF2 and TrueType."
        " Do not edit.",
        '#include "embedded_font.h"',
        "",
        'extern "C" const char kDmfontFamily[] = "%s";' % FAMILY,
    ]
    lines += cpp_array("kDmfontWoff2", woff2)
    lines += cpp_array("kDmfontTtf", ttf)
    return "\n".join(lines) + "\n"


def write_if_changed(path, data):
    """Writes only when the content differs, so that dependents are not rebuilt needlessly."""
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                os.utime(path)
                return
    except FileNotFoundError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--version", required=True, help="dmfont version, e.g. 1.0.0")
    parser.add_argument("--ttf", required=True, help="TrueType output file")
    parser.add_argument("--woff2", required=True, help="WOFF2 output file")
    parser.add_argument("--cpp", help="C++ source embedding the WOFF2 and the TrueType font")
    parser.add_argument("--reach", type=int, default=REACH,
                        help="units dark modules reach past the glyph box (default %d)" % REACH)
    args = parser.parse_args(argv)

    font = build_font(args.version, args.reach)
    ttf = font_bytes(font)
    woff2 = woff2_bytes(ttf)
    write_if_changed(args.ttf, ttf)
    write_if_changed(args.woff2, woff2)
    if args.cpp:
        write_if_changed(args.cpp, cpp_source(woff2, ttf).encode("ascii"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
