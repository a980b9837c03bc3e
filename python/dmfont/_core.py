# SPDX-License-Identifier: MIT
"""encode() and gs1(): arguments checked and turned into the library's options, the call made
on this thread's own encoder state."""

import os
import threading
from types import ModuleType
from typing import Any, Dict, Iterable, List, Optional, Sequence, Tuple, Union, cast

from . import ctypes_binding as _binding
from ._errors import DmfontError
from ._symbol import Symbol, _SizeTable

Data = Union[str, bytes, bytearray, memoryview]

_library_path = os.environ.get("DMFONT_ENCODER_LIBRARY") or None
ENCODER = _binding.Encoder(_library_path)
try:
    _gs1_lib: Optional[_binding.GS1] = _binding.GS1(library=ENCODER.library)
except AttributeError:  # an installed encoder without the GS1 converter inside
    try:
        _gs1_lib = _binding.GS1()
    except OSError:
        _gs1_lib = None

_fast: Optional[ModuleType] = None
if os.environ.get("DMFONT_BACKEND", "") != "ctypes" and _library_path is None:
    try:
        from . import _fast
    except ImportError:
        _fast = None

BACKEND = "extension" if _fast is not None else "ctypes"


def _error(code: int, message: str = "") -> DmfontError:
    return DmfontError(code, ENCODER.error_name(code), message)


def _bad_argument(message: str) -> DmfontError:
    return _error(_binding.DM_ERROR_BAD_ARGUMENT, message)


def _bad_option(message: str) -> DmfontError:
    return _error(_binding.DM_ERROR_BAD_OPTION, message)


# -- names, as the library answers them (cached) ------------------------------------------
SIZES = _SizeTable(ENCODER)
_encodation_numbers: Dict[str, int] = {}
_ENCODATION_NAMES: List[str] = []
while True:
    _name = ENCODER.encodation_name(len(_ENCODATION_NAMES))
    if _name is None:
        break
    _encodation_numbers[_name] = len(_ENCODATION_NAMES)
    _ENCODATION_NAMES.append(_name)
_ENCODATION_COUNT = len(_ENCODATION_NAMES)
_size_numbers: Dict[str, int] = {"auto": 0}
_SHAPES = {"square": _binding.DM_SHAPE_SQUARE, "rectangle": _binding.DM_SHAPE_RECTANGLE,
           "any": _binding.DM_SHAPE_ANY}


def encodations() -> List[str]:
    """The encodation names of the library, in the order of their numbers."""
    return list(_ENCODATION_NAMES)


def sizes() -> List[Tuple[int, str, int, int, int]]:
    """(number, name "rows x cols", rows, columns, data capacity in codewords) of every size."""
    return [(n, SIZES.names[n], SIZES.rows[n], SIZES.cols[n], SIZES.capacity[n])
            for n in range(1, SIZES.count + 1)]


def _encodation_number(encodation: Union[str, int]) -> int:
    if isinstance(encodation, str):
        key = encodation.lower()
        number = _encodation_numbers.get(key)
        if number is None:
            if len(key) > 32 or not key.isascii() or "\0" in key:
                raise _bad_option("unknown encodation %r" % (encodation,))
            number = ENCODER.find_encodation(key.encode("ascii"))
            if number < 0:
                raise _bad_option("unknown encodation %r (one of %s)"
                                  % (encodation, ", ".join(encodations())))
            _encodation_numbers[key] = number
        return number
    if isinstance(encodation, int) and not isinstance(encodation, bool):
        if 0 <= encodation < _ENCODATION_COUNT:
            return encodation
        raise _bad_option("encodation %d out of range 0..%d" % (encodation, _ENCODATION_COUNT - 1))
    raise _bad_argument("encodation must be a name or a number, not %s"
                        % type(encodation).__name__)


def _size_number(size: Union[str, int]) -> int:
    if isinstance(size, str):
        key = size.lower()
        number = _size_numbers.get(key)
        if number is None:
            if len(key) > 16 or not key.isascii() or "\0" in key:
                raise _bad_option("unknown size %r" % (size,))
            number = ENCODER.find_size(key.encode("ascii"))
            if number <= 0:
                raise _bad_option("unknown size %r (a name such as 10x10 or 16x48)" % (size,))
            _size_numbers[key] = number
        return number
    if isinstance(size, int) and not isinstance(size, bool):
        if 0 <= size <= SIZES.count:
            return size
        raise _bad_option("size %d out of range 0..%d" % (size, SIZES.count))
    raise _bad_argument("size must be a name or a number, not %s" % type(size).__name__)


