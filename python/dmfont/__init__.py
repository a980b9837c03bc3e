# SPDX-License-Identifier: MIT
"""dmfont: Data Matrix ECC200 symbols (ISO/IEC 16022) as font grids, modules, SVG, PNG and PDF.

    >>> import dmfont
    >>> symbol = dmfont.encode("123456")
    >>> symbol.size, symbol.rows[0]
    ('10x10', 'PHIAMBNHIF')

Every thread encodes on a state of its own, with the GIL released during the encoding.
"""

from . import ctypes_binding
from ._core import (BACKEND, ENCODER, check_digital_link, digital_link_to_element_strings,
                    element_strings_to_digital_link, encode, encode_many, encodations, gs1,
                    gs1_human_readable, options, sizes)
from ._errors import DmfontError
from ._symbol import Symbol

__all__ = ["encode", "encode_many", "gs1", "gs1_human_readable", "check_digital_link",
           "digital_link_to_element_strings", "element_strings_to_digital_link", "Symbol", "DmfontError", "sizes",
           "encodations", "options", "version", "BACKEND", "DATA_TOO_LONG",
           "MESSAGE_TOO_LONG", "BAD_ARGUMENT", "BAD_OPTION", "BAD_UTF8", "GS1_ERROR"]

# The library's result codes, as DmfontError.code carries them.
DATA_TOO_LONG = ctypes_binding.DM_ERROR_DATA_TOO_LONG
MESSAGE_TOO_LONG = ctypes_binding.DM_ERROR_MESSAGE_TOO_LONG
BAD_ARGUMENT = ctypes_binding.DM_ERROR_BAD_ARGUMENT
BAD_OPTION = ctypes_binding.DM_ERROR_BAD_OPTION
BAD_UTF8 = ctypes_binding.DM_ERROR_BAD_UTF8
GS1_ERROR = ctypes_binding.DM_ERROR_GS1


def version() -> str:
    """The version of the encoder library loaded."""
    return ENCODER.version()


__version__ = version()
