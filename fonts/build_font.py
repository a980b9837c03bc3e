#!/usr/bin/python3
"""Builds the dmfont barcode font: a TrueType font, its WOFF2, and a C++ source embedding both.

Glyph 'A' + v draws one column of four stacked modules, the top one worth 8
(v = 8*m0 + 4*m1 + 2*m2 + m3, 1 = dark). A module is 256 units of a 1024-unit
em, so one line of text is exactly four module rows high and one character is
one module wide; with zero descender and line gap, lines and characters abut.

The output is reproducible: the head timestamps come from SOURCE_DATE_EPOCH
when it is set, otherwise from a fixed date, and nothing else varies.
"""

import argparse
import io
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.misc.timeTools import timestampSinceEpoch
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable

FAMILY = "dmfont Data Matrix"
STYLE = "Regular"
PS_NAME = "dmfontDataMatrix-Regular"
UNITS_PER_EM = 1024
MODULE = 256  # units per module: four modules fill the em
MODULES_PER_GLYPH = 4
FIRST_CHAR = ord("A")
GLYPH_COUNT = 16
DEFAULT_EPOCH = 1704067200  # 2024-01-01T00:00:00Z, used when SOURCE_DATE_EPOCH is not set

DESCRIPTION = (
    "Barcode font of the dmfont Data Matrix encoder. Each letter A to P draws one column "
    "of four stacked modules, the top one worth 8; print the encoder's grid lines in it, "
    "one line under the other, to print the symbol."
)
LICENSE = "This font is part of dmfont and is distributed under the same terms as dmfont."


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


def draw_glyph(value):
    pen = TTGlyphPen(None)
    for first, last in dark_runs(value):
        top = UNITS_PER_EM - first * MODULE
        bottom = UNITS_PER_EM - (last + 1) * MODULE
        # Clockwise, as TrueType wants filled outer contours.
        pen.moveTo((0, bottom))
        pen.lineTo((0, top))
        pen.lineTo((MODULE, top))
        pen.lineTo((MODULE, bottom))
        pen.closePath()
    return pen.glyph()


def build_font(version):
    major, minor = (version.split(".") + ["0"])[:2]
    revision = float("%d.%03d" % (int(major), int(minor)))
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", DEFAULT_EPOCH))
    timestamp = timestampSinceEpoch(epoch)

    letters = [chr(FIRST_CHAR + v) for v in range(GLYPH_COUNT)]
    glyph_order = [".notdef", "space"] + letters
    glyphs = {".notdef": TTGlyphPen(None).glyph(), "space": TTGlyphPen(None).glyph()}
    for v, name in enumerate(letters):
        glyphs[name] = draw_glyph(v)
    cmap = {ord(" "): "space"}
    cmap.update({ord(name): name for name in letters})

    fb = FontBuilder(UNITS_PER_EM, isTTF=True)
    fb.setupGlyphOrder(glyph_order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({name: (MODULE, 0) for name in glyph_order})
    fb.setupHorizontalHeader(ascent=UNITS_PER_EM, descent=0, lineGap=0)
    fb.updateHead(fontRevision=revision, created=timestamp, modified=timestamp,
                  # Bit 0: baseline at y=0; bit 1: left sidebearing at x=0; bit 3: integer ppem.
                  flags=0x000B, lowestRecPPEM=4)
    fb.setupNameTable({
        "copyright": "Copyright the dmfont authors.",
        "familyName": FAMILY,
        "styleName": STYLE,
        "uniqueFontIdentifier": "%s %s %s" % (FAMILY, STYLE, version),
        "fullName": "%s %s" % (FAMILY, STYLE),
        "version": "Version %.3f; dmfont %s" % (revision, version),
        "psName": PS_NAME,
        "description": DESCRIPTION,
        "licenseDescription": LICENSE,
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
    # No grid fitting and no smoothing at any size: the outlines are already on whole modules.
    gasp = newTable("gasp")
    gasp.version = 1
    gasp.gaspRange = {0xFFFF: 0}
    fb.font["gasp"] = gasp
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
    args = parser.parse_args(argv)

    font = build_font(args.version)
    ttf = font_bytes(font)
    woff2 = woff2_bytes(ttf)
    write_if_changed(args.ttf, ttf)
    write_if_changed(args.woff2, woff2)
    if args.cpp:
        write_if_changed(args.cpp, cpp_source(woff2, ttf).encode("ascii"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
