# SPDX-License-Identifier: MIT
"""PNG, SVG and Pillow images: pixel for pixel the modules, and read back by zxing-cpp."""

import io
import re
import struct
import xml.etree.ElementTree as ET
import zlib

import pytest

import dmfont


def png_chunks(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    position, chunks = 8, {}
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        crc = struct.unpack(">I", data[position + 8 + length:position + 12 + length])[0]
        assert zlib.crc32(kind + body) == crc
        chunks.setdefault(kind, []).append(body)
        position += 12 + length
    return chunks


SYMBOLS = [("123456", {}), ("dmfont 16x48", {"size": "16x48"}), ("x" * 500, {}),
           ("A", {"size": "8x18"})]


@pytest.mark.parametrize("module, quiet", [(1, 0), (3, 2), (8, 1), (5, 4)])
@pytest.mark.parametrize("message, options", SYMBOLS)
def test_png_pixels_are_the_modules(message, options, module, quiet):
    from PIL import Image

    symbol = dmfont.encode(message, **options)
    png = symbol.to_png(module=module, quiet_zone=quiet)
    chunks = png_chunks(png)
    width, height, depth, colour = struct.unpack(">IIBB", chunks[b"IHDR"][0][:10])
    assert (width, height, depth, colour) == ((symbol.width + 2 * quiet) * module,
                                              (symbol.height + 2 * quiet) * module, 1, 0)
    image = Image.open(io.BytesIO(png)).convert("L")
    for y in range(height):
        for x in range(width):
            row, col = y // module - quiet, x // module - quiet
            dark = 0 <= row < symbol.height and 0 <= col < symbol.width and symbol[row, col]
            assert image.getpixel((x, y)) == (0 if dark else 255), (x, y)


def test_png_read_back_and_written_to_files(tmp_path):
    zxingcpp = pytest.importorskip("zxingcpp")
    from PIL import Image

    symbol = dmfont.encode("(01)09501101530003(17)250101(10)ABC123", gs1=True)
    path = tmp_path / "label.png"
    assert symbol.to_png(path, module=6, dpi=300) is None
    buffer = io.BytesIO()
    symbol.to_png(buffer, module=6, dpi=300)
    assert buffer.getvalue() == path.read_bytes() == symbol.to_png(module=6, dpi=300)
    symbol.to_png(str(path), module=6)
    per_metre = round(300 / 0.0254)
    assert png_chunks(buffer.getvalue())[b"pHYs"] == [struct.pack(">IIB", per_metre, per_metre, 1)]
    result = zxingcpp.read_barcode(Image.open(io.BytesIO(buffer.getvalue())))
    assert result.symbology_identifier == "]d2"
    assert result.bytes == b"01095011015300031725010110ABC123"
    assert Image.open(io.BytesIO(buffer.getvalue())).info["dpi"] == pytest.approx((300, 300), 0.01)


def test_svg_paths_are_the_modules():
    symbol = dmfont.encode("dmfont svg", size="12x36")
    svg = symbol.to_svg(module=0.5, unit="mm", quiet_zone=3)
    root = ET.fromstring(svg)
    assert root.get("width") == "%gmm" % ((36 + 6) * 0.5)
    assert root.get("viewBox") == "0 0 42 18"
    path = root.find("{http://www.w3.org/2000/svg}path").get("d")
    drawn = set()
    for x, y, run in re.findall(r"M(\d+) (\d+)h(\d+)v1h-\d+z", path):
        drawn.update((int(y) - 3, int(x) - 3 + i) for i in range(int(run)))
    assert drawn == {(r, c) for r in range(12) for c in range(36) if symbol[r, c]}
    assert symbol._repr_svg_().startswith("<svg")


def test_pillow_image():
    pytest.importorskip("PIL")
    symbol = dmfont.encode("image")
    image = symbol.to_image(module=2, quiet_zone=1)
    assert image.mode == "1" and image.size == (2 * (symbol.width + 2), 2 * (symbol.height + 2))
    assert image.getpixel((2, 2)) == 0 and image.getpixel((0, 0)) == 255


def test_extension_and_python_pictures_agree(monkeypatch):
    """The extension's scanlines and modules are the pure-Python ones, byte for byte."""
    from dmfont import _symbol

    if _symbol._fast is None:
        pytest.skip("the package runs without its extension")
    cases = [(dmfont.encode(m, **o), scale, quiet) for m, o in SYMBOLS
             for scale, quiet in ((1, 0), (1, 1), (3, 2), (7, 3))]
    fast = [(_symbol._scanlines(s.module_bytes, s.width, s.height, k, q),
             _symbol._modules_of(s._grid, s._cols, s.height)) for s, k, q in cases]
    monkeypatch.setattr(_symbol, "_fast", None)
    python = [(_symbol._scanlines(s.module_bytes, s.width, s.height, k, q),
               _symbol._modules_of(s._grid, s._cols, s.height)) for s, k, q in cases]
    assert fast == python
