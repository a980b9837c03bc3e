# SPDX-License-Identifier: MIT
"""encode(): the worked examples, every size by name and number, the modules against the font
grid, and real reads of the symbols by zxing-cpp."""

import pytest

import dmfont
from conftest import decode


def test_worked_example():
    symbol = dmfont.encode("123456")
    assert symbol.rows == ["PHIAMBNHIF", "PLDBCDNEEF", "MEEMMMEMEE"]
    assert (symbol.width, symbol.height, symbol.size, symbol.size_number) == (10, 10, "10x10", 1)
    assert symbol.text == "PHIAMBNHIF\nPLDBCDNEEF\nMEEMMMEMEE"
    # the finder: left column and bottom row dark, top row alternating
    assert all(symbol[row, 0] for row in range(10))
    assert all(symbol[9, col] for col in range(10))
    assert [symbol[0, col] for col in range(10)] == [col % 2 == 0 for col in range(10)]
    assert dmfont.encode(b"123456") == symbol


def test_a_symbol_is_a_value():
    """Symbols compare, hash, copy and pickle by their contents (a process pool returns
    them), whether encode() or encode_many() made them."""
    import copy
    import pickle

    symbol = dmfont.encode("dmfont", size="16x48")
    twin = dmfont.encode_many(["x", "dmfont"], size="16x48")[1]
    assert twin == symbol and hash(twin) == hash(symbol) and twin != dmfont.encode("dmfont")
    for clone in (pickle.loads(pickle.dumps(twin)), copy.copy(twin), copy.deepcopy(twin)):
        assert type(clone) is dmfont.Symbol and clone == symbol
        assert (clone.rows, clone.size, clone.module_bytes) == \
            (symbol.rows, symbol.size, symbol.module_bytes)
    made = dmfont.Symbol(symbol.width, symbol.height, symbol.size_number,
                         "\n".join(symbol.rows).replace("\n", "").encode(), len(symbol.rows[0]))
    assert made == symbol and made.to_png() == symbol.to_png()
    assert repr(symbol) == "<dmfont.Symbol 16x48>"


def test_modules_follow_the_glyph_rule():
    """Each font character is 'A' + 8*m0 + 4*m1 + 2*m2 + m3 of its four stacked modules."""
    for message, size in (("dmfont 16x48 rectangle", "16x48"), ("x" * 300, "auto"),
                          ("A", "12x26")):
        symbol = dmfont.encode(message, size=size)
        modules = symbol.modules
        assert len(modules) == symbol.height and all(len(r) == symbol.width for r in modules)
        for line, text in enumerate(symbol.rows):
            assert len(text) == symbol.width
            for col, char in enumerate(text):
                value = sum(8 >> i for i in range(4)
                            if 4 * line + i < symbol.height and modules[4 * line + i][col])
                assert char == chr(ord("A") + value), (message, line, col)
        assert symbol.module_bytes == bytes(m for row in modules for m in row)


def test_every_size_of_the_library_by_name_and_number():
    """The library's own size list (DMRE sizes included once it has them)."""
    listed = dmfont.sizes()
    assert listed and [n for n, *_ in listed] == list(range(1, len(listed) + 1))
    for number, name, rows, cols, capacity in listed:
        for size in (name, name.upper(), number):
            symbol = dmfont.encode("A", size=size, shape="any")
            assert (symbol.size, symbol.height, symbol.width) == (name, rows, cols), size
        assert decode(symbol)[0] == b"A", name


def rectangles_chosen():
    """Whether this build of the library sizes the rectangle shape by itself."""
    symbol = dmfont.encode("Hello", shape="rectangle")
    return symbol.height < symbol.width


