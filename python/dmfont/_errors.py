# SPDX-License-Identifier: MIT
"""The one exception class of the package."""

import re
from typing import Optional

_AI = re.compile(r"AI \((\d{2,4})\)")


class DmfontError(ValueError):
    """Raised for every refused input and every failed encode.

    code:    the library's result code (dmfont.DATA_TOO_LONG, dmfont.BAD_OPTION, ...)
    name:    the library's short name for the code ("data too long", ...)
    message: what is wrong, in words (for GS1 input it names the AI and the position)
    ai:      the GS1 Application Identifier the message names, or None
    index:   for encode_many, the position of the message refused, else None
    """

    def __init__(self, code: int, name: str, message: str = "") -> None:
        self.code = code
        self.name = name
        self.message = message or name
        match = _AI.search(self.message)
        self.ai: Optional[str] = match.group(1) if match else None
        self.index: Optional[int] = None
        super().__init__(self.message if self.message.startswith(name) else
                         "%s: %s" % (name, self.message) if message else name)
