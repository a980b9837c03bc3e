# SPDX-License-Identifier: MIT
"""Calc add-in of the dmfont extension: DATAMATRIX() and DATAMATRIXGS1().

A Python UNO component. It loads the dmfont library that the extension carries for the
platform LibreOffice runs on (lib/<platform>/) through ctypes and returns the font grid of
a message as one string, its lines separated by line feeds, for a cell in the
"dmfont Data Matrix" font with wrapping on.

Bad arguments raise IllegalArgumentException, which Calc shows as the cell error Err:502;
nothing here can bring LibreOffice down.
"""

import ctypes
import os
import sys
import threading

import uno
import unohelper
from com.sun.star.lang import IllegalArgumentException, Locale, XLocalizable, XServiceInfo, XServiceName
from com.sun.star.sheet import XAddIn

try:
    from org.dmfont.calc import XDataMatrix
except ImportError:
    # unopkg reads the implementation names before the extension's types are registered;
    # in the office that calls the functions the interface is known.
    XDataMatrix = object

SERVICE_NAME = "org.dmfont.calc.DataMatrix"
IMPLEMENTATION_NAME = "org.dmfont.calc.DataMatrixImpl"
ADDIN_SERVICE = "com.sun.star.sheet.AddIn"

# Longest message DMEncode takes (bytes, without the terminating NUL).
MAX_MESSAGE_BYTES = 1999
ENCODATION_NAMES = {"AUTO": 0, "ASCII": 1, "C40": 2, "TEXT": 3, "BASE256": 4}
# DMEncode's size argument 1..30: the 24 squares, then the six rectangles (rows x cols).
SQUARE_SIDES = [10, 12, 14, 16, 18, 20, 22, 24, 26, 32, 36, 40, 44, 48, 52, 64, 72, 80, 88, 96,
                104, 120, 132, 144]
RECTANGLES = [(8, 18), (8, 32), (12, 26), (12, 36), (16, 36), (16, 48)]
SIZE_NAMES = {**{"%dX%d" % (s, s): i + 1 for i, s in enumerate(SQUARE_SIDES)},
              **{"%dX%d" % rc: i + 25 for i, rc in enumerate(RECTANGLES)}}

# The function texts the Extension Manager's configuration (Addins.xcu) also carries; these
# answer hosts that ask the add-in itself.
FUNCTIONS = {
    "datamatrix": ("DATAMATRIX", "Data Matrix symbol of a text, as lines for the dmfont Data Matrix font",
                   [("text", "The message"),
                    ("encodation", "0 automatic, 1 ASCII, 2 C40, 3 Text, 4 Base256 (optional)"),
                    ("size", "0 automatic, 1..30 a symbol size, or rows x columns like \"16x48\" (optional)"),
                    ("tilde", "TRUE turns tilde escapes on: ~1 FNC1, ~dNNN a byte, ~~ a tilde (optional)")]),
    "datamatrixgs1": ("DATAMATRIXGS1", "Data Matrix symbol of a GS1 element string, as lines for the dmfont Data Matrix font",
                      [("elementstring", "GS1 element string, like (01)09501101530003(17)251231")]),
}


def platform_folder(platform=None, bits=None, machine=None):
    """The lib/ sub-folder of the libraries for an office on this platform, or None."""
    platform = sys.platform if platform is None else platform
    bits = 8 * ctypes.sizeof(ctypes.c_void_p) if bits is None else bits
    if platform == "win32":
        # The office's own bitness decides: 32-bit LibreOffice on 64-bit Windows loads x86.
        return "windows-x86_64" if bits == 64 else "windows-x86"
    machine = (os.uname().machine if hasattr(os, "uname") else "") if machine is None else machine
    if platform.startswith("linux") and machine in ("x86_64", "amd64") and bits == 64:
        return "linux-x86_64"
    return None


def _bundled_library(folder, linux_name, windows_name):
    """Path of a library the extension carries for this platform, or None."""
    sub = platform_folder()
    if sub is None:
        return None
    path = os.path.join(folder, "lib", sub, windows_name if sub.startswith("windows") else linux_name)
    return path if os.path.isfile(path) else None


