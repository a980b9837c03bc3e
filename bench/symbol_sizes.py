#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Symbol sizes of dmfont's minimal encodation against dmfont's automatic one and the peers.

Usage: symbol_sizes.py [--library build/libdmfont-encoder.so] [--count 200] [--seed 21471]
                       [--jobs 4] [--out bench/out]

For every corpus of bench/corpora.py (seeded) and every message it encodes the message with

  - dmfont, minimal (encodation 7) and automatic (0), through libdmfont-encoder (ctypes);
  - zint (`zint -b 71`, default and --fast), run as a black box;
  - libdmtx's best optimised scheme (`dmtxwrite -e b`), as a black box;
  - bwip-js (bench/package.json; `npm ci` in bench/), run with node as a black box;
  - zxing-cpp's writer (Python zxingcpp), which has no shape option: any shape only;

first with square sizes only (zint --square, dmtxwrite -s s, bwip-js format=square), then
with every size allowed, DMRE included where the peer has it (dmfont shape 2, zint --dmre,
the smaller of dmtxwrite -s s and -s r, the smaller of bwip-js square and rectangle with
dmre, zxing-cpp's default). GS1 element strings go in as GS1 data (dmfont DM_FLAG_GS1, zint
--gs1, bwip-js gs1datamatrix); libdmtx and zxing-cpp take no GS1 input here.