def _message(data: Data, utf8: bool) -> bytes:
    if isinstance(data, str):
        try:
            payload = data.encode("utf-8" if utf8 else "latin-1")
        except UnicodeEncodeError as error:
            if utf8:
                raise _error(_binding.DM_ERROR_BAD_UTF8, "text holds a lone surrogate at "
                             "position %d" % error.start) from None
            raise _bad_argument("character %r at position %d is not Latin-1; pass utf8=True "
                                "to encode any text behind ECI 26"
                                % (data[error.start], error.start)) from None
    elif isinstance(data, bytes):
        payload = data
    elif isinstance(data, (bytearray, memoryview)):
        payload = bytes(data)
        if isinstance(data, memoryview) and data.ndim != 1:
            raise _bad_argument("data must be a one-dimensional buffer")
    else:
        raise _bad_argument("data must be str or bytes, not %s" % type(data).__name__)
    if len(payload) > _binding.MAX_MESSAGE_BYTES:
        raise _error(_binding.DM_ERROR_MESSAGE_TOO_LONG, "%d bytes, at most %d"
                     % (len(payload), _binding.MAX_MESSAGE_BYTES))
    if utf8 and not isinstance(data, str):
        try:
            payload.decode("utf-8")
        except UnicodeDecodeError as error:
            raise _error(_binding.DM_ERROR_BAD_UTF8, "bytes are not UTF-8 at position %d"
                         % error.start) from None
    return payload


def _flag(value: object, name: str) -> bool:
    if value is True or value is False:
        return value
    raise _bad_argument("%s must be True or False, not %r" % (name, value))


_local = threading.local()
_options_cache: Dict[Tuple[Any, ...], Tuple[int, int, int, int]] = {}
_KEY_CLASSES = (str, int)  # the argument types whose values the cache may compare


def _state() -> Any:
    """This thread's encoder state, made on its first use."""
    try:
        return _local.state
    except AttributeError:
        _local.state = _fast.new_state() if _fast is not None else ENCODER.new_state()
        return _local.state


def options(encodation: Union[str, int] = "auto", size: Union[str, int] = "auto",
            shape: str = "square", tilde: bool = False, utf8: bool = False,
            gs1: bool = False) -> Tuple[int, int, int, int]:
    """The library's (encodation, size, shape, flags) for encode()'s keyword arguments."""
    if not isinstance(shape, str) or shape not in _SHAPES:
        raise (_bad_option if isinstance(shape, str) else _bad_argument)(
            "shape must be 'square', 'rectangle' or 'any', not %r" % (shape,))
    if utf8 is True and gs1 is True:
        raise _bad_option("utf8 and gs1 exclude each other (GS1 data are ASCII)")
    flags = (_binding.DM_FLAG_TILDE if _flag(tilde, "tilde") else 0) | \
        (_binding.DM_FLAG_UTF8 if _flag(utf8, "utf8") else 0) | \
        (_binding.DM_FLAG_GS1 if _flag(gs1, "gs1") else 0)
    return _encodation_number(encodation), _size_number(size), _SHAPES[shape], flags


