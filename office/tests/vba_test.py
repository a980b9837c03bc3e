#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The VBA module office/vba/dmfont.bas against the library's interface.

Office cannot run here, so the module is held to what it calls:
- its Declare statements name exactly the exports of dmfont.def, in the DLL it names, with
  the argument and result types of dmfont.h in VBA terms (int16_t Integer, int32_t Long,
  a NUL-terminated string ByVal String), every argument ByVal;
- the VBA7 branch declares PtrSafe, the branch for older Office the same without it;
- 32-bit x86 exports are __stdcall in dmfont.h, the only convention Declare calls;
- the file imports: ASCII, CR LF line ends, Attribute VB_Name first;
- docs/hosts.md shows exactly this text.
"""

import argparse
import re
import sys

import office_test_support as support

VBA_TYPE = {"int16_t": "Integer", "int32_t": "Long", "const char *": "String"}


def header_prototypes(text):
    """name -> (result type, [(argument name, C type)]) of the DMFONT_API functions."""
    prototypes = {}
    for result, name, args in re.findall(r"DMFONT_API\((\w+)\)\s+(\w+)\(([^)]*)\);", text):
        params = []
        for arg in args.split(","):
            arg = " ".join(arg.split())
            if arg in ("void", ""):
                continue
            m = re.fullmatch(r"(const char \*|\w+)\s*(\w+)", arg.replace("* ", "*").replace("char*", "char *"))
            params.append((m.group(2), m.group(1)))
        prototypes[name] = (result, params)
    return prototypes


def def_exports(text):
    library = re.search(r"^LIBRARY\s+(\S+)", text, re.M).group(1)
    exports = re.findall(r"^\s+(\w+)\s+@\d+", text, re.M)
    return library, exports


def declarations(logical_lines):
    """The Declare statements of the #If VBA7 branch and of the #Else branch."""
    branches = {"vba7": [], "older": []}
    branch = None
    pattern = re.compile(r'Private Declare (PtrSafe )?Function (\w+) Lib "([^"]+)" \(([^)]*)\) As (\w+)$')
    for line in logical_lines:
        if line == "#If VBA7 Then":
            branch = "vba7"
        elif line == "#Else":
            branch = "older"
        elif line == "#End If":
            branch = None
        elif "Declare" in line:
            m = pattern.match(line)
            if not m or branch is None:
                raise ValueError("a Declare outside the #If VBA7 branches, or not understood: " + line)
            params = []
            for arg in filter(None, (a.strip() for a in m.group(4).split(","))):
                pm = re.fullmatch(r"(ByVal|ByRef)? ?(\w+) As (\w+)", arg)
                params.append((pm.group(1), pm.group(2), pm.group(3)))
            branches[branch].append({"ptrsafe": bool(m.group(1)), "name": m.group(2), "lib": m.group(3),
                                     "params": params, "result": m.group(5)})
    return branches


def main():
    parser = argparse.ArgumentParser()
    for name in ("--bas", "--header", "--def", "--hosts"):
        parser.add_argument(name, required=True)
    args = parser.parse_args()
    checks = support.Checks()

    raw = open(args.bas, "rb").read()
    checks.check(all(b < 128 for b in raw), "the module is ASCII")
    checks.check(raw.count(b"\n") == raw.count(b"\r\n") and raw.endswith(b"\r\n"),
                 "every line ends in CR LF (the VBA editor's import needs them)")
    text = raw.decode("ascii", "replace").replace("\r\n", "\n")
    checks.check(text.startswith('Attribute VB_Name = "DmFont"\n'), "Attribute VB_Name comes first")
    logical = re.sub(r" _\n\s*", " ", text).split("\n")

    prototypes = header_prototypes(open(args.header).read())
    library, exports = def_exports(open(getattr(args, "def")).read())
    checks.check(set(prototypes) == set(exports), "dmfont.h declares the exports of dmfont.def")
    header = open(args.header).read()
    checks.check(re.search(r"_M_IX86.*\n.*define DMFONT_CALL __stdcall", header) is not None,
                 "dmfont.h: __stdcall on 32-bit x86, as Declare calls")

    branches = declarations(logical)
    for branch, declared in branches.items():
        names = [d["name"] for d in declared]
        checks.check(sorted(names) == sorted(exports), "%s branch declares exactly %s" % (branch, exports))
        for d in declared:
            if d["name"] not in prototypes:
                continue
            result, params = prototypes[d["name"]]
            want = [("ByVal", VBA_TYPE[ctype]) for _, ctype in params]
            got = [(by, vba_type) for by, _, vba_type in d["params"]]
            checks.check(d["lib"].lower() == library.lower() and got == want and d["result"] == VBA_TYPE[result],
                         "%s %s: Lib \"%s\", (%s) As %s" % (branch, d["name"], d["lib"],
                                                          ", ".join("%s %s" % g for g in got), d["result"]))
            checks.check(d["ptrsafe"] == (branch == "vba7"), "%s %s: PtrSafe %s" % (
                branch, d["name"], "declared" if d["ptrsafe"] else "absent"))
    strip = [dict(d, ptrsafe=None) for d in branches["vba7"]]
    checks.check(strip == [dict(d, ptrsafe=None) for d in branches["older"]],
                 "both branches are the same declarations apart from PtrSafe")
    for public in ("Public Function DataMatrixGrid(", "Public Sub FormatDataMatrixCells(",
                   "Public Sub FormatDataMatrixParagraphs("):
        checks.check(any(line.startswith(public) for line in logical), "the module has %s...)" % public)
    # The grid is asked for within the grid only, and the tilde flag goes over as -1 or 0.
    checks.check("CInt(tilde)" in text and "For r = 0 To rows - 1" in text and "For c = 0 To cols - 1" in text,
                 "DataMatrixGrid reads rows x cols characters and passes the Boolean as -1/0")

    hosts = open(args.hosts).read()
    blocks = re.findall(r"```vb\n(.*?)```", hosts, re.S)
    checks.check(text in blocks, "docs/hosts.md shows the module exactly")
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
