# SPDX-License-Identifier: MIT
"""Every refusal is a DmfontError carrying the library's code, name and a message."""

import pytest

import dmfont

BAD = [
    # (data, options, code)
    (123, {}, dmfont.BAD_ARGUMENT),
    (None, {}, dmfont.BAD_ARGUMENT),
    (["A"], {}, dmfont.BAD_ARGUMENT),
    ("\u20ac", {}, dmfont.BAD_ARGUMENT),               # not Latin-1 without utf8
    ("\ud800", {"utf8": True}, dmfont.BAD_UTF8),       # a lone surrogate
    (b"\xff\xfe", {"utf8": True}, dmfont.BAD_UTF8),
    (b"\xc3", {"utf8": True}, dmfont.BAD_UTF8),        # cut short
    ("x" * 2000, {}, dmfont.MESSAGE_TOO_LONG),
    (b"\0" * 2000, {}, dmfont.MESSAGE_TOO_LONG),
    ("\u00e9" * 1000, {"utf8": True}, dmfont.MESSAGE_TOO_LONG),  # 2000 bytes of UTF-8
    (b"\xff" * 1999, {}, dmfont.DATA_TOO_LONG),
    ("A", {"encodation": "bogus"}, dmfont.BAD_OPTION),
    ("A", {"encodation": "a" * 100}, dmfont.BAD_OPTION),
    ("A", {"encodation": "c40\0"}, dmfont.BAD_OPTION),
    ("A", {"encodation": -1}, dmfont.BAD_OPTION),
    ("A", {"encodation": len(dmfont.encodations())}, dmfont.BAD_OPTION),
    ("A", {"encodation": True}, dmfont.BAD_ARGUMENT),
    ("A", {"encodation": 1.0}, dmfont.BAD_ARGUMENT),
    ("A", {"size": "11x11"}, dmfont.BAD_OPTION),
    ("A", {"size": "10x10 "}, dmfont.BAD_OPTION),
    ("A", {"size": -1}, dmfont.BAD_OPTION),
    ("A", {"size": len(dmfont.sizes()) + 1}, dmfont.BAD_OPTION),
    ("A", {"size": 2 ** 40}, dmfont.BAD_OPTION),
    ("A", {"size": False}, dmfont.BAD_ARGUMENT),
    ("A", {"size": None}, dmfont.BAD_ARGUMENT),
    ("A", {"shape": "round"}, dmfont.BAD_OPTION),
    ("A", {"shape": 1}, dmfont.BAD_ARGUMENT),
    ("A", {"tilde": 1}, dmfont.BAD_ARGUMENT),
    ("A", {"utf8": "yes"}, dmfont.BAD_ARGUMENT),
    ("A", {"gs1": None}, dmfont.BAD_ARGUMENT),
    ("(01)09501101530004", {"gs1": True}, dmfont.GS1_ERROR),
    ("(01)09501101530003", {"gs1": True, "utf8": True}, dmfont.BAD_OPTION),
    ("(01)09501101530003", {"gs1": True, "encodation": "c40"}, dmfont.BAD_OPTION),
    ("(01)0950110153\x000003", {"gs1": True}, dmfont.GS1_ERROR),
    ("not GS1", {"gs1": True}, dmfont.GS1_ERROR),
]


@pytest.mark.parametrize("data, options, code", BAD)
def test_refused(data, options, code):
    with pytest.raises(dmfont.DmfontError) as caught:
        dmfont.encode(data, **options)
    error = caught.value
    assert error.code == code
    assert error.name == dmfont.ENCODER.error_name(code) != "unknown error"
    assert error.message and str(error)
    assert isinstance(error, ValueError)