def encode(data: Data, *, encodation: Union[str, int] = "auto", size: Union[str, int] = "auto",
           shape: str = "square", tilde: bool = False, utf8: bool = False,
           gs1: bool = False) -> Symbol:
    """Encodes `data` as a Data Matrix ECC200 symbol.

    data:        str (each character one Latin-1 byte; any text with utf8=True) or bytes (a
                 byte 0 is data); at most 1999 bytes.
    encodation:  'auto' (the look-ahead of ISO/IEC 16022 Annex P), 'ascii', 'c40', 'text',
                 'base256', 'x12', 'edifact', 'minimal' (the shortest; 'smallest' is another
                 name), or the library's number.
    size:        'auto', a name "rows x cols" ('10x10', '16x48', DMRE names), or a number.
    shape:       what automatic size chooses among: 'square', 'rectangle' or 'any'.
    tilde:       tilde escapes (~1 FNC1, ~dNNN a byte, ...).
    utf8:        the text is encoded as UTF-8 behind ECI 26.
    gs1:         GS1 element strings in brackets, or a GS1 Digital Link URI, checked.

    Raises DmfontError when the input is refused or fits no symbol.
    """
    # The checked options of a combination seen before, from a small cache. Only exact
    # str/int/bool arguments use it: True == 1 and 1.0 == 1 must not pass as each other.
    if (tilde is False or tilde is True) and (utf8 is False or utf8 is True) and \
            (gs1 is False or gs1 is True) and encodation.__class__ in _KEY_CLASSES and \
            size.__class__ in _KEY_CLASSES and shape.__class__ is str:
        key = (encodation, size, shape, tilde, utf8, gs1)
        checked = _options_cache.get(key)
        if checked is None:
            checked = options(encodation, size, shape, tilde, utf8, gs1)
            if len(_options_cache) < 512:
                _options_cache[key] = checked
    else:
        checked = options(encodation, size, shape, tilde, utf8, gs1)
    try:
        state = _local.state
    except AttributeError:
        state = _state()
    if _fast is not None:
        # str and bytes go to the extension as they are; anything else, and any refusal,
        # passes through _message, which raises the input's own errors.
        result = _fast.encode(state, data, utf8, *checked, 0)
        if result.__class__ is Symbol:
            return result  # type: ignore[no-any-return]
        payload = _message(data, utf8)
        if result is None:
            result = _fast.encode(state, payload, utf8, *checked, 0)
        if result.__class__ is int:
            raise _error(result, _fast.error_message(state))
        return result  # type: ignore[no-any-return]
    payload = _message(data, utf8)
    encodation_number, size_number, shape_number, flags = checked
    code = ENCODER.encode(state, payload, encodation_number, size_number, shape_number, flags)
    if code != _binding.DM_OK:
        raise _error(code, ENCODER.error_message(state))
    grid, _, cols = ENCODER.grid(state)
    return Symbol(ENCODER.width(state), ENCODER.height(state), ENCODER.size_number(state), grid,
                  cols)


def _gs1_options(allow_unknown_ai: bool, add_check_digit: bool) -> int:
    if _gs1_lib is None:
        raise _bad_argument("the loaded library has no GS1 converter")
    return (_gs1_lib.ALLOW_UNKNOWN_AI if _flag(allow_unknown_ai, "allow_unknown_ai") else 0) | \
        (_gs1_lib.ADD_CHECK_DIGIT if _flag(add_check_digit, "add_check_digit") else 0)


def _gs1_answer(answer: Tuple[int, bytes, str]) -> str:
    result, text, error = answer
    if result < 0:
        raise _error(_binding.DM_ERROR_GS1, error or "invalid GS1 input")
    return text.decode("latin-1")


def _digital_link_lib() -> _binding.GS1:
    if _gs1_lib is None or not _gs1_lib.has_digital_link:
        raise _bad_argument("the loaded GS1 converter has no Digital Link functions")
    return _gs1_lib


def encode_many(messages: Iterable[Data], *, encodation: Union[str, int] = "auto",
                size: Union[str, int] = "auto", shape: str = "square", tilde: bool = False,
                utf8: bool = False, gs1: bool = False) -> List[Symbol]:
    """encode() for many messages with the same options, in one call: the library runs on
    chunks of up to 4096 messages with the GIL released once a chunk and no Python code for
    each message, so threads that each encode a batch scale with the cores. Raises
    DmfontError for the first message refused (its position in DmfontError.index)."""
    checked = options(encodation, size, shape, tilde, utf8, gs1)
    state = _state()
    if _fast is not None:
        items: Sequence[Data] = messages if isinstance(messages, (list, tuple)) \
            else list(messages)
        results = _fast.encode_many(state, items, utf8, *checked, 0)
        if results.__class__ is tuple:  # a message to convert first: convert them all
            items = _payloads(items, utf8)
            results = _fast.encode_many(state, items, utf8, *checked, 0)
        if results and results[-1].__class__ is int:
            index = len(results) - 1
            _payloads([items[index]], utf8, index)  # the input's own error, if it has one
            refusal = _error(results[-1], _fast.error_message(state))
            refusal.index = _refused_index(results[-1], index)
            raise refusal
        return cast(List[Symbol], results)
    symbols = []
    for index, payload in enumerate(_payloads(messages, utf8)):
        code = ENCODER.encode(state, payload, *checked)
        if code != _binding.DM_OK:
            refusal = _error(code, ENCODER.error_message(state))
            refusal.index = _refused_index(code, index)
            raise refusal
        grid, _, cols = ENCODER.grid(state)
        symbols.append(Symbol(ENCODER.width(state), ENCODER.height(state),
                              ENCODER.size_number(state), grid, cols))
    return symbols


