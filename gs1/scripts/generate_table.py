#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Generates the converter's compact AI table from the GS1 syntax dictionary.

Usage: generate_table.py DICTIONARY ISO_CODES_JSON_DIR OUTPUT

DICTIONARY is the GS1 Barcode Syntax Dictionary (gs1-syntax-dictionary.txt), the JSON
directory is that of Debian's iso-codes package (iso_3166-1.json, iso_4217.json). The output
is a C++ header of constant tables: one row per AI or AI range with its flags, its components
(character set, length, checks), its association rules and its Digital Link role (primary
key with its qualifier sequences, or data attribute), and the sorted country and currency
code lists. Only the standard library is used.
"""

import json
import os
import re
import shutil
import subprocess
import sys

# The checks the converter knows, in the order of its Linter enumeration. A name of the
# dictionary that is missing here stops the generator, so a newer dictionary cannot bring
# a check that would be passed silently.
LINTERS = [
    "csum", "csumalpha", "gcppos1", "gcppos2", "key", "hasnondigit",
    "yymmd0", "yymmdd", "yyyymmd0", "yyyymmdd", "yymmddhh", "hhmm", "hhmi", "hh", "mi", "ss",
    "mmoptss", "iso3166", "iso3166999", "iso3166alpha2", "iso3166list", "iso4217", "iso5218",
    "pcenc", "hyphen", "zero", "nonzero", "nozeroprefix", "yesno", "winding", "pieceoftotal",
    "iban", "latitude", "longitude", "mediatype", "importeridx", "posinseqslash",
    # Known by name, not checked: the data get the length and character set checks only,
    # and the converter says so.
    "couponcode", "couponposoffer", "packagetype",
]
UNCHECKED = {"couponcode", "couponposoffer", "packagetype"}
MAX_LINTERS = 3

COMPONENT = re.compile(r"^(\[)?([NXYZ])(\d+|\.\.\d+)(\])?((?:,[a-z0-9]+)*)$")


def parse_component(token, where):
    # "[N3],iso3166" has the bracket before the checks; normalise to "[N3,iso3166]".
    m = re.match(r"^\[([^\]]+)\](.*)$", token)
    optional = False
    if m:
        optional = True
        token = m.group(1) + m.group(2)
    m = COMPONENT.match(token)
    if not m:
        raise SystemExit(f"{where}: cannot read component '{token}'")
    cset, length, checks = m.group(2), m.group(3), m.group(5)
    if length.startswith(".."):
        low, high = 1, int(length[2:])
    else:
        low = high = int(length)
    linters = [c for c in checks.split(",") if c]
    for name in linters:
        if name not in LINTERS:
            raise SystemExit(f"{where}: unknown check '{name}': teach the converter first")
    if len(linters) > MAX_LINTERS:
        raise SystemExit(f"{where}: more than {MAX_LINTERS} checks on one component")
    return {"cset": cset, "min": low, "max": high, "optional": optional, "linters": linters}


def parse_dictionary(path):
    entries = []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            where = f"{os.path.basename(path)}:{number}"
            tokens = line.split()
            ai = tokens.pop(0)
            first, _, last = ai.partition("-")
            last = last or first
            if not (first.isdigit() and last.isdigit() and len(first) == len(last)):
                raise SystemExit(f"{where}: bad AI '{ai}'")
            flags = ""
            if tokens and not re.match(r"^[\[NXYZ]", tokens[0]):
                flags = tokens.pop(0)
            components, req, ex, dlpkey = [], [], [], None
            for token in tokens:
                if re.match(r"^[\[NXYZ]", token) and "=" not in token:
                    if req or ex:
                        raise SystemExit(f"{where}: component after the attributes")
                    components.append(parse_component(token, where))
                elif token.startswith("req="):
                    req.append(token[4:])
                elif token.startswith("ex="):
                    ex.append(token[3:])
                elif token == "dlpkey" or token.startswith("dlpkey="):
                    # A Digital Link primary key; "=22,10,21|235": its qualifier sequences.
                    if dlpkey is not None or not re.match(r"^dlpkey(=\d+(,\d+)*(\|\d+(,\d+)*)*)?$",
                                                          token):
                        raise SystemExit(f"{where}: cannot read '{token}'")
                    dlpkey = token[7:]
                else:
                    raise SystemExit(f"{where}: unknown attribute '{token}'")
            if not components:
                raise SystemExit(f"{where}: no components")
            entries.append({"first": int(first), "last": int(last), "digits": len(first),
                            "fixed": "*" in flags, "components": components,
                            "req": req, "ex": ex, "dlpkey": dlpkey,
                            "attribute": "?" in flags})
    entries.sort(key=lambda e: (e["digits"], e["first"]))
    return entries


def iso_codes(directory):
    with open(os.path.join(directory, "iso_3166-1.json"), encoding="utf-8") as f:
        countries = json.load(f)["3166-1"]
    with open(os.path.join(directory, "iso_4217.json"), encoding="utf-8") as f:
        currencies = json.load(f)["4217"]
    numeric = sorted({int(c["numeric"]) for c in countries})
    alpha2 = sorted({c["alpha_2"] for c in countries})
    currency = sorted({int(c["numeric"]) for c in currencies if "numeric" in c})
    return numeric, alpha2, currency


def rows(values, per_line, width=2):
    out = []
    for i in range(0, len(values), per_line):
        out.append(" " * width + " ".join(values[i:i + per_line]))
    return "\n".join(out)


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    entries = parse_dictionary(sys.argv[1])
    numeric, alpha2, currency = iso_codes(sys.argv[2])

    components, component_index = [], {}
    attributes = [""]
    attribute_index = {"": 0}
    qualifiers = [""]
    qualifier_index = {"": 0}
    lines = []
    for e in entries:
        dl = e["dlpkey"] or ""
        if dl not in qualifier_index:
            qualifier_index[dl] = sum(len(q) + 1 for q in qualifiers)
            qualifiers.append(dl)
        key = tuple((c["cset"], c["min"], c["max"], c["optional"], tuple(c["linters"]))
                    for c in e["components"])
        if key not in component_index:
            component_index[key] = len(components)
            components.extend(e["components"])
        rules = " ".join(["r" + r for r in e["req"]] + ["x" + x for x in e["ex"]])
        if rules not in attribute_index:
            attribute_index[rules] = sum(len(a) + 1 for a in attributes)
            attributes.append(rules)
        link = (1 if e["dlpkey"] is not None else 0) | (2 if e["attribute"] else 0)
        lines.append("  {%d, %d, %d, %d, %d, %d, %d, %d, %d}," % (
            e["first"], e["last"], e["digits"], 1 if e["fixed"] else 0,
            component_index[key], len(e["components"]), attribute_index[rules], link,
            qualifier_index[dl]))
    if (len(components) > 255 or sum(len(a) + 1 for a in attributes) > 65535 or
            sum(len(q) + 1 for q in qualifiers) > 255):
        raise SystemExit("the table outgrew its index types")

    comp_lines = []
    for c in components:
        linters = ["k" + "".join(p.capitalize() for p in re.findall(r"[a-z]+|\d+", n))
                   for n in c["linters"]]
        linters += ["kNone"] * (MAX_LINTERS - len(linters))
        comp_lines.append("  {'%s', %d, %d, %d, {Linter::%s}}," % (
            c["cset"], c["min"], c["max"], 1 if c["optional"] else 0,
            ", Linter::".join(linters)))
    enum_names = ["k" + "".join(p.capitalize() for p in re.findall(r"[a-z]+|\d+", n))
                  for n in LINTERS]
    attr_text = "".join(a.replace("\\", "\\\\") + "\\0" for a in attributes)

    out = f"""// SPDX-License-Identifier: MIT
