#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""End to end through the web font: the tool's html page, rendered by headless Chromium and
captured as a screenshot, must decode to the message and match a direct drawing of the
modules pixel for pixel, apart from the font's reach past each dark module.

Usage: browser_render_test.py --library libdmfont.so --cli dmfont --ttf dmfont.ttf
                              [--chromium chromium] [--keep DIR]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from PIL import Image

import printing
import symbols

ARGS = None
WINDOW_MARGIN_PX = 64  # light space right of and below the page, to see that nothing spills


def html_page(message, size_option):
    result = subprocess.run(
        [ARGS.cli, "-f", "html", "-s", size_option, "--scale", str(symbols.MODULE_PX),
         "--quiet-zone", str(symbols.QUIET_MODULES), "--", message],
        check=True, stdout=subprocess.PIPE)
    return result.stdout


def screenshot(page, width, height, workdir):
    page_path = os.path.join(workdir, "page.html")
    shot_path = os.path.join(workdir, "shot.png")
    with open(page_path, "wb") as f:
        f.write(page)
    command = [
        ARGS.chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--user-data-dir=" + os.path.join(workdir, "profile"),
        "--hide-scrollbars", "--force-device-scale-factor=1",
        "--window-size=%d,%d" % (width, height),
        # Let the page's font load settle before the capture.
        "--virtual-time-budget=5000",
        "--screenshot=" + shot_path, "file://" + page_path,
    ]
    if os.geteuid() == 0:
        command.insert(1, "--no-sandbox")
    # A sanitizer runtime preloaded for the library under test is not for the browser.
    env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=120, env=env)
    with Image.open(shot_path) as image:
        return image.convert("L")


class BrowserRenderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.library = symbols.Library(ARGS.library)

    def test_symbols_print_and_decode(self):
        for name, message, size, size_option, (rows, cols) in symbols.CASES:
            with self.subTest(symbol=name), tempfile.TemporaryDirectory() as workdir:
                grid = self.library.grid(message, size)
                expected = symbols.draw_modules(grid)
                shot = screenshot(html_page(message, size_option),
                                  expected.width + WINDOW_MARGIN_PX,
                                  expected.height + WINDOW_MARGIN_PX, workdir)
                if ARGS.keep:
                    shot.save(os.path.join(ARGS.keep, "browser-%s.png" % name))
                # Chromium does not grid-fit: at a whole number of pixels per module the shot
                # is the modules exactly, apart from the font's reach past each dark module
                # (right of it, and below at a line's bottom), which shows as a partly
                # covered pixel.
                reach_px = printing.font_reach(ARGS.ttf) * symbols.FONT_PX / 1024
                cover, band = printing.reach_coverage(grid, symbols.MODULE_PX,
                                                      symbols.QUIET_MODULES, reach_px)
                pixels = shot.load()
                exact = reached = 0
                for y, row in enumerate(cover):
                    for x, c in enumerate(row):
                        darkness = 1 - pixels[x, y] / 255
                        if band[y][x]:
                            self.assertLess(abs(darkness - c), 0.25, (x, y))
                            reached += 1
                        elif round(darkness) != c or pixels[x, y] not in (0, 255):
                            exact += 1
                self.assertEqual(exact, 0, "pixels that differ outside the reach")
                self.assertGreater(reached, 0)
                # Nothing dark outside the symbol and its reach.
                self.assertEqual(symbols.dark_box(shot.crop((len(cover[0]), 0, shot.width,
                                                             shot.height))), None)
                self.assertEqual(symbols.dark_box(shot.crop((0, len(cover), shot.width,
                                                             shot.height))), None)
                printed = shot.crop((0, 0, expected.width, expected.height))
                self.assertEqual(symbols.decode(printed), message)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--library", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--ttf", required=True, help="the font the tool embeds")
    parser.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    parser.add_argument("--keep", help="directory to save the screenshots in")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
