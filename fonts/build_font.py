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
host grid-fits, so hinted rendering is exact and the reach vanishes there;
horizontal edges and the advance round up, so that a glyph is as wide as the
widest step between glyph origins that a host placing glyphs at unhinted
advances rounds to (at 10 px the right edge stops a third of a pixel short).
docs/font-design.md gives the argument and the measurements.

The output is reproducible: the head timestamps come from SOURCE_DATE_EPOCH
when it is set, otherwise from a fixed date, and nothing else varies.
"""

import argparse
import array
import io
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.misc.timeTools import timestampSinceEpoch
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables import ttProgram
from fontTools.ttLib.tables._g_l_y_f import GlyphCoordinates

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

# Control values: the module edges 0, 256, 512, 768 and 1024, each edge of a glyph is tied to one,
# and the right edge of a glyph, which prep sets per size (RIGHT_EDGE).
CVT = [k * MODULE for k in range(MODULES_PER_GLYPH + 1)] + [MODULE]
RIGHT_EDGE = len(CVT) - 1

# Sizes (ppem) at which the right edge of every glyph is not the advance rounded up but this
# many 1/64 px: at 10 px a module is 2.5 px, HarfBuzz's rounded origins step 3, 2, 3, 2 px, and
# a glyph 3 px wide makes a dark module next to a light one 0.5 px (20 %) too wide, more than
# libdmtx takes; 2 px and 42/64 leaves the pixel of a 3 px step 66 % covered, which both
# decoders read as dark, and halves the gain. docs/font-design.md has the measurements.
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
    # The right edge: the advance (the module edge 256) rounded up to the grid, ...
    PUSHB_2, RIGHT_EDGE, 1, RCVT, CEILING, WCVTP,
])
for _ppem, _edge in sorted(RIGHT_EDGE_AT_PPEM.items()):
    # ... or a measured fraction at the sizes where whole pixels grow a module too much.
    PREP += bytes([MPPEM, PUSHB_1, _ppem, EQ, IF, PUSHB_1, RIGHT_EDGE, PUSHW_1, _edge >> 8,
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


def glyph_rectangles(value, reach=REACH):
    """(x0, y0, x1, y1, edge indices (left, bottom, right, top)) of each dark run of the glyph:
    a run reaches `reach` units right of the glyph box, and above it when it starts at the
    top module. The edge indices name the control value each edge snaps to.

    The overlap between lines comes from the top, not from below the baseline: a glyph that
    reaches below the baseline gets a descent in hosts that take it from the glyph bounds
    (Chromium), which then move every line by half of it, off the pixel grid."""
    for first, last in dark_runs(value):
        top = UNITS_PER_EM - first * MODULE
        bottom = UNITS_PER_EM - (last + 1) * MODULE
        if first == 0:
            top += reach
        edges = (0, MODULES_PER_GLYPH - 1 - last, 1, MODULES_PER_GLYPH - first)
        yield 0, bottom, MODULE + reach, top, edges


def draw_glyph(value, reach=REACH):
    """The outline and its instructions: every point is moved to the control value of its
    module edge, in x rounded up to the grid and in y rounded to it, and so is the advance;
    the right edge goes to the right edge prep sets for the size.

    Rounding up in x is for hosts that place glyphs at the unhinted advance (HarfBuzz, as in
    Pillow's default layout): at 9 px a module is 2.25 px, the glyph origins round to steps of
    2 and 3 px, and a glyph rounded to 2 px leaves a light column at every step of 3. The
    widest step is the advance rounded up, so a glyph that wide closes every join. It differs
    from rounding only where the advance is n + a fraction under one half (4n + 1 px); the
    advance rounds up with it, so hosts that place glyphs at the hinted advance still get
    glyphs that abut exactly, one column of whole pixels each.

    A glyph without dark modules gets a single point, which draws nothing, so that it has
    instructions and its advance rounds up like the others'."""
    pen = TTGlyphPen(None)
    code = []
    point = 0
    for x0, y0, x1, y1, (left, bottom, right, top) in glyph_rectangles(value, reach):
        # Clockwise, as TrueType wants filled outer contours.
        corners = [((x0, y0), left, bottom), ((x0, y1), left, top), ((x1, y1), right, top),
                   ((x1, y0), right, bottom)]
        pen.moveTo(corners[0][0])
        for xy, _, _ in corners[1:]:
            pen.lineTo(xy)
        pen.closePath()
        for _, cx, cy in corners:
            code.append((point, cx, cy))
            point += 1
    glyph = pen.glyph()
    if not code:
        glyph.numberOfContours = 1
        glyph.coordinates = GlyphCoordinates([(0, 0)])
        glyph.endPtsOfContours = [0]
        glyph.flags = bytearray([FLAG_ON_CURVE])
        point = 1
    advance_point = point + 1  # the second phantom point, after the outline's points
    data = [SVTCA_X, RUTG]
    for p, cx, _ in code:
        if cx == 1:  # the right edge: prep has put it on the grid for this size
            data += [PUSHB_2, p, RIGHT_EDGE, MIAP_NO_ROUND]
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


def build_font(version, reach=REACH):
    major, minor = (version.split(".") + ["0"])[:2]
    revision = float("%d.%03d" % (int(major), int(minor)))
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", DEFAULT_EPOCH))
    timestamp = timestampSinceEpoch(epoch)

    letters = [chr(FIRST_CHAR + v) for v in range(GLYPH_COUNT)]
    glyph_order = [".notdef", "space"] + letters
    glyphs = {".notdef": draw_glyph(0, reach), "space": draw_glyph(0, reach)}
    for v, name in enumerate(letters):
        glyphs[name] = draw_glyph(v, reach)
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
        usMaxContext=1,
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
