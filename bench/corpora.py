#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Seeded message corpora for the size and speed benchmarks.

Each corpus is a list of byte strings. GS1 element strings come in bracket syntax
("(01)09501101530003(17)250101(10)ABC"), with valid check digits and dates; the other corpora
are plain data. Byte 0 never occurs, so that every peer can take every message.

    corpora.py [--seed 21471] [--count 200] [--out DIR]   writes DIR/<corpus>.txt, one
                                                          message a line (hex for binary)
"""

import argparse
import os
import random

X12 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 *>\r"
EDIFACT = "".join(chr(c) for c in range(32, 95))
WORDS = ("the quick brown fox jumps over lazy dog batch lot serial order item part number "
         "label shipment box pallet warehouse Berlin Paris Tokyo Hello World Data Matrix "
         "ISO invoice").split()
LATIN1 = "".join(chr(c) for c in range(32, 127)) + "".join(chr(c) for c in range(160, 256))
ALNUM = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
# GS1 AI 82 character set, the characters a batch or serial may hold (no brackets)
CSET82 = ALNUM + "!\"%&'*+,-./:;<=>?_"


def gtin(rng, length=14):
    digits = [rng.randint(0, 9) for _ in range(length - 1)]
    # GS1 check digit: weights 3, 1, 3, ... from the right
    total = sum(d * (3 if i % 2 == 0 else 1) for i, d in enumerate(reversed(digits)))
    return "".join(map(str, digits)) + str((10 - total % 10) % 10)


def date(rng):
    return "%02d%02d%02d" % (rng.randint(20, 35), rng.randint(1, 12), rng.randint(1, 28))


def text(rng, alphabet, low, high):
    return "".join(rng.choice(alphabet) for _ in range(rng.randint(low, high)))


def gs1_element_strings(rng):
    parts = ["(01)" + gtin(rng)]
    if rng.random() < 0.7:
        parts.append("(17)" + date(rng))
    if rng.random() < 0.3:
        parts.append("(11)" + date(rng))
    if rng.random() < 0.8:
        parts.append("(10)" + text(rng, CSET82.replace("!", ""), 1, 20))
    if rng.random() < 0.7:
        parts.append("(21)" + text(rng, ALNUM, 1, 20))
    if rng.random() < 0.2:
        parts.append("(3103)" + "%06d" % rng.randint(0, 999999))
    return "".join(parts)


def digital_link(rng):
    batch = text(rng, ALNUM, 1, 20)
    serial = text(rng, ALNUM, 1, 20)
    return "https://id.gs1.org/01/%s/10/%s/21/%s?17=%s" % (gtin(rng), batch, serial, date(rng))


def url(rng):
    host = rng.choice(["example.com", "www.dmfont.org", "shop.example.net", "a.io"])
    path = "/".join(text(rng, "abcdefghijklmnopqrstuvwxyz0123456789-", 2, 10)
                    for _ in range(rng.randint(1, 4)))
    query = ""
    if rng.random() < 0.5:
        query = "?id=%d&ref=%s" % (rng.randint(1, 10**6), text(rng, ALNUM, 3, 8))
    return rng.choice(["https://", "http://"]) + host + "/" + path + query


def mixed_text(rng):
    words = [rng.choice(WORDS) for _ in range(rng.randint(1, 12))]
    out = " ".join(words)
    if rng.random() < 0.5:
        out += " " + str(rng.randint(0, 10**rng.randint(1, 8)))
    if rng.random() < 0.3:
        out = out.upper()
    return out


GENERATORS = {
    "GS1 element strings": gs1_element_strings,
    "GS1 Digital Link": digital_link,
    "URLs": url,
    "mixed text": mixed_text,
    "X12 alphabet": lambda rng: text(rng, X12, 1, 80),
    "EDIFACT alphabet": lambda rng: text(rng, EDIFACT, 1, 80),
    "Latin-1": lambda rng: text(rng, LATIN1, 1, 60),
    "binary": lambda rng: "".join(chr(rng.randint(1, 255)) for _ in range(rng.randint(1, 60))),
    "digits": lambda rng: text(rng, "0123456789", 1, 120),
}


def corpora(seed=21471, count=200):
    """{name: [bytes, ...]}, the same for the same seed and count."""
    out = {}
    for index, (name, generate) in enumerate(GENERATORS.items()):
        rng = random.Random(seed * 1000 + index)
        out[name] = [generate(rng).encode("latin-1") for _ in range(count)]
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, default=21471)
    parser.add_argument("--count", type=int, default=200)
    parser.add_argument("--out", default="corpora")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, messages in corpora(args.seed, args.count).items():
        path = os.path.join(args.out, name.replace(" ", "_") + ".txt")
        with open(path, "w", encoding="ascii") as f:
            for m in messages:
                f.write(m.hex() + "\n")


if __name__ == "__main__":
    main()
