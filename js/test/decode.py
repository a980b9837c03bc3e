# SPDX-License-Identifier: MIT
"""Decodes the Data Matrix symbols in images with zxing-cpp; prints one JSON object per image:
{"text": ..., "bytes": hex, "symbology": ...}, or null when nothing decodes.

With --crop each image is first cut down to its dark content and a margin around it, as a
scanner held to a printed label sees it (zxing-cpp may miss a small symbol on a whole page)."""
import json
import sys

from PIL import Image
import zxingcpp


def crop_to_content(image):
    box = image.point(lambda v: 255 if v < 128 else 0).getbbox()
    if box is None:
        return image
    margin = max(40, (box[2] - box[0]) // 5)
    return image.crop((max(0, box[0] - margin), max(0, box[1] - margin),
                       min(image.width, box[2] + margin), min(image.height, box[3] + margin)))


def decode(path, crop):
    image = Image.open(path).convert("L")
    if crop:
        image = crop_to_content(image)
    results = zxingcpp.read_barcodes(image, formats=zxingcpp.BarcodeFormat.DataMatrix)
    if not results:
        return None
    result = results[0]
    return {"text": result.text, "bytes": bytes(result.bytes).hex(),
            "symbology": result.symbology_identifier}


crop = "--crop" in sys.argv[1:]
for image_path in sys.argv[1:]:
    if image_path != "--crop":
        print(json.dumps(decode(image_path, crop)))
