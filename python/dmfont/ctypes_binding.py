# SPDX-License-Identifier: MIT
"""ctypes binding of the dmfont libraries, usable on its own.

Copy this one file next to a shared library (or keep it inside the dmfont package) and:

    from ctypes_binding import Encoder
    encoder = Encoder()                  # libdmfont-encoder beside this file, or installed
    state = encoder.new_state()          # one per thread
    code = encoder.encode(state, b"123456")
    if code == 0:
        print("\\n".join(encoder.rows(state)))

Three libraries are bound:

- ``Encoder``: the re-entrant encoder (dmfont_encoder.h, libdmfont-encoder), a caller-owned
  state per thread; ctypes releases the GIL during each call, so threads encode in parallel.
- ``Classic``: the four functions of dmfont.h (libdmfont, dmfont.dll), one library-wide state:
  never call it from two threads at once.
- ``GS1``: the GS1 element string converter (dmfont_gs1.h, libdmfont-gs1, dmfont-gs1.dll).

Only the standard library is imported.
"""

import ctypes
import ctypes.util
import os
import sys

__all__ = ["Encoder", "Classic", "GS1", "Options", "SizeInfo", "load_library",
           "DM_OK", "DM_ERROR_DATA_TOO_LONG", "DM_ERROR_MESSAGE_TOO_LONG",
           "DM_ERROR_BAD_ARGUMENT", "DM_ERROR_BAD_OPTION", "DM_ERROR_BAD_UTF8", "DM_ERROR_GS1",
           "DM_ERROR_BUFFER_TOO_SMALL", "DM_ERROR_NO_SYMBOL", "DM_FLAG_TILDE", "DM_FLAG_UTF8",
           "DM_FLAG_GS1", "DM_SHAPE_SQUARE", "DM_SHAPE_RECTANGLE", "DM_SHAPE_ANY",
           "MAX_MESSAGE_BYTES"]

# Result codes, flags and shapes of dmfont_encoder.h (the library's ABI).
DM_OK = 0
DM_ERROR_DATA_TOO_LONG = -1
DM_ERROR_MESSAGE_TOO_LONG = -2
DM_ERROR_BAD_ARGUMENT = -3
DM_ERROR_BAD_OPTION = -4
DM_ERROR_BAD_UTF8 = -5
DM_ERROR_GS1 = -6
DM_ERROR_BUFFER_TOO_SMALL = -7
DM_ERROR_NO_SYMBOL = -8

DM_FLAG_TILDE = 1
DM_FLAG_UTF8 = 2
DM_FLAG_GS1 = 4

DM_SHAPE_SQUARE = 0
DM_SHAPE_RECTANGLE = 1
DM_SHAPE_ANY = 2

MAX_MESSAGE_BYTES = 1999
_MAX_SIDE = 144  # the largest symbol side, for buffers

_WINDOWS = sys.platform == "win32"
_HERE = os.path.dirname(os.path.abspath(__file__))


class Options(ctypes.Structure):
    """DMEncoderOptions."""

    _fields_ = [("structSize", ctypes.c_int32), ("encodation", ctypes.c_int32),
                ("size", ctypes.c_int32), ("shape", ctypes.c_int32), ("flags", ctypes.c_int32),
                ("gs1Options", ctypes.c_int32), ("reserved", ctypes.c_int32 * 10)]


class SizeInfo(ctypes.Structure):
    """DMEncoderSizeInfo."""

    _fields_ = [("number", ctypes.c_int32), ("rows", ctypes.c_int32), ("cols", ctypes.c_int32),
                ("dataCodewords", ctypes.c_int32), ("shape", ctypes.c_int32),
                ("name", ctypes.c_char * 8)]


def _candidates(names):
    """Where a library named without a path is looked for: beside this file, then the
    system's search (ctypes.util.find_library, then the loader's own search by name)."""
    for name in names:
        path = os.path.join(_HERE, name)
        if os.path.exists(path):
            yield path
    for name in names:
        stem = name[3:] if name.startswith("lib") else name
        stem = stem.split(".")[0]
        found = ctypes.util.find_library(stem)
        if found:
            yield found
    yield from names


