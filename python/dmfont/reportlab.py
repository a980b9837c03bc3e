# SPDX-License-Identifier: MIT
"""Data Matrix symbols in ReportLab PDFs, at a physical module size.

    from reportlab.lib.units import mm
    from reportlab.platypus import SimpleDocTemplate
    from dmfont.reportlab import DataMatrix

    SimpleDocTemplate("label.pdf").build([DataMatrix("(01)09501101530003", gs1=True,
                                                     module=0.5 * mm)])

The symbol is drawn as one filled path of its dark modules (the default), or as text in the
dmfont barcode font (font=True: the font lines, one em = four modules, so the PDF carries the
symbol as text). Needs ReportLab (python3-reportlab).
"""

import os
from typing import Any, Optional, Tuple, Union

from reportlab.lib.colors import Color, black, white
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.platypus import Flowable

from ._core import Data, encode
from ._errors import DmfontError
from ._symbol import Symbol

__all__ = ["DataMatrix", "draw_symbol", "register_font", "FONT_NAME", "FONT_PATH"]

FONT_NAME = "dmfont-DataMatrix"
FONT_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "dmfont.ttf")


def register_font(path: Optional[str] = None) -> str:
    """Registers the dmfont barcode font with ReportLab (once) and returns its name."""
    if FONT_NAME not in pdfmetrics.getRegisteredFontNames():
        font_path = path or FONT_PATH
        if not os.path.isfile(font_path):
            raise DmfontError(-3, "bad argument", "the barcode font %s is missing (the package "
                              "was built without fontTools)" % font_path)
        pdfmetrics.registerFont(TTFont(FONT_NAME, font_path))
    return FONT_NAME


def _check_module(module: Any) -> float:
    if isinstance(module, bool) or not isinstance(module, (int, float)) or not 0 < module < 1000:
        raise DmfontError(-3, "bad argument", "module must be a positive size in points, not %r"
                          % (module,))
    return float(module)


def draw_symbol(canvas: Any, symbol: Symbol, x: float, y: float, module: float, *,
                quiet_zone: int = 2, font: bool = False, dark: Color = black,
                light: Optional[Color] = white) -> None:
    """Draws `symbol` on a ReportLab canvas with its lower left corner (quiet zone included)
    at (x, y), `module` points a module."""
    module = _check_module(module)
    if isinstance(quiet_zone, bool) or not isinstance(quiet_zone, int) or quiet_zone < 0:
        raise DmfontError(-3, "bad argument", "quiet_zone must be a whole number >= 0")
    total_w = (symbol.width + 2 * quiet_zone) * module
    total_h = (symbol.height + 2 * quiet_zone) * module
    canvas.saveState()
    if light is not None:
        canvas.setFillColor(light)
        canvas.rect(x, y, total_w, total_h, stroke=0, fill=1)
    canvas.setFillColor(dark)
    left = x + quiet_zone * module
    top = y + total_h - quiet_zone * module
    if font:
        # One font line is four module rows; the glyphs stand on the baseline with no descent.
        size = 4 * module
        text = canvas.beginText()
        text.setFont(register_font(), size, leading=size)
        for index, text_row in enumerate(symbol.rows):
            text.setTextOrigin(left, top - (index + 1) * size)
            text.textOut(text_row)
        canvas.drawText(text)
    else:
        # One path of every run of dark modules in a row: filled at once, no seams between them.
        path = canvas.beginPath()
        for row, start, end in symbol.dark_runs():
            path.rect(left + start * module, top - (row + 1) * module, (end - start) * module,
                      module)
        canvas.drawPath(path, stroke=0, fill=1)
    canvas.restoreState()


class DataMatrix(Flowable):  # type: ignore[misc]
    """A flowable Data Matrix symbol: `data` and encode()'s keyword arguments (or a ready
    `symbol`), `module` points a module, `quiet_zone` light modules around it."""

    def __init__(self, data: Union[Data, Symbol, None] = None, *, symbol: Optional[Symbol] = None,
                 module: float = 1.4173228, quiet_zone: int = 2, font: bool = False,
                 dark: Color = black, light: Optional[Color] = white, **options: Any) -> None:
        super().__init__()
        if isinstance(data, Symbol):
            if symbol is not None:
                raise DmfontError(-3, "bad argument", "give data and options, or a symbol")
            symbol, data = data, None
        if symbol is None:
            if data is None:
                raise DmfontError(-3, "bad argument", "DataMatrix needs data or a symbol")
            symbol = encode(data, **options)
        elif options or data is not None:
            raise DmfontError(-3, "bad argument", "give data and options, or a symbol")
        self.symbol = symbol
        self.module = _check_module(module)
        self.quiet_zone = quiet_zone
        self.font = font
        self.dark, self.light = dark, light
        self.width = (symbol.width + 2 * quiet_zone) * self.module
        self.height = (symbol.height + 2 * quiet_zone) * self.module

    def wrap(self, available_width: float, available_height: float) -> Tuple[float, float]:
        return self.width, self.height

    def draw(self) -> None:
        draw_symbol(self.canv, self.symbol, 0, 0, self.module, quiet_zone=self.quiet_zone,
                    font=self.font, dark=self.dark, light=self.light)
