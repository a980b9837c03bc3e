#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""What dmfont.oxt carries and which library its component loads where.

- the manifest names the type library, the Python component and the configuration, and
  each is in the archive; description.xml's platforms are the ones there are libraries for;
- lib/linux-x86_64 holds x86-64 ELF libraries, lib/windows-x86 and lib/windows-x86_64 PE
  DLLs of the matching machine, each exporting the functions the component calls;
- the component picks the folder of the running office (Windows by the office's bitness)
  and, loaded outside the office with the extension's Linux library, gives the worked
  example's grid and the add-in names Calc asks for.

  extension_test.py DMFONT.OXT COMPONENT.PY
"""

import importlib.util
import re
import struct
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET
from pathlib import Path

import office_test_support as support

MANIFEST = "{http://openoffice.org/2001/manifest}"
DESCRIPTION = "{http://openoffice.org/extensions/description/2006}"
ENCODER_EXPORTS = ["DMEncoderInit", "DMEncoderEncode", "DMEncoderGetGrid", "DMEncoderErrorMessage",
                   "DMEncoderSizeCount", "DMEncoderFindSize", "DMEncoderFindEncodation",
                   "DMEncoderEncodationName"]
LIBRARIES = {  # file name in the folder -> exports the component calls (through the binding)
    "libdmfont-encoder.so.1": ENCODER_EXPORTS,
    "dmfont-encoder.dll": ENCODER_EXPORTS,
    "libdmfont-gs1.so.1": ["DMGS1ToMessage", "DMGS1CheckDigitalLink"],
    "dmfont-gs1.dll": ["DMGS1ToMessage", "DMGS1CheckDigitalLink"],
}
PE_MACHINE = {"windows-x86": 0x14C, "windows-x86_64": 0x8664}
FOLDER_PLATFORM = {"linux-x86_64": "linux_x86_64", "windows-x86": "windows_x86",
                   "windows-x86_64": "windows_x86_64"}


def pe_exports(data):
    """(machine, exported names) of a PE image."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE image")
    machine, sections, _, _, _, optional_size = struct.unpack_from("<HHIIIH", data, pe + 4)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    export_rva = struct.unpack_from("<I", data, directories)[0]
    table = optional + optional_size
    spans = [struct.unpack_from("<IIII", data, table + 40 * i + 8) for i in range(sections)]

    def offset(rva):
        for virtual_size, virtual_address, raw_size, raw_pointer in spans:
            if virtual_address <= rva < virtual_address + max(virtual_size, raw_size):
                return rva - virtual_address + raw_pointer
        raise ValueError("address outside the sections")

    if export_rva == 0:
        return machine, []
    directory = offset(export_rva)
    count = struct.unpack_from("<I", data, directory + 24)[0]  # NumberOfNames
    names_rva = struct.unpack_from("<I", data, directory + 32)[0]  # AddressOfNames
    names = []
    for i in range(count):
        name_at = offset(struct.unpack_from("<I", data, offset(names_rva) + 4 * i)[0])
        names.append(data[name_at:data.index(b"\0", name_at)].decode("ascii"))
    return machine, names


def elf_symbols_ok(data, wanted):
    """An x86-64 ELF shared object whose dynamic symbol names include every wanted name."""
    return data[:4] == b"\x7fELF" and data[4] == 2 and struct.unpack_from("<H", data, 18)[0] == 62 and all(
        (b"\0" + name.encode() + b"\0") in data for name in wanted)


def elf_run_paths(data):
    """The DT_RPATH and DT_RUNPATH strings of an ELF shared object (readelf -d)."""
    with tempfile.NamedTemporaryFile(suffix=".so") as f:
        f.write(data)
        f.flush()
        out = subprocess.run(["readelf", "-d", f.name], capture_output=True, text=True, check=True).stdout
    return re.findall(r"\((?:RPATH|RUNPATH)\)\s+Library r(?:un)?path: \[(.*?)\]", out)