def load_library(path, names):
    """Loads `path`, or the first of `names` found (see _candidates). WinDLL on Windows: the
    32-bit DLLs export __stdcall functions (64-bit Windows has one convention)."""
    loader = ctypes.WinDLL if _WINDOWS else ctypes.CDLL
    if path:
        return loader(os.fspath(path))
    errors = []
    for candidate in _candidates(names):
        try:
            return loader(candidate)
        except OSError as error:
            errors.append(str(error))
    raise OSError("cannot load any of %s: %s" % (", ".join(names), "; ".join(errors)))


def _text(raw):
    """A message of the library: UTF-8, or the 8-bit input it quotes."""
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError:
        return raw.decode("latin-1")


def _declare(lib, name, restype, *argtypes):
    function = getattr(lib, name)
    function.restype = restype
    function.argtypes = list(argtypes)
    return function


_ENCODER_NAMES = (["dmfont-encoder.dll", "libdmfont-encoder.dll"] if _WINDOWS else
                  ["libdmfont-encoder.so", "libdmfont-encoder.so.1", "libdmfont-encoder.dylib"])
_CLASSIC_NAMES = ["dmfont.dll"] if _WINDOWS else ["libdmfont.so.1", "libdmfont.so",
                                                  "libdmfont.dylib"]
_GS1_NAMES = ["dmfont-gs1.dll"] if _WINDOWS else ["libdmfont-gs1.so.1", "libdmfont-gs1.so",
                                                  "libdmfont-gs1.dylib"]