def _refused_index(code: int, index: int) -> Optional[int]:
    """The position a batch's refusal names: none for options the library refused (for every
    message alike), else the message's."""
    return None if code == _binding.DM_ERROR_BAD_OPTION else index


def _payloads(messages: Iterable[Data], utf8: bool, first: int = 0) -> List[bytes]:
    """The bytes of each message; a refusal carries the message's index (from `first`)."""
    payloads = []
    for index, data in enumerate(messages, first):
        try:
            payloads.append(_message(data, utf8))
        except DmfontError as error:
            error.index = index
            raise
    return payloads


def gs1(text: str, *, allow_unknown_ai: bool = False, add_check_digit: bool = False) -> str:
    """Checks GS1 element strings in bracket syntax, "(01)09501101530003(10)ABC123", or a GS1
    Digital Link URI against the GS1 syntax dictionary and converts them into the
    tilde-escaped message that encode(..., encodation='ascii', tilde=True) encodes: element
    strings as GS1 data (FNC1 first, ~1 behind variable-length elements), a URI as plain data.
    Raises DmfontError naming the AI (DmfontError.ai) on invalid input."""
    options = _gs1_options(allow_unknown_ai, add_check_digit)
    if not isinstance(text, str):
        raise _bad_argument("GS1 input must be str, not %s" % type(text).__name__)
    return _gs1_answer(_gs1_lib.to_message(_gs1_input(text), options))  # type: ignore


def check_digital_link(uri: str, *, allow_unknown_ai: bool = False) -> None:
    """Checks a GS1 Digital Link URI (stem, primary key and qualifiers in the path, data
    attributes in the query, each element checked); raises DmfontError naming the AI."""
    options = _gs1_options(allow_unknown_ai, False)
    if not isinstance(uri, str):
        raise _bad_argument("a URI must be str, not %s" % type(uri).__name__)
    result, error = _digital_link_lib().check_digital_link(_gs1_input(uri), options)
    if result < 0:
        raise _error(_binding.DM_ERROR_GS1, error or "invalid Digital Link URI")


def digital_link_to_element_strings(uri: str, *, allow_unknown_ai: bool = False) -> str:
    """The element strings a GS1 Digital Link URI carries, in bracket syntax."""
    options = _gs1_options(allow_unknown_ai, False)
    if not isinstance(uri, str):
        raise _bad_argument("a URI must be str, not %s" % type(uri).__name__)
    return _gs1_answer(_digital_link_lib().digital_link_to_element_strings(_gs1_input(uri),
                                                                          options))


def element_strings_to_digital_link(text: str, stem: Optional[str] = None, *,
                                    allow_unknown_ai: bool = False,
                                    add_check_digit: bool = False) -> str:
    """A GS1 Digital Link URI for element strings in bracket syntax, on `stem` (default
    https://id.gs1.org)."""
    options = _gs1_options(allow_unknown_ai, add_check_digit)
    if not isinstance(text, str):
        raise _bad_argument("GS1 input must be str, not %s" % type(text).__name__)
    if stem is not None and not isinstance(stem, str):
        raise _bad_argument("stem must be str or None, not %s" % type(stem).__name__)
    return _gs1_answer(_digital_link_lib().element_strings_to_digital_link(
        _gs1_input(text), None if stem is None else _gs1_input(stem), options))


def gs1_human_readable(message: str) -> str:
    """The bracket syntax of a message gs1() made, for printing under the symbol."""
    if _gs1_lib is None:
        raise _bad_argument("the loaded library has no GS1 converter")
    if not isinstance(message, str):
        raise _bad_argument("message must be str, not %s" % type(message).__name__)
    text = _gs1_lib.human_readable(_gs1_input(message))
    if text is None:
        raise _error(_binding.DM_ERROR_GS1, "not a GS1 message (it starts with ~1 and holds "
                     "AIs of the dictionary)")
    return text.decode("latin-1")


def _gs1_input(text: str) -> bytes:
    if "\0" in text:
        raise _error(_binding.DM_ERROR_GS1, "GS1 input holds a NUL character at position %d"
                     % text.index("\0"))
    try:
        payload = text.encode("latin-1")
    except UnicodeEncodeError as error:
        raise _error(_binding.DM_ERROR_GS1, "character %r at position %d is outside GS1's "
                     "character sets" % (text[error.start], error.start)) from None
    if len(payload) > _binding.MAX_MESSAGE_BYTES * 2:
        raise _error(_binding.DM_ERROR_MESSAGE_TOO_LONG, "%d characters of GS1 input"
                     % len(payload))
    return payload