It prints a Markdown table per setting: the mean symbol area (modules) of each encoder, and
for each other encoder how many messages it encodes larger and smaller than dmfont minimal.
Every message where dmfont minimal is larger than some other encoder is listed in
OUT/minimal_larger.txt (message in hex and as text, the sizes).
"""

import argparse
import concurrent.futures
import ctypes
import json
import os
import subprocess
import sys
import tempfile

import zxingcpp
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corpora  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


class Options(ctypes.Structure):
    _fields_ = [("structSize", ctypes.c_int32), ("encodation", ctypes.c_int32),
                ("size", ctypes.c_int32), ("shape", ctypes.c_int32), ("flags", ctypes.c_int32),
                ("gs1Options", ctypes.c_int32), ("reserved", ctypes.c_int32 * 10)]


class Dmfont:
    FLAG_GS1 = 4

    def __init__(self, path):
        self.lib = ctypes.CDLL(path)
        self.lib.DMEncoderStateSize.restype = ctypes.c_size_t
        size = self.lib.DMEncoderStateSize()
        self.state = ctypes.create_string_buffer(size)
        assert self.lib.DMEncoderInit(self.state, ctypes.c_size_t(size)) == 0
        self.lib.DMEncoderEncode.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t,
                                             ctypes.POINTER(Options)]

    def size(self, message, encodation, shape, gs1):
        options = Options()
        self.lib.DMEncoderDefaultOptions(ctypes.byref(options))
        options.encodation = encodation
        options.shape = shape
        options.flags = self.FLAG_GS1 if gs1 else 0
        if self.lib.DMEncoderEncode(self.state, message, len(message), ctypes.byref(options)):
            return None
        return (self.lib.DMEncoderHeight(self.state), self.lib.DMEncoderWidth(self.state))


def zint_size(message, gs1, flags):
    with tempfile.NamedTemporaryFile(suffix=".txt") as f:
        f.write(message)
        f.flush()
        command = ["zint", "-b", "71", "--dump", "-i", f.name] + flags
        command += ["--gs1", "--gs1parens"] if gs1 else ["--binary"]
        result = subprocess.run(command, capture_output=True, timeout=60)
    lines = [l for l in result.stdout.decode("ascii", "replace").splitlines() if l.strip()]
    if result.returncode != 0 or not lines:
        return None
    return (len(lines), 4 * len(lines[0].replace(" ", "")) - _trailing_light(lines))


def _trailing_light(lines):
    # zint pads each row to whole hex digits; the bottom row is solid, so its light end bits
    # are the padding.
    bits = "".join(bin(int(h, 16))[2:].zfill(4 * len(h)) for h in lines[-1].split())
    return len(bits) - len(bits.rstrip("0"))


def dmtx_size(message, shape):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "symbol.png")
        result = subprocess.run(["dmtxwrite", "-e", "b", "-s", shape, "-d", "1", "-m", "1", "-o",
                                 path], input=message, capture_output=True, timeout=60)
        if result.returncode != 0 or not os.path.exists(path):
            return None
        with Image.open(path) as image:
            return (image.size[1] - 2, image.size[0] - 2)


def zxing_size(message):
    try:
        image = zxingcpp.write_barcode(zxingcpp.BarcodeFormat.DataMatrix,
                                       message.decode("latin-1"), 0, 0, 0)
    except Exception:  # noqa: BLE001 - the writer refuses what it cannot encode
        return None
    return tuple(image.shape[:2])


def bwip_sizes(messages, gs1, mode):
    jobs = "".join(json.dumps({"hex": m.hex(), "gs1": gs1, "mode": mode}) + "\n"
                   for m in messages)
    result = subprocess.run(["node", os.path.join(HERE, "bwip_sizes.js")], input=jobs.encode(),
                            capture_output=True, check=True, timeout=600, cwd=HERE)
    out = []
    for line in result.stdout.decode().splitlines():
        rows, cols = line.split()
        out.append(None if rows == "-" else (int(rows), int(cols)))
    assert len(out) == len(messages)
    return out


def smaller(a, b):
    if a is None:
        return b
    if b is None:
        return a
    return a if a[0] * a[1] <= b[0] * b[1] else b


SETTINGS = [
    ("square sizes", 0, [
        ("zint", lambda m, g: zint_size(m, g, ["--square"])),
        ("zint --fast", lambda m, g: zint_size(m, g, ["--square", "--fast"])),
        ("libdmtx best", lambda m, g: None if g else dmtx_size(m, "s")),
    ], "square"),
    ("every size (DMRE allowed)", 2, [
        ("zint", lambda m, g: zint_size(m, g, ["--dmre"])),
        ("zint --fast", lambda m, g: zint_size(m, g, ["--dmre", "--fast"])),
        ("libdmtx best", lambda m, g: None if g else smaller(dmtx_size(m, "s"), dmtx_size(m, "r"))),
        ("zxing-cpp", lambda m, g: None if g else zxing_size(m)),
    ], "any"),
]


def area(size):
    return None if size is None else size[0] * size[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--library", default=os.path.join(ROOT, "build", "libdmfont-encoder.so"))
    parser.add_argument("--count", type=int, default=200)
    parser.add_argument("--seed", type=int, default=21471)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--out", default=os.path.join(HERE, "out"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    dmfont = Dmfont(args.library)
    corpus = corpora.corpora(args.seed, args.count)
    larger_lines = []
    pool = concurrent.futures.ThreadPoolExecutor(args.jobs)
    for setting, shape, peers, bwip_mode in SETTINGS:
        names = ["dmfont minimal", "dmfont auto"] + [p[0] for p in peers] + ["bwip-js"]
        if bwip_mode != "any":
            names.append("zxing-cpp")
        print("\n### %s (%d messages a corpus, seed %d)\n" % (setting, args.count, args.seed))
        print("Mean symbol area in modules; behind each other encoder: messages it encodes "
              "larger / smaller than dmfont minimal (— : takes no such input).\n")
        print("| corpus | " + " | ".join(names) + " |")
        print("|---" * (len(names) + 1) + "|")
        for cname, messages in corpus.items():
            gs1 = cname == "GS1 element strings"
            sizes = {
                "dmfont minimal": [dmfont.size(m, 7, shape, gs1) for m in messages],
                "dmfont auto": [dmfont.size(m, 0, shape, gs1) for m in messages],
            }
            for pname, run in peers:
                if pname == "zxing-cpp":  # its writer is not for threads
                    sizes[pname] = [run(m, gs1) for m in messages]
                else:
                    sizes[pname] = list(pool.map(lambda m, run=run: run(m, gs1), messages))
            sizes["bwip-js"] = bwip_sizes(messages, gs1, bwip_mode)
            if "zxing-cpp" not in sizes:
                sizes["zxing-cpp"] = [None] * len(messages)  # no square option
            cells = []
            minimal = sizes["dmfont minimal"]
            for name in names:
                got = [area(s) for s in sizes[name]]
                if all(a is None for a in got):
                    cells.append("—")
                    continue
                both = [(a, b) for a, b in zip((area(s) for s in minimal), got)
                        if a is not None and b is not None]
                mean = sum(b for _, b in both) / max(1, len(both))
                cell = "%.1f" % mean
                if name != "dmfont minimal":
                    larger = sum(1 for a, b in both if b > a)
                    fewer = sum(1 for a, b in both if b < a)
                    cell += " (%d / %d)" % (larger, fewer)
                cells.append(cell)
            print("| %s | %s |" % (cname, " | ".join(cells)))
            for i, message in enumerate(messages):
                mine = area(minimal[i])
                beaten = [(n, sizes[n][i]) for n in names[1:]
                          if mine is not None and area(sizes[n][i]) is not None
                          and area(sizes[n][i]) < mine]
                if mine is None:
                    beaten = [(n, sizes[n][i]) for n in names[1:] if sizes[n][i] is not None]
                if beaten:
                    larger_lines.append("%s | %s | %s | dmfont minimal %s | %s" % (
                        setting, cname, message.hex(), minimal[i],
                        ", ".join("%s %dx%d" % (n, s[0], s[1]) for n, s in beaten)) +
                        " | " + repr(message.decode("latin-1")))
    path = os.path.join(args.out, "minimal_larger.txt")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(larger_lines) + ("\n" if larger_lines else ""))
    print("\n%d messages where dmfont minimal is larger than another encoder: %s" %
          (len(larger_lines), os.path.relpath(path, ROOT)))


if __name__ == "__main__":
    main()