class Encoder:
    """The re-entrant encoder. Every method takes the state it works on; a state belongs to
    one thread at a time. Data are bytes (a byte 0 is data), at most 1999 of them."""

    def __init__(self, path=None, library=None):
        lib = library if library is not None else load_library(path, _ENCODER_NAMES)
        self.library = lib
        state_p, const_p = ctypes.c_void_p, ctypes.c_void_p
        i32, size_t, char_p = ctypes.c_int32, ctypes.c_size_t, ctypes.c_char_p
        _declare(lib, "DMEncoderVersion", char_p)
        _declare(lib, "DMEncoderVersionNumber", i32)
        _declare(lib, "DMEncoderStateSize", size_t)
        self._init = _declare(lib, "DMEncoderInit", i32, state_p, size_t)
        self._default_options = _declare(lib, "DMEncoderDefaultOptions", None,
                                         ctypes.POINTER(Options))
        self._encode = _declare(lib, "DMEncoderEncode", i32, state_p, char_p, size_t,
                                ctypes.POINTER(Options))
        self._width = _declare(lib, "DMEncoderWidth", i32, const_p)
        self._height = _declare(lib, "DMEncoderHeight", i32, const_p)
        self._size_number = _declare(lib, "DMEncoderSizeNumber", i32, const_p)
        self._font_rows = _declare(lib, "DMEncoderFontRows", i32, const_p)
        self._font_cols = _declare(lib, "DMEncoderFontCols", i32, const_p)
        self._char_at = _declare(lib, "DMEncoderCharAt", i32, const_p, i32, i32)
        self._get_row = _declare(lib, "DMEncoderGetRow", i32, const_p, i32, char_p, size_t)
        self._get_grid = _declare(lib, "DMEncoderGetGrid", i32, const_p, char_p, size_t)
        self._module = _declare(lib, "DMEncoderModule", i32, const_p, i32, i32)
        self._get_modules = _declare(lib, "DMEncoderGetModules", i32, const_p, char_p, size_t)
        self._error_message = _declare(lib, "DMEncoderErrorMessage", char_p, const_p)
        self._error_name = _declare(lib, "DMEncoderErrorName", char_p, i32)
        self._size_count = _declare(lib, "DMEncoderSizeCount", i32)
        self._get_size_info = _declare(lib, "DMEncoderGetSizeInfo", i32, i32,
                                       ctypes.POINTER(SizeInfo))
        self._find_size = _declare(lib, "DMEncoderFindSize", i32, char_p)
        self._encodation_name = _declare(lib, "DMEncoderEncodationName", char_p, i32)
        self._find_encodation = _declare(lib, "DMEncoderFindEncodation", i32, char_p)
        self._state_size = lib.DMEncoderStateSize()
        # One buffer per Encoder for the grid and modules would be shared between threads;
        # the buffers are made per call instead (they are small beside the encoding).

    # -- the library's facts -------------------------------------------------------------
    def version(self):
        return self.library.DMEncoderVersion().decode("ascii")

    def version_number(self):
        return self.library.DMEncoderVersionNumber()

    def size_count(self):
        return self._size_count()

    def size_info(self, number):
        """(number, rows, cols, data codewords, shape, name) of size `number`, or None."""
        info = SizeInfo()
        if self._get_size_info(number, ctypes.byref(info)) != DM_OK:
            return None
        return (info.number, info.rows, info.cols, info.dataCodewords, info.shape,
                info.name.decode("ascii"))

    def find_size(self, name):
        """The number of a size name such as b"16x48", or 0."""
        return self._find_size(name)

    def encodation_name(self, encodation):
        name = self._encodation_name(encodation)
        return None if name is None else name.decode("ascii")

    def find_encodation(self, name):
        """The number of an encodation name (b"c40", b"smallest"...), or -1."""
        return self._find_encodation(name)

    def error_name(self, code):
        return self._error_name(code).decode("ascii", "replace")

    # -- states and symbols --------------------------------------------------------------
    def new_state(self):
        """A fresh, initialised encoder state (storage aligned for doubles)."""
        state = (ctypes.c_double * ((self._state_size + 7) // 8))()
        code = self._init(state, ctypes.sizeof(state))
        if code != DM_OK:
            raise OSError("DMEncoderInit failed: %s" % self.error_name(code))
        return state

    def options(self, encodation=0, size=0, shape=DM_SHAPE_SQUARE, flags=0, gs1_options=0):
        options = Options()
        self._default_options(ctypes.byref(options))
        options.encodation, options.size, options.shape = encodation, size, shape
        options.flags, options.gs1Options = flags, gs1_options
        return options

    def encode(self, state, data, encodation=0, size=0, shape=DM_SHAPE_SQUARE, flags=0,
               gs1_options=0, options=None):
        """Encodes `data` (bytes). Returns DM_OK or a negative code."""
        if options is None:
            options = self.options(encodation, size, shape, flags, gs1_options)
        return self._encode(state, data, len(data), ctypes.byref(options))

    def error_message(self, state):
        text = self._error_message(state)
        return "" if text is None else _text(text)

    def width(self, state):
        return self._width(state)

    def height(self, state):
        return self._height(state)

    def size_number(self, state):
        return self._size_number(state)

    def char_at(self, state, row, col):
        return self._char_at(state, row, col)

    def module(self, state, row, col):
        return self._module(state, row, col)

    def grid(self, state):
        """The font grid as one bytes object, rows after one another; (bytes, rows, cols)."""
        rows, cols = self._font_rows(state), self._font_cols(state)
        buffer = ctypes.create_string_buffer(rows * cols or 1)
        count = self._get_grid(state, buffer, len(buffer))
        if count < 0:
            raise OSError("DMEncoderGetGrid: %s" % self.error_name(count))
        return buffer.raw[:count], rows, cols

    def rows(self, state):
        """The font lines of the last symbol, as str."""
        grid, rows, cols = self.grid(state)
        text = grid.decode("ascii")
        return [text[r * cols:(r + 1) * cols] for r in range(rows)]

    def modules(self, state):
        """The modules, row after row, one byte each (1 dark); (bytes, width, height)."""
        width, height = self._width(state), self._height(state)
        buffer = ctypes.create_string_buffer(width * height or 1)
        count = self._get_modules(state, buffer, len(buffer))
        if count < 0:
            raise OSError("DMEncoderGetModules: %s" % self.error_name(count))
        return buffer.raw[:count], width, height


class Classic:
    """The four functions of dmfont.h. One state for the whole process: not re-entrant."""

    def __init__(self, path=None):
        lib = load_library(path, _CLASSIC_NAMES)
        self.library = lib
        self._encode = _declare(lib, "DMEncode", ctypes.c_int32, ctypes.c_char_p,
                                ctypes.c_int16, ctypes.c_int16, ctypes.c_int16)
        self._rows = _declare(lib, "DMGetRows", ctypes.c_int32)
        self._cols = _declare(lib, "DMGetCols", ctypes.c_int32)
        self._char_at = _declare(lib, "DMGetCharAt", ctypes.c_int16, ctypes.c_int16,
                                 ctypes.c_int16)

    def encode(self, message, encodation=0, size=0, tilde=0):
        """DMEncode: `message` bytes without NUL; tilde -1 turns escapes on. The width, or 0."""
        return self._encode(message, encodation, size, tilde)

    def rows(self):
        """The font lines of the last symbol built, as str."""
        return ["".join(chr(self._char_at(r, c)) for c in range(self._cols()))
                for r in range(self._rows())]

    def grid(self, message, encodation=0, size=0, tilde=False):
        """The font lines of `message` (bytes, or str in Latin-1), or None when it fits no
        symbol."""
        if isinstance(message, str):
            message = message.encode("latin-1")
        tilde = -1 if tilde is True else 0 if tilde is False else tilde
        if self._encode(message, encodation, size, tilde) == 0:
            return None
        return self.rows()


class GS1:
    """The GS1 element string converter: no state, callable from any thread."""

    ALLOW_UNKNOWN_AI = 1
    ADD_CHECK_DIGIT = 2

    def __init__(self, path=None, library=None):
        lib = library if library is not None else load_library(path, _GS1_NAMES)
        self.library = lib
        i32, char_p = ctypes.c_int32, ctypes.c_char_p
        self._to_message = _declare(lib, "DMGS1ToMessage", i32, char_p, i32, char_p, i32, char_p,
                                    i32)
        self._to_human = _declare(lib, "DMGS1ToHumanReadable", i32, char_p, char_p, i32)
        # The Digital Link functions, in libraries that have them.
        self.has_digital_link = hasattr(lib, "DMGS1CheckDigitalLink")
        if self.has_digital_link:
            self._kind = _declare(lib, "DMGS1InputKind", i32, char_p)
            self._check_link = _declare(lib, "DMGS1CheckDigitalLink", i32, char_p, i32, char_p,
                                        i32)
            self._link_to_elements = _declare(lib, "DMGS1DigitalLinkToElementStrings", i32,
                                              char_p, i32, char_p, i32, char_p, i32)
            self._elements_to_link = _declare(lib, "DMGS1ElementStringsToDigitalLink", i32,
                                              char_p, char_p, i32, char_p, i32, char_p, i32)

    @staticmethod
    def _answer(function, *arguments):
        """Calls a function of the form f(..., out, outSize, error, errorSize) once to measure
        and once to write: (result, answer bytes, error text)."""
        error = ctypes.create_string_buffer(512)
        size = function(*arguments, None, 0, error, len(error))
        if size < 0:
            return size, b"", _text(error.value)
        out = ctypes.create_string_buffer(size + 1)
        size = function(*arguments, out, len(out), error, len(error))
        if size < 0:
            return size, b"", _text(error.value)
        return size, out.raw[:size], _text(error.value)

    def to_message(self, text, options=0):
        """(result, message, error text): DMGS1ToMessage on bytes `text` (element strings or a
        Digital Link URI); result < 0 on refusal."""
        return self._answer(self._to_message, text, options)

    def human_readable(self, message):
        """The bracket syntax of a converted message (bytes), or None."""
        size = self._to_human(message, None, 0)
        if size < 0:
            return None
        out = ctypes.create_string_buffer(size + 1)
        size = self._to_human(message, out, len(out))
        return None if size < 0 else out.raw[:size]

    def input_kind(self, text):
        """0 neither, 1 element strings, 2 a Digital Link URI (by the first characters)."""
        return self._kind(text)

    def check_digital_link(self, uri, options=0):
        """(result, error text): 0, or < 0 with the reason."""
        error = ctypes.create_string_buffer(512)
        return self._check_link(uri, options, error, len(error)), _text(error.value)

    def digital_link_to_element_strings(self, uri, options=0):
        return self._answer(self._link_to_elements, uri, options)

    def element_strings_to_digital_link(self, text, stem=None, options=0):
        return self._answer(self._elements_to_link, text, stem, options)
