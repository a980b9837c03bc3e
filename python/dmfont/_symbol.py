# SPDX-License-Identifier: MIT
"""Symbol: one encoded Data Matrix symbol, its font lines and modules, and its pictures (SVG,
one-bit PNG, Pillow image)."""

import io
import os
import struct
import zlib
from types import ModuleType
from typing import TYPE_CHECKING, Any, BinaryIO, Iterator, List, Optional, Tuple, Union

from ._errors import DmfontError

_fast: Optional[ModuleType] = None
if os.environ.get("DMFONT_BACKEND", "") != "ctypes":
    try:
        from . import _fast
    except ImportError:
        _fast = None

_BAD_ARGUMENT = -3
_MAX_PIXELS = 1 << 28  # a bound on a picture's pixels (a 144x144 symbol at 1000 px a module)


class _SizeTable:
    """The library's sizes, read once: names, rows, columns and capacity by size number."""

    def __init__(self, encoder: Any) -> None:
        self.count = encoder.size_count()
        self.names = [""] * (self.count + 1)
        self.rows = [0] * (self.count + 1)
        self.cols = [0] * (self.count + 1)
        self.capacity = [0] * (self.count + 1)
        for number in range(1, self.count + 1):
            info = encoder.size_info(number)
            if info is not None:
                _, self.rows[number], self.cols[number], self.capacity[number], _, \
                    self.names[number] = info


_sizes: Optional[_SizeTable] = None


def _argument_error(message: str) -> DmfontError:
    return DmfontError(_BAD_ARGUMENT, "bad argument", message)


def _whole(value: Any, name: str, low: int, high: int) -> int:
    if not isinstance(value, int) or isinstance(value, bool) or not low <= value <= high:
        raise _argument_error("%s must be a whole number %d..%d, not %r" % (name, low, high, value))
    return value


def _scanlines(modules: bytes, width: int, height: int, scale: int, quiet: int) -> bytes:
    """One-bit PNG image rows, 1 light; a row that repeats the one above is filter type 2
    (Up) and zeros, which zlib compresses quickly to almost nothing."""
    if _fast is not None:
        lines: bytes = _fast.scanlines(modules, width, height, scale, quiet)
        return lines
    pixels = (width + 2 * quiet) * scale
    stride = (pixels + 7) // 8
    pad = stride * 8 - pixels
    light_row = b"\0" + b"\xff" * stride
    repeat = (b"\2" + b"\0" * stride)
    out = [(light_row + repeat * (quiet * scale - 1)) if quiet else b""]
    light, dark = "1" * scale, "0" * scale
    margin = light * quiet
    for y in range(height):
        row = modules[y * width:(y + 1) * width]
        bits = margin + "".join(dark if m else light for m in row) + margin + "1" * pad
        out.append(b"\0" + int(bits, 2).to_bytes(stride, "big") + repeat * (scale - 1))
    if quiet:
        out.append(light_row + repeat * (quiet * scale - 1))
    return b"".join(out)


def _modules_of(grid: bytes, cols: int, height: int) -> bytes:
    """The modules by the glyph rule: 'A' + 8*m0 + 4*m1 + 2*m2 + m3, top module first."""
    if _fast is not None:
        result: bytes = _fast.modules(grid, cols, height)
        return result
    out = bytearray(cols * height)
    for y in range(height):
        line, shift = grid[(y >> 2) * cols:((y >> 2) + 1) * cols], 3 - (y & 3)
        out[y * cols:(y + 1) * cols] = bytes(((c - 65) >> shift) & 1 for c in line)
    return bytes(out)


def _chunk(kind: bytes, data: bytes) -> bytes:
    return struct.pack(">I", len(data)) + kind + data + \
        struct.pack(">I", zlib.crc32(data, zlib.crc32(kind)) & 0xFFFFFFFF)