def load_component(path):
    spec = importlib.util.spec_from_file_location("dmfont_calc", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def main():
    oxt, component = Path(sys.argv[1]), Path(sys.argv[2])
    checks = support.Checks()
    archive = zipfile.ZipFile(oxt)
    names = set(archive.namelist())
    manifest = ET.fromstring(archive.read("META-INF/manifest.xml"))
    entries = {e.get(MANIFEST + "full-path"): e.get(MANIFEST + "media-type") for e in manifest}
    checks.check(entries.get("dmfont.rdb") == "application/vnd.sun.star.uno-typelibrary;type=RDB"
                 and entries.get("dmfont_calc.py") == "application/vnd.sun.star.uno-component;type=Python"
                 and entries.get("Addins.xcu") == "application/vnd.sun.star.configuration-data",
                 "the manifest names the type library, the component and the add-in configuration")
    checks.check(all(path in names for path in entries), "every manifest entry is in the archive")
    binding = Path(__file__).resolve().parents[2] / "python" / "dmfont" / "ctypes_binding.py"
    checks.check(archive.read("ctypes_binding.py") == binding.read_bytes(),
                 "the component's ctypes binding is the Python package's own module")
    description = ET.fromstring(archive.read("description.xml"))
    platforms = set(description.find(DESCRIPTION + "platform").get("value").split(","))
    folders = {n.split("/")[1] for n in names if n.startswith("lib/") and n.count("/") == 2 and not n.endswith("/")}
    checks.check(platforms == {FOLDER_PLATFORM[f] for f in folders},
                 "description.xml's platforms %s are those with libraries %s" % (sorted(platforms), sorted(folders)))
    checks.check("linux-x86_64" in folders, "the Linux x86-64 libraries are there")
    if {"windows-x86", "windows-x86_64"} - folders:
        print("note: no Windows DLLs in this build (MinGW-w64 missing)")

    for folder in sorted(folders):
        for name, wanted in LIBRARIES.items():
            is_windows = folder.startswith("windows")
            if name.endswith(".dll") != is_windows:
                continue
            path = "lib/%s/%s" % (folder, name)
            if not checks.check(path in names, "%s is in the archive" % path):
                continue
            data = archive.read(path)
            if is_windows:
                machine, exports = pe_exports(data)
                checks.check(machine == PE_MACHINE[folder] and set(wanted) <= set(exports),
                             "%s: PE machine 0x%x, exports %s" % (path, machine, exports))
            else:
                checks.check(elf_symbols_ok(data, wanted), "%s: x86-64 ELF with %s" % (path, wanted))
                run_paths = elf_run_paths(data)
                checks.check(all(p == "$ORIGIN" for p in run_paths),
                             "%s: run path %s (the folder it is in, none of the build machine)" % (path, run_paths))

    module = load_component(component)
    cases = [(("win32", 32, ""), "windows-x86"), (("win32", 64, ""), "windows-x86_64"),
             (("linux", 64, "x86_64"), "linux-x86_64"), (("linux", 64, "aarch64"), None),
             (("linux", 32, "i686"), None), (("darwin", 64, "arm64"), None)]
    for (platform, bits, machine), want in cases:
        got = module.platform_folder(platform, bits, machine)
        checks.check(got == want, "an office on %s %d-bit %s loads from %s" % (platform, bits, machine, got))

    with tempfile.TemporaryDirectory() as unpacked:
        archive.extractall(unpacked)
        libraries = module._Libraries(unpacked)
        grid = libraries.grid(b"123456")
        checks.check(grid == (0, "PHIAMBNHIF\nPLDBCDNEEF\nMEEMMMEMEE"),
                     "the component with the extension's own library: grid of 123456")
        loaded = [path for path in open("/proc/self/maps").read().split() if "dmfont" in path]
        checks.check(loaded and all(path.startswith(str(Path(unpacked).resolve())) or
                                    path.startswith(unpacked) for path in loaded),
                     "the encoder and the GS1 converter come from the extension: %s" % sorted(set(loaded)))
        if "lib/linux-x86_64/libdmfont-gs1.so.1" in names:
            code, answer = libraries.grid(b"(01)09501101530004", flags=4)
            checks.check(code == -6 and "check digit is 4, expected 3" in answer,
                         "the bundled GS1 converter refuses a bad check digit: %r" % answer)
        # Arguments that are no whole numbers: IllegalArgumentException (Err:502) naming them,
        # never another Python error (which Calc would show as a bare #VALUE!).
        addin = module.DataMatrixAddIn(None)
        addin.libraries = libraries
        illegal = module.IllegalArgumentException
        for encodation, size in (("inf", None), ("-inf", None), ("nan", None), (float("inf"), None),
                                 (float("nan"), None), (None, "inf"), (None, "NaN"), (None, float("-inf")),
                                 (None, "1e400"), (2.5, None), (None, "7x7")):
            try:
                addin.datamatrix("A", encodation, size, None)
                outcome = "no error"
            except illegal as error:
                outcome = "IllegalArgumentException: " + error.Message
            except Exception as error:  # noqa: BLE001 (the fault this looks for)
                outcome = "%s: %s" % (type(error).__name__, error)
            name = "encodation" if encodation is not None else "size"
            checks.check(outcome.startswith("IllegalArgumentException: " + name) and "use " in outcome,
                         "DATAMATRIX(\"A\"; %r; %r): %s" % (encodation, size, outcome))
        names_known = libraries.encodation_names()
        checks.check(names_known[:5] == ["auto", "ascii", "c40", "text", "base256"],
                     "the encodation names are asked of the library: %s" % names_known)
    addin = module.DataMatrixAddIn(None)
    checks.check(addin.getProgrammaticFuntionName("DATAMATRIX") == "datamatrix"
                 and addin.getDisplayFunctionName("datamatrixgs1") == "DATAMATRIXGS1"
                 and addin.getDisplayArgumentName("datamatrix", 3) == "tilde"
                 and addin.supportsService("com.sun.star.sheet.AddIn"),
                 "the add-in's own names for Calc")
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