def _load(folder, linux_name, windows_name):
    """Loads the bundled library, else the one installed on the system (other platforms)."""
    path = _bundled_library(folder, linux_name, windows_name) or (
        windows_name if sys.platform == "win32" else linux_name)
    # 32-bit Windows: the exports are __stdcall; WinDLL is CDLL elsewhere on Windows.
    loader = ctypes.WinDLL if sys.platform == "win32" else ctypes.CDLL
    return loader(path)


class _Libraries:
    """The dmfont and GS1 converter libraries, loaded on first use."""

    def __init__(self, folder):
        self.folder = folder
        self.lock = threading.Lock()  # the library keeps one state: calls never overlap
        self._dmfont = None
        self._gs1 = None

    def dmfont(self):
        if self._dmfont is None:
            lib = _load(self.folder, "libdmfont.so.1", "dmfont.dll")
            lib.DMEncode.argtypes = [ctypes.c_char_p, ctypes.c_int16, ctypes.c_int16, ctypes.c_int16]
            lib.DMEncode.restype = ctypes.c_int32
            lib.DMGetRows.argtypes = lib.DMGetCols.argtypes = []
            lib.DMGetRows.restype = lib.DMGetCols.restype = ctypes.c_int32
            lib.DMGetCharAt.argtypes = [ctypes.c_int16, ctypes.c_int16]
            lib.DMGetCharAt.restype = ctypes.c_int16
            self._dmfont = lib
        return self._dmfont

    def gs1(self):
        if self._gs1 is None:
            lib = _load(self.folder, "libdmfont-gs1.so.1", "dmfont-gs1.dll")
            lib.DMGS1ToMessage.argtypes = [ctypes.c_char_p, ctypes.c_int32, ctypes.c_char_p,
                                           ctypes.c_int32, ctypes.c_char_p, ctypes.c_int32]
            lib.DMGS1ToMessage.restype = ctypes.c_int32
            self._gs1 = lib
        return self._gs1

    def grid(self, message, encodation, size, tilde):
        """The font grid of message (bytes) as lines joined by line feeds, or None (no fit)."""
        with self.lock:
            lib = self.dmfont()
            if lib.DMEncode(message, encodation, size, tilde) == 0:
                return None
            rows, cols = lib.DMGetRows(), lib.DMGetCols()
            return "\n".join("".join(chr(lib.DMGetCharAt(r, c)) for c in range(cols))
                             for r in range(rows))

    def gs1_message(self, element_string):
        """The tilde-escaped message of a GS1 element string; ValueError with the reason."""
        with self.lock:
            lib = self.gs1()
            out = ctypes.create_string_buffer(4096)
            error = ctypes.create_string_buffer(256)
            n = lib.DMGS1ToMessage(element_string, 0, out, len(out), error, len(error))
            if n == -1:
                raise ValueError(error.value.decode("latin-1", "replace") or "invalid element string")
            if n < 0:
                raise ValueError("element string too long")
            return out.raw[:n]


def _void(value):
    return value is None


def _integer(value, name, low, high, names=None):
    """A whole number in [low, high], or a name of the table; IllegalArgumentException else."""
    if _void(value):
        return 0
    if isinstance(value, str):
        key = value.strip().upper().replace(" ", "")
        if key == "":
            return 0
        if names and key in names:
            return names[key]
        try:
            value = float(key)
        except ValueError:
            raise _bad("%s: unknown value %r" % (name, value), 1) from None
    if isinstance(value, bool):
        value = int(value)
    if not isinstance(value, (int, float)) or value != int(value) or not low <= value <= high:
        raise _bad("%s must be a whole number from %d to %d" % (name, low, high), 1)
    return int(value)


def _flag(value):
    if _void(value):
        return False
    if isinstance(value, str):
        return value.strip().upper() in ("TRUE", "1", "-1", "YES", "ON")
    return bool(value)


