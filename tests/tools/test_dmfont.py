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


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:], verbosity=2)