@pytest.mark.parametrize("data, options, code", BAD)
def test_refused_in_a_batch(data, options, code):
    """encode_many refuses what encode refuses, with the same code and words, and names the
    position of the message (not for a refused option, which no message has)."""
    with pytest.raises(dmfont.DmfontError) as single:
        dmfont.encode(data, **options)
    good = "(01)09501101530003"  # data under every option of the table that takes data
    with pytest.raises(dmfont.DmfontError) as caught:
        dmfont.encode_many([good, good.encode(), data, good], **options)
    assert (caught.value.code, caught.value.message) == (code, single.value.message)
    assert caught.value.index == (None if code == dmfont.BAD_OPTION or
                                  single.value.message.startswith(("encodation", "size",
                                                                   "shape", "tilde", "utf8",
                                                                   "gs1")) else 2)


def test_too_long_for_the_shape():
    from test_encode import rectangles_chosen

    if not rectangles_chosen():
        pytest.skip("this build of the library chooses square sizes for every shape")
    with pytest.raises(dmfont.DmfontError) as caught:
        dmfont.encode("A" * 200, shape="rectangle")
    assert caught.value.code == dmfont.DATA_TOO_LONG


def test_unknown_keyword():
    with pytest.raises(TypeError):
        dmfont.encode("A", colour="red")


def test_gs1_errors_name_the_ai():
    cases = [("(01)09501101530004", "01", "check digit"),
             ("(17)251341", "17", ""),
             ("(01)09501101530003(10)ABC\u00e9", "10", "position 26"),
             ("(01)0950110153000", "01", "")]
    for text, ai, words in cases:
        for call in (lambda: dmfont.gs1(text), lambda: dmfont.encode(text, gs1=True)):
            with pytest.raises(dmfont.DmfontError) as caught:
                call()
            assert caught.value.code == dmfont.GS1_ERROR, text
            assert caught.value.ai == ai, (text, str(caught.value))
            assert words in caught.value.message
    links = [("https://id.gs1.org/01/09521234543214", "01", "check digit"),
             ("https://id.gs1.org/01/09521234543213/21/X1/10/ABC", "10", ""),
             ("https://id.gs1.org/01/09521234543213?17=271340", "17", "")]
    if hasattr(dmfont.ENCODER.library, "DMGS1CheckDigitalLink"):
        for uri, ai, words in links:
            for call in (dmfont.check_digital_link, dmfont.digital_link_to_element_strings,
                         dmfont.gs1, lambda u: dmfont.encode(u, gs1=True)):
                with pytest.raises(dmfont.DmfontError) as caught:
                    call(uri)
                assert (caught.value.code, caught.value.ai) == (dmfont.GS1_ERROR, ai), uri
                assert words in caught.value.message
        with pytest.raises(dmfont.DmfontError) as caught:
            dmfont.element_strings_to_digital_link("(17)270630")  # no primary key
        assert caught.value.code == dmfont.GS1_ERROR
    for bad in (b"(01)09501101530003", None, "(01)0950110\x00153000"):
        with pytest.raises(dmfont.DmfontError):
            dmfont.gs1(bad)
    with pytest.raises(dmfont.DmfontError):
        dmfont.gs1_human_readable("plain text")


@pytest.mark.parametrize("call", [
    lambda s: s.to_png(module=0), lambda s: s.to_png(module=1.5), lambda s: s.to_png(module=True),
    lambda s: s.to_png(quiet_zone=-1), lambda s: s.to_png(dpi=0), lambda s: s.to_png(dpi="300"),
    lambda s: s.to_png(module=1000, quiet_zone=1000), lambda s: s.to_png(compression=10),
    lambda s: s.to_svg(module=-1), lambda s: s.to_svg(unit="furlong"),
    lambda s: s.to_svg(dark='"/><script>'),
])
def test_bad_picture_arguments(call):
    with pytest.raises(dmfont.DmfontError) as caught:
        call(dmfont.encode("A"))
    assert caught.value.code == dmfont.BAD_ARGUMENT


def test_indexing():
    symbol = dmfont.encode("A")
    for index, error in (((10, 0), IndexError), ((0, -1), IndexError), ((0,), TypeError),
                         (3, TypeError), ((0.0, 1), TypeError)):
        with pytest.raises(error):
            symbol[index]
