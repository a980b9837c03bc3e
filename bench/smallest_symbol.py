#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""How often `dmfont -e smallest` beats the automatic encodation, and how both compare with
libdmtx's optimising "best" scheme (dmtxwrite -e b, run as a black box).

Usage: smallest_symbol.py DMFONT [--count 5000] [--seed 14] [--dmtxwrite dmtxwrite]

The messages are seeded random texts of 1 to 60 bytes from several alphabets (lower-case
words, digits, upper case, mixed, printable ASCII, some bytes above 127). dmfont encodes them
in batch mode (one grid per line); every symbol is square and automatically sized, as
dmtxwrite's default square sizing is.
"""

import argparse
import os
import random
import subprocess
import sys
import tempfile

from PIL import Image

ALPHABETS = {
    "lower-case words": "abcdefghijklmnopqrstuvwxyz",
    "digits": "0123456789",
    "upper case": "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
    "upper case and digits": "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ",
    "mixed text": "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,-",
    "printable ASCII": "".join(chr(c) for c in range(32, 127)),
    "Latin-1": "".join(chr(c) for c in range(32, 127)) + "".join(chr(c) for c in range(160, 256)),
}


def messages(count, seed):
    rng = random.Random(seed)
    names = sorted(ALPHABETS)
    out = []
    for _ in range(count):
        name = rng.choice(names)
        length = rng.randint(1, 60)
        text = "".join(rng.choice(ALPHABETS[name]) for _ in range(length))
        out.append((name, text.encode("latin-1")))
    return out


def dmfont_sizes(program, lines, encodation):
    """Symbol (rows, cols) per line, from the batch grids (blank line between symbols)."""
    result = subprocess.run([program, "--batch", "-e", encodation], input=b"\n".join(lines),
                            capture_output=True, check=True, timeout=600)
    blocks = result.stdout.decode("ascii").split("\n\n")
    sizes = []
    for block in blocks:
        rows = block.strip("\n").split("\n")
        sizes.append((len(rows), len(rows[0])))  # font rows, columns: enough to compare
    assert len(sizes) == len(lines), (len(sizes), len(lines))
    return sizes


def area(size):
    # Square symbols only: the width is the size.
    return size[1] * size[1]


def dmtx_width(program, message, tmp):
    path = os.path.join(tmp, "symbol.png")
    result = subprocess.run([program, "-e", "b", "-d", "1", "-m", "1", "-o", path],
                            input=message, capture_output=True, timeout=60)
    if result.returncode != 0 or not os.path.exists(path):
        return None
    with Image.open(path) as image:
        width = image.size[0] - 2
    os.remove(path)
    return width


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dmfont")
    parser.add_argument("--count", type=int, default=5000)
    parser.add_argument("--seed", type=int, default=14)
    parser.add_argument("--dmtxwrite", default="dmtxwrite")
    args = parser.parse_args()

    corpus = messages(args.count, args.seed)
    lines = [m for _, m in corpus]
    auto = dmfont_sizes(args.dmfont, lines, "auto")
    ascii_ = dmfont_sizes(args.dmfont, lines, "ascii")
    smallest = dmfont_sizes(args.dmfont, lines, "smallest")
    with tempfile.TemporaryDirectory() as tmp:
        dmtx = [dmtx_width(args.dmtxwrite, m, tmp) for m in lines]

    n = len(lines)
    failed = sum(1 for w in dmtx if w is None)
    beats_auto = sum(1 for a, s in zip(auto, smallest) if area(s) < area(a))
    worse = sum(1 for a, s in zip(auto, smallest) if area(s) > area(a))
    ascii_beats_auto = sum(1 for a, s in zip(auto, ascii_) if area(s) < area(a))

    def versus(ours):
        smaller = larger = same = 0
        for o, w in zip(ours, dmtx):
            if w is None:
                continue
            if o[1] < w:
                smaller += 1
            elif o[1] > w:
                larger += 1
            else:
                same += 1
        return smaller, same, larger

    def mean_area(sizes):
        return sum(area(s) for s in sizes) / len(sizes)

    ok = [w for w in dmtx if w is not None]
    print(f"{n} messages (seed {args.seed}), square symbols, automatic size\n")
    print("| Scheme | mean area (modules) | smaller than dmfont auto |")
    print("|---|---|---|")
    print(f"| dmfont -e auto | {mean_area(auto):.1f} | - |")
    print(f"| dmfont -e ascii | {mean_area(ascii_):.1f} | {ascii_beats_auto} "
          f"({100 * ascii_beats_auto / n:.2f}%) |")
    print(f"| dmfont -e smallest | {mean_area(smallest):.1f} | {beats_auto} "
          f"({100 * beats_auto / n:.2f}%) |")
    dmtx_beats = sum(1 for a, w in zip(auto, dmtx) if w is not None and w < a[1])
    print(f"| libdmtx best (dmtxwrite -e b) | {sum(w * w for w in ok) / max(1, len(ok)):.1f} "
          f"(over {len(ok)}) | {dmtx_beats} ({100 * dmtx_beats / max(1, len(ok)):.2f}%) |")
    print(f"\n-e smallest larger than auto: {worse} (must be 0); libdmtx failed on {failed}")
    for name, sizes in [("dmfont auto", auto), ("dmfont smallest", smallest)]:
        smaller, same, larger = versus(sizes)
        print(f"{name} against libdmtx best: smaller {smaller}, same {same}, larger {larger}")

    print("\nBy alphabet: messages where -e smallest beats auto / libdmtx best beats smallest")
    for name in sorted(ALPHABETS):
        idx = [i for i, (k, _) in enumerate(corpus) if k == name]
        b = sum(1 for i in idx if area(smallest[i]) < area(auto[i]))
        d = sum(1 for i in idx if dmtx[i] is not None and dmtx[i] < smallest[i][1])
        print(f"  {name:24s} {len(idx):5d} messages: {b:4d} / {d:4d}")
    return 0 if worse == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
