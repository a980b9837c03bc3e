# SPDX-License-Identifier: MIT
"""Shared pieces of the package's tests: the decoder and the classic library."""

import io
import os

import pytest

import dmfont


def decode(symbol, module=4):
    """zxing-cpp's reading of the symbol's PNG: (bytes, text, symbology identifier), or None."""
    zxingcpp = pytest.importorskip("zxingcpp")
    from PIL import Image

    image = Image.open(io.BytesIO(symbol.to_png(module=module))).convert("L")
    result = zxingcpp.read_barcode(image, formats=zxingcpp.BarcodeFormat.DataMatrix)
    if result is None:
        return None
    return result.bytes, result.text, result.symbology_identifier


@pytest.fixture(scope="session")
def classic():
    """The classic four-function libdmfont (DMFONT_CLASSIC_LIBRARY), for comparisons."""
    path = os.environ.get("DMFONT_CLASSIC_LIBRARY")
    if not path:
        pytest.skip("DMFONT_CLASSIC_LIBRARY is not set")
    return dmfont.ctypes_binding.Classic(path)


def pytest_sessionstart(session):
    expected = os.environ.get("DMFONT_EXPECT_INSTALLED")
    if expected:
        here = os.path.realpath(dmfont.__file__)
        assert here.startswith(os.path.realpath(expected)), \
            "testing %s instead of the installed package" % here
        wanted = "ctypes" if os.environ.get("DMFONT_BACKEND") == "ctypes" else "extension"
        assert dmfont.BACKEND == wanted, "the package runs on %s" % dmfont.BACKEND
