#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Encode times of the dmfont package beside the peers Debian packages for Python:
pylibdmtx (python3-pylibdmtx) and zxing-cpp (python3-zxing-cpp).

For a short GS1 message (33 characters) and 1500 bytes of text: the time per symbol to the
module grid (dmfont: encode() with its font lines and modules; zxing-cpp: write_barcode's
matrix at one pixel a module; pylibdmtx: encode(), whose bitmap is its only output), and to a
PNG of the same pixel size (dmfont: Symbol.to_png; peers: through Pillow). Then the speed-up of
a thread pool on every core over one thread.

usage: bench.py [--seconds S] [--threads N]
"""

import argparse
import io
import os
import random
import time
from concurrent.futures import ThreadPoolExecutor

import dmfont

try:
    import zxingcpp
except ImportError:
    zxingcpp = None
try:
    from pylibdmtx import pylibdmtx
except ImportError:
    pylibdmtx = None
try:
    from PIL import Image
except ImportError:
    Image = None

SHORT = "01095011015300031725010110ABC123"  # 32 data characters; FNC1 first makes 33
SHORT_GS1 = "(01)09501101530003(17)250101(10)ABC123"
rng = random.Random(1500)
LONG = "".join(rng.choice("abcdefghijklmnopqrstuvwxyz ABCDEFGHIJ0123456789.,") for _ in range(1500))


def per_call(function, seconds):
    """Best-of-five mean time per call, in microseconds."""
    function()
    count, start = 0, time.perf_counter()
    while time.perf_counter() - start < seconds / 10:
        function()
        count += 1
    batch = max(1, count // 2)
    best = float("inf")
    for _ in range(5):
        start = time.perf_counter()
        for _ in range(batch):
            function()
        best = min(best, (time.perf_counter() - start) / batch)
    return best * 1e6


def dmfont_png(message, pixels, **options):
    symbol = dmfont.encode(message, **options)
    module = max(1, pixels // (symbol.width + 4))
    return symbol.to_png(module=module, quiet_zone=2)


def zxing_png(message, pixels):
    image = zxingcpp.write_barcode(zxingcpp.BarcodeFormat.DataMatrix, message, pixels, pixels)
    out = io.BytesIO()
    Image.fromarray(image).save(out, "PNG")
    return out.getvalue()


def pylibdmtx_png(message):
    encoded = pylibdmtx.encode(message.encode("latin-1"))
    out = io.BytesIO()
    Image.frombytes("RGB", (encoded.width, encoded.height), encoded.pixels).save(out, "PNG")
    return out.getvalue()


def png_size(png):
    return int.from_bytes(png[16:20], "big"), int.from_bytes(png[20:24], "big")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=1.0, help="time per measurement")
    parser.add_argument("--threads", type=int, default=os.cpu_count())
    args = parser.parse_args()
    print("dmfont %s (%s backend), %d cores" % (dmfont.version(), dmfont.BACKEND, os.cpu_count()))
    rows = []
    for label, message in (("short GS1 (33)", SHORT), ("1500 bytes", LONG)):
        gs1_options = {"gs1": True} if message is SHORT else {}
        data = SHORT_GS1 if message is SHORT else message
        symbol = dmfont.encode(data, **gs1_options)
        size = "%dx%d" % (symbol.height, symbol.width)
        # peers' PNG at their own size; dmfont's at the pixel size zxing-cpp's PNG has
        pixels = 200 if message is SHORT else 4 * (symbol.width + 4)
        t = per_call(lambda: dmfont.encode(data, **gs1_options), args.seconds)
        png = dmfont_png(data, pixels, **gs1_options)
        t_png = per_call(lambda: dmfont_png(data, pixels, **gs1_options), args.seconds)
        rows.append((label, "dmfont", size, t, t_png, "%dx%d" % png_size(png)))
        if zxingcpp is not None:
            matrix = zxingcpp.write_barcode(zxingcpp.BarcodeFormat.DataMatrix, message, 0, 0, 0)
            t = per_call(lambda: zxingcpp.write_barcode(zxingcpp.BarcodeFormat.DataMatrix,
                                                        message, 0, 0, 0), args.seconds)
            t_png = per_call(lambda: zxing_png(message, pixels), args.seconds) if Image else 0
            rows.append((label, "zxing-cpp", "%dx%d" % matrix.shape, t, t_png,
                         "%dx%d" % png_size(zxing_png(message, pixels))))
        if pylibdmtx is not None:
            encoded = pylibdmtx.encode(message.encode("latin-1"))
            t = per_call(lambda: pylibdmtx.encode(message.encode("latin-1")), args.seconds)
            t_png = per_call(lambda: pylibdmtx_png(message), args.seconds) if Image else 0
            rows.append((label, "pylibdmtx", "%dx%d px" % (encoded.height, encoded.width), t,
                         t_png, "%dx%d" % png_size(pylibdmtx_png(message))))
    print("\n| message | encoder | symbol | to grid (us) | to PNG (us) | PNG pixels |")
    print("|---|---|---|---:|---:|---|")
    for label, name, size, t, t_png, png in rows:
        print("| %s | %s | %s | %.2f | %.1f | %s |" % (label, name, size, t, t_png, png))

    print("\n| message | call | 1 thread (symbols/s) | %d threads (symbols/s) | speed-up |"
          % args.threads)
    print("|---|---|---:|---:|---:|")
    for label, data, options in (("short GS1 (33)", SHORT_GS1, {"gs1": True}),
                                 ("1500 bytes", LONG, {})):
        count = 256 if data is LONG else 4096  # about 4 ms of encoding a batch
        batch = [data] * count
        calls = {"encode": lambda _: [dmfont.encode(data, **options) for _ in range(count)],
                 "encode_many": lambda _: dmfont.encode_many(batch, **options)}
        for call, work in calls.items():
            # one thread and all threads in turns, five times: the speed-up is the median
            # of the five ratios, so that a change in the machine's load or clock between
            # the two measurements does not pass for one
            rounds = []
            for _ in range(5):
                rates = []
                for threads in (1, args.threads):
                    tasks = threads * 8
                    with ThreadPoolExecutor(threads) as pool:
                        list(pool.map(work, range(threads)))  # each thread's state made
                        start = time.perf_counter()
                        done = sum(len(r) for r in pool.map(work, range(tasks)))
                        rates.append(done / (time.perf_counter() - start))
                rounds.append((rates[1] / rates[0], rates[0], rates[1]))
            speedup, one, many = sorted(rounds)[len(rounds) // 2]
            print("| %s | %s | %.0f | %.0f | %.1fx |" % (label, call, one, many, speedup))
    load = os.getloadavg()[0] if hasattr(os, "getloadavg") else float("nan")
    print("\nload average during the run: %.1f on %d cores" % (load, os.cpu_count()))

if __name__ == "__main__":
    main()