def _bytes(text):
    """The message as ISO/IEC 8859-1 bytes, the default character set of Data Matrix."""
    if not isinstance(text, str):
        text = "" if text is None else str(text)
    if "\0" in text:
        raise _bad("text must not contain the character U+0000", 0)
    try:
        data = text.encode("latin-1")
    except UnicodeEncodeError:
        raise _bad("text has characters beyond ISO 8859-1 (Latin-1)", 0) from None
    if len(data) > MAX_MESSAGE_BYTES:
        raise _bad("text longer than %d characters" % MAX_MESSAGE_BYTES, 0)
    return data


def _bad(message, position):
    return IllegalArgumentException(message, None, position)


def _here():
    try:
        return os.path.dirname(os.path.abspath(__file__))
    except NameError:
        return os.getcwd()


class DataMatrixAddIn(unohelper.Base, XAddIn, XServiceName, XServiceInfo, XLocalizable, XDataMatrix):
    libraries = _Libraries(_here())

    def __init__(self, ctx, *args):
        self.ctx = ctx
        self.locale = Locale("en", "US", "")

    # XDataMatrix: the cell functions.
    def datamatrix(self, text, encodation, size, tilde):
        data = _bytes(text)
        if not data:
            return ""  # no message, no symbol: rows of a template without a message stay blank
        enc = _integer(encodation, "encodation", 0, 4, ENCODATION_NAMES)
        sz = _integer(size, "size", 0, 30, SIZE_NAMES)
        try:
            grid = self.libraries.grid(data, enc, sz, -1 if _flag(tilde) else 0)
        except OSError as e:
            raise uno.getClass("com.sun.star.uno.RuntimeException")("dmfont library: %s" % e, self)
        if grid is None:
            raise _bad("text does not fit the largest Data Matrix symbol", 0)
        return grid

    def datamatrixgs1(self, element_string):
        data = _bytes(element_string)
        if not data:
            return ""
        try:
            message = self.libraries.gs1_message(data)
            grid = self.libraries.grid(message, 1, 0, -1)
        except ValueError as e:
            raise _bad(str(e), 0) from None
        except (OSError, AttributeError) as e:
            raise uno.getClass("com.sun.star.uno.RuntimeException")("GS1 converter library: %s" % e, self)
        if grid is None:
            raise _bad("element string does not fit the largest Data Matrix symbol", 0)
        return grid

    # XAddIn
    def getProgrammaticFuntionName(self, display_name):
        for method, (shown, _, _) in FUNCTIONS.items():
            if shown == display_name.upper():
                return method
        return ""

    def getDisplayFunctionName(self, name):
        return FUNCTIONS[name][0] if name in FUNCTIONS else ""

    def getFunctionDescription(self, name):
        return FUNCTIONS[name][1] if name in FUNCTIONS else ""

    def getDisplayArgumentName(self, name, argument):
        args = FUNCTIONS.get(name, (None, None, []))[2]
        return args[argument][0] if 0 <= argument < len(args) else ""

    def getArgumentDescription(self, name, argument):
        args = FUNCTIONS.get(name, (None, None, []))[2]
        return args[argument][1] if 0 <= argument < len(args) else ""

    def getProgrammaticCategoryName(self, name):
        return "Add-In"

    def getDisplayCategoryName(self, name):
        return "Add-In"

    # XLocalizable
    def setLocale(self, locale):
        self.locale = locale

    def getLocale(self):
        return self.locale

    # XServiceName, XServiceInfo
    def getServiceName(self):
        return SERVICE_NAME

    def getImplementationName(self):
        return IMPLEMENTATION_NAME

    def supportsService(self, name):
        return name in (SERVICE_NAME, ADDIN_SERVICE)

    def getSupportedServiceNames(self):
        return (SERVICE_NAME, ADDIN_SERVICE)


g_ImplementationHelper = unohelper.ImplementationHelper()
g_ImplementationHelper.addImplementation(DataMatrixAddIn, IMPLEMENTATION_NAME, (SERVICE_NAME, ADDIN_SERVICE))