class _SymbolMethods:
    """An encoded symbol.

    width, height:  modules
    size_number:    the library's number of the size (1..)
    size:           its name, "rows x columns" ("10x10", "16x48")
    rows:           the font lines: print them one under the other in the dmfont font
    modules:        list of rows of bools (True dark); symbol[row, col] reads one module
    """

    __slots__ = ()
    width: int
    height: int
    size_number: int
    _grid: bytes
    _cols: int
    _modules: Optional[bytes]

    def __reduce__(self) -> Tuple[Any, Tuple[int, int, int, bytes, int]]:
        return (Symbol, (self.width, self.height, self.size_number, self._grid, self._cols))

    # -- what it is ------------------------------------------------------------------
    @property
    def size(self) -> str:
        global _sizes
        if _sizes is None:
            from ._core import SIZES
            _sizes = SIZES
        return _sizes.names[self.size_number]

    @property
    def rows(self) -> List[str]:
        text, cols = self._grid.decode("ascii"), self._cols
        return [text[i:i + cols] for i in range(0, len(text), cols)]

    @property
    def text(self) -> str:
        """The font lines joined by newlines, as a cell or text box takes them."""
        return "\n".join(self.rows)

    @property
    def module_bytes(self) -> bytes:
        """The modules row after row, one byte each (1 dark)."""
        if self._modules is None:  # the field is the concrete class's slot
            self._modules = _modules_of(self._grid, self._cols, self.height)  # type: ignore[misc]
        return self._modules

    def dark_runs(self) -> Iterator[Tuple[int, int, int]]:
        """Each run of dark modules in a row as (row, first column, column behind it)."""
        m, width = self.module_bytes, self.width
        for y in range(self.height):
            row = m[y * width:(y + 1) * width]
            x = row.find(1)
            while x >= 0:
                end = row.find(0, x)
                if end < 0:
                    end = width
                yield y, x, end
                x = row.find(1, end)

    @property
    def modules(self) -> List[List[bool]]:
        w, m = self.width, self.module_bytes
        return [[b == 1 for b in m[y * w:(y + 1) * w]] for y in range(self.height)]

    def __getitem__(self, index: Tuple[int, int]) -> bool:
        try:
            row, col = index
        except (TypeError, ValueError):
            raise TypeError("index a symbol as symbol[row, col]") from None
        if not isinstance(row, int) or not isinstance(col, int):
            raise TypeError("row and col must be whole numbers")
        if not (0 <= row < self.height and 0 <= col < self.width):
            raise IndexError("module (%d, %d) outside the %dx%d symbol"
                             % (row, col, self.height, self.width))
        return self.module_bytes[row * self.width + col] == 1

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, Symbol):
            return NotImplemented
        return (self.width, self.height, self._grid) == (other.width, other.height, other._grid)

    def __hash__(self) -> int:
        return hash((self.width, self.height, self._grid))

    def __repr__(self) -> str:
        return "<dmfont.Symbol %s>" % self.size

    # -- pictures --------------------------------------------------------------------
    def to_svg(self, *, module: float = 1, unit: str = "", quiet_zone: int = 2,
               dark: str = "#000", light: Optional[str] = "#fff") -> str:
        """An SVG document: one path of the dark modules, `module` units a module (unit "",
        "px", "mm", "pt", "in"...), `quiet_zone` light modules around."""
        quiet = _whole(quiet_zone, "quiet_zone", 0, 1000)
        if isinstance(module, bool) or not isinstance(module, (int, float)) or \
                not 0 < module < 1e6:
            raise _argument_error("module must be a positive number, not %r" % (module,))
        if unit not in ("", "px", "mm", "cm", "in", "pt", "pc"):
            raise _argument_error("unit must be '', px, mm, cm, in, pt or pc, not %r" % (unit,))
        for colour in (dark, light):
            if colour is not None and (not isinstance(colour, str) or
                                       any(c in colour for c in "<>\"&'")):
                raise _argument_error("colour %r cannot go into an SVG attribute" % (colour,))
        w, h = self.width + 2 * quiet, self.height + 2 * quiet
        path = ["M%d %dh%dv1h-%dz" % (x + quiet, y + quiet, end - x, end - x)
                for y, x, end in self.dark_runs()]
        size = "%g%s" % (w * module, unit), "%g%s" % (h * module, unit)
        background = '<rect width="%d" height="%d" fill="%s"/>' % (w, h, light) if light else ""
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" '
                'viewBox="0 0 %d %d" shape-rendering="crispEdges">%s'
                '<path fill="%s" d="%s"/></svg>\n'
                % (size[0], size[1], w, h, background, dark, "".join(path)))

    def _repr_svg_(self) -> str:
        return self.to_svg(module=4, unit="px")

    def to_png(self, target: Union[None, str, "os.PathLike[str]", BinaryIO] = None, *,
               module: int = 4, dpi: Optional[float] = None, quiet_zone: int = 2,
               compression: int = 1) -> Optional[bytes]:
        """A one-bit grayscale PNG, `module` pixels a module and `quiet_zone` light modules
        around; `dpi` is recorded in a pHYs chunk; `compression` is zlib's level 0..9 (1: the
        repeated rows leave little for higher levels to gain, at many times the time).
        Written to `target` (a path or a binary file), or returned as bytes when no target
        is given."""
        scale = _whole(module, "module", 1, 1000)
        quiet = _whole(quiet_zone, "quiet_zone", 0, 1000)
        level = _whole(compression, "compression", 0, 9)
        pixels_x = (self.width + 2 * quiet) * scale
        pixels_y = (self.height + 2 * quiet) * scale
        if pixels_x * pixels_y > _MAX_PIXELS:
            raise _argument_error("a %d x %d pixel picture is too large" % (pixels_x, pixels_y))
        chunks = [b"\x89PNG\r\n\x1a\n",
                  _chunk(b"IHDR", struct.pack(">IIBBBBB", pixels_x, pixels_y, 1, 0, 0, 0, 0))]
        if dpi is not None:
            if isinstance(dpi, bool) or not isinstance(dpi, (int, float)) or not 0 < dpi < 1e6:
                raise _argument_error("dpi must be a positive number, not %r" % (dpi,))
            per_metre = round(dpi / 0.0254)
            chunks.append(_chunk(b"pHYs", struct.pack(">IIB", per_metre, per_metre, 1)))
        raw = _scanlines(self.module_bytes, self.width, self.height, scale, quiet)
        chunks.append(_chunk(b"IDAT", zlib.compress(raw, level)))
        chunks.append(_chunk(b"IEND", b""))
        png = b"".join(chunks)
        if target is None:
            return png
        if hasattr(target, "write"):
            target.write(png)
        else:
            with open(target, "wb") as file:
                file.write(png)
        return None

    def to_image(self, *, module: int = 1, quiet_zone: int = 2) -> Any:
        """A Pillow image (mode "1") of the symbol, `module` pixels a module. Needs Pillow."""
        try:
            from PIL import Image
        except ImportError as error:
            raise ImportError("Symbol.to_image needs Pillow (python3-pil)") from error
        png = self.to_png(module=module, quiet_zone=quiet_zone)
        assert png is not None
        image = Image.open(io.BytesIO(png))
        image.load()
        return image


if TYPE_CHECKING or _fast is None:
    class Symbol(_SymbolMethods):
        __doc__ = _SymbolMethods.__doc__
        __slots__ = ("width", "height", "size_number", "_grid", "_cols", "_modules")

        def __init__(self, width: int, height: int, size_number: int, grid: bytes, cols: int,
                     modules: Optional[bytes] = None) -> None:
            self.width = width
            self.height = height
            self.size_number = size_number
            self._grid = grid
            self._cols = cols
            self._modules = modules
else:
    # The extension's type, which encode() and encode_many() make without running Python
    # code, takes the methods above.
    Symbol = _fast.Symbol
    for _name, _value in vars(_SymbolMethods).items():
        if _name not in ("__module__", "__slots__", "__annotations__", "__dict__",
                         "__weakref__"):
            setattr(Symbol, _name, _value)
