# SPDX-License-Identifier: MIT
"""Tests of the dmfont command-line tool, run as a user runs it.

Images are read back with zxing-cpp; modules are derived independently from the font grid
('A' + 8*top + 4*second + 2*third + bottom) and compared pixel for pixel with every format.

Environment: DMFONT (the tool), DMFONT_FONT_DIR (the built fonts), DMFONT_VERSION.
"""

import io
import os
import pty
import re
import shutil
import base64
import subprocess
import sys
import stat
import tempfile
import unittest
import zlib

import zxingcpp
from PIL import Image, ImageChops

DMFONT = os.environ["DMFONT"]
FONT_DIR = os.environ.get("DMFONT_FONT_DIR", "")
VERSION = os.environ.get("DMFONT_VERSION", "")

# ECC200 sizes (rows, cols) in the order of the size argument.
SIZES = [(10, 10), (12, 12), (14, 14), (16, 16), (18, 18), (20, 20), (22, 22), (24, 24),
         (26, 26), (32, 32), (36, 36), (40, 40), (44, 44), (48, 48), (52, 52), (64, 64),
         (72, 72), (80, 80), (88, 88), (96, 96), (104, 104), (120, 120), (132, 132),
         (144, 144), (8, 18), (8, 32), (12, 26), (12, 36), (16, 36), (16, 48)]

GRID_123456 = ["PHIAMBNHIF", "PLDBCDNEEF", "MEEMMMEMEE"]
# 1555 bytes above 127 fill the 144x144 symbol in Base256 (two length bytes, 1558 codewords
# less the latch); no byte is LF or CR, so the same messages serve as batch lines.
HIGH_BYTES = bytes(128 + i % 128 for i in range(1556))


def run(args, stdin=b"", cwd=None):
    return subprocess.run([DMFONT] + args, input=stdin, capture_output=True, cwd=cwd,
                          timeout=60)


def grid_of(args, stdin=b""):
    result = run(args, stdin)
    assert result.returncode == 0, result.stderr
    return result.stdout.decode("ascii").splitlines()


