"""Tests of the dmfont command-line tool, run as a user runs it.

Images are read back with zxing-cpp; modules are derived independently from the font grid
('A' + 8*top + 4*second + 2*third + bottom) and compared pixel for pixel with every format.

Environment: DMFONT (the tool), DMFONT_FONT_DIR (the built fonts), DMFONT_VERSION.
"""

import io
import os
import pty
import re
import base64
import subprocess
import sys
import tempfile
import unittest

import zxingcpp
from PIL import Image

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
        expected = "\n".join(GRID_123456) + "\n\n" + "\n".join(grid_of(["A"])) + "\n"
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
        ([], b"a\x00b", b"byte 0"),
        (["--batch"], b"ok\na\x00b\n", b"line 2: the message contains a byte 0"),
        (["-o", "/nonexistent/dir/out.txt", "x"], b"", b"cannot write"),
    ]

    def test_usage_errors_exit_2_with_a_message(self):
        for args, stdin, message in self.CASES:
            with self.subTest(args=args):
                result = run(args, stdin)
                self.assertEqual(result.returncode, 2)
                self.assertIn(message, result.stderr)
                if args != ["--batch"]:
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
        (["-e", "smallest"], "ABCDEFGHIJKLMNOPQRSTUVWXYZ~~", "~~"),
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
        for bad in ["31", "-1", "100"]:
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


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:], verbosity=2)