// Generated by gs1/scripts/generate_table.py from the GS1 Barcode Syntax Dictionary
// (Apache-2.0, GS1 AISBL; see NOTICE) and Debian's iso-codes lists. Do not edit.
#ifndef DMFONT_GS1_AI_TABLE_H
#define DMFONT_GS1_AI_TABLE_H

#include <cstdint>

namespace dmgs1 {{

enum class Linter : uint8_t {{
  kNone,
{rows([n + "," for n in enum_names], 6)}
}};

// Checks known by name whose content the converter does not test.
constexpr bool IsUncheckedLinter(Linter l) {{
  return {" || ".join("l == Linter::" + enum_names[LINTERS.index(n)] for n in sorted(UNCHECKED))};
}}

constexpr const char* kLinterNames[] = {{
  "",
{rows(['"' + n + '",' for n in LINTERS], 6)}
}};

struct Component {{
  char cset;        // 'N' digits, 'X' CSET 82, 'Y' CSET 39, 'Z' CSET 64
  uint8_t minLength;
  uint8_t maxLength;
  uint8_t optional;  // may be left out when the data end before it
  Linter linters[{MAX_LINTERS}];
}};

struct AiEntry {{
  uint16_t first;  // the AI range first..last, `digits` digits long
  uint16_t last;
  uint8_t digits;
  uint8_t predefinedLength;  // needs no separator behind it
  uint8_t componentStart;    // into kComponents
  uint8_t componentCount;
  uint16_t rules;  // into kRules: "r<req list> x<ex list> ...", "" for none
  uint8_t link;        // kDigitalLinkKey | kDigitalLinkAttribute
  uint8_t qualifiers;  // into kQualifiers: a primary key's "22,10,21|235", "" for none
}};

constexpr uint8_t kDigitalLinkKey = 1;        // a Digital Link primary key (dlpkey)
constexpr uint8_t kDigitalLinkAttribute = 2;  // allowed as a data attribute ('?' flag)

constexpr Component kComponents[] = {{
{chr(10).join(comp_lines)}
}};

// Sorted by digits, then by first AI.
constexpr AiEntry kAiTable[] = {{
{chr(10).join(lines)}
}};
constexpr int kAiTableSize = static_cast<int>(sizeof kAiTable / sizeof kAiTable[0]);

constexpr char kRules[] = "{attr_text}";

// The key qualifier sequences of the primary keys, '|' between alternatives.
constexpr char kQualifiers[] = {" ".join(chr(34) + q + chr(92) + "0" + chr(34) for q in qualifiers)};

// ISO 3166-1 numeric codes, sorted.
constexpr uint16_t kIso3166Numeric[] = {{
{rows([str(v) + "," for v in numeric], 16)}
}};

// ISO 3166-1 alpha-2 codes, sorted.
constexpr char kIso3166Alpha2[][3] = {{
{rows(['"' + v + '",' for v in alpha2], 16)}
}};

// ISO 4217 numeric currency codes, sorted.
constexpr uint16_t kIso4217Numeric[] = {{
{rows([str(v) + "," for v in currency], 16)}
}};

}}  // namespace dmgs1

#endif  // DMFONT_GS1_AI_TABLE_H
"""
    with open(sys.argv[3], "w", encoding="utf-8") as f:
        f.write(out)
    # The project's clang-format style, so the committed table passes the format check.
    if shutil.which("clang-format"):
        style = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                             ".clang-format")
        subprocess.run(["clang-format", "-i", "--style=file:" + os.path.normpath(style),
                        sys.argv[3]], check=True)


if __name__ == "__main__":
    main()
