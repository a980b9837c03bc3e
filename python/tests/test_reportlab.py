# SPDX-License-Identifier: MIT
"""Label PDFs from the ReportLab flowable, rasterised by pdftoppm and read by zxing-cpp: the
symbol at its physical module size, drawn as one path and as text in the barcode font."""

import os
import shutil
import subprocess

import pytest

import dmfont

pytest.importorskip("reportlab")
zxingcpp = pytest.importorskip("zxingcpp")

GS1 = "(01)09501101530003(17)250101(10)ABC123"
CASES = [  # message, encode options, drawn in the font, bytes read back
    (GS1, {"gs1": True}, False, b"01095011015300031725010110ABC123"),
    ("Batch 42 dmfont", {"size": "16x48"}, False, b"Batch 42 dmfont"),
    ("Lot 7 \u00e9t\u00e9", {}, True, "Lot 7 \u00e9t\u00e9".encode("latin-1")),
    ("x" * 300, {"encodation": "c40"}, True, b"x" * 300),
    (GS1, {"gs1": True, "size": "16x48"}, True, b"01095011015300031725010110ABC123"),
]


def test_label_pdf(tmp_path):
    from PIL import Image
    from reportlab.lib.units import mm
    from reportlab.platypus import PageBreak, SimpleDocTemplate

    from dmfont.reportlab import FONT_PATH, DataMatrix

    if shutil.which("pdftoppm") is None:
        pytest.skip("pdftoppm (poppler-utils) is missing")
    if not os.path.exists(FONT_PATH):
        pytest.skip("the package was built without the font")
    module = 0.5 * mm
    flowables = []
    for message, options, font, _ in CASES:
        flowables += [DataMatrix(message, module=module, font=font, **options), PageBreak()]
    pdf = tmp_path / "labels.pdf"
    SimpleDocTemplate(str(pdf), pagesize=(70 * mm, 70 * mm), leftMargin=5 * mm,
                      rightMargin=5 * mm, topMargin=5 * mm, bottomMargin=5 * mm).build(flowables)
    dpi = 300
    subprocess.run(["pdftoppm", "-r", str(dpi), "-gray", "-png", str(pdf), str(tmp_path / "page")],
                   check=True)
    pages = sorted(p for p in os.listdir(tmp_path) if p.startswith("page"))
    assert len(pages) == len(CASES)
    for page, (message, options, font, expected) in zip(pages, CASES):
        image = Image.open(tmp_path / page).convert("L")
        symbol = dmfont.encode(message, **options)
        # the dark modules span the symbol at 0.5 mm a module
        box = image.point(lambda p: 255 if p < 128 else 0).getbbox()
        px_per_module = module / 72 * dpi
        assert abs((box[2] - box[0]) - symbol.width * px_per_module) <= 2, (page, box)
        assert abs((box[3] - box[1]) - symbol.height * px_per_module) <= 2, (page, box)
        # the symbol and its quiet zone, as a scanner frames it
        margin = round(3 * px_per_module)
        label = image.crop((box[0] - margin, box[1] - margin, box[2] + margin, box[3] + margin))
        result = zxingcpp.read_barcode(label, formats=zxingcpp.BarcodeFormat.DataMatrix)
        assert result is not None and result.bytes == expected, (page, message, font)
