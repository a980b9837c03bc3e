# SPDX-License-Identifier: MIT
"""Calc add-in of the dmfont extension: DATAMATRIX(), DATAMATRIXGS1() and DATAMATRIXWIDTH().

A Python UNO component. It calls the re-entrant encoder (libdmfont-encoder) that the extension
carries for the platform LibreOffice runs on (lib/<platform>/), through the dmfont Python
package's ctypes binding (ctypes_binding.py, carried beside this file), and returns the font
grid of a message as one string, its lines separated by line feeds, for a cell in the
"dmfont Data Matrix" font with wrapping on. The sizes and encodations are the library's own:
a size or encodation name the library knows is accepted here.

Bad arguments raise IllegalArgumentException, which Calc shows as the cell error Err:502. GS1
input that the GS1 checks refuse is data a user must correct, so DATAMATRIXGS1 answers the
reason as text starting with "#GS1: " (the template shows such text in a readable font).
Nothing here can bring LibreOffice down.
"""

import ctypes
import importlib.util
import math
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

# DATAMATRIXGS1's answer for refused GS1 input starts with this; no font grid line does.
GS1_REFUSAL_PREFIX = "#GS1: "
# The end of the converter's reason for an unknown AI names an option of the C API that the
# cell function does not have.
GS1_UNKNOWN_AI_NOTE = "; DMGS1_ALLOW_UNKNOWN_AI lets it through"

# DATAMATRIXWIDTH: the column width a symbol needs. Calc breaks a line that is not narrower
# than the cell's text area. Measured in Calc 7.4 (the narrowest column that breaks no line):
# it lays a line out in a font of whole screen pixels (96 per inch), each glyph's advance
# rounded to whole pixels, and its columns come out about 3% narrower in those pixels than
# their width; besides the symbol the cell holds its margins (the template's: one module at
# 12 pt and 0.2 mm, each side). A printed module is a quarter of the font size: the larger
# of the two counts.
SCREEN_PX_PER_PT = 96 / 72
CALC_COLUMN_SCALE = 1.04
MARGIN_PT = 3.6  # each side, at least; a larger module is the margin
CALC_PADDING_PT = 1.5
DEFAULT_FONT_SIZE = 12.0
POINTS_PER_UNIT = {"PT": 1.0, "MM": 72 / 25.4, "CM": 72 / 2.54, "IN": 72.0, "INCH": 72.0}