def test_shapes():
    if not rectangles_chosen():
        pytest.skip("this build of the library chooses square sizes for every shape")
    for message in ("Hello", "A" * 40, "0123456789" * 9):
        square = dmfont.encode(message)
        assert square.width == square.height
        rectangle = dmfont.encode(message, shape="rectangle")
        assert rectangle.height < rectangle.width
        any_shape = dmfont.encode(message, shape="any")
        area = any_shape.width * any_shape.height
        assert area <= min(rectangle.width * rectangle.height, square.width * square.height)


@pytest.mark.parametrize("encodation", dmfont.encodations() + ["smallest", "AUTO", 0, 1, 2, 3, 4])
def test_every_encodation_reads_back(encodation):
    message = "DMFONT 2026 dmfont/python ABC*>+ 0123456789"
    try:
        symbol = dmfont.encode(message, encodation=encodation)
    except dmfont.DmfontError as error:
        if error.code == dmfont.BAD_OPTION and "not available" in error.message:
            pytest.skip(error.message)
        raise
    assert decode(symbol)[0] == message.encode()


def test_data_read_back_exactly():
    """Bytes with 0 are data; Latin-1 text is one byte a character; UTF-8 text goes behind
    ECI 26."""
    cases = [
        (b"a\0b\0\0c", {}, b"a\0b\0\0c"),
        (bytes(range(256)), {"encodation": "base256"}, bytes(range(256))),
        ("caf\u00e9 \u00a7", {}, "caf\u00e9 \u00a7".encode("latin-1")),
        (bytearray(b"~~ tilde"), {}, b"~~ tilde"),
        ("~d065~d000B", {"tilde": True}, b"A\0B"),
    ]
    for data, options, expected in cases:
        assert decode(dmfont.encode(data, **options))[0] == expected, (data, options)


def test_utf8_text():
    text = "\u65e5\u672c\u8a9e \u20ac \U0001f600"
    raw, decoded, _ = decode(dmfont.encode(text, utf8=True))
    assert decoded == text
    assert decode(dmfont.encode(text.encode("utf-8"), utf8=True))[1] == text


def test_gs1():
    message = dmfont.gs1("(01)09501101530003(17)250101(10)ABC123")
    assert message == "~101095011015300031725010110ABC123"
    assert dmfont.gs1_human_readable(message) == "(01)09501101530003(17)250101(10)ABC123"
    raw, _, symbology = decode(dmfont.encode(message, encodation="ascii", tilde=True))
    assert symbology == "]d2" and raw == b"01095011015300031725010110ABC123"
    raw, _, symbology = decode(dmfont.encode("(01)09501101530003(10)ABC123(17)250101", gs1=True))
    assert symbology == "]d2" and raw == b"010950110153000310ABC123\x1d17250101"


def test_largest_symbol():
    message = bytes((i * 7919) % 255 + 1 for i in range(1555))
    symbol = dmfont.encode(message, encodation="base256")
    assert symbol.size == "144x144"
    assert decode(symbol, module=3)[0] == message


def test_digital_link():
    uri = "https://id.gs1.org/01/09521234543213/10/ABC123?17=270630"
    if not dmfont.ENCODER.library or not hasattr(dmfont.ENCODER.library, "DMGS1CheckDigitalLink"):
        pytest.skip("the library has no Digital Link functions")
    dmfont.check_digital_link(uri)
    elements = dmfont.digital_link_to_element_strings(uri)
    assert elements == "(01)09521234543213(10)ABC123(17)270630"
    assert dmfont.element_strings_to_digital_link(elements) == uri
    assert dmfont.element_strings_to_digital_link(elements, "https://example.com/shop/") == \
        "https://example.com/shop/01/09521234543213/10/ABC123?17=270630"
    # a URI is plain data: readers report ]d1 and the URI
    raw, text, symbology = decode(dmfont.encode(uri, gs1=True))
    assert (raw, symbology) == (uri.encode(), "]d1")
    raw, _, symbology = decode(dmfont.encode(dmfont.gs1(uri), encodation="ascii", tilde=True))
    assert (raw, symbology) == (uri.encode(), "]d1")
