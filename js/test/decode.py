# SPDX-License-Identifier: MIT
"""Decodes the Data Matrix symbols in images with zxing-cpp; prints one JSON object per image:
{"text": ..., "bytes": hex, "symbology": ...}, or null when nothing decodes."""
import json
import sys

from PIL import Image
import zxingcpp


def decode(path):
    image = Image.open(path).convert("L")
    results = zxingcpp.read_barcodes(image, formats=zxingcpp.BarcodeFormat.DataMatrix)
    if not results:
        return None
    result = results[0]
    return {"text": result.text, "bytes": bytes(result.bytes).hex(),
            "symbology": result.symbology_identifier}


for image_path in sys.argv[1:]:
    print(json.dumps(decode(image_path)))
