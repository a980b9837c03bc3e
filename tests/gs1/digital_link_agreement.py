#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Compares dmfont-gs1's Digital Link verdicts and conversions with GS1's toolkit.

Generates valid Digital Link URIs (every primary key, qualifiers, data attributes,
percent-encoded data, stems) and faulty ones (one fault each), reads each with the library
(DMGS1DigitalLinkToElementStrings, through ctypes) and with digital-link.js (oracle.js under
node), and compares the verdicts; for URIs both accept, the elements each reads; and for the
element strings of every valid URI, the URI the library writes must read back the same in
the toolkit. With --encoder, every URI the library accepts is also encoded by the re-entrant
encoder (DM_FLAG_GS1) and read back by zxing-cpp: ]d1 and exactly the URI.

The toolkit checks the URI grammar and the key's check digit only, so the library refuses more:
each fault kind states whether the two must agree, and a disagreement is accepted only where
its reason is listed in EXPLAINED. Anything else fails the test and is printed.
"""

import argparse
import ctypes
import json
import os
import random
import subprocess
import sys
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))

# The keys whose check digit the toolkit's isCheckDigitValid() knows; for the other keys it
# answers false whatever the digits, so there its grammar alone is its verdict.
TOOLKIT_CHECK_DIGIT_KEYS = {"00", "01", "253", "255", "402", "414", "8003", "8018"}

# Each disagreement must match one of these: (name, who refuses: "L" the library, "T" the
# toolkit, test on (uri, library error, toolkit answer), reason).
EXPLAINED = [
    ("scheme in capitals", "T", lambda u, e, t: not u.startswith("http"),
     "the toolkit requires a lower-case scheme; URI schemes are case-insensitive (RFC 3986) "
     "and the library takes HTTPS:// too"),
    ("newer AIs", "T", lambda u, e, t: any(x in u for x in ("/417/", "/7040/", "/235/")),
     "(417) as a primary key and (7040), (235) as qualifiers are in the syntax dictionary's "
     "dlpkey lists but not in the toolkit's grammar"),
    ("check digit of other keys", "L", lambda u, e, t: "check digit" in e and
     any("/%s/" % k in u for k in ("8017", "8006", "417")),
     "the toolkit checks no check digit for (8017), (8006) or (417); the library does"),
    ("dates", "L", lambda u, e, t: any(w in e for w in ("month", "day ", "year")),
     "the toolkit checks no dates; the library checks every date of the dictionary"),
    ("repeated AI", "L", lambda u, e, t: "appears twice" in e,
     "the toolkit keeps the last of a repeated query parameter; an AI may appear once"),
    ("trailing slash", "L", lambda u, e, t: "the path ends with '/'" in e,
     "the toolkit ignores a '/' at the end of the path; the URI syntax has no empty segment "
     "there and the library refuses it rather than encode a URI that strict readers refuse"),
    ("quote mark", "T", lambda u, e, t: "%22" in u and t["checkDigit"],
     "the toolkit's grammar leaves '\"' (CSET 82, percent-encoded %22) out of data"),
    ("8006 qualifiers", "L", lambda u, e, t: "/8006/" in u and "needs (01)" in e,
     "the dictionary's (22) needs (01), so (8006) with (22) is refused"),
]

def check_digit(digits):
    total = sum(int(c) * (3 if i % 2 == 0 else 1) for i, c in enumerate(reversed(digits)))
    return str((10 - total % 10) % 10)


def with_check(rng, n):
    body = "".join(rng.choice("0123456789") for _ in range(n - 1))
    return body + check_digit(body)


def gcp_start(rng, n):
    # A company prefix start the gcppos checks take: '9' then digits.
    return "95" + "".join(rng.choice("0123456789") for _ in range(n - 2))


CSET82 = "!\"%&'()*+,-./0123456789:;<=>?ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz"
ALNUM = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"


def text(rng, low, high, alphabet=ALNUM):
    return "".join(rng.choice(alphabet) for _ in range(rng.randint(low, high)))


def date(rng):
    return "%02d%02d%02d" % (rng.randint(0, 99), rng.randint(1, 12), rng.randint(1, 28))


def primary_key(rng, key):
    """The key's value and a list of (ai, value) qualifiers in the dictionary's order."""
    if key == "01":
        gtin = with_check(rng, 14)
        if rng.random() < 0.5:
            quals = [(ai, text(rng, 1, 20)) for ai in ("22", "10", "21") if rng.random() < 0.5]
        else:
            quals = [("235", text(rng, 1, 28))] if rng.random() < 0.5 else []
        return gtin, quals
    if key == "00":
        return with_check(rng, 18), []
    if key == "8006":
        total = rng.randint(1, 99)
        quals = [(ai, text(rng, 1, 20)) for ai in ("22", "10", "21") if rng.random() < 0.3]
        return with_check(rng, 14) + "%02d%02d" % (rng.randint(1, total), total), quals
    if key in ("414", "417"):
        gln = "95" + with_check(rng, 11)
        gln = gln[:12] + check_digit(gln[:12])
        quals = []
        r = rng.random()
        if key == "414" and r < 0.3:
            quals = [("254", text(rng, 1, 20))]
        elif r < 0.6:
            quals = [("7040", rng.choice("0123456789") + text(rng, 3, 3))]
        return gln, quals
    if key == "8004":
        quals = [("7040", "1" + text(rng, 3, 3))] if rng.random() < 0.5 else []
        return gcp_start(rng, 7) + text(rng, 1, 20), quals
    if key == "8003":
        grai = "0" + "95" + "".join(rng.choice("0123456789") for _ in range(10))
        grai += check_digit(grai[1:])
        return grai + (text(rng, 1, 16) if rng.random() < 0.5 else ""), []
    if key == "8010":
        quals = [("8011", str(rng.randint(1, 10**12 - 1)))] if rng.random() < 0.5 else []
        return gcp_start(rng, 7) + text(rng, 1, 20, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ#-/"), quals
    if key in ("8017", "8018"):
        body = "95" + "".join(rng.choice("0123456789") for _ in range(15))
        quals = [("8019", str(rng.randint(1, 10**10 - 1)))] if rng.random() < 0.5 else []
        return body + check_digit(body), quals
    if key == "253":
        body = "95" + "".join(rng.choice("0123456789") for _ in range(10))
        return body + check_digit(body) + (text(rng, 1, 17) if rng.random() < 0.5 else ""), []
    if key == "255":
        body = "95" + "".join(rng.choice("0123456789") for _ in range(10))
        return body + check_digit(body) + (str(rng.randint(0, 10**12 - 1)) if rng.random() < 0.5
                                           else ""), []
    if key == "401":
        return gcp_start(rng, 7) + text(rng, 1, 20), []
    if key == "402":
        body = "95" + "".join(rng.choice("0123456789") for _ in range(14))
        return body + check_digit(body), []
    raise ValueError(key)


def attributes(rng, key):
    """Data attributes that go with the key."""
    out = []
    if key == "01":
        for ai in ("11", "13", "15", "17"):
            if rng.random() < 0.25:
                out.append((ai, date(rng)))
        if rng.random() < 0.3:
            out.append(("310" + str(rng.randint(0, 5)), "%06d" % rng.randint(0, 999999)))
        if rng.random() < 0.2:
            out.append(("30", str(rng.randint(1, 99999999))))
        if not any(ai == "10" for ai, _ in out) and rng.random() < 0.1:
            pass
    if key == "00" and rng.random() < 0.5:
        out.append(("400", text(rng, 1, 30, CSET82)))
    rng.shuffle(out)
    return out


def encode(value):
    return urllib.parse.quote(value, safe="")


STEMS = ["https://id.gs1.org", "https://id.gs1.org", "http://example.com",
         "https://example.com/a/b", "https://example.org:8443/dl", "https://brand.example/12/x",
         "https://Example.com/products/en", "HTTPS://Example.org/dl"]
KEYS = ["01", "01", "01", "00", "414", "417", "8004", "8003", "8006", "8010", "8017", "8018",
        "253", "255", "401", "402"]


def build(stem, key, value, quals, attrs, extra=""):
    uri = stem + "/" + key + "/" + encode(value)
    for ai, v in quals:
        uri += "/" + ai + "/" + encode(v)
    query = ["%s=%s" % (ai, encode(v)) for ai, v in attrs]
    if extra:
        query.append(extra)
    if query:
        uri += "?" + "&".join(query)
    return uri


def generate(rng, count):
    """(kind, uri, elements or None) with elements the expected (ai, value) list."""
    cases = []
    for i in range(count):
        key = rng.choice(KEYS)
        value, quals = primary_key(rng, key)
        attrs = attributes(rng, key)
        stem = rng.choice(STEMS)
        elements = [(key, value)] + quals + attrs
        kind = rng.choice(["valid"] * 6 + ["swapped", "bad_check", "bad_date", "unknown_ai",
                                           "qualifier_in_query", "bad_percent", "non_gs1",
                                           "bad_length", "no_key", "attribute_in_path",
                                           "trailing_slash", "short_gtin"])
        if kind == "swapped" and len(quals) >= 2:
            quals = [quals[1], quals[0]] + quals[2:]
            cases.append((kind, build(stem, key, value, quals, attrs), None))
        elif kind == "bad_check":
            digits = value if key != "8003" else value[1:14]
            last = value if key in ("00", "01", "414", "417", "402", "8017", "8018") else None
            # (8006): the GTIN's check digit, before the piece and total.
            if key == "8006":
                bad = value[:13] + str((int(value[13]) + 1) % 10) + value[14:]
                cases.append((kind, build(stem, key, bad, quals, attrs), None))
                continue
            if last is None:
                continue
            bad = value[:-1] + str((int(value[-1]) + 1) % 10)
            cases.append((kind, build(stem, key, bad, quals, attrs), None))
        elif kind == "bad_date" and key == "01":
            cases.append((kind, build(stem, key, value, quals, attrs + [("17", "271332")]), None))
        elif kind == "unknown_ai":
            cases.append((kind, build(stem, key, value, quals, attrs, "89=X1"), None))
        elif kind == "qualifier_in_query" and key == "01":
            cases.append((kind, build(stem, key, value, [], attrs + [("21", "S1")]), None))
        elif kind == "bad_percent":
            cases.append((kind, build(stem, key, value, quals, attrs, "") .replace(
                "/" + key + "/", "/" + key + "/%G1", 1), None))
        elif kind == "non_gs1":
            cases.append((kind, build(stem, key, value, quals, attrs, "linkType=gs1:pip"),
                          elements))
        elif kind == "bad_length" and key == "01":
            cases.append((kind, build(stem, key, value, [("10", "A" * 21)], attrs), None))
        elif kind == "no_key":
            cases.append((kind, stem + "/10/" + text(rng, 1, 10), None))
        elif kind == "attribute_in_path" and key == "01":
            cases.append((kind, build(stem, key, value, quals + [("17", date(rng))], []), None))
        elif kind == "trailing_slash":
            cases.append((kind, build(stem, key, value, quals, []) + "/", None))
        elif kind == "short_gtin" and key == "01":
            short = value[1:]
            elements = [("01", value)] + quals + attrs
            if value[0] == "0":
                cases.append((kind, build(stem, key, short, quals, attrs), elements))
        else:
            cases.append(("valid", build(stem, key, value, quals, attrs), elements))
    return cases


def library_functions(path):
    lib = ctypes.CDLL(path)
    f = lib.DMGS1DigitalLinkToElementStrings
    f.argtypes = [ctypes.c_char_p, ctypes.c_int32, ctypes.c_char_p, ctypes.c_int32,
                  ctypes.c_char_p, ctypes.c_int32]
    f.restype = ctypes.c_int32
    g = lib.DMGS1ElementStringsToDigitalLink
    g.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int32, ctypes.c_char_p,
                  ctypes.c_int32, ctypes.c_char_p, ctypes.c_int32]
    g.restype = ctypes.c_int32

    def to_elements(uri):
        out = ctypes.create_string_buffer(4096)
        error = ctypes.create_string_buffer(400)
        n = f(uri.encode(), 0, out, 4096, error, 400)
        return n, out.value.decode(), error.value.decode()

    def to_uri(element_strings, stem):
        out = ctypes.create_string_buffer(4096)
        error = ctypes.create_string_buffer(400)
        n = g(element_strings.encode(), stem.encode(), 0, out, 4096, error, 400)
        return n, out.value.decode(), error.value.decode()

    return to_elements, to_uri


def symbol_reader(path):
    """Encodes with DM_FLAG_GS1 and reads the symbol back with zxing-cpp: (identifier, text)."""
    import numpy
    import zxingcpp
    lib = ctypes.CDLL(path)
    lib.DMEncoderStateSize.restype = ctypes.c_size_t
    lib.DMEncoderInit.argtypes = [ctypes.c_void_p, ctypes.c_size_t]
    lib.DMEncoderEncode.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t,
                                    ctypes.c_void_p]
    lib.DMEncoderErrorMessage.restype = ctypes.c_char_p
    lib.DMEncoderErrorMessage.argtypes = [ctypes.c_void_p]
    lib.DMEncoderGetModules.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
    for name in ("DMEncoderWidth", "DMEncoderHeight"):
        getattr(lib, name).argtypes = [ctypes.c_void_p]
    state = ctypes.create_string_buffer(lib.DMEncoderStateSize())
    assert lib.DMEncoderInit(state, len(state)) == 0
    # DMEncoderOptions: structSize, encodation, size, shape, flags, gs1Options, reserved[10].
    options = (ctypes.c_int32 * 16)(64, 0, 0, 0, 4, 0)

    def read(uri):
        data = uri.encode()
        if lib.DMEncoderEncode(state, data, len(data), options) != 0:
            return None, lib.DMEncoderErrorMessage(state).decode()
        width, height = lib.DMEncoderWidth(state), lib.DMEncoderHeight(state)
        modules = ctypes.create_string_buffer(width * height)
        lib.DMEncoderGetModules(state, modules, len(modules))
        grid = numpy.frombuffer(modules.raw, dtype=numpy.uint8).reshape(height, width)
        scale, quiet = 4, 4
        image = numpy.full(((height + 2 * quiet) * scale, (width + 2 * quiet) * scale), 255,
                           dtype=numpy.uint8)
        image[quiet * scale:(quiet + height) * scale, quiet * scale:(quiet + width) * scale] = \
            numpy.where(numpy.kron(grid, numpy.ones((scale, scale), dtype=numpy.uint8)), 0, 255)
        result = zxingcpp.read_barcode(image, formats=zxingcpp.BarcodeFormat.DataMatrix)
        if result is None:
            return None, "no symbol found"
        return result.symbology_identifier, result.text

    return read


def bracket(elements):
    return "".join("(%s)%s" % (ai, v.replace("(", "\\(")) for ai, v in elements)


def oracle_elements(answer):
    """The toolkit's reading as a set of (ai, decoded value), non-GS1 parameters left out."""
    out = set()
    for group in ("identifier", "keyQualifiers", "attributes"):
        for ai, v in answer.get(group, {}).items():
            if ai.isdigit():
                out.add((ai, urllib.parse.unquote(v)))
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--library", required=True)
    parser.add_argument("--node", default="node")
    parser.add_argument("--encoder", help="libdmfont-encoder, for the zxing-cpp read-back")
    parser.add_argument("--count", type=int, default=400)
    parser.add_argument("--seed", type=int, default=20261225)
    args = parser.parse_args()
    to_elements, to_uri = library_functions(args.library)
    read_symbol = symbol_reader(args.encoder) if args.encoder else None
    symbols = 0
    rng = random.Random(args.seed)
    cases = generate(rng, args.count)

    oracle = subprocess.Popen([args.node, os.path.join(HERE, "digital_link", "oracle.js")],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def ask(uri):
        oracle.stdin.write(json.dumps({"uri": uri}) + "\n")
        oracle.stdin.flush()
        return json.loads(oracle.stdout.readline())

    failures = []
    explained = {}
    agreed = 0
    both_valid = 0
    for kind, uri, elements in cases:
        n, ours, error = to_elements(uri)
        if n >= 0 and read_symbol is not None:
            identifier, text = read_symbol(uri)
            symbols += 1
            if identifier != "]d1" or text != uri:
                failures.append("symbol: %s read as %s %s" % (uri, identifier, text))
        theirs = ask(uri)
        key = next(iter(theirs.get("identifier", {}) or {"": ""}))
        their_valid = theirs["grammar"] and (theirs["checkDigit"] or
                                             key not in TOOLKIT_CHECK_DIGIT_KEYS)
        if (n >= 0) != their_valid:
            who = "L" if n < 0 else "T"
            reason = next((r for r in EXPLAINED if r[1] == who and r[2](uri, error, theirs)),
                          None)
            if reason is not None:
                explained.setdefault(reason[0], (reason[3], []))[1].append((uri, error))
                continue
            failures.append("verdict: %s %s: library %s, toolkit %s" % (
                kind, uri, error or "valid", json.dumps(theirs)))
            continue
        agreed += 1
        if n < 0:
            continue
        both_valid += 1
        if elements is not None and ours != bracket(elements):
            failures.append("elements: %s %s: library %s, expected %s" % (
                kind, uri, ours, bracket(elements)))
        if elements is not None and oracle_elements(theirs) != set(elements):
            failures.append("toolkit elements: %s %s: %s" % (kind, uri, json.dumps(theirs)))
        # The library's own URI for the element strings reads the same in the toolkit.
        m, written, error = to_uri(ours, "https://id.gs1.org")
        if m < 0:
            failures.append("to URI: %s %s: %s" % (kind, ours, error))
            continue
        back = ask(written)
        if not back["grammar"] or (elements is not None and oracle_elements(back) != set(elements)):
            failures.append("written URI: %s %s: toolkit %s" % (kind, written, json.dumps(back)))
        n2, again, error = to_elements(written)
        if again != ours:
            failures.append("round trip: %s -> %s -> %s" % (ours, written, again or error))
    oracle.stdin.close()
    oracle.wait()

    print("%d URIs, %d verdicts agree (%d valid for both, %d refused by both), %d differ" % (
        len(cases), agreed, both_valid, agreed - both_valid, len(cases) - agreed))
    if read_symbol is not None:
        print("%d symbols read back by zxing-cpp" % symbols)
    for name, (reason, items) in sorted(explained.items()):
        print("explained (%s, %d): %s" % (name, len(items), reason))
        for uri, error in items[:2]:
            print("    %s -> %s" % (uri, error))
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