# The function texts the Extension Manager's configuration (Addins.xcu) also carries; these
# answer hosts that ask the add-in itself.
FUNCTIONS = {
    "datamatrix": ("DATAMATRIX", "Data Matrix symbol of a text, as lines for the dmfont Data Matrix font",
                   [("text", "The message"),
                    ("encodation", "0 automatic, 1 ASCII, 2 C40, 3 Text, 4 Base256, 5 X12, 6 EDIFACT, "
                                   "7 minimal, or the name (optional)"),
                    ("size", "0 automatic, a size number, or rows x columns like \"16x48\" (optional)"),
                    ("tilde", "TRUE turns tilde escapes on: ~1 FNC1, ~dNNN a byte, ~~ a tilde (optional)")]),
    "datamatrixgs1": ("DATAMATRIXGS1", "Data Matrix symbol of a GS1 element string or GS1 Digital Link URI, "
                                       "as lines for the dmfont Data Matrix font",
                      [("elementstring", "GS1 element string, like (01)09501101530003(17)251231, "
                                         "or a GS1 Digital Link URI")]),
    "datamatrixwidth": ("DATAMATRIXWIDTH", "Column width a symbol of DATAMATRIX or DATAMATRIXGS1 needs",
                        [("symbol", "The symbol: a cell or range with DATAMATRIX results"),
                         ("fontsize", "Font size of the symbol cells in pt (optional, 12)"),
                         ("unit", "\"pt\" (default), \"mm\", \"cm\" or \"in\" (optional)")]),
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


ENCODER_FILES = ("libdmfont-encoder.so.1", "dmfont-encoder.dll")
GS1_FILES = ("libdmfont-gs1.so.1", "dmfont-gs1.dll")


def _bundled_library(folder, files):
    """Path of a library the extension carries for this platform, or None."""
    sub = platform_folder()
    if sub is None:
        return None
    path = os.path.join(folder, "lib", sub, files[1] if sub.startswith("windows") else files[0])
    return path if os.path.isfile(path) else None


def load_binding(folder):
    """The dmfont package's ctypes binding, carried beside this file, under a name of its own
    (sys.path is shared by every Python extension of the office)."""
    spec = importlib.util.spec_from_file_location("org_dmfont_calc_ctypes_binding",
                                                  os.path.join(folder, "ctypes_binding.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


class _Libraries:
    """The encoder, loaded on first use, with one encoder state per calling thread."""

    def __init__(self, folder):
        self.folder = folder
        self.lock = threading.RLock()  # the first calls may come from several threads
        self._binding = None
        self._gs1 = None
        self._encoder = None
        self._local = threading.local()
        self._encodation_count = 0

    def binding(self):
        with self.lock:
            if self._binding is None:
                self._binding = load_binding(self.folder)
            return self._binding

    def encoder(self):
        with self.lock:
            if self._encoder is None:
                binding = self.binding()
                gs1 = _bundled_library(self.folder, GS1_FILES)
                if gs1 is not None:
                    # The encoder needs the GS1 converter: loaded first, from the same folder,
                    # it is the one the encoder finds whatever the system's search path.
                    self._gs1 = binding.load_library(gs1, [])
                encoder = binding.Encoder(path=_bundled_library(self.folder, ENCODER_FILES))
                count = 0
                while encoder.encodation_name(count) is not None:
                    count += 1
                self._encodation_count = count
                self._encoder = encoder
            return self._encoder

    def state(self):
        encoder = self.encoder()
        state = getattr(self._local, "state", None)
        if state is None:
            state = self._local.state = encoder.new_state()
        return encoder, state

    def encodation_count(self):
        self.encoder()
        return self._encodation_count

    def encodation_names(self):
        encoder = self.encoder()
        return [encoder.encodation_name(i) for i in range(self._encodation_count)]

    def grid(self, data, encodation=0, size=0, flags=0):
        """(code, grid or reason): the font grid of data (bytes) as lines joined by line
        feeds when the code is DM_OK, else the library's reason."""
        encoder, state = self.state()
        code = encoder.encode(state, data, encodation, size, flags=flags)
        if code != 0:
            return code, encoder.error_message(state) or encoder.error_name(code)
        return code, "\n".join(encoder.rows(state))


def _void(value):
    return value is None


def _bad(message, position):
    return IllegalArgumentException(message, None, position)


def _whole(value, name, position, low, high, hint):
    """A finite whole number in [low, high]; IllegalArgumentException with hint else."""
    if isinstance(value, bool):
        value = int(value)
    if not isinstance(value, (int, float)) or not math.isfinite(value) or value != int(value) \
            or not low <= value <= high:
        raise _bad("%s %s: %s" % (name, _shown(value), hint), position)
    return int(value)


def _shown(value):
    if isinstance(value, float) and math.isfinite(value) and value == int(value):
        return str(int(value))
    return repr(value) if isinstance(value, str) else str(value)


def _number_text(text):
    """A number written as text ("2", " 25 "), or None; "inf" and "nan" are no numbers here."""
    try:
        value = float(text)
    except ValueError:
        return None
    return value if math.isfinite(value) else None


def _encodation(value, libraries):
    if _void(value):
        return 0
    count = libraries.encodation_count()
    names = ", ".join(libraries.encodation_names() + ["smallest"])
    hint = "use 0..%d or a name: %s" % (count - 1, names)
    if isinstance(value, str):
        key = value.strip()
        if key == "":
            return 0
        found = libraries.encoder().find_encodation(key.lower().encode("latin-1", "replace"))
        if found >= 0:
            return found
        number = _number_text(key)
        if number is None:
            raise _bad("encodation %r is unknown: %s" % (value, hint), 1)
        value = number
    return _whole(value, "encodation", 1, 0, count - 1, hint)


def _size(value, libraries):
    if _void(value):
        return 0
    encoder = libraries.encoder()
    count = encoder.size_count()
    hint = "use 0 (automatic), 1..%d or rows x columns such as \"16x48\"" % count
    if isinstance(value, str):
        key = value.strip().replace(" ", "")
        if key == "" or key.lower() == "auto":
            return 0
        found = encoder.find_size(key.lower().encode("latin-1", "replace"))
        if found > 0:
            return found
        number = _number_text(key)
        if number is None:
            raise _bad("size %r is unknown: %s" % (value, hint), 2)
        value = number
    return _whole(value, "size", 2, 0, count, hint)


def _flag(value):
    if _void(value):
        return False
    if isinstance(value, str):
        return value.strip().upper() in ("TRUE", "1", "-1", "YES", "ON")
    return bool(value)


def _text(value):
    if isinstance(value, str):
        return value
    if isinstance(value, float) and math.isfinite(value) and value == int(value):
        return str(int(value))  # a number in a cell: 123456 is the text "123456"
    return "" if value is None else str(value)


def _latin1(text, max_bytes):
    """The message as ISO/IEC 8859-1 bytes, the default character set of Data Matrix."""
    try:
        data = _text(text).encode("latin-1")
    except UnicodeEncodeError:
        raise _bad("text has characters beyond ISO 8859-1 (Latin-1)", 0) from None
    if len(data) > max_bytes:
        raise _bad("text longer than %d characters" % max_bytes, 0)
    return data


def _line_widths(value):
    """The longest line of each symbol text in value (a string or a range of them)."""
    if isinstance(value, (tuple, list)):
        for item in value:
            yield from _line_widths(item)
    elif isinstance(value, str) and value and not value.startswith("#"):
        yield max(len(line) for line in value.split("\n"))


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

    def _library_failure(self, error):
        return uno.getClass("com.sun.star.uno.RuntimeException")("dmfont encoder library: %s" % error, self)

    # XDataMatrix: the cell functions.
    def datamatrix(self, text, encodation, size, tilde):
        try:
            binding = self.libraries.binding()
            data = _latin1(text, binding.MAX_MESSAGE_BYTES)
            if not data:
                return ""  # no message, no symbol: rows of a template without a message stay blank
            options = (_encodation(encodation, self.libraries), _size(size, self.libraries),
                       binding.DM_FLAG_TILDE if _flag(tilde) else 0)
            code, answer = self.libraries.grid(data, *options)
        except (OSError, ImportError, AttributeError) as e:
            raise self._library_failure(e) from None
        if code == binding.DM_ERROR_DATA_TOO_LONG:
            raise _bad("text does not fit the largest Data Matrix symbol", 0)
        if code != binding.DM_OK:
            raise _bad(answer, 1 if code == binding.DM_ERROR_BAD_OPTION else 0)
        return answer

    def datamatrixgs1(self, element_string):
        text = _text(element_string)
        if not text:
            return ""
        try:
            binding = self.libraries.binding()
            code, answer = self.libraries.grid(text.encode("utf-8"), flags=binding.DM_FLAG_GS1)
        except (OSError, ImportError, AttributeError) as e:
            raise self._library_failure(e) from None
        if code == binding.DM_ERROR_GS1:
            # The reason as the cell's text: Calc shows an exception's message nowhere.
            if answer.endswith(GS1_UNKNOWN_AI_NOTE):
                answer = answer[:-len(GS1_UNKNOWN_AI_NOTE)]
            return GS1_REFUSAL_PREFIX + answer
        if code == binding.DM_ERROR_DATA_TOO_LONG:
            raise _bad("element string does not fit the largest Data Matrix symbol", 0)
        if code != binding.DM_OK:
            raise _bad(answer, 0)
        return answer

    def datamatrixwidth(self, symbol, fontsize, unit):
        """The column width for the widest symbol of symbol (a DATAMATRIX result or a range of
        them) at fontsize pt, in unit; 0 when there is no symbol."""
        size = DEFAULT_FONT_SIZE if _void(fontsize) or fontsize == "" else fontsize
        if isinstance(size, str):
            size = _number_text(size.strip())
        if not isinstance(size, (int, float)) or isinstance(size, bool) or size is None \
                or not math.isfinite(size) or not 1 <= size <= 400:
            raise _bad("fontsize %s: use a size in pt from 1 to 400" % _shown(size), 1)
        key = "PT" if _void(unit) or unit == "" else str(unit).strip().upper()
        if key not in POINTS_PER_UNIT:
            raise _bad("unit %r: use \"pt\", \"mm\", \"cm\" or \"in\"" % (unit,), 2)
        widths = list(_line_widths(symbol))
        if not widths:
            return 0.0
        module = size / 4
        font_px = math.floor(size * SCREEN_PX_PER_PT + 0.5)
        screen_module = max(1, math.floor(font_px / 4 + 0.5)) / SCREEN_PX_PER_PT
        points = (CALC_COLUMN_SCALE * max(widths) * max(module, screen_module)
                  + 2 * max(module, MARGIN_PT) + CALC_PADDING_PT)
        # Rounded up to 0.01 of the unit, so the width typed in as shown is never short.
        return math.ceil(points / POINTS_PER_UNIT[key] * 100 - 1e-9) / 100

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