def symbol_height(grid):
    """The height of the size that the grid's width and number of lines single out."""
    matches = [r for r, c in SIZES if c == len(grid[0]) and (r + 3) // 4 == len(grid)]
    assert len(matches) == 1, (len(grid), len(grid[0]))
    return matches[0]


def modules(grid, quiet=0):
    """Rows of 0/1 (1 = dark) with a light quiet zone of `quiet` modules."""
    height, width = symbol_height(grid), len(grid[0])
    rows = [[0] * (width + 2 * quiet) for _ in range(height + 2 * quiet)]
    for y in range(height):
        for x in range(width):
            value = ord(grid[y // 4][x]) - 65
            assert 0 <= value <= 15
            rows[y + quiet][x + quiet] = (value >> (3 - y % 4)) & 1
    return rows


def drawing(rows, scale):
    """A direct drawing of the modules, black on white, `scale` pixels per module."""
    image = Image.new("L", (len(rows[0]), len(rows)), 255)
    image.putdata([0 if dark else 255 for row in rows for dark in row])
    return image.resize((image.width * scale, image.height * scale), Image.NEAREST)


def decode(image):
    results = zxingcpp.read_barcodes(image.convert("L"), formats=zxingcpp.BarcodeFormat.DataMatrix)
    assert len(results) == 1, f"{len(results)} symbols read"
    return results[0].bytes


def rasterise_svg(svg_path, png_path):
    subprocess.run(["rsvg-convert", "-o", png_path, svg_path], check=True, timeout=60)
    return Image.open(png_path)


class GridTest(unittest.TestCase):
    def test_grid_of_123456(self):
        result = run(["123456"])
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout, "".join(line + "\n" for line in GRID_123456).encode())
        self.assertEqual(result.stderr, b"")

    def test_rectangular_grid_and_options_passed_through(self):
        self.assertEqual(grid_of(["-e", "ascii", "-s", "8x18", "A"]),
                         ["PEIFNDKFNDPGLBJEPF", "PDLFBJNNHDFHNPFDFF"])

    def test_grid_has_no_quiet_zone(self):
        self.assertEqual(grid_of(["--quiet-zone", "7", "123456"]), GRID_123456)

    def test_grid_through_output_file(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "out.txt")
            result = run(["-o", path, "123456"])
            self.assertEqual(result.returncode, 0)
            self.assertEqual(result.stdout, b"")
            with open(path, "rb") as f:
                self.assertEqual(f.read().decode().splitlines(), GRID_123456)

    def test_tilde_flag(self):
        self.assertEqual(grid_of(["-t", "~d065"]), grid_of(["A"]))
        self.assertNotEqual(grid_of(["~d065"]), grid_of(["A"]))

    def test_encodation_choice_reaches_the_library(self):
        # Upper-case letters pack three to two codewords in C40 only.
        message = "ABCDEFGHIJKLMNOPQRSTUVWX"
        ascii_grid = grid_of(["-e", "ascii", message])
        c40_grid = grid_of(["-e", "c40", message])
        self.assertGreater(len(ascii_grid[0]), len(c40_grid[0]))

    def test_size_that_is_too_small_gives_way_with_a_warning(self):
        result = run(["-s", "10x10", "this message needs more than ten by ten"])
        self.assertEqual(result.returncode, 0)
        self.assertIn(b"does not fit 10x10", result.stderr)
        self.assertGreater(len(result.stdout.splitlines()[0]), 10)


class ImagesTest(unittest.TestCase):
    """Every image format decodes to the message and matches a direct drawing of the modules."""

    CASES = [
        ("small", ["123456"], b"123456"),
        ("rectangular", ["-s", "16x48", "Rectangular 16 x 48"], b"Rectangular 16 x 48"),
        ("largest", ["-s", "144x144", "The largest symbol, 144 x 144"],
         b"The largest symbol, 144 x 144"),
    ]

    def check_image(self, image, grid, scale, quiet, message):
        self.assertEqual(image.size, ((len(grid[0]) + 2 * quiet) * scale,
                                      (symbol_height(grid) + 2 * quiet) * scale))
        expected = drawing(modules(grid, quiet), scale)
        self.assertEqual(image.convert("L").tobytes(), expected.tobytes())
        if quiet:  # a reader needs a quiet zone
            self.assertEqual(decode(image), message)

    def test_formats(self):
        with tempfile.TemporaryDirectory() as tmp:
            for name, args, message in self.CASES:
                grid = grid_of(args)
                if name == "largest":
                    self.assertEqual((len(grid), len(grid[0])), (36, 144))
                for fmt, scale, quiet in [("png", 8, 2), ("pbm", 3, 2), ("svg", 4, 3),
                                          ("png", 2, 1), ("pbm", 2, 0)]:
                    with self.subTest(case=name, format=fmt, scale=scale):
                        path = os.path.join(tmp, f"{name}.{fmt}")
                        result = run(args + ["-f", fmt, "--scale", str(scale),
                                             "--quiet-zone", str(quiet), "-o", path])
                        self.assertEqual(result.returncode, 0, result.stderr)
                        if fmt == "svg":
                            image = rasterise_svg(path, path + ".png")
                        else:
                            image = Image.open(path)
                        self.check_image(image, grid, scale, quiet, message)

    def test_default_scale_and_quiet_zone_on_stdout(self):
        result = run(["-f", "png", "123456"])
        self.assertEqual(result.returncode, 0)
        self.check_image(Image.open(io.BytesIO(result.stdout)), GRID_123456, 8, 2, b"123456")

    def test_high_bytes_round_trip_through_png(self):
        # In ASCII encodation the bytes 232, 234, 236 and 237 inside a run are function
        # characters (FNC1, reader programming, macros), so they are left out here.
        message = bytes(b for b in range(128, 256) if b not in (232, 234, 236, 237)) + b"text"
        with tempfile.TemporaryDirectory() as tmp:
            source = os.path.join(tmp, "message.bin")
            with open(source, "wb") as f:
                f.write(message)
            for encodation in ["auto", "base256", "ascii", "c40"]:
                with self.subTest(encodation=encodation):
                    result = run(["-e", encodation, "-i", source, "-f", "png"])
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual(decode(Image.open(io.BytesIO(result.stdout))), message)

    def test_svg_is_one_path_of_merged_runs(self):
        svg = run(["-f", "svg", "123456"]).stdout.decode()
        self.assertEqual(svg.count("<path"), 1)
        self.assertNotIn("<rect x=", svg)
        self.assertIn('shape-rendering="crispEdges"', svg)
        # Row 9, the solid bottom edge, is a single run of ten modules.
        self.assertIn("M2 11h10v1h-10z", svg)

    def test_outputs_are_deterministic(self):
        for fmt in ["png", "pbm", "svg", "html"]:
            with self.subTest(format=fmt):
                self.assertEqual(run(["-f", fmt, "same bytes"]).stdout,
                                 run(["-f", fmt, "same bytes"]).stdout)


class AllSizesTest(unittest.TestCase):
    def test_every_size_renders_its_real_height(self):
        for rows, cols in SIZES:
            with self.subTest(size=f"{rows}x{cols}"):
                args = ["-s", f"{rows}x{cols}", "42"]
                grid = grid_of(args)
                self.assertEqual((len(grid), len(grid[0])), ((rows + 3) // 4, cols))
                result = run(args + ["-f", "pbm", "--scale", "2"])
                self.assertEqual(result.returncode, 0, result.stderr)
                image = Image.open(io.BytesIO(result.stdout))
                self.assertEqual(image.size, ((cols + 4) * 2, (rows + 4) * 2))
                self.assertEqual(image.convert("L").tobytes(),
                                 drawing(modules(grid, 2), 2).tobytes())
                self.assertEqual(decode(image), b"42")


class Utf8Test(unittest.TestCase):
    CELLS = {" ": (0, 0), "\u2584": (0, 1), "\u2580": (1, 0), "\u2588": (1, 1)}

    def parse(self, text):
        rows = []
        for line in text.splitlines():
            pairs = [self.CELLS[c] for c in line]
            rows.append([p[0] for p in pairs])
            rows.append([p[1] for p in pairs])
        return rows

    def test_preview_shows_the_modules_with_a_quiet_zone(self):
        for args in [["123456"], ["-s", "8x32", "rect"], ["-s", "14x14", "x"]]:
            for quiet in [2, 0, 3]:
                with self.subTest(args=args, quiet=quiet):
                    grid = grid_of(args)
                    result = run(args + ["-f", "utf8", "--quiet-zone", str(quiet)])
                    self.assertEqual(result.returncode, 0)
                    expected = modules(grid, quiet)
                    if len(expected) % 2:
                        expected.append([0] * len(expected[0]))
                    self.assertEqual(self.parse(result.stdout.decode("utf-8")), expected)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


class CapacityTest(unittest.TestCase):
    def test_base256_limit_of_the_largest_symbol(self):
        with tempfile.TemporaryDirectory() as tmp:
            fits, too_long = os.path.join(tmp, "1555.bin"), os.path.join(tmp, "1556.bin")
            write(fits, HIGH_BYTES[:1555])
            write(too_long, HIGH_BYTES[:1556])

            grid = grid_of(["-e", "base256", "-i", fits])
            self.assertEqual((len(grid), len(grid[0])), (36, 144))
            png = os.path.join(tmp, "fits.png")
            self.assertEqual(run(["-e", "base256", "-i", fits, "-f", "png", "--scale", "3",
                                  "-o", png]).returncode, 0)
            self.assertEqual(decode(Image.open(png)), HIGH_BYTES[:1555])

            for fmt in ["grid", "png", "html"]:
                with self.subTest(format=fmt):
                    out = os.path.join(tmp, "out." + fmt)
                    result = run(["-e", "base256", "-i", too_long, "-f", fmt, "-o", out])
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(b"message too long for any Data Matrix symbol", result.stderr)
                    self.assertFalse(os.path.exists(out))
            result = run(["-e", "base256", "-i", too_long])
            self.assertEqual((result.returncode, result.stdout), (1, b""))

    def test_messages_beyond_the_library_limit_fit_no_symbol(self):
        # 2000 digits would need only 1000 codewords, but the encoder takes 1999 bytes at most.
        self.assertEqual(run([], b"1" * 1999).returncode, 0)
        result = run([], b"1" * 2000)
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        self.assertIn(b"message too long", result.stderr)


class BatchTest(unittest.TestCase):
    def test_image_files_per_line_and_failures_by_line_number(self):
        lines = [b"first", HIGH_BYTES[:1556], HIGH_BYTES[:1555], b"fourth"]
        with tempfile.TemporaryDirectory() as tmp:
            source = os.path.join(tmp, "batch.txt")
            write(source, b"\n".join(lines) + b"\n")
            pattern = os.path.join(tmp, "label-{n}.png")
            result = run(["--batch", "-e", "base256", "-i", source, "-f", "png", "--scale", "3",
                          "-o", pattern])
            self.assertEqual(result.returncode, 1)
            self.assertIn(b"line 2: message too long for any Data Matrix symbol", result.stderr)
            self.assertNotIn(b"line 3", result.stderr)
            self.assertEqual(sorted(os.listdir(tmp)),
                             ["batch.txt", "label-1.png", "label-3.png", "label-4.png"])
            for n in [1, 3, 4]:
                self.assertEqual(decode(Image.open(pattern.replace("{n}", str(n)))), lines[n - 1])

    def test_text_outputs_separated_by_a_blank_line(self):
        stdin = b"123456\r\n" + b"9" * 2000 + b"\nA\n"
        result = run(["--batch"], stdin)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"line 2:", result.stderr)
        # The line that failed leaves an empty block: block n is line n.
        expected = "\n".join(GRID_123456) + "\n\n\n" + "\n".join(grid_of(["A"])) + "\n"
        self.assertEqual(result.stdout.decode(), expected)

        result = run(["--batch", "-f", "utf8", "--quiet-zone", "0"], b"123456\nA")
        self.assertEqual(result.returncode, 0)
        blocks = result.stdout.decode().split("\n\n")
        self.assertEqual(blocks[0] + "\n", run(["-f", "utf8", "--quiet-zone", "0",
                                                "123456"]).stdout.decode())
        self.assertEqual(len(blocks), 2)

    def test_all_lines_fit(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "grids.txt")
            result = run(["--batch", "-o", out], b"one\ntwo")
            self.assertEqual(result.returncode, 0)
            with open(out) as f:
                self.assertEqual(f.read().count("\n\n"), 1)

    def test_file_format_needs_a_pattern(self):
        result = run(["--batch", "-f", "svg", "-o", "x.svg"], b"one\n")
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"{n}", result.stderr)


class NewlineTest(unittest.TestCase):
    def test_one_trailing_newline_dropped_from_files_and_stdin(self):
        expected = grid_of(["123456"])
        with tempfile.TemporaryDirectory() as tmp:
            for ending in [b"\n", b"\r\n", b""]:
                with self.subTest(ending=ending):
                    path = os.path.join(tmp, "m.txt")
                    write(path, b"123456" + ending)
                    self.assertEqual(grid_of(["-i", path]), expected)
                    self.assertEqual(grid_of(["-i", "-"], b"123456" + ending), expected)
                    self.assertEqual(grid_of([], b"123456" + ending), expected)

    def test_only_one_newline_dropped_and_keep_newline(self):
        for stdin, args, message in [(b"123456\n\n", [], b"123456\n"),
                                     (b"123456\r\n\r\n", [], b"123456\r\n"),
                                     (b"123456\n", ["--keep-newline"], b"123456\n"),
                                     (b"123456\r\n", ["--keep-newline"], b"123456\r\n"),
                                     (b"12\r3456", [], b"12\r3456")]:
            with self.subTest(stdin=stdin, args=args):
                result = run(args + ["-f", "png"], stdin)
                self.assertEqual(result.returncode, 0)
                self.assertEqual(decode(Image.open(io.BytesIO(result.stdout))), message)

    def test_message_argument_is_taken_as_it_stands(self):
        result = run(["-f", "png", "123456\n"])
        self.assertEqual(decode(Image.open(io.BytesIO(result.stdout))), b"123456\n")


class UsageTest(unittest.TestCase):
    CASES = [
        (["-s", "9x9", "x"], b"", b"unknown symbol size '9x9'"),
        (["-s", "18x8", "x"], b"", b"unknown symbol size"),
        (["-e", "c41", "x"], b"", b"unknown encodation 'c41'"),
        (["-f", "jpeg", "x"], b"", b"unknown format 'jpeg'"),
        (["--bogus", "x"], b"", b"--bogus"),
        (["-i", "/nonexistent/message.txt"], b"", b"cannot read '/nonexistent/message.txt'"),
        (["--scale", "0", "x"], b"", b"--scale"),
        (["--quiet-zone", "-1", "x"], b"", b"--quiet-zone"),
        (["one", "two"], b"", b"two"),
        (["-i", "-", "x"], b"", b"excludes"),
        (["--batch", "x"], b"", b"excludes"),
        (["--batch", "--keep-newline"], b"x\n", b"excludes"),
        (["-e"], b"", b"--encodation"),
        (["--gs1"], b"(10)A\x00B", b"no byte 0"),
        (["--batch", "--gs1"], b"(10)A\n(10)A\x00B\n", b"line 2: GS1 element strings hold no byte 0"),
        (["-o", "/nonexistent/dir/out.txt", "x"], b"", b"cannot write"),
    ]

    def test_usage_errors_exit_2_with_a_message(self):
        for args, stdin, message in self.CASES:
            with self.subTest(args=args):
                result = run(args, stdin)
                self.assertEqual(result.returncode, 2)
                self.assertIn(message, result.stderr)
                if "--batch" not in args:
                    self.assertEqual(result.stdout, b"")

    def test_binary_formats_refuse_a_terminal(self):
        for fmt, code in [("png", 2), ("pbm", 2), ("svg", 0), ("grid", 0)]:
            with self.subTest(format=fmt):
                leader, follower = pty.openpty()
                try:
                    process = subprocess.run([DMFONT, "-f", fmt, "123456"], stdout=follower,
                                             stderr=subprocess.PIPE, timeout=60)
                finally:
                    os.close(follower)
                    os.close(leader)
                self.assertEqual(process.returncode, code)
                if code:
                    self.assertIn(b"terminal", process.stderr)

    def test_help_and_version(self):
        result = run(["--help"])
        self.assertEqual(result.returncode, 0)
        self.assertIn(b"Usage: dmfont [OPTIONS] [MESSAGE]", result.stdout)
        result = run(["--version"])
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout.decode().strip(), f"dmfont {VERSION}")


class HtmlTest(unittest.TestCase):
    def test_page_embeds_the_font_and_shows_the_grid(self):
        for args, scale, quiet in [(["123456"], 8, 2), (["-s", "8x18", "A"], 5, 3),
                                   (["-s", "14x14", "x"], 2, 1)]:
            with self.subTest(args=args, scale=scale):
                grid = grid_of(args)
                result = run(args + ["-f", "html", "--scale", str(scale),
                                     "--quiet-zone", str(quiet)])
                self.assertEqual(result.returncode, 0)
                page = result.stdout.decode("ascii")
                font = re.search(r'url\("data:font/woff2;base64,([A-Za-z0-9+/=]+)"\)', page)
                self.assertIsNotNone(font)
                if FONT_DIR:
                    with open(os.path.join(FONT_DIR, "dmfont.woff2"), "rb") as f:
                        self.assertEqual(base64.b64decode(font.group(1)), f.read())
                size = int(re.search(r"font-size: (\d+)px", page).group(1))
                self.assertEqual(size, 4 * scale)
                self.assertIn(f"line-height: {size}px", page)
                self.assertIn("letter-spacing: 0", page)
                self.assertIn("white-space: pre", page)
                self.assertIn("margin: 0", page)
                content = re.search(r"<pre[^>]*>([A-P\n]*)</pre>", page)
                self.assertEqual(content.group(1).split("\n"), grid)
                missing = 4 * len(grid) - symbol_height(grid)
                q = quiet * scale
                bottom = max(0, quiet - missing) * scale
                self.assertIn(f"padding: {q}px {q}px {bottom}px {q}px", page)


GTIN = "09501101530003"
GS1_INPUT = f"(01){GTIN}(17)250101(10)ABC123"


def read_png(data):
    results = zxingcpp.read_barcodes(Image.open(io.BytesIO(data)).convert("L"),
                                     formats=zxingcpp.BarcodeFormat.DataMatrix)
    assert len(results) == 1, f"{len(results)} symbols read"
    return results[0]


class Gs1Test(unittest.TestCase):
    def test_element_strings_encoded_and_read_as_gs1(self):
        for text, content in [(GS1_INPUT, b"01" + GTIN.encode() + b"1725010110ABC123"),
                              (f"(10)AB\\(C)(01){GTIN}", b"10AB(C)\x1d01" + GTIN.encode())]:
            with self.subTest(text=text):
                result = run(["--gs1", "-f", "png", text])
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, b"")
                read = read_png(result.stdout)
                self.assertEqual(read.symbology_identifier, "]d2")
                self.assertEqual(read.bytes, content)
        # The same symbol as the converted message given with -t in ASCII.
        self.assertEqual(grid_of(["--gs1", GS1_INPUT]),
                         grid_of(["-t", "-e", "ascii", f"~101{GTIN}1725010110ABC123"]))

    def test_check_only_prints_the_verdict(self):
        result = run(["--gs1-check", GS1_INPUT])
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout.decode(),
                         f"valid: {GS1_INPUT}\nmessage: ~101{GTIN}1725010110ABC123\n")

    def test_invalid_input_exits_2_and_writes_nothing(self):
        cases = [
            (["--gs1-check"], "(01)09501101530004", b"AI (01): check digit is 4, expected 3"),
            (["--gs1", "-f", "png"], "(10)ABC", b"AI (10): needs (01), (02), (03)"),
            (["--gs1", "-f", "svg"], f"(01){GTIN}(17)251301", b"AI (17): month '13'"),
            (["--gs1"], "01" + GTIN, b"must start with an AI in parentheses"),
            (["--gs1"], f"(01){GTIN}(89)X", b"AI (89): unknown Application Identifier"),
        ]
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "out")
            for args, text, message in cases:
                with self.subTest(text=text):
                    result = run(args + ["-o", out, text])
                    self.assertEqual(result.returncode, 2)
                    self.assertIn(message, result.stderr)
                    self.assertEqual(result.stdout, b"")
                    self.assertFalse(os.path.exists(out))

    def test_options_for_unknown_ais_and_check_digits(self):
        result = run(["--gs1-check", "--gs1-unknown-ai", f"(01){GTIN}(89)X"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(f"message: ~101{GTIN}89X".encode(), result.stdout)
        result = run(["--gs1-check", "--gs1-add-check-digit", "(01)0950110153000"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(f"message: ~101{GTIN}\n".encode(), result.stdout)
        self.assertEqual(run(["--gs1-check", "(01)0950110153000"]).returncode, 2)

    def test_batch_reports_bad_lines_by_number(self):
        stdin = f"{GS1_INPUT}\n(01)09501101530004\n(01){GTIN}(21)X\n".encode()
        with tempfile.TemporaryDirectory() as tmp:
            pattern = os.path.join(tmp, "label-{n}.png")
            result = run(["--batch", "--gs1", "-f", "png", "-o", pattern], stdin)
            self.assertEqual(result.returncode, 2)
            self.assertIn(b"line 2: AI (01): check digit is 4, expected 3", result.stderr)
            self.assertEqual(sorted(os.listdir(tmp)), ["label-1.png", "label-3.png"])
            with open(pattern.replace("{n}", "3"), "rb") as f:
                self.assertEqual(read_png(f.read()).bytes, b"01" + GTIN.encode() + b"21X")


class CaptionTest(unittest.TestCase):
    """--human-readable prints the text under the symbol; the symbol still reads."""

    def test_png_caption_below_a_readable_symbol(self):
        plain = Image.open(io.BytesIO(run(["--gs1", "-f", "png", GS1_INPUT]).stdout))
        result = run(["--gs1", "--human-readable", "-f", "png", GS1_INPUT])
        self.assertEqual(result.returncode, 0, result.stderr)
        image = Image.open(io.BytesIO(result.stdout)).convert("L")
        self.assertGreater(image.height, plain.height)
        self.assertGreaterEqual(image.width, plain.width)
        # The symbol, centred, is the plain rendering; the rows below it hold ink.
        left = (image.width - plain.width) // 2
        top = image.crop((left, 0, left + plain.width, plain.height))
        self.assertEqual(top.tobytes(), plain.convert("L").tobytes())
        below = image.crop((0, plain.height, image.width, image.height))
        self.assertLess(min(below.getdata()), 128)
        self.assertEqual(read_png(result.stdout).symbology_identifier, "]d2")

    def test_svg_and_html_carry_the_text(self):
        text = f"(01){GTIN}(10)A&B<C\\(D"
        shown = f"(01){GTIN}(10)A&amp;B&lt;C(D"
        result = run(["--gs1", "--human-readable", "-f", "svg", text])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(f">{shown}</text>".encode(), result.stdout)
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "c.svg")
            write(path, result.stdout)
            image = rasterise_svg(path, path + ".png")
            self.assertEqual(decode(image), b"01" + GTIN.encode() + b"10A&B<C(D")
        page = run(["--gs1", "--human-readable", "-f", "html", text]).stdout.decode()
        self.assertIn(f">{shown}</div>", page)
        self.assertRegex(page, r"<pre[^>]*>[A-P\n]*</pre>")

    def test_plain_message_as_caption(self):
        svg = run(["--human-readable", "-f", "svg", "Batch 42"]).stdout
        self.assertIn(b">Batch 42</text>", svg)
        self.assertNotIn(b"<text", run(["-f", "svg", "Batch 42"]).stdout)
        result = run(["--human-readable", "Batch 42"])
        self.assertEqual(result.stdout.decode().splitlines(), grid_of(["Batch 42"]))
        self.assertIn(b"png, svg, html and pdf only", result.stderr)


class EscapeWarningTest(unittest.TestCase):
    """Escapes other than ~1, ~5, ~6 and ~dNNN are read only by ASCII encodation."""

    CASES = [
        # args, message, escapes named in the warning (None: no warning)
        (["-e", "c40"], "~2ABCxyz", "~2"),
        (["-e", "auto"], "AB~~CD", "~~"),
        ([], "x~Ay~3", "~A, ~3"),
        (["-e", "base256"], "ABCDEF~1", "~1"),  # too close to the end to be rewritten first
        (["-e", "text"], "~7000003abc", "~7"),
        (["-e", "ascii"], "~2ABCxyz", None),
        (["-e", "c40"], "~1ABC~2XYZ", None),  # ~1 makes the whole message ASCII
        (["-e", "c40"], "A~d065BC", None),
        (["-e", "x12"], "ABCDEFGHIJKLMNOPQRSTUVWXYZ~~", "~~"),
        (["-e", "smallest"], "ABCDEFGHIJKLMNOPQRSTUVWXYZ~~", None),  # read as in ASCII
    ]

    def test_warning_names_the_escapes_and_suggests_ascii(self):
        for args, message, escapes in self.CASES:
            with self.subTest(args=args, message=message):
                result = run(["-t"] + args + [message])
                self.assertEqual(result.returncode, 0)
                if escapes is None:
                    self.assertEqual(result.stderr, b"")
                else:
                    self.assertIn(f"warning: {escapes} ".encode(), result.stderr)
                    self.assertIn(b"-e ascii", result.stderr)
        self.assertEqual(run(["-e", "c40", "~2ABCxyz"]).stderr, b"")  # no -t: plain text

    def test_escape_under_c40_is_data(self):
        result = run(["-t", "-e", "c40", "-f", "png", "~~2ABCxyz"])
        self.assertEqual(decode(Image.open(io.BytesIO(result.stdout))), b"~~2ABCxyz")
        result = run(["-t", "-e", "ascii", "-f", "png", "AB~~CD"])
        self.assertEqual(decode(Image.open(io.BytesIO(result.stdout))), b"AB~CD")


class SmallestTest(unittest.TestCase):
    def test_smallest_beats_auto_where_ascii_is_smaller(self):
        self.assertEqual(len(grid_of(["gigua"])[0]), 14)
        grid = grid_of(["-e", "smallest", "gigua"])
        self.assertEqual(len(grid[0]), 12)
        self.assertEqual(grid, grid_of(["-e", "ascii", "gigua"]))
        result = run(["-e", "smallest", "-f", "png", "gigua"])
        self.assertEqual(decode(Image.open(io.BytesIO(result.stdout))), b"gigua")

    def test_requested_size_kept_when_any_encodation_fits(self):
        auto = run(["-s", "8x18", "Hello"])
        self.assertIn(b"does not fit 8x18", auto.stderr)
        result = run(["-e", "smallest", "-s", "8x18", "Hello"])
        self.assertEqual(result.stderr, b"")
        grid = result.stdout.decode().splitlines()
        self.assertEqual((len(grid), len(grid[0])), (2, 18))

    def test_ties_keep_auto_and_never_larger(self):
        self.assertEqual(grid_of(["-e", "smallest", "123456"]), GRID_123456)
        rng = __import__("random").Random(7)
        lines = ["".join(rng.choice("abcXYZ019 .") for _ in range(rng.randint(1, 40)))
                 for _ in range(60)]
        stdin = "\n".join(lines).encode()
        auto = run(["--batch"], stdin).stdout.decode().split("\n\n")
        smallest = run(["--batch", "-e", "smallest"], stdin).stdout.decode().split("\n\n")
        for a, s in zip(auto, smallest):
            self.assertLessEqual(len(s.split("\n")[0]), len(a.split("\n")[0]))


class OddsTest(unittest.TestCase):
    def test_sizes_by_number(self):
        self.assertEqual(grid_of(["-s", "1", "42"]), grid_of(["-s", "10x10", "42"]))
        self.assertEqual(grid_of(["-s", "25", "A"]), grid_of(["-s", "8x18", "A"]))
        self.assertEqual(grid_of(["-s", "30", "A"]), grid_of(["-s", "16x48", "A"]))
        self.assertEqual(grid_of(["-s", "0", "A"]), grid_of(["A"]))
        self.assertEqual(grid_of(["-s", "31", "A"]), grid_of(["-s", "8x48", "A"]))
        for bad in ["49", "-1", "100"]:
            with self.subTest(size=bad):
                result = run(["-s", bad, "x"])
                self.assertEqual(result.returncode, 2)
                self.assertIn(b"unknown symbol size", result.stderr)

    def test_the_byte_limit_is_named(self):
        result = run([], b"1" * 2000)
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        self.assertIn(b"2000 bytes; the encoder takes at most 1999", result.stderr)
        self.assertNotIn(b"any Data Matrix symbol", result.stderr)

    def test_no_message_on_a_terminal_prints_usage(self):
        leader, follower = pty.openpty()
        try:
            process = subprocess.run([DMFONT], stdin=follower, capture_output=True, timeout=20)
        finally:
            os.close(follower)
            os.close(leader)
        self.assertEqual(process.returncode, 2)
        self.assertIn(b"Usage: dmfont", process.stderr)
        self.assertEqual(process.stdout, b"")

    def test_help_lists_every_exit_status(self):
        text = run(["--help"]).stdout.decode()
        exit_text = text[text.index("Exit status"):]
        for status in ["0 success", "1 a message fits no symbol", "2 bad", "3 an internal"]:
            self.assertIn(status, " ".join(exit_text.split()))


# Printing: the pdf output, the html page printed by Chromium, png's resolution, the sizing
# command. Rasters come from poppler's pdftoppm, with and without anti-aliasing.

MM_PER_INCH = 25.4
PRINT_CASES = [
    ("small", ["Hello from dmfont"], b"Hello from dmfont"),
    ("rectangular", ["-s", "16x48", "Hello from dmfont"], b"Hello from dmfont"),
    ("largest", ["-e", "base256", "-s", "144x144", "-i", "-"], HIGH_BYTES[:1500]),
]


def print_case(name):
    """(args, stdin, message) of a PRINT_CASES entry."""
    args, message = next((a, m) for n, a, m in PRINT_CASES if n == name)
    return args, (message if "-i" in args else b""), message


def rasterise_pdf(pdf_path, dpi, antialias, page=1, corner=None):
    """The page as greyscale, as a printer or viewer without colour management draws it;
    only its top-left corner of corner = (width, height) pixels when given."""
    flag = "yes" if antialias else "no"
    base = pdf_path + f"-{dpi}-{flag}-{page}"
    crop = ["-x", "0", "-y", "0", "-W", str(corner[0]), "-H", str(corner[1])] if corner else []
    subprocess.run(["pdftoppm", "-r", str(dpi), "-aa", flag, "-aaVector", flag, "-gray", "-png",
                    "-f", str(page), "-l", str(page), "-singlefile"] + crop + [pdf_path, base],
                   check=True, timeout=120)
    return Image.open(base + ".png").convert("L")


def dark_box(image):
    return Image.eval(image, lambda v: 255 - v).getbbox()


def aimed(image):
    """The symbol with a margin around it, as a scanner aimed at the label sees it."""
    left, top, right, bottom = dark_box(image)
    margin = (right - left) // 8 + 4
    return image.crop((max(0, left - margin), max(0, top - margin), right + margin,
                       bottom + margin))


def decode_dmtx(image, workdir):
    """The bytes libdmtx's dmtxread reads from the image, or None: the second decoder."""
    path = os.path.join(workdir, "dmtx.png")
    image.save(path)
    result = subprocess.run(["dmtxread", "-N", "1", "-m", "20000", path], capture_output=True,
                            timeout=120)
    return result.stdout if result.returncode == 0 and result.stdout else None


def pdf_pages(path):
    info = subprocess.run(["pdfinfo", "-f", "1", "-l", "1000", path], capture_output=True,
                          check=True, timeout=60).stdout.decode()
    return [tuple(float(v) for v in m) for m in
            re.findall(r"Page +\d+ size: +([\d.]+) x ([\d.]+) pts", info)]


def sizing(args):
    """The sizing command's answer as a dict of its 'name: value' lines."""
    result = run(["--font-size-for"] + args)
    assert result.returncode == 0, result.stderr
    return dict(line.split(":", 1) for line in result.stdout.decode().splitlines())


def dots_of(answer):
    return int(answer.get("dots per module", answer.get("px per module")))


class ModuleGridCheck:
    def assert_on_module_grid(self, image, grid, quiet, dots):
        """A raster without anti-aliasing at whole dots per module, the page's corner on the
        module grid: every dark module solid (no seam), every light pixel light but for the
        ones next to a dark module, where the font lets dark modules reach a little past the
        glyph box (at most 1/16 module, 1 pixel here), and nothing dark off the label."""
        expected = drawing(modules(grid, quiet), dots)
        self.assertGreaterEqual(image.size, expected.size)
        actual = Image.eval(image.crop((0, 0) + expected.size), lambda v: 255 if v < 128 else 0)
        wanted = Image.eval(expected, lambda v: 255 - v)  # 255 = dark in both
        self.assertIsNone(ImageChops.subtract(wanted, actual).getbbox(), "light seams")
        reach = wanted
        for dx, dy in [(1, 0), (0, 1), (1, 1), (-1, 0), (0, -1), (-1, -1), (1, -1), (-1, 1)]:
            reach = ImageChops.lighter(reach, ImageChops.offset(wanted, dx, dy))
        self.assertIsNone(ImageChops.subtract(actual, reach).getbbox(), "dark off the grid")
        left, top, right, bottom = dark_box(image)
        self.assertLessEqual(right, expected.width)
        self.assertLessEqual(bottom, expected.height)

    def assert_solid_edges(self, image, dots):
        """The finder's solid left column and bottom row are unbroken: a light seam between
        font lines or glyphs would cross one of them."""
        left, top, right, bottom = dark_box(image)
        pixels = image.load()
        x = left + dots // 2
        self.assertEqual([y for y in range(top + 1, bottom - 1) if pixels[x, y] >= 128], [])
        y = bottom - 1 - dots // 2
        self.assertEqual([x for x in range(left + 1, right - 1) if pixels[x, y] >= 128], [])


class PdfTest(unittest.TestCase, ModuleGridCheck):
    def make_pdf(self, tmp, name, extra):
        args, stdin, message = print_case(name)
        path = os.path.join(tmp, f"{name}.pdf")
        result = run(["-f", "pdf", "-o", path] + extra + args, stdin)
        self.assertEqual(result.returncode, 0, result.stderr)
        return path, grid_of(args, stdin), message

    def test_default_module_reads_at_203_300_and_600_dpi(self):
        # 0.5 mm is not whole dots anywhere (3.996 at 203 dpi, 5.906 at 300, 11.81 at 600):
        # the font's reach closes the joins.
        module_pt = 0.5 / MM_PER_INCH * 72
        with tempfile.TemporaryDirectory() as tmp:
            for name, _, _ in PRINT_CASES:
                path, grid, message = self.make_pdf(tmp, name, [])
                width, height = pdf_pages(path)[0]
                self.assertAlmostEqual(width, (len(grid[0]) + 4) * module_pt, places=2)
                self.assertAlmostEqual(height, (symbol_height(grid) + 4) * module_pt, places=2)
                for dpi in [203, 300, 600]:
                    for antialias in [True, False]:
                        with self.subTest(symbol=name, dpi=dpi, antialias=antialias):
                            image = rasterise_pdf(path, dpi, antialias)
                            self.assertEqual(decode(aimed(image)), message)
                            self.assert_solid_edges(image, round(0.5 * dpi / MM_PER_INCH))
                            # libdmtx agrees (it cannot read a correct 144 x 144 symbol:
                            # it orders that size's interleaved blocks differently).
                            if name != "largest" and dpi != 600:
                                self.assertEqual(decode_dmtx(aimed(image), tmp), message)

    def test_20_mil_is_exact_at_300_and_600_dpi(self):
        # 20 mil is 6 dots at 300 dpi and 12 at 600: the raster is the module grid.
        with tempfile.TemporaryDirectory() as tmp:
            for name, _, _ in PRINT_CASES:
                path, grid, message = self.make_pdf(tmp, name, ["--module", "20mil"])
                for dpi in [300, 600]:
                    for antialias in [True, False]:
                        with self.subTest(symbol=name, dpi=dpi, antialias=antialias):
                            image = rasterise_pdf(path, dpi, antialias)
                            self.assertEqual(decode(aimed(image)), message)
                            self.assert_solid_edges(image, dpi // 50)
                            if not antialias:
                                self.assert_on_module_grid(image, grid, 2, dpi // 50)

    def test_sizes_the_sizing_command_proposes(self):
        # Whole dots at the printer's resolution, from the sizing command's own answer.
        with tempfile.TemporaryDirectory() as tmp:
            for dpi in [203, 300, 600]:
                for module in ["0.33mm", "0.5mm", "10mil"]:
                    dots = dots_of(sizing([f"{dpi}dpi", "--module", module]))
                    for name in ["small", "rectangular", "largest"]:
                        path, grid, message = self.make_pdf(
                            tmp, name, ["--dpi", str(dpi), "--module", module,
                                        "--quiet-zone", "3"])
                        for antialias in [True, False]:
                            with self.subTest(dpi=dpi, module=module, symbol=name,
                                              antialias=antialias):
                                image = rasterise_pdf(path, dpi, antialias)
                                # pdftoppm rounds a page of a fraction of a dot up.
                                size = ((len(grid[0]) + 6) * dots, (symbol_height(grid) + 6) * dots)
                                self.assertIn(image.size[0] - size[0], [0, 1])
                                self.assertIn(image.size[1] - size[1], [0, 1])
                                self.assertEqual(decode(aimed(image)), message)
                                self.assert_solid_edges(image, dots)
                                if not antialias:
                                    self.assert_on_module_grid(image, grid, 3, dots)

    def test_drawn_as_text_in_the_embedded_font(self):
        with tempfile.TemporaryDirectory() as tmp:
            path, grid, _ = self.make_pdf(tmp, "rectangular", [])
            fonts = subprocess.run(["pdffonts", path], capture_output=True, check=True,
                                   timeout=60).stdout.decode().splitlines()[2:]
            self.assertEqual(len(fonts), 1, fonts)
            name, kind, emb = fonts[0].split()[0], fonts[0].split()[1], fonts[0].split()[-5]
            self.assertRegex(name, r"^[A-Z]{6}\+dmfontDataMatrix-Regular$")
            self.assertEqual((kind, emb), ("TrueType", "yes"))
            # The text of the page is the grid, line by line (16 rows: every line's baseline is
            # on the page); no rectangles are drawn.
            text = subprocess.run(["pdftotext", "-raw", path, "-"], capture_output=True,
                                  check=True, timeout=60).stdout.decode()
            self.assertEqual(text.split(), grid)
            with open(path, "rb") as f:
                data = f.read()
            streams = [zlib.decompress(s) for s in
                       re.findall(rb"stream\r?\n(.*?)\r?\nendstream", data, re.S)
                       if s[:1] == b"x"]
            content = [s for s in streams if b"BT" in s]
            self.assertEqual(len(content), 1)
            self.assertNotRegex(content[0], rb"\bre\b")
            self.assertRegex(content[0], rb"Tj|TJ")

    def test_module_size_caption_and_reproducible_output(self):
        with tempfile.TemporaryDirectory() as tmp:
            path, grid, message = self.make_pdf(tmp, "small", ["--module", "0.75mm",
                                                               "--quiet-zone", "4"])
            module_pt = 0.75 / MM_PER_INCH * 72
            self.assertEqual([round(v, 2) for v in pdf_pages(path)[0]],
                             [round((len(grid[0]) + 8) * module_pt, 2),
                              round((symbol_height(grid) + 8) * module_pt, 2)])
            captioned = os.path.join(tmp, "captioned.pdf")
            self.assertEqual(run(["-f", "pdf", "--human-readable", "-o", captioned, "--dpi",
                                  "300", "Hello from dmfont"]).returncode, 0)
            width, height = pdf_pages(captioned)[0]
            # A line of at least 6 pt below the 18 x 18 symbol and its quiet zone.
            self.assertGreater(height, 22 * 1.44 + 6)
            text = subprocess.run(["pdftotext", captioned, "-"], capture_output=True,
                                  check=True, timeout=60).stdout.decode()
            # Wrapped to the symbol's width.
            self.assertEqual(text.split()[-3:], ["Hello", "from", "dmfont"])
            image = rasterise_pdf(captioned, 300, False)
            self.assertEqual(decode(aimed(image.crop((0, 0, image.width, 22 * 6)))), message)
            env = dict(os.environ, SOURCE_DATE_EPOCH="1700000000")
            outputs = [subprocess.run([DMFONT, "-f", "pdf", "x"], capture_output=True, env=env,
                                      timeout=60).stdout for _ in range(2)]
            self.assertEqual(outputs[0], outputs[1])
            self.assertIn(b"2023", outputs[0])

    def test_batch_writes_a_page_per_message(self):
        lines = [b"first label", b"9" * 2000, b"third label, a little longer", b"4"]
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "sheet.pdf")
            result = run(["--batch", "-f", "pdf", "--dpi", "300", "-o", path],
                         b"\n".join(lines) + b"\n")
            self.assertEqual(result.returncode, 1)
            self.assertIn(b"line 2:", result.stderr)
            # The line that failed leaves a blank page: page n is line n.
            self.assertEqual(len(pdf_pages(path)), 4)
            self.assertIsNone(dark_box(rasterise_pdf(path, 72, False, 2)))
            for page, message in [(1, lines[0]), (3, lines[2]), (4, lines[3])]:
                with self.subTest(page=page):
                    self.assertEqual(decode(aimed(rasterise_pdf(path, 300, False, page))),
                                     message)
            pattern = os.path.join(tmp, "label-{n}.pdf")
            self.assertEqual(run(["--batch", "-f", "pdf", "-o", pattern], b"a\nb\n").returncode,
                             0)
            for n, message in [(1, b"a"), (2, b"b")]:
                path = pattern.replace("{n}", str(n))
                self.assertEqual(len(pdf_pages(path)), 1)
                self.assertEqual(decode(aimed(rasterise_pdf(path, 600, True))), message)


class PngDpiTest(unittest.TestCase):
    @staticmethod
    def phys(data):
        """The pHYs chunk's (x, y, unit), or None."""
        at = data.find(b"pHYs")
        if at < 0:
            return None
        body = data[at + 4:at + 13]
        return (int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big"), body[8])

    def test_resolution_recorded_and_module_in_whole_dots(self):
        for args, phys, scale in [
            (["--dpi", "300"], (11811, 11811, 1), 8),
            (["--dpi", "600dpi", "--module", "0.5mm"], (23622, 23622, 1), 12),
            (["--dpi", "203", "--module", "20mil"], (7992, 7992, 1), 4),
            (["--dpi", "300", "--module", "0.33mm"], (11811, 11811, 1), 4),
            ([], None, 8),
        ]:
            with self.subTest(args=args):
                result = run(["-f", "png"] + args + ["123456"])
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(self.phys(result.stdout), phys)
                image = Image.open(io.BytesIO(result.stdout))
                self.assertEqual(image.size, (14 * scale, 14 * scale))
                if phys:
                    self.assertAlmostEqual(image.info["dpi"][0], phys[0] * 0.0254, places=0)
                self.assertEqual(image.convert("L").tobytes(),
                                 drawing(modules(GRID_123456, 2), scale).tobytes())


class SizingTest(unittest.TestCase):
    # (arguments, dots per module, font size in pt, in px, module in mm)
    CASES = [
        (["300dpi", "--module", "0.5mm"], 6, "5.76 pt", "7.68 px", "0.508 mm"),
        (["300", "--module", "20mil"], 6, "5.76 pt", "7.68 px", "0.508 mm"),
        (["600dpi", "--module", "0.5mm"], 12, "5.76 pt", "7.68 px", "0.508 mm"),
        (["600 dpi", "--module", "0.25mm"], 6, "2.88 pt", "3.84 px", "0.254 mm"),
        (["203dpi", "--module", "0.5mm"], 4, "5.675 pt", "7.567 px", "0.5 mm"),
        (["203dpi", "--module", "0.33mm"], 3, "4.256 pt", "5.675 px", "0.375 mm"),
        (["203dpi", "--module", "0.01mm"], 1, "1.419 pt", "1.892 px", "0.125 mm"),
        (["300dpi", "--module", "1mm"], 12, "11.52 pt", "15.36 px", "1.016 mm"),
        (["1200dpi", "--module", "0.02in"], 24, "5.76 pt", "7.68 px", "0.508 mm"),
        (["screen", "--module", "6px"], 6, "18 pt", "24 px", "1.587 mm"),
        (["css", "--module", "1mm"], 4, "12 pt", "16 px", "1.058 mm"),
        (["300dpi", "--module", "1.44pt"], 6, "5.76 pt", "7.68 px", "0.508 mm"),
        # The widest symbol that fits: whole dots, rounded down.
        (["300dpi", "--width", "20mm", "-s", "16x48"], 4, "3.84 pt", "5.12 px", "0.339 mm"),
        (["600dpi", "--width", "20mm", "-s", "16x48"], 9, "4.32 pt", "5.76 px", "0.381 mm"),
        (["203dpi", "--width", "10mm", "123456"], 7, "9.931 pt", "13.241 px", "0.876 mm"),
        (["300dpi", "--width", "0.1mm", "123456"], 1, "0.96 pt", "1.28 px", "0.085 mm"),
    ]

    def test_font_size_for_a_table_of_cases(self):
        for args, dots, pt, px, module in self.CASES:
            with self.subTest(args=args):
                answer = sizing(args)
                self.assertEqual(dots_of(answer), dots)
                self.assertIn(pt, answer["font size"])
                self.assertIn(px, answer["font size"])
                self.assertTrue(answer["module"].split("=")[-1].strip().endswith("mil"))
                self.assertIn(module, answer["module"])
                screen = "screen" in args or "css" in args
                self.assertEqual("note" in answer, dots == 1 and not screen)
                # The nearest whole point size, for hosts that round font sizes.
                whole = float(pt.split()[0]).is_integer()
                self.assertEqual("whole points" in answer, not whole and not screen)
        self.assertEqual(sizing(["300dpi", "--module", "0.5mm"])["whole points"].strip(),
                         "6 pt = 6.25 dots per module, in hosts that round font sizes")
        self.assertEqual(sizing(["203dpi", "--module", "0.25mm"])["whole points"].split()[:4],
                         ["3", "pt", "=", "2.11"])

    def test_the_formula_holds_at_every_table_row(self):
        # pt = 4 x dots x 72 / dpi; px = 4 x dots x 96 / dpi; rows up to 1 mm.
        for dpi in [203, 300, 600]:
            with self.subTest(dpi=dpi):
                result = run(["--font-size-for", f"{dpi}dpi"])
                self.assertEqual(result.returncode, 0)
                rows = [line.split() for line in result.stdout.decode().splitlines()[1:]]
                self.assertEqual([int(r[0]) for r in rows], list(range(1, len(rows) + 1)))
                self.assertLessEqual(float(rows[-1][3]), 1.02)
                self.assertGreater((len(rows) + 1) * MM_PER_INCH / dpi, 1.02)
                for row in rows:
                    n = int(row[0])
                    self.assertAlmostEqual(float(row[1]), 4 * n * 72 / dpi, places=3)
                    self.assertAlmostEqual(float(row[2]), 4 * n * 96 / dpi, places=3)
                    self.assertAlmostEqual(float(row[3]), n * MM_PER_INCH / dpi, places=3)
        screen = run(["--font-size-for", "screen"]).stdout.decode().splitlines()[1:]
        self.assertEqual([line.split()[:3] for line in screen[:2]],
                         [["1", "4", "3"], ["2", "8", "6"]])

    def test_symbol_size_with_a_message(self):
        answer = sizing(["300dpi", "--module", "0.5mm", "--quiet-zone", "3", "-s", "16x48",
                         "Hello"])
        self.assertEqual(answer["symbol"].strip(),
                         "16x48, 24.38 x 8.13 mm; 27.43 x 11.18 mm with a quiet zone of 3 modules")
        args, stdin, _ = print_case("largest")
        result = run(["--font-size-for", "600dpi", "--width", "60mm", "-i", "-"] + args[:-2],
                     stdin)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("144x144", result.stdout.decode())
        self.assertIn("dots per module:  9", result.stdout.decode())
        # GS1 input is converted first: the element strings, not their brackets, are encoded.
        gs1 = "(01)09501101530003(17)250101(10)ABC123"
        symbol = sizing(["300dpi", "--module", "0.5mm", "--gs1", gs1])["symbol"].split(",")[0]
        grid = grid_of(["--gs1", gs1])
        self.assertEqual(symbol.strip(), f"{symbol_height(grid)}x{len(grid[0])}")
        self.assertNotEqual(grid, grid_of([gs1]))
        result = run(["--font-size-for", "300dpi", "--module", "0.5mm", "--gs1", "(01)123"])
        self.assertEqual((result.returncode, result.stdout), (2, b""))

    USAGE = [
        (["--font-size-for", "300dpx", "--module", "0.5mm"], b"unknown resolution '300dpx'"),
        (["--font-size-for", "0dpi", "--module", "0.5mm"], b"unknown resolution"),
        (["--font-size-for", "300dpi", "--module", "3furlongs"], b"bad --module '3furlongs'"),
        (["--font-size-for", "300dpi", "--module", "-1mm"], b"bad --module"),
        (["--font-size-for", "300dpi", "--width", "20mm"], b"--width needs a message"),
        (["--font-size-for", "300dpi", "--width", "wide", "x"], b"bad --width"),
        (["--font-size-for", "300dpi", "--width", "2cm", "--module", "1mm", "x"], b"excludes"),
        (["--width", "20mm", "x"], b"--font-size-for"),
        (["--font-size-for", "300dpi", "--batch"], b"excludes"),
        (["-f", "svg", "--dpi", "300", "x"], b"--dpi is for the pdf, png and html formats"),
        (["-f", "grid", "--module", "0.5mm", "x"], b"--module is for the pdf, png and html"),
        (["-f", "pdf", "--dpi", "many", "x"], b"bad --dpi 'many'"),
        (["-f", "pdf", "--module", "0", "x"], b"bad --module '0'"),
        (["-f", "png", "--module", "0.5mm", "x"], b"--module with -f png needs --dpi"),
        (["-f", "png", "--dpi", "1200", "--module", "3mm", "x"], b"142 pixels per module"),
        (["-f", "pdf", "--module", "30mm", "x"], b"--module 30mm is out of range"),
        (["-f", "png", "--dpi", "300", "--module", "0.5mm", "--scale", "3", "x"],
         b"--module and --scale exclude each other"),
    ]

    def test_bad_usage_exits_2_with_a_message(self):
        for args, message in self.USAGE:
            with self.subTest(args=args):
                result = run(args)
                self.assertEqual(result.returncode, 2)
                self.assertIn(message, result.stderr)
                self.assertEqual(result.stdout, b"")


def chromium_pdf(page, workdir, profile):
    """The page printed to PDF by headless Chromium, as a user's browser prints it."""
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if chromium is None:
        raise unittest.SkipTest("chromium is not installed")
    page_path = os.path.join(workdir, "page.html")
    pdf_path = os.path.join(workdir, "page.pdf")
    with open(page_path, "wb") as f:
        f.write(page)
    command = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update",
               "--disable-sync", "--user-data-dir=" + profile,
               "--no-pdf-header-footer", "--virtual-time-budget=5000",
               "--print-to-pdf=" + pdf_path, "file://" + page_path]
    if os.geteuid() == 0:
        command.insert(1, "--no-sandbox")
    env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=120, env=env)
    return pdf_path


class HtmlPrintTest(unittest.TestCase, ModuleGridCheck):
    def setUp(self):
        self.profile = tempfile.TemporaryDirectory()  # one browser profile for all prints
        self.addCleanup(self.profile.cleanup)

    def test_printed_at_the_sizes_the_sizing_command_proposes(self):
        for dpi in [203, 300, 600]:
            for module in ["0.33mm", "0.5mm"]:
                dots = dots_of(sizing([f"{dpi}dpi", "--module", module]))
                names = ["small", "largest"] + (["rectangular"] if dpi == 300 else [])
                for name in names:
                    args, stdin, message = print_case(name)
                    grid = grid_of(args, stdin)
                    result = run(["-f", "html", "--dpi", str(dpi), "--module", module] + args,
                                 stdin)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertIn(f'data-print-dots-per-module="{dots}"'.encode(),
                                  result.stdout)
                    with tempfile.TemporaryDirectory() as workdir:
                        pdf = chromium_pdf(result.stdout, workdir, self.profile.name)
                        for antialias in [True, False]:
                            with self.subTest(dpi=dpi, module=module, symbol=name,
                                              antialias=antialias):
                                # The page margin, the label and some light space.
                                corner = [dpi // 2 + (n + 8) * dots
                                          for n in (len(grid[0]), symbol_height(grid))]
                                image = rasterise_pdf(pdf, dpi, antialias, corner=corner)
                                left, top, right, bottom = dark_box(image)
                                self.assertLess((right, bottom), tuple(corner))
                                # The symbol at its size, to a dot (the browser places the page
                                # on its own grid of 1/64 px), and unbroken.
                                self.assertLessEqual(abs(right - left - len(grid[0]) * dots), 1)
                                self.assertLessEqual(
                                    abs(bottom - top - symbol_height(grid) * dots), 1)
                                self.assertEqual(decode(aimed(image)), message)
                                self.assert_solid_edges(image, dots)

    def test_caption_prints_under_the_scaled_symbol(self):
        args = ["-s", "16x48", "Hello from dmfont"]
        page = run(["-f", "html", "--dpi", "300", "--module", "0.5mm", "--human-readable"] +
                   args).stdout
        with tempfile.TemporaryDirectory() as workdir:
            image = rasterise_pdf(chromium_pdf(page, workdir, self.profile.name), 300, False,
                                  corner=(600, 400))
        # A quarter-inch margin (75 dots), two light modules, then 16 x 48 modules of 6 dots.
        top = 75 + 2 * 6
        symbol = image.crop((0, 0, image.width, top + 16 * 6 + 2 * 6))
        self.assertEqual(decode(aimed(symbol)), b"Hello from dmfont")
        left, _, right, bottom = dark_box(symbol)
        self.assertLessEqual(abs(right - left - 48 * 6), 1)
        caption = dark_box(image.crop((0, top + 16 * 6 + 2 * 6, image.width, image.height)))
        self.assertIsNotNone(caption)
        # A line of text of 6 pt or more (its letters over 12 dots high), centred.
        self.assertGreater(caption[3] - caption[1], 12)
        self.assertLessEqual(abs((caption[0] + caption[2]) / 2 - (left + right) / 2), 6)

    def test_print_rules(self):
        page = run(["-f", "html", "--dpi", "300", "--module", "0.5mm", "123456"]).stdout.decode()
        rule = re.findall(r"@media print \{(.*?)\n\}", page, re.S)[-1]
        self.assertIn("font-size: 16px; line-height: 16px", rule)
        # 7.68 px of font for 16 px of layout, by the stylesheet's scale rule.
        self.assertIn("--dmfont-print-scale: 0.48;", rule)
        self.assertIn("transform: scale(var(--dmfont-print-scale))", page)
        self.assertIn('data-print-font-pt="5.76"', page)
        # On screen the font size stays a multiple of 4 px and the line height equals it.
        self.assertIn("font-size: 32px; line-height: 32px", page)
        screen = run(["-f", "html", "123456"]).stdout.decode()
        self.assertNotIn("--dmfont-print-scale:", screen)
        self.assertNotIn("@page", screen)
        page = run(["-f", "html", "--module", "1mm", "123456"]).stdout.decode()
        self.assertIn("font-size: 16px; line-height: 16px", page)


REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
# The DMRE sizes of ISO/IEC 21471 (rows, cols), size numbers 31..48.
DMRE_SIZES = [(8, 48), (8, 64), (8, 80), (8, 96), (8, 120), (8, 144), (12, 64), (12, 88),
              (16, 64), (20, 36), (20, 44), (20, 64), (22, 48), (24, 48), (24, 64), (26, 40),
              (26, 48), (26, 64)]


def pbm_size(args, stdin=b""):
    """The (cols, rows) of the symbol that `args` give, from a pbm without quiet zone."""
    result = run(args + ["-f", "pbm", "--scale", "1", "--quiet-zone", "0"], stdin)
    assert result.returncode == 0, result.stderr
    return Image.open(io.BytesIO(result.stdout)).size


def blocks_of(text):
    """The blocks of a batch's text output: one per line, an empty line between them."""
    assert text.endswith("\n")
    blocks = [[]]
    for line in text[:-1].split("\n"):
        if line:
            blocks[-1].append(line)
        else:
            blocks.append([])
    return blocks


def files_under(root):
    return sorted(os.path.relpath(os.path.join(d, f), root)
                  for d, _, names in os.walk(root) for f in names)


class OutputNameTest(unittest.TestCase):
    """The format comes from the name of -o unless -f says it; the two must agree."""

    CASES = [("label.png", b"\x89PNG\r\n"), ("label.PNG", b"\x89PNG\r\n"), ("label.svg", b"<?xml"),
             ("label.html", b"<!DOCTYPE html>"), ("label.htm", b"<!DOCTYPE html>"),
             ("label.pdf", b"%PDF-"), ("label.pbm", b"P4\n"), ("label.txt", b"PHIAMBNHIF\n"),
             ("label", b"PHIAMBNHIF\n")]

    def test_format_from_the_name(self):
        with tempfile.TemporaryDirectory() as tmp:
            for name, start in self.CASES:
                with self.subTest(name=name):
                    path = os.path.join(tmp, name)
                    result = run(["-o", path, "123456"])
                    self.assertEqual(result.returncode, 0, result.stderr)
                    with open(path, "rb") as f:
                        self.assertTrue(f.read().startswith(start))
            self.assertEqual(decode(Image.open(os.path.join(tmp, "label.png"))), b"123456")
            pattern = os.path.join(tmp, "b-{n}.png")
            self.assertEqual(run(["--batch", "-o", pattern], b"one\ntwo\n").returncode, 0)
            self.assertEqual(decode(Image.open(pattern.replace("{n}", "2"))), b"two")

    def test_a_format_that_contradicts_the_name_is_refused(self):
        with tempfile.TemporaryDirectory() as tmp:
            for fmt, name in [("svg", "label.png"), ("grid", "label.pdf"), ("png", "l.txt")]:
                with self.subTest(format=fmt, name=name):
                    path = os.path.join(tmp, name)
                    result = run(["-f", fmt, "-o", path, "123456"])
                    self.assertEqual(result.returncode, 2)
                    self.assertIn(b"does not match", result.stderr)
                    self.assertFalse(os.path.exists(path))
            # Agreeing, and a name without a known extension, are fine.
            self.assertEqual(run(["-f", "png", "-o", os.path.join(tmp, "a.png"), "x"]).returncode, 0)
            self.assertEqual(run(["-f", "svg", "-o", os.path.join(tmp, "a.out"), "x"]).returncode, 0)


class RefusalTest(unittest.TestCase):
    """Input that cannot be read, values out of range and output that cannot be written."""

    CASES = [
        (["-i", "/"], b"is a directory"),
        (["-f", "pdf", "--module", "1e-300mm", "x"], b"--module 1e-300mm is out of range"),
        (["-f", "pdf", "--module", "0mm", "x"], b"bad --module"),
        (["-f", "pdf", "--module", "-1mm", "x"], b"bad --module"),
        (["-f", "pdf", "--module", "1e300mm", "x"], b"out of range"),
        (["-f", "pdf", "--module", "0.001mm", "x"], b"out of range"),
        (["--font-size-for", "300dpi", "--module", "1e-300mm"], b"out of range"),
        (["--font-size-for", "300dpi", "--width", "1e-300mm", "-s", "10x10"], b"bad --width"),
        (["-f", "pdf", "--page", "50x", "x"], b"bad --page"),
        (["-f", "pdf", "--page", "50x30furlong", "x"], b"bad --page"),
        (["-f", "pdf", "--page", "6000x30mm", "x"], b"200 inches"),
        (["-f", "png", "--page", "50x30mm", "x"], b"--page is for the pdf format"),
        (["-f", "pdf", "--page", "5x5mm", "Hello"], b"too small for the symbol"),
        (["--batch", "--jobs", "0"], b"--jobs"),
        (["--jobs", "2", "x"], b"--batch"),
        (["--batch", "-o", "l-{n:x}.png"], b"bad line number '{n:x}'"),
        (["--utf8", "-e", "c40", "x"], b"--utf8 takes -e auto or ascii"),
        (["--shape", "round", "x"], b"unknown shape 'round'"),
        (["--dl-stem", "https://example.com", "x"], b"--dl-stem is for --gs1-convert"),
    ]

    def test_refused_with_exit_2_and_a_message(self):
        with tempfile.TemporaryDirectory() as tmp:
            for args, message in self.CASES:
                with self.subTest(args=args):
                    result = run(args, b"x\n", cwd=tmp)
                    self.assertEqual(result.returncode, 2, result.stderr)
                    self.assertIn(message, result.stderr)
                    self.assertEqual(result.stdout, b"")
                    self.assertEqual(os.listdir(tmp), [])

    def test_help_and_version_report_an_unwritable_output(self):
        for args in [["--help"], ["--version"], ["123456"], ["--gs1-check", GS1_INPUT]]:
            with self.subTest(args=args):
                with open("/dev/full", "wb") as full:
                    result = subprocess.run([DMFONT] + args, stdout=full, stderr=subprocess.PIPE,
                                            timeout=60)
                self.assertEqual(result.returncode, 2)
                self.assertIn(b"cannot write standard output", result.stderr)

    def test_help_is_written_for_a_reader(self):
        text = run(["--help"]).stdout.decode()
        for notation in ["INT:INT", "Excludes", "Needs:", "[1 - 100]", "TEXT"]:
            self.assertNotIn(notation, text)
        self.assertIn("Examples:", text)
        for line in text.splitlines():
            self.assertLessEqual(len(line), 79, line)
        # Size numbers are listed with their sizes, auto apart from them.
        self.assertRegex(text, r"\b1 10x10\b")
        self.assertRegex(text, r"\b31 8x48\b")
        self.assertIn("auto (the default", text)
        for option in ["--utf8", "--shape", "--jobs", "--page", "--gs1-convert", "--dl-stem"]:
            self.assertIn(option, text)


class OutputNodeTest(unittest.TestCase):
    """-o onto what is not a plain file: a device or FIFO is written, never replaced by a
    file; a symbolic link keeps pointing where it did and its file gets the output."""

    def test_nodes_are_written_not_replaced(self):
        expected = run(["Hello"]).stdout
        with tempfile.TemporaryDirectory() as tmp:
            fifo = os.path.join(tmp, "fifo")
            os.mkfifo(fifo)
            real = os.path.join(tmp, "real.txt")
            with open(real, "w") as f:
                f.write("old")
            link = os.path.join(tmp, "link.txt")
            os.symlink("real.txt", link)
            dangling = os.path.join(tmp, "dangling.txt")
            os.symlink("missing.txt", dangling)
            # A device of its own (as root), so that a fault cannot replace the system's
            # /dev/null: the same device as that one.
            devices = []
            if hasattr(os, "geteuid") and os.geteuid() == 0:
                devices.append(os.path.join(tmp, "null"))
                os.mknod(devices[0], stat.S_IFCHR | 0o666, os.makedev(1, 3))
            # The FIFO's reader runs beside the tool; the write waits for it.
            reader = subprocess.Popen(["cat", fifo], stdout=subprocess.PIPE)
            for target in devices + [fifo, link, dangling]:
                with self.subTest(target=target):
                    result = run(["-o", target, "Hello"])
                    self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(reader.communicate(timeout=30)[0], expected)
            for device in devices:
                self.assertTrue(stat.S_ISCHR(os.lstat(device).st_mode))
            self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode))
            for name, file in ((link, real), (dangling, os.path.join(tmp, "missing.txt"))):
                self.assertTrue(os.path.islink(name))
                with open(file, "rb") as f:
                    self.assertEqual(f.read(), expected)
            # In a batch, a name of the pattern that is a link is replaced through it too.
            os.symlink("real.txt", os.path.join(tmp, "l1.txt"))
            result = run(["--batch", "-f", "grid", "-o", os.path.join(tmp, "l{n}.txt")],
                         stdin=b"Hello\n")
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertTrue(os.path.islink(os.path.join(tmp, "l1.txt")))
            with open(real, "rb") as f:
                self.assertEqual(f.read(), expected)


class BatchFilesTest(unittest.TestCase):
    """Files of a {n} pattern: written whole or not at all, in any number of threads."""

    def test_an_unwritable_file_leaves_no_output(self):
        with tempfile.TemporaryDirectory() as tmp:
            os.mkdir(os.path.join(tmp, "d1"))
            os.mkdir(os.path.join(tmp, "d3"))
            write(os.path.join(tmp, "d1", "x.png"), b"old")  # stays as it was
            stdin = b"".join(b"line %d\n" % n for n in range(1, 201))
            # Line 2's directory is missing: its file cannot be written.
            result = run(["--batch", "--jobs", "4", "-o", os.path.join(tmp, "d{n}", "x.png")],
                         stdin)
            self.assertEqual(result.returncode, 2)
            self.assertIn(b"cannot write", result.stderr)
            self.assertEqual(files_under(tmp), [os.path.join("d1", "x.png")])
            with open(os.path.join(tmp, "d1", "x.png"), "rb") as f:
                self.assertEqual(f.read(), b"old")
            os.remove(os.path.join(tmp, "d1", "x.png"))
            # A directory where a file would go is found before any file is put in place.
            os.mkdir(os.path.join(tmp, "d1", "3.png"))
            result = run(["--batch", "-o", os.path.join(tmp, "d1", "{n}.png")], b"a\nb\nc\nd\n")
            self.assertEqual(result.returncode, 2)
            self.assertIn(b"is a directory", result.stderr)
            self.assertEqual(files_under(tmp), [])
            self.assertEqual(os.listdir(os.path.join(tmp, "d1")), ["3.png"])

    def test_files_that_are_there_are_replaced(self):
        with tempfile.TemporaryDirectory() as tmp:
            write(os.path.join(tmp, "2.png"), b"old")
            self.assertEqual(run(["--batch", "-o", os.path.join(tmp, "{n}.png")],
                                 b"a\nb\nc\n").returncode, 0)
            self.assertEqual(sorted(os.listdir(tmp)), ["1.png", "2.png", "3.png"])
            self.assertEqual(decode(Image.open(os.path.join(tmp, "2.png"))), b"b")

    def test_line_numbers_padded(self):
        with tempfile.TemporaryDirectory() as tmp:
            stdin = b"".join(b"m%d\n" % n for n in range(1, 13))
            for pattern, names in [("l-{n:03}.png", ["l-001.png", "l-012.png"]),
                                   ("{n:01}-{n}.svg", ["1-1.svg", "12-12.svg"]),
                                   ("p{n:06}.pdf", ["p000001.pdf", "p000012.pdf"])]:
                with self.subTest(pattern=pattern):
                    out = os.path.join(tmp, pattern.split("{")[0] or "x")
                    os.makedirs(out, exist_ok=True)
                    result = run(["--batch", "-o", os.path.join(out, pattern)], stdin)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    written = sorted(os.listdir(out))
                    self.assertEqual(len(written), 12)
                    for name in names:
                        self.assertIn(name, written)

    def test_every_number_of_jobs_writes_the_same_bytes(self):
        rng = __import__("random").Random(11)
        lines = []
        for n in range(400):
            if n % 37 == 5:
                lines.append(b"9" * 3200)  # fits no symbol
            elif n % 53 == 7:
                lines.append(b"~d999")  # a bad escape is data, still fine
            elif n % 9 == 4:
                # Large symbols of several sizes at once: each with its own Reed-Solomon rows.
                lines.append(bytes(rng.choice(b"0123456789abc") for _ in range(rng.randint(600, 1900))))
            else:
                lines.append(bytes(rng.choice(b"abcXYZ019 .~\xe9\xff")
                                   for _ in range(rng.randint(1, 120))))
        stdin = b"\n".join(lines) + b"\n"
        grids = [run(["--batch", "--jobs", str(jobs)], stdin) for jobs in (1, 2, 5, 16)]
        for result in grids:
            self.assertEqual(result.returncode, 1)
            self.assertEqual((result.stdout, result.stderr), (grids[0].stdout, grids[0].stderr))
        # Block n is line n: 400 blocks, the failures empty.
        blocks = blocks_of(grids[0].stdout.decode("ascii"))
        self.assertEqual(len(blocks), 400)
        for n in range(400):
            self.assertEqual(blocks[n] == [], n % 37 == 5)
        for n in [0, 7, 61, 399]:
            self.assertEqual(blocks[n], grid_of(["-i", "-"], lines[n]))
        with tempfile.TemporaryDirectory() as tmp:
            sums = []
            for jobs in (1, 3, 8):
                out = os.path.join(tmp, str(jobs))
                os.mkdir(out)
                result = run(["--batch", "--jobs", str(jobs), "--human-readable", "-o",
                              os.path.join(out, "{n:03}.png")], stdin)
                self.assertEqual(result.returncode, 1)
                contents = {}
                for name in sorted(os.listdir(out)):
                    with open(os.path.join(out, name), "rb") as f:
                        contents[name] = f.read()
                sums.append(contents)
            self.assertEqual(sums[0], sums[1])
            self.assertEqual(sums[0], sums[2])
            self.assertEqual(len(sums[0]), 400 - sum(1 for n in range(400) if n % 37 == 5))
            self.assertNotIn("006.png", sums[0])

    def test_a_failed_line_leaves_an_empty_block(self):
        stdin = b"9" * 3200 + b"\nA\n" + b"9" * 3200 + b"\nB\n"
        result = run(["--batch"], stdin)
        self.assertEqual(result.returncode, 1)
        parts = result.stdout.decode().split("\n")
        a, b = grid_of(["A"]), grid_of(["B"])
        self.assertEqual(parts, [""] + a + ["", ""] + b + [""])
        # The utf8 preview likewise.
        result = run(["--batch", "-f", "utf8"], b"A\n" + b"9" * 3200 + b"\nB\n")
        preview = run(["-f", "utf8", "A"]).stdout.decode()
        self.assertTrue(result.stdout.decode().startswith(preview + "\n\n"))


class Utf8MessageTest(unittest.TestCase):
    """--utf8 encodes UTF-8 behind ECI 26; captions show the characters, never mojibake."""

    def test_utf8_message_reads_back_as_text(self):
        for text in ["Grüße", "naïve café ☕", "日本語のテキスト", "ascii only"]:
            with self.subTest(text=text):
                result = run(["--utf8", "-f", "png", text])
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(read_png(result.stdout).text, text)
        result = run(["--utf8"], b"Gr\xfc\xdfe")
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"not UTF-8", result.stderr)

    def test_captions_drawn_from_the_text(self):
        latin1 = b"Gr\xfc\xdfe"
        for fmt in ["svg", "html"]:
            with self.subTest(format=fmt):
                for args, stdin in [(["--utf8"], "Grüße".encode()), ([], latin1)]:
                    out = run(args + ["--human-readable", "-f", fmt], stdin).stdout.decode("utf-8")
                    self.assertIn(">Grüße<", out)
                    self.assertNotIn("Ã", out)
        with tempfile.TemporaryDirectory() as tmp:
            for name, args, stdin in [("u", ["--utf8"], "Grüße".encode()), ("l", [], latin1)]:
                path = os.path.join(tmp, name + ".pdf")
                self.assertEqual(run(args + ["--human-readable", "-o", path], stdin).returncode, 0)
                text = subprocess.run(["pdftotext", path, "-"], capture_output=True, check=True,
                                      timeout=60).stdout.decode()
                self.assertIn("Grüße", text)

        # In png the caption's pixels are the same for both messages.
        def caption(args, stdin):
            image = Image.open(io.BytesIO(run(args + ["--human-readable", "-f", "png"],
                                              stdin).stdout)).convert("L")
            plain = Image.open(io.BytesIO(run(args + ["-f", "png"], stdin).stdout))
            below = image.crop((0, plain.height, image.width, image.height))
            return below.crop(dark_box(below)).tobytes()
        self.assertEqual(caption(["--utf8"], "Grüße".encode()), caption([], latin1))
        self.assertNotEqual(caption([], "Grüße".encode()), caption([], latin1))

    def test_long_caption_at_the_largest_scale(self):
        message = ("A long caption, " * 94)[:1500]
        Image.MAX_IMAGE_PIXELS = None  # some 7000 x 30000 pixels
        result = run(["--human-readable", "-f", "png", "--scale", "100", message])
        self.assertEqual(result.returncode, 0, result.stderr)
        image = Image.open(io.BytesIO(result.stdout))
        plain = Image.open(io.BytesIO(run(["-f", "png", "--scale", "100", message]).stdout))
        # Wrapped to the symbol's width: the image is as wide as the symbol, and taller.
        self.assertEqual(image.width, plain.width)
        self.assertGreater(image.height, plain.height + 10 * 300)
        small = image.crop((0, 0, plain.width, plain.height)).resize(
            (plain.width // 25, plain.height // 25), Image.NEAREST)
        self.assertEqual(decode(small), message.encode())
        svg = run(["--human-readable", "-f", "svg", message]).stdout.decode()
        self.assertGreater(svg.count("<text"), 10)
        words = " ".join(re.findall(r">([^<]*)</text>", svg)).split()
        self.assertEqual(words, message.split())


class PdfPageTest(unittest.TestCase):
    MODULE_PT = 0.5 / MM_PER_INCH * 72

    def test_page_fits_the_symbol_and_the_caption_wraps(self):
        with tempfile.TemporaryDirectory() as tmp:
            for caption in ["Hello", "Hello from dmfont, a longer caption", "x" * 300]:
                with self.subTest(caption=caption[:20]):
                    path = os.path.join(tmp, "c.pdf")
                    self.assertEqual(run(["-o", path, "--human-readable", caption]).returncode, 0)
                    plain = os.path.join(tmp, "p.pdf")
                    self.assertEqual(run(["-o", plain, caption]).returncode, 0)
                    (w, h), (pw, ph) = pdf_pages(path)[0], pdf_pages(plain)[0]
                    self.assertAlmostEqual(w, pw, places=2)  # not widened by the caption
                    self.assertGreater(h, ph + 6)
                    grid = grid_of([caption])
                    self.assertAlmostEqual(pw, (len(grid[0]) + 4) * self.MODULE_PT, places=2)
                    text = subprocess.run(["pdftotext", path, "-"], capture_output=True,
                                          check=True, timeout=60).stdout.decode()
                    self.assertEqual("".join(text.split()[-(len(caption) // 4 + 2):]).replace(
                        "\x0c", "")[-len(caption.replace(" ", "")):], caption.replace(" ", ""))

    def test_label_page(self):
        with tempfile.TemporaryDirectory() as tmp:
            for page, size in [("50x30mm", (141.73, 85.04)), ("2x1in", (144, 72)),
                               ("144x72pt", (144, 72)), ("50mmx30mm", (141.73, 85.04))]:
                with self.subTest(page=page):
                    path = os.path.join(tmp, "l.pdf")
                    result = run(["-o", path, "--page", page, "--human-readable", "--dpi", "300",
                                  "Hello from dmfont"])
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual([round(v, 2) for v in pdf_pages(path)[0]], list(size))
                    image = rasterise_pdf(path, 300, False)
                    left, top, right, bottom = dark_box(image)
                    # The label centred on the page.
                    self.assertLessEqual(abs((left + right) / 2 - image.width / 2), 8)
                    self.assertLessEqual(abs((top + bottom) / 2 - image.height / 2), 12)
                    grid = grid_of(["Hello from dmfont"])
                    symbol = image.crop((0, 0, image.width, top + (symbol_height(grid) + 1) * 6))
                    self.assertEqual(decode(aimed(symbol)), b"Hello from dmfont")
            # A long caption shrinks to fit the label; one that cannot fit is refused.
            path = os.path.join(tmp, "s.pdf")
            self.assertEqual(run(["-o", path, "--page", "50x30mm", "--human-readable",
                                  "word " * 30]).returncode, 0)
            words = subprocess.run(["pdftotext", path, "-"], capture_output=True,
                                   timeout=60).stdout.decode().split()
            self.assertEqual(words[-30:], ["word"] * 30)
            result = run(["-o", path, "--page", "50x30mm", "--human-readable", "word " * 60])
            self.assertEqual(result.returncode, 2)
            self.assertIn(b"caption does not fit", result.stderr)

    def test_batch_page_too_small_for_one_line(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "sheet.pdf")
            result = run(["--batch", "-o", path, "--page", "10x10mm"], b"A\n" + b"x" * 200 + b"\nB\n")
            self.assertEqual(result.returncode, 2)
            self.assertIn(b"line 2: the page of 10 x 10 mm is too small", result.stderr)
            pages = pdf_pages(path)
            self.assertEqual(len(pages), 3)
            self.assertIsNone(dark_box(rasterise_pdf(path, 72, False, 2)))


class ShapeTest(unittest.TestCase):
    def test_dmre_sizes_by_name_and_number_read_back(self):
        for number, (rows, cols) in enumerate(DMRE_SIZES, start=31):
            with self.subTest(size=f"{rows}x{cols}"):
                args = ["-s", f"{rows}x{cols}", "DMRE 42"]
                self.assertEqual(grid_of(args), grid_of(["-s", str(number), "DMRE 42"]))
                result = run(args + ["-f", "pbm", "--scale", "2"])
                self.assertEqual(result.returncode, 0, result.stderr)
                image = Image.open(io.BytesIO(result.stdout))
                self.assertEqual(image.size, ((cols + 4) * 2, (rows + 4) * 2))
                self.assertEqual(decode(image), b"DMRE 42")

    def test_shape_chooses_the_sizes(self):
        message = "Shapes of a symbol"
        square = pbm_size([message])
        rectangle = pbm_size(["--shape", "rectangle", message])
        best = pbm_size(["--shape", "any", message])
        self.assertEqual(square[0], square[1])
        self.assertGreater(rectangle[0], rectangle[1])
        self.assertIn(rectangle[1], {8, 12, 16, 20, 22, 24, 26})
        self.assertLessEqual(best[0] * best[1], min(square[0] * square[1],
                                                    rectangle[0] * rectangle[1]))
        self.assertEqual(pbm_size(["--shape", "square", message]), square)
        # 36 digits, 18 codewords: 8 x 48 (DMRE) is the smallest rectangle that holds them.
        self.assertEqual(pbm_size(["--shape", "rectangle", "1" * 36]), (48, 8))
        self.assertEqual(pbm_size(["--shape", "any", "1" * 36]), (18, 18))  # smaller still


class EncodationNamesTest(unittest.TestCase):
    def test_every_encodation_reads_back(self):
        message = b"ABC*>X12 EDIFACT 0123456789 text lower"
        for name in ["auto", "ascii", "c40", "text", "base256", "x12", "edifact", "minimal",
                     "smallest", "MINIMAL"]:
            with self.subTest(encodation=name):
                result = run(["-e", name, "-f", "png", message.decode()])
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(read_png(result.stdout).bytes, message)
        self.assertEqual(grid_of(["-e", "smallest", "gigua"]), grid_of(["-e", "minimal", "gigua"]))


class DigitalLinkTest(unittest.TestCase):
    URI = "https://id.gs1.org/01/09521234543213/10/ABC123?17=270630"
    ELEMENTS = "(01)09521234543213(10)ABC123(17)270630"

    def test_uri_encoded_as_plain_data(self):
        result = run(["--gs1", "-f", "png", self.URI])
        self.assertEqual(result.returncode, 0, result.stderr)
        read = read_png(result.stdout)
        self.assertEqual(read.symbology_identifier, "]d1")
        self.assertEqual(read.bytes, self.URI.encode())
        self.assertEqual(grid_of(["--gs1", self.URI]), grid_of(["-e", "minimal", self.URI]))
        # Under it, the element strings.
        svg = run(["--gs1", "--human-readable", "-f", "svg", self.URI]).stdout.decode()
        self.assertIn(f">{self.ELEMENTS}</text>", svg)
        # Element strings still go with FNC1.
        self.assertEqual(read_png(run(["--gs1", "-f", "png", self.ELEMENTS]).stdout)
                         .symbology_identifier, "]d2")

    def test_check_and_convert(self):
        cases = [
            (["--gs1-check"], self.URI,
             f"valid: {self.URI}\nelement strings: {self.ELEMENTS}\n"),
            (["--gs1-convert"], self.ELEMENTS, self.URI + "\n"),
            (["--gs1-convert"], self.URI, self.ELEMENTS + "\n"),
            (["--gs1-convert", "--dl-stem", "https://example.com/p"], "(01)09521234543213",
             "https://example.com/p/01/09521234543213\n"),
        ]
        for args, text, expected in cases:
            with self.subTest(args=args, text=text):
                result = run(args + [text])
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.decode(), expected)

    def test_refusals(self):
        for args, text, message in [
                (["--gs1"], "https://id.gs1.org/01/09521234543214", b"check digit"),
                (["--gs1"], "09521234543213", b"or a GS1 Digital Link URI"),
                (["--gs1-convert"], "(01)09521234543213(89)X", b"--gs1-unknown-ai"),
                (["--gs1-check"], "(01)09521234543213(89)X", b"--gs1-unknown-ai")]:
            with self.subTest(text=text):
                result = run(args + [text])
                self.assertEqual(result.returncode, 2)
                self.assertIn(message, result.stderr)
                self.assertNotIn(b"DMGS1_", result.stderr)
                self.assertEqual(result.stdout, b"")

    def test_batch_conversion_keeps_lines_aligned(self):
        stdin = f"{self.ELEMENTS}\n(01)1\n{self.URI}\n".encode()
        result = run(["--batch", "--gs1-convert"], stdin)
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"line 2:", result.stderr)
        self.assertEqual(result.stdout.decode(), f"{self.URI}\n\n{self.ELEMENTS}\n")


class StylesheetTest(unittest.TestCase):
    def test_page_uses_the_package_stylesheet(self):
        with open(os.path.join(REPO, "js", "src", "dmfont.css")) as f:
            css = f.read()
        page = run(["-f", "html", "123456"]).stdout.decode()
        before, after = css.split("url('./dmfont.woff2')")
        self.assertIn(before, page)
        self.assertIn(after, page)
        # The page's elements are the ones the stylesheet styles.
        self.assertIn('<div class="dmfont-symbol"', page)
        self.assertRegex(page, r'<pre class="dmfont-grid">[A-P\n]+</pre>')



if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:], verbosity=2)
