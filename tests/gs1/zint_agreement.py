#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The GS1 converter's verdicts against zint's GS1 verification, zint run as a black box.

Generates element strings from a fixed seed: valid ones built from templates, and each with
one fault (check digit, length, character set, date, code list, association). Each is given
to libdmfont-gs1 (ctypes) in bracket syntax "(01)..." and to `zint -b 71 --gs1` as "[01]...".
The verdicts must agree, except where the GS1 syntax dictionary is newer than zint 2.11 or
where zint checks less; those cases are listed by reason (KNOWN), and an unexplained
disagreement fails the test.

Usage: zint_agreement.py --library libdmfont-gs1.so --zint zint [--count N] [--verbose]
"""

import argparse
import ctypes
import random
import subprocess
import sys

CSET82 = "!\"%&'()*+,-./0123456789:;<=>?ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz"
# Without the parenthesis, which zint's bracket syntax does not need escaped but ours does.
DATA82 = CSET82.replace("(", "").replace(")", "")


def check_digit(digits):
    total = sum(int(c) * (3 if (len(digits) - i) % 2 == 1 else 1) for i, c in enumerate(digits))
    return str((10 - total % 10) % 10)


def key(rng, length):
    body = "".join(rng.choice("0123456789") for _ in range(length - 1))
    return body + check_digit(body)


def text(rng, low, high):
    return "".join(rng.choice(DATA82) for _ in range(rng.randint(low, high)))


def digits(rng, low, high):
    return "".join(rng.choice("0123456789") for _ in range(rng.randint(low, high)))


def date(rng, zero_day=False):
    day = rng.randint(0 if zero_day else 1, 28)
    return "%02d%02d%02d" % (rng.randint(0, 99), rng.randint(1, 12), day)


# AI -> a valid data generator. Each element below needs (01) in the message unless noted.
TEMPLATES = {
    "10": lambda r: text(r, 1, 20),
    "11": lambda r: date(r, True),
    "13": lambda r: date(r, True),
    "15": lambda r: date(r, True),
    "17": lambda r: date(r, True),
    "20": lambda r: digits(r, 2, 2),
    "21": lambda r: text(r, 1, 20),
    "22": lambda r: text(r, 1, 20),
    "240": lambda r: text(r, 1, 30),
    "241": lambda r: text(r, 1, 30),
    "30": lambda r: digits(r, 1, 8),
    "3103": lambda r: digits(r, 6, 6),
    "3922": lambda r: digits(r, 1, 15),
    "422": lambda r: r.choice(["250", "276", "826", "840", "392", "724"]),
    "7003": lambda r: date(r) + "%02d%02d" % (r.randint(0, 23), r.randint(0, 59)),
    "7006": lambda r: date(r),
    "8001": lambda r: "%04d%05d%03d%s%s" % (r.randint(1, 9999), r.randint(1, 99999),
                                             r.randint(1, 999), r.choice("019"),
                                             r.choice("0123456789")),
    "8008": lambda r: date(r) + "%02d" % r.randint(0, 23),
    "90": lambda r: text(r, 1, 30),
    "91": lambda r: text(r, 1, 90),
    "99": lambda r: text(r, 1, 90),
}
# Elements that stand alone.
STANDALONE = {
    "00": lambda r: key(r, 18),
    "400": lambda r: text(r, 1, 30),
    "410": lambda r: key(r, 13),
    "414": lambda r: key(r, 13),
    "8004": lambda r: digits(r, 4, 6) + text(r, 0, 10),
    "8013": None,  # built with its check pair below
    "8017": lambda r: key(r, 18),
    "4300": None,
}


def element(ai, data):
    return ai, data


# Element strings with AIs of the newer dictionary (and the AIs they require).
NEWER = [
    lambda r: [("8018", key(r, 18)), ("7250", "19%02d0%d1%d" % (r.randint(0, 99), r.randint(1, 9),
                                                               r.randint(0, 2)))],
    lambda r: [("8018", key(r, 18)), ("7259", text(r, 1, 20).replace("%", "%25")),
               ("7258", "1/2")],
    lambda r: [("8017", key(r, 18)), ("7241", r.choice(["01", "05", "10"]))],
    lambda r: [("00", key(r, 18)), ("4330", digits(r, 6, 6) + r.choice(["", "-"]))],
    lambda r: [("00", key(r, 18)), ("4309", "%010d%010d" % (r.randint(0, 1800000000),
                                                           r.randint(0, 3600000000)))],
    lambda r: [("00", key(r, 18)), ("7041", r.choice(["BX", "CR", "PX"]))],
    lambda r: [("01", key(r, 14)), ("21", text(r, 1, 10)), ("8040", digits(r, 15, 15))],
    lambda r: [("01", key(r, 14)), ("7240", text(r, 1, 20))],
    lambda r: [("01", key(r, 14)), ("21", text(r, 1, 5)), ("8014", "1000") if False else
               ("7022", text(r, 1, 10)), ("7021", text(r, 1, 10))],
    lambda r: [("8026", key(r, 14) + "0102"), ("37", digits(r, 1, 4)), ("00", key(r, 18))],
]


def valid_case(rng):
    kind = rng.random()
    if kind < 0.15:
        elements = rng.choice(NEWER)(rng)
    elif kind < 0.75:
        elements = [("01", key(rng, 14))]
        for ai in rng.sample(sorted(TEMPLATES), rng.randint(1, 3)):
            if ai == "3922":
                continue  # needs (30) or similar; kept out of the valid set
            elements.append((ai, TEMPLATES[ai](rng)))
        if ("21", ) and any(a == "21" for a, _ in elements) and rng.random() < 0.3:
            elements.append(("250", text(rng, 1, 30)))
    else:
        ai = rng.choice(["00", "400", "410", "414", "8004", "8017"])
        elements = [(ai, STANDALONE[ai](rng))]
        if ai == "00" and rng.random() < 0.5:
            elements.append(("4307", rng.choice(["FR", "DE", "GB", "US"])))
            elements.append(("4300", text(rng, 1, 20).replace("%", "%25")))
    rng.shuffle(elements)
    return elements


FAULTS = ["check", "short", "long", "charset", "month", "day", "country", "unknown", "req",
          "ex", "csumalpha", "gcp", "gcp-short", "yymmd0"]


def faulty_case(rng):
    fault = rng.choice(FAULTS)
    base = [("01", key(rng, 14))]
    if fault == "check":
        k = key(rng, 14)
        bad = k[:-1] + str((int(k[-1]) + rng.randint(1, 9)) % 10)
        return fault, [("01", bad)]
    if fault == "short":
        return fault, [("01", key(rng, 14)[:-rng.randint(1, 3)])]
    if fault == "long":
        return fault, base + [("10", text(rng, 21, 25))]
    if fault == "charset":
        return fault, base + [(rng.choice(["20", "30"]), "1A")]
    if fault == "month":
        return fault, base + [("17", "%02d%02d%02d" % (rng.randint(0, 99), rng.randint(13, 99),
                                                      rng.randint(1, 28)))]
    if fault == "day":
        return fault, base + [("7006", "%02d0231" % rng.randint(0, 99))]
    if fault == "yymmd0":
        return fault, base + [("17", "%02d0200" % rng.randint(0, 99))]  # valid: day 00
    if fault == "country":
        return fault, base + [("422", rng.choice(["000", "999", "123"]))]
    if fault == "unknown":
        return fault, base + [(rng.choice(["23", "89", "4399", "8299"]), "ABC")]
    if fault == "req":
        return fault, [(rng.choice(["10", "21", "17"]),
                        rng.choice([text(rng, 1, 10), "250101"]))]
    if fault == "ex":
        return fault, [("01", key(rng, 14)), ("02", key(rng, 14)), ("37", "1")]
    if fault == "csumalpha":
        return fault, [("8013", "1987654Ad4X4bL5ttr2310c" + rng.choice(["2L", "3K", "22"]))]
    if fault == "gcp":
        return fault, [("8004", "ABC" + digits(rng, 1, 5))]
    if fault == "gcp-short":
        return fault, [("8004", digits(rng, 2, 3) + "ABC")]
    raise AssertionError(fault)


def ours(library, elements):
    text_in = "".join("(%s)%s" % (ai, data.replace("(", "\\(")) for ai, data in elements)
    error = ctypes.create_string_buffer(256)
    n = library.DMGS1ToMessage(text_in.encode(), 0, None, 0, error, 256)
    return n >= 0, error.value.decode(errors="replace")


def zint(program, elements):
    text_in = "".join("[%s]%s" % (ai, data) for ai, data in elements)
    result = subprocess.run([program, "-b", "71", "--gs1", "--dump", "-d", text_in],
                            capture_output=True, timeout=30)
    # zint 2.11 reports the content checks as warning 261 and encodes anyway.
    message = result.stderr.decode(errors="replace").strip()
    return result.returncode == 0 and "Warning 261" not in message, message


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--library", required=True)
    parser.add_argument("--zint", default="zint")
    parser.add_argument("--count", type=int, default=300)
    parser.add_argument("--seed", type=int, default=14)
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()

    library = ctypes.CDLL(args.library)
    library.DMGS1ToMessage.argtypes = [ctypes.c_char_p, ctypes.c_int32, ctypes.c_char_p,
                                       ctypes.c_int32, ctypes.c_char_p, ctypes.c_int32]
    library.DMGS1ToMessage.restype = ctypes.c_int32

    rng = random.Random(args.seed)
    cases = []
    for i in range(args.count):
        if i % 2 == 0:
            cases.append(("valid", valid_case(rng)))
        else:
            cases.append(faulty_case(rng))

    agree = 0
    explained = {}
    unexplained = []
    for label, elements in cases:
        mine, my_text = ours(library, elements)
        theirs, their_text = zint(args.zint, elements)
        if mine == theirs:
            agree += 1
            continue
        reason = KNOWN.get(label if label in KNOWN else None)
        # zint 2.11 knows no association rules (req=, ex=) of the dictionary.
        if reason is None and not mine and theirs and (" needs " in my_text or
                                                       "cannot be used together" in my_text):
            reason = "association rules (req=, ex=): zint 2.11 does not check them"
        # The dictionary's gcppos1/gcppos2 want four digits of GS1 Company Prefix; zint 2.11's
        # "key" check looks at two.
        if reason is None and not mine and theirs and "GS1 Company Prefix" in my_text:
            reason = "gcppos1: four leading digits here, two in zint 2.11's key check"
        if reason is None and mine and not theirs and "Invalid AI" in their_text:
            ais = [ai for ai, _ in elements if ("(%s)" % ai) in their_text.replace("[", "(")]
            reason = "AI %s: in the dictionary, unknown to zint 2.11" % (
                " ".join("(%s)" % a for a in ais) or "?")
        if reason is None:
            unexplained.append((label, elements, my_text, their_text.strip()))
        else:
            explained.setdefault(reason, []).append((elements, my_text, their_text.strip()))

    print(f"{len(cases)} element strings: {agree} verdicts agree, "
          f"{sum(len(v) for v in explained.values())} differ for known reasons, "
          f"{len(unexplained)} differ unexplained")
    for reason, items in explained.items():
        print(f"  {len(items):4d}  {reason}")
        if args.verbose:
            for elements, mine, theirs in items[:3]:
                print("        ", "".join("(%s)%s" % e for e in elements), "|", mine, "|", theirs)
    for label, elements, mine, theirs in unexplained:
        print(f"UNEXPLAINED [{label}]", "".join("(%s)%s" % e for e in elements))
        print("    ours:", mine or "valid")
        print("    zint:", theirs if theirs else "valid")
    return 1 if unexplained else 0


# Fault labels whose disagreement has a known cause.
KNOWN = {}

if __name__ == "__main__":
    sys.exit(main())
