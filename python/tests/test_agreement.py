# SPDX-License-Identifier: MIT
"""5000 seeded random calls: the package's grids (its extension and its ctypes binding) are the
classic library's DMEncode grids, for every choice the two share (encodations 0..4, sizes
0..30, square, tilde escapes on and off)."""

import os
import random

import pytest

import dmfont
from dmfont import ctypes_binding

ALPHABETS = [
    b"0123456789",
    b"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ",
    b"abcdefghijklmnopqrstuvwxyz0123456789 ",
    b"ABC*>\r 0123456789",
    bytes(range(1, 128)),
    bytes(range(1, 256)),
    b"~1~2~3~5~6~7~@~A~Z~~~d065~d000~d255 0123AbC",
]


def random_call(rng):
    alphabet = rng.choice(ALPHABETS)
    length = rng.choice([rng.randrange(0, 12), rng.randrange(0, 60), rng.randrange(0, 400),
                         rng.randrange(1000, 2000)] if rng.random() < 0.02 else
                        [rng.randrange(0, 12), rng.randrange(0, 60), rng.randrange(0, 400)])
    if rng.random() < 0.3:  # runs of one alphabet, then another
        parts = []
        while sum(map(len, parts)) < length:
            run = rng.choice(ALPHABETS)
            parts.append(bytes(rng.choice(run) for _ in range(rng.randrange(1, 20))))
        message = b"".join(parts)[:length]
    else:
        message = bytes(rng.choice(alphabet) for _ in range(length))
    return message, rng.randrange(0, 5), rng.choice([0, 0, rng.randrange(1, 31)]), \
        rng.random() < 0.3


@pytest.fixture(scope="module")
def package_binding():
    """The binding module on the package's own library (the ctypes path of the package)."""
    path = os.path.join(os.path.dirname(dmfont.__file__), "libdmfont-encoder.so")
    encoder = ctypes_binding.Encoder(path if os.path.exists(path) else None)
    return encoder, encoder.new_state()


def test_random_calls_agree_with_the_classic_library(classic, package_binding):
    encoder, state = package_binding
    rng = random.Random(20261225)
    built = 0
    for call in range(5000):
        message, encodation, size, tilde = random_call(rng)
        expected = classic.grid(message, encodation, size, tilde)
        try:
            symbol = dmfont.encode(message, encodation=encodation, size=size, tilde=tilde)
            got = symbol.rows
        except dmfont.DmfontError as error:
            assert error.code == dmfont.DATA_TOO_LONG, (call, message, error)
            got = None
        assert got == expected, (call, message, encodation, size, tilde)
        code = encoder.encode(state, message, encodation, size,
                              flags=ctypes_binding.DM_FLAG_TILDE if tilde else 0)
        assert (encoder.rows(state) if code == 0 else None) == expected, call
        if got is not None:
            built += 1
            modules, width, height = encoder.modules(state)
            assert (modules, width, height) == (symbol.module_bytes, symbol.width, symbol.height)
            assert encoder.size_number(state) == symbol.size_number
    assert built > 4500
