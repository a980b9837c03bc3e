# SPDX-License-Identifier: MIT
"""Shared pieces of the office tests: the session, PDF export, rasterising and decoding."""

import argparse
import subprocess
import sys
from pathlib import Path

import numpy
import zxingcpp
from PIL import Image

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "scripts"))

RASTER_DPI = 300


def arguments(extra=None):
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", type=Path, required=True)
    parser.add_argument("--extension", type=Path, required=True)
    parser.add_argument("--fonts", type=Path, required=True)
    parser.add_argument("--library", type=Path, required=True, help="libdmfont-encoder.so.1")
    parser.add_argument("--gs1-library", type=Path)
    for name, kwargs in (extra or []):
        parser.add_argument(name, **kwargs)
    return parser.parse_args()


def props(**kwargs):
    from lo_session import props as uno_props
    return uno_props(**kwargs)


def session(args):
    import lo_session  # python3-uno: only the tests that run LibreOffice need it
    args.work.mkdir(parents=True, exist_ok=True)
    return lo_session.Session(args.work, font_dir=args.fonts, extension=args.extension).prepare()


def export_pdf(doc, path, filter_name):
    doc.storeToURL(Path(path).resolve().as_uri(), props(FilterName=filter_name))


def rasterise(pdf, prefix):
    """The pages of pdf as grayscale images at RASTER_DPI, in page order."""
    subprocess.run(["pdftoppm", "-r", str(RASTER_DPI), "-gray", "-png", str(pdf), str(prefix)],
                   check=True, timeout=300)
    pages = sorted(Path(prefix).parent.glob(Path(prefix).name + "-*.png"))
    return [Image.open(p).convert("L") for p in pages]


def _runs(mask, bridge=3):
    """(start, end) of the runs of True in a 1-D boolean array; runs less than bridge apart
    count as one."""
    padded = numpy.concatenate(([False], mask, [False]))
    edges = numpy.flatnonzero(padded[1:] != padded[:-1])
    runs = []
    for start, end in zip(edges[::2], edges[1::2]):
        if runs and start - runs[-1][1] < bridge:
            runs[-1] = (runs[-1][0], end)
        else:
            runs.append((start, end))
    return runs


# Gray at or below this counts as ink. The rasteriser leaves a half-covered pixel (about 130)
# where two glyphs meet at a fractional position; it belongs to the symbol.
INK_LEVEL = 192


def symbol_boxes(image, min_px=40):
    """Boxes (left, top, right, bottom) of the dark blocks of a page: bands of rows with dark
    pixels, cut into columns, cut into rows again. A Data Matrix symbol never has an empty
    row or column (its L finder pattern is solid), so each symbol comes out whole. Gaps of a
    pixel or two between the font's lines, where line positions are rounded, are bridged."""
    dark = numpy.asarray(image) <= INK_LEVEL
    boxes = []
    for top, bottom in _runs(dark.any(axis=1)):
        band = dark[top:bottom]
        for left, right in _runs(band.any(axis=0)):
            if right - left < min_px:
                continue
            for t, b in _runs(band[:, left:right].any(axis=1)):
                if b - t >= min_px:
                    boxes.append((left, top + t, right, top + b))
    return boxes


def decode_all(image):
    """Texts of every Data Matrix symbol zxing-cpp reads on a page, mapped to its result."""
    found = {}
    for _, result in decode_boxes(image):
        found.setdefault(result.text, result)
    return found


def decode_boxes(image):
    """(box, zxing-cpp result) of every symbol read on a page, top to bottom, left to right.

    Each dark block is cut out with a white margin and read at full resolution and at
    smaller scales: zxing-cpp's detector misses symbols on a whole page and symbols whose
    modules are many pixels wide (a 12 pt symbol has modules of 12.5 px at 300 dpi)."""
    found = []
    margin = 40
    inked = image.point(lambda v: 0 if v <= INK_LEVEL else 255)
    for left, top, right, bottom in symbol_boxes(image):
        crop = Image.new("L", (right - left + 2 * margin, bottom - top + 2 * margin), 255)
        crop.paste(inked.crop((left, top, right, bottom)), (margin, margin))
        for scale in (1, 2, 3, 4):
            scaled = crop if scale == 1 else crop.resize((crop.width // scale, crop.height // scale), Image.BOX)
            result = zxingcpp.read_barcode(scaled, formats=zxingcpp.BarcodeFormat.DataMatrix)
            if result is not None and result.valid:
                found.append(((left, top, right, bottom), result))
                break
    return sorted(found, key=lambda item: (item[0][1] // 20, item[0][0]))


def fonts_in_pdf(pdf):
    return subprocess.run(["pdffonts", str(pdf)], capture_output=True, text=True, check=True).stdout


class Checks:
    """Collects failed checks and reports them together."""

    def __init__(self):
        self.failures = []

    def check(self, condition, text):
        print(("ok   " if condition else "FAIL ") + text)
        if not condition:
            self.failures.append(text)
        return condition

    def finish(self):
        if self.failures:
            print("%d check(s) failed" % len(self.failures))
            return 1
        print("all checks passed")
        return 0
