# SPDX-License-Identifier: MIT
"""Printing symbols through the barcode font in real hosts, and reading them back.

Shared by scripts/print-matrix.sh (the full size matrix) and the printing tests in this folder
(a slice of it). Hosts: headless Chromium (print to PDF, screenshots), LibreOffice Writer and
Calc (headless PDF export of generated flat documents) and FreeType through Pillow. PDFs are
rasterised with pdftoppm, with and without anti-aliasing, and read with zxing-cpp and libdmtx.
"""

import base64
import html
import math
import os
import shutil
import subprocess
import tempfile
from xml.sax.saxutils import escape

import zxingcpp
from PIL import Image, ImageChops, ImageDraw, ImageFont

FAMILY = "dmfont Data Matrix"
QUIET_MODULES = 4  # light modules around every symbol: page margins, padding or image border
PT_PER_INCH = 72.0
CSS_PX_PER_PT = 96.0 / 72.0


def long_message(length):
    """Deterministic printable ASCII of the given length that mixes text and digit runs."""
    text = "".join(chr(33 + (i * 7919 + i * i * 31) % 94) for i in range(length // 2))
    digits = "".join(str((i * 37) % 10) for i in range(length - len(text)))
    return text[: len(text) // 2] + digits + text[len(text) // 2:]


# name -> (message, size argument of DMEncode, (rows, cols))
SYMBOLS = {
    "10x10": ("123456", 0, (10, 10)),
    "hello": ("Hello from dmfont", 0, (18, 18)),
    "16x48": ("dmfont 16x48: a rectangle, one of six", 30, (16, 48)),
    "144x144": (long_message(1500), 24, (144, 144)),
}


def environment_without_preload():
    """A sanitizer runtime preloaded for the library under test is not for the hosts."""
    return {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}


def module_extent(grid):
    """(columns, module rows) of the printed grid: four module rows per line."""
    return len(grid[0]), 4 * len(grid)


# ----------------------------------------------------------------------------------------------
# Chromium


def _chromium_command(chromium, workdir, extra):
    command = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--disable-extensions", "--user-data-dir=" + os.path.join(workdir, "profile"),
               "--hide-scrollbars", "--force-device-scale-factor=1",
               "--virtual-time-budget=5000"] + extra
    if os.geteuid() == 0:
        command.insert(1, "--no-sandbox")
    return command


def html_page(grid, font_size, unit, woff2, page=None):
    """The page a web author writes: the font as @font-face, line height equal to the font
    size, white-space: pre, a quiet zone as padding. font_size in the given CSS unit."""
    quiet = QUIET_MODULES * font_size / 4
    data = base64.b64encode(woff2).decode("ascii")
    page_rule = ""
    if page:
        page_rule = "@page { size: %.4fpt %.4fpt; margin: 0 }" % page
    body = "\n".join(grid)
    return ("<!DOCTYPE html><html><head><meta charset='utf-8'><style>"
            "@font-face { font-family: 'dmfont'; src: url(data:font/woff2;base64,%s) "
            "format('woff2'); }"
            "%s html, body { margin: 0; padding: 0; background: #fff; }"
            ".symbol { font-family: 'dmfont'; font-size: %g%s; line-height: %g%s; "
            "white-space: pre; padding: %g%s; display: inline-block; color: #000; }"
            "</style></head><body><div class='symbol'>%s</div></body></html>"
            % (data, page_rule, font_size, unit, font_size, unit, quiet, unit,
               html.escape(body))).encode("utf-8")


def chromium_pdf(chromium, grid, size, woff2, out_pdf, unit="pt"):
    """Prints the page to PDF with the font at size (in pt or CSS px), on a page the size of
    the symbol and its quiet zone."""
    cols, rows = module_extent(grid)
    module = size / 4 * (1 if unit == "pt" else 1 / CSS_PX_PER_PT)
    page = ((cols + 2 * QUIET_MODULES) * module, (rows + 2 * QUIET_MODULES) * module + module)
    with tempfile.TemporaryDirectory() as workdir:
        page_path = os.path.join(workdir, "page.html")
        with open(page_path, "wb") as f:
            f.write(html_page(grid, size, unit, woff2, page))
        command = _chromium_command(chromium, workdir, [
            "--no-pdf-header-footer", "--print-to-pdf=" + out_pdf, "file://" + page_path])
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=180, env=environment_without_preload())
    return out_pdf


def chromium_screenshot(chromium, grid, px, woff2):
    """Screenshot of the page at px CSS pixels (device scale 1), cropped to the symbol and its
    quiet zone."""
    cols, rows = module_extent(grid)
    width = int((cols + 2 * QUIET_MODULES) * px / 4 + 0.999)
    height = int((rows + 2 * QUIET_MODULES) * px / 4 + 0.999)
    with tempfile.TemporaryDirectory() as workdir:
        page_path = os.path.join(workdir, "page.html")
        shot_path = os.path.join(workdir, "shot.png")
        with open(page_path, "wb") as f:
            f.write(html_page(grid, px, "px", woff2))
        command = _chromium_command(chromium, workdir, [
            "--window-size=%d,%d" % (max(width + 32, 800), max(height + 32, 600)),
            "--screenshot=" + shot_path,
            "file://" + page_path])
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=180, env=environment_without_preload())
        with Image.open(shot_path) as image:
            return image.convert("L").crop((0, 0, width, height))


# ----------------------------------------------------------------------------------------------
# The tool's pdf output

SIZE_OPTIONS = {"10x10": "10x10", "hello": "auto", "16x48": "16x48", "144x144": "144x144"}


def tool_pdf(cli, name, pt, out_pdf):
    """The dmfont tool's vector PDF of a symbol, drawn in the embedded font with a module of
    pt / 4 points (the same symbol as the font at pt points) and the matrix's quiet zone."""
    message = SYMBOLS[name][0]
    subprocess.run([cli, "-f", "pdf", "--module", "%gpt" % (pt / 4), "--quiet-zone",
                    str(QUIET_MODULES), "-s", SIZE_OPTIONS[name], "-o", out_pdf, "--", message],
                   check=True, stdout=subprocess.DEVNULL, timeout=120,
                   env=environment_without_preload())
    return out_pdf


def tool_html_pdf(cli, chromium, name, pt, dpi, out_pdf):
    """The dmfont tool's html page for a printer of dpi dots per inch (--dpi, a module of
    pt / 4 points rounded to whole dots, the layout in px scaled to it), printed to PDF by
    Chromium on a page the label fits (an @page size added, as a user picks the paper)."""
    message = SYMBOLS[name][0]
    page = subprocess.run([cli, "-f", "html", "--dpi", str(dpi), "--module", "%gpt" % (pt / 4),
                           "--quiet-zone", str(QUIET_MODULES), "-s", SIZE_OPTIONS[name], "--",
                           message], check=True, stdout=subprocess.PIPE, timeout=120,
                          env=environment_without_preload()).stdout
    rows, cols = SYMBOLS[name][2]
    module = pt / 4
    size = "<style>@page { size: %.2fpt %.2fpt; }</style></head>" % (
        (cols + 2 * QUIET_MODULES + 8) * module + 72, (rows + 2 * QUIET_MODULES + 8) * module + 72)
    page = page.replace(b"</head>", size.encode("ascii"), 1)
    with tempfile.TemporaryDirectory() as workdir:
        page_path = os.path.join(workdir, "page.html")
        with open(page_path, "wb") as f:
            f.write(page)
        command = _chromium_command(chromium, workdir, [
            "--no-pdf-header-footer", "--print-to-pdf=" + out_pdf, "file://" + page_path])
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=180, env=environment_without_preload())
    return out_pdf


# ----------------------------------------------------------------------------------------------
# LibreOffice


def fontconfig_file(font_dir, workdir):
    """A private fontconfig setup that adds font_dir to the system's fonts; returns the path
    to give as FONTCONFIG_FILE."""
    path = os.path.join(workdir, "fonts.conf")
    cache = os.path.join(workdir, "fontconfig-cache")
    with open(path, "w") as f:
        f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>\n'
                '  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>\n'
                "  <dir>%s</dir>\n  <cachedir>%s</cachedir>\n</fontconfig>\n"
                % (escape(os.path.abspath(font_dir)), escape(cache)))
    return path


_ODF_NS = (
    'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
    'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
    'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
    'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
    'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
    'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"')


def _page_layout(width, height, margin):
    return ('<style:page-layout style:name="pm1"><style:page-layout-properties '
            'fo:page-width="%.4fpt" fo:page-height="%.4fpt" fo:margin-top="%.4fpt" '
            'fo:margin-bottom="0pt" fo:margin-left="%.4fpt" fo:margin-right="0pt" '
            'style:print-orientation="portrait"/></style:page-layout>'
            % (width, height, margin, margin))


def writer_document(grid, pt, spacing="single"):
    """A flat Writer document: one paragraph per line in a style with the font at pt points,
    no space above or below, and single line spacing (spacing="single") or exact spacing
    equal to the font size (spacing="exact"). The page is the symbol with its quiet zone."""
    cols, rows = module_extent(grid)
    module = pt / 4
    margin = QUIET_MODULES * module
    width = (cols + 2 * QUIET_MODULES) * module + pt  # slack, so that no line wraps
    height = (rows + 2 * QUIET_MODULES) * module + 2 * pt
    line_height = 'fo:line-height="100%"' if spacing == "single" else 'fo:line-height="%gpt"' % pt
    paragraphs = "".join('<text:p text:style-name="Symbol">%s</text:p>' % line for line in grid)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<office:document %s office:version="1.3" '
            'office:mimetype="application/vnd.oasis.opendocument.text">'
            '<office:font-face-decls><style:font-face style:name="dmfont" '
            "svg:font-family=\"'%s'\" style:font-pitch=\"fixed\"/></office:font-face-decls>"
            '<office:styles><style:style style:name="Symbol" style:family="paragraph">'
            '<style:paragraph-properties fo:margin-top="0pt" fo:margin-bottom="0pt" '
            'fo:margin-left="0pt" fo:margin-right="0pt" fo:text-indent="0pt" %s '
            'fo:hyphenate="false" style:snap-to-layout-grid="false"/>'
            '<style:text-properties style:font-name="dmfont" fo:font-size="%gpt" '
            'fo:hyphenate="false"/></style:style></office:styles>'
            "<office:automatic-styles>%s</office:automatic-styles>"
            '<office:master-styles><style:master-page style:name="Standard" '
            'style:page-layout-name="pm1"/></office:master-styles>'
            "<office:body><office:text>%s</office:text></office:body></office:document>\n"
            % (_ODF_NS, FAMILY, line_height, pt, _page_layout(width, height, margin),
               paragraphs)).encode("utf-8")


def calc_document(grid, pt):
    """A flat Calc document: the lines in one cell (one paragraph each, as a cell with line
    breaks), the font at pt points, no wrapping, top aligned, the row one line taller than the
    lines (Calc's optimal row height cuts the last lines of a 144 x 144 symbol off)."""
    cols, rows = module_extent(grid)
    module = pt / 4
    margin = QUIET_MODULES * module
    column = cols * module + pt
    width = margin + column + QUIET_MODULES * module + pt
    row = (len(grid) + 1) * pt
    height = (rows + 2 * QUIET_MODULES) * module + 2 * pt
    paragraphs = "".join("<text:p>%s</text:p>" % line for line in grid)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<office:document %s office:version="1.3" '
            'office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
            '<office:font-face-decls><style:font-face style:name="dmfont" '
            "svg:font-family=\"'%s'\" style:font-pitch=\"fixed\"/></office:font-face-decls>"
            "<office:automatic-styles>"
            '<style:style style:name="co1" style:family="table-column">'
            '<style:table-column-properties style:column-width="%.4fpt"/></style:style>'
            '<style:style style:name="ro1" style:family="table-row">'
            '<style:table-row-properties style:row-height="%.4fpt" '
            'style:use-optimal-row-height="false"/></style:style>'
            '<style:style style:name="ta1" style:family="table" style:master-page-name="pg">'
            '<style:table-properties table:display="true"/></style:style>'
            '<style:style style:name="ce1" style:family="table-cell">'
            '<style:table-cell-properties fo:wrap-option="no-wrap" style:vertical-align="top" '
            'fo:padding="0pt" fo:border="none"/>'
            '<style:paragraph-properties fo:text-align="start" fo:margin-left="0pt"/>'
            '<style:text-properties style:font-name="dmfont" fo:font-size="%gpt"/></style:style>'
            "%s</office:automatic-styles>"
            '<office:master-styles><style:master-page style:name="pg" '
            'style:page-layout-name="pm1"><style:header style:display="false"/>'
            '<style:footer style:display="false"/></style:master-page></office:master-styles>'
            '<office:body><office:spreadsheet><table:table table:name="Symbol" '
            'table:style-name="ta1"><table:table-column table:style-name="co1"/>'
            '<table:table-row table:style-name="ro1"><table:table-cell table:style-name="ce1" '
            'office:value-type="string">%s</table:table-cell></table:table-row></table:table>'
            "</office:spreadsheet></office:body></office:document>\n"
            % (_ODF_NS, FAMILY, column, row, pt, _page_layout(width, height, margin),
               paragraphs)).encode("utf-8")


def soffice_convert(soffice, documents, outdir, font_dir, workdir):
    """Converts the flat documents to PDF in one headless soffice run with its own profile and
    a fontconfig setup that sees font_dir. Returns the PDF paths, in order."""
    profile = os.path.join(workdir, "lo-profile")
    env = environment_without_preload()
    env["FONTCONFIG_FILE"] = fontconfig_file(font_dir, workdir)
    env["HOME"] = workdir
    env.pop("DISPLAY", None)
    command = [soffice, "-env:UserInstallation=file://" + profile, "--headless", "--norestore",
               "--nologo", "--nodefault", "--nolockcheck", "--convert-to", "pdf",
               "--outdir", outdir] + list(documents)
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=900, env=env)
    pdfs = [os.path.join(outdir, os.path.splitext(os.path.basename(d))[0] + ".pdf")
            for d in documents]
    for pdf in pdfs:
        if not os.path.exists(pdf):
            raise RuntimeError("soffice wrote no " + pdf)
    return pdfs


# ----------------------------------------------------------------------------------------------
# FreeType through Pillow


def grid_round(value):
    """Rounding to the pixel grid as a TrueType interpreter does it: halves round up."""
    return int(value + 0.5)


def freetype_quiet(px):
    """The quiet zone freetype_image leaves, in pixels: QUIET_MODULES grid-fitted modules."""
    return QUIET_MODULES * grid_round(px / 4)


def freetype_image(ttf, grid, px):
    """The grid drawn by FreeType at px pixels per em, one line under the other at the font's
    line height, anti-aliased, as a host that draws text line by line does."""
    font = ImageFont.truetype(ttf, px, layout_engine=ImageFont.Layout.BASIC)
    ascent, descent = font.getmetrics()
    line_height = ascent + descent
    quiet = freetype_quiet(px)
    width = int(font.getlength(grid[0]) + 0.999) + 2 * quiet
    image = Image.new("L", (width, len(grid) * line_height + 2 * quiet), 255)
    draw = ImageDraw.Draw(image)
    for line, text in enumerate(grid):
        draw.text((quiet, quiet + line * line_height), text, font=font, fill=0, anchor="la")
    return image


def pillow_image(ttf, grid, px):
    """The grid drawn as a Python program draws a label: one ImageDraw.text call with the lines
    joined by newlines and no extra line spacing, in Pillow's default text layout (HarfBuzz
    through raqm where Pillow has it, which places glyphs at their unhinted advances);
    anti-aliased, the quiet zone of freetype_image."""
    font = ImageFont.truetype(ttf, px)
    quiet = freetype_quiet(px)
    width = int(font.getlength(grid[0]) + 0.999) + 2 * quiet
    image = Image.new("L", (width, len(grid) * px + 2 * quiet), 255)
    ImageDraw.Draw(image).text((quiet, quiet), "\n".join(grid), font=font, fill=0, spacing=0)
    return image


def pillow_default_layout(ttf):
    """The text layout Pillow uses for the font when none is asked for: "raqm" or "basic"."""
    engine = ImageFont.truetype(ttf, 16).layout_engine
    return "raqm" if engine == ImageFont.Layout.RAQM else "basic"


def grid_round_up(value):
    """Rounding up to the pixel grid (the font's advances)."""
    return math.ceil(value)


# px sizes at which a letter's right edge (and a variant's short edge) is not its advance
# rounded up (rounded) but this many 1/64 px: at 10 px 2 px and 42/64, the third column of
# every glyph partly covered.
RIGHT_EDGE_64THS = {10: 170}


def right_edge(px):
    """Where the font's instructions put a letter's right edge at px pixels per em, in px."""
    return RIGHT_EDGE_64THS.get(px, 64 * grid_round_up(px / 4)) / 64


def short_edge(px):
    """Where they put the right edge of a dark module before a light one of the next letter,
    in the variant the font's contextual substitution draws there: the advance rounded."""
    return RIGHT_EDGE_64THS.get(px, 64 * grid_round(px / 4)) / 64


def join_edge(px):
    """Where they put the right edge of a dark module before a dark one, in that variant: the
    advance rounded up, in px."""
    return grid_round_up(px / 4)


def draw_grid_fitted(grid, px, quiet):
    """What a grid-fitting rasteriser that places glyphs at their hinted advances and applies
    no substitutions must draw at px pixels per em: every module edge on the pixel grid,
    columns of the advance rounded up, ceil(px/4) apart, each letter right_edge(px) wide
    (where that is a fraction of a pixel, the last column partly covered), the four rows of a
    line between the rounded heights of the module edges above the baseline (y up, halves
    up), lines px apart; quiet pixels around. 0 dark, 255 light."""
    column = grid_round_up(px / 4)
    return _draw_hinted_glyphs(grid, px, quiet, [col * column for col in range(len(grid[0]))],
                               len(grid[0]) * column, variants=False)


def draw_at_unhinted_advances(grid, px, quiet):
    """What a host that places the hinted glyphs at their unhinted advances and applies the
    font's contextual substitution (HarfBuzz: glyph k of a line at k * px/4, rounded to a
    whole pixel, halves up) must draw: each glyph in its variant, a dark module before a dark
    module of the next glyph join_edge(px) wide, the others (and a line's last glyph)
    short_edge(px); where glyphs overlap the darker coverage wins."""
    origins = [grid_round(col * px / 4) for col in range(len(grid[0]))]
    return _draw_hinted_glyphs(grid, px, quiet, origins, math.ceil(len(grid[0]) * px / 4),
                               variants=True)


def _draw_hinted_glyphs(grid, px, quiet, origins, width, variants):
    heights = [grid_round(k * px / 4) for k in range(5)]  # module edges above the baseline
    row_top = [px - heights[4 - i] for i in range(4)]
    row_bottom = [px - heights[3 - i] for i in range(4)]
    image = Image.new("L", (width + 2 * quiet, len(grid) * px + 2 * quiet), 255)
    dark = Image.new("L", image.size, 255)  # the full columns, pasted over the partial ones
    for line, text in enumerate(grid):
        for col, char in enumerate(text):
            value = ord(char) - ord("A")
            after = ord(text[col + 1]) - ord("A") if variants and col + 1 < len(text) else 0
            for i in range(4):
                if not value & (8 >> i):
                    continue
                edge = (join_edge(px) if after & (8 >> i) else short_edge(px)) if variants \
                    else right_edge(px)
                full = math.floor(edge)
                # An anti-aliasing rasteriser's value for a pixel covered by the fraction.
                partial = 255 - min(255, int((edge - full) * 256))
                x = quiet + origins[col]
                y = quiet + line * px
                dark.paste(0, (x, y + row_top[i], x + full, y + row_bottom[i]))
                if partial < 255:
                    image.paste(partial, (x + full, y + row_top[i], x + full + 1,
                                          y + row_bottom[i]))
    return ImageChops.darker(image, dark)


def font_reach(ttf):
    """How far, in font units, the font's dark modules reach past the glyph box."""
    from fontTools.ttLib import TTFont
    return TTFont(ttf)["head"].xMax - 256


def reach_coverage(grid, module_px, quiet, reach_px):
    """What an unhinted anti-aliasing rasteriser draws for whole-pixel modules: the modules,
    each dark module widened by reach_px to the right and, at the top of a line, above.
    Returns (rows of coverage 0..1 per pixel, rows of booleans: the pixel is in the reach
    band). The reach is taken to be under one pixel; each module is painted over the others,
    as hosts paint glyph after glyph."""
    cols, lines = len(grid[0]), len(grid)
    width = (cols + 2 * quiet) * module_px
    height = (4 * lines + 2 * quiet) * module_px
    cover = [[0.0] * width for _ in range(height)]
    band = [[False] * width for _ in range(height)]
    for line, text in enumerate(grid):
        for col, char in enumerate(text):
            value = ord(char) - ord("A")
            for i in range(4):
                if not value & (8 >> i):
                    continue
                x0 = (quiet + col) * module_px
                y0 = (quiet + 4 * line + i) * module_px
                extra_y = 1 if i == 0 else 0  # the top module reaches above the line
                for y in range(y0 - extra_y, y0 + module_px):
                    fy = 1.0 if y >= y0 else reach_px
                    for x in range(x0, x0 + module_px + 1):
                        fx = 1.0 if x < x0 + module_px else reach_px
                        # Glyphs are painted one over the other.
                        cover[y][x] = 1 - (1 - cover[y][x]) * (1 - fx * fy)
                        if fx * fy < 1.0:
                            band[y][x] = True
    for y in range(height):
        for x in range(width):
            if cover[y][x] >= 1.0:
                band[y][x] = False
    return cover, band


# ----------------------------------------------------------------------------------------------
# Rasterising and decoding


def rasterise(pdf, dpi, antialias, out_prefix):
    """Rasterises page 1 of the PDF as grayscale PGM; returns the file name."""
    command = ["pdftoppm", "-r", str(dpi), "-gray", "-singlefile", "-f", "1", "-l", "1"]
    if not antialias:
        command += ["-aa", "no", "-aaVector", "no"]
    subprocess.run(command + [pdf, out_prefix], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=600, env=environment_without_preload())
    return out_prefix + ".pgm"


def pdf_page_pixels(pdf_page_pt, dpi):
    width, height = pdf_page_pt
    return int(width * dpi / PT_PER_INCH + 1) * int(height * dpi / PT_PER_INCH + 1)


def decode_zxing(image):
    """The text zxing-cpp reads from a grayscale image, or None."""
    result = zxingcpp.read_barcode(image, formats=zxingcpp.BarcodeFormat.DataMatrix)
    return None if result is None or not result.valid else result.text


def decode_dmtx(path, timeout_ms=60000):
    """The text libdmtx (dmtxread) reads from an image file, or None."""
    command = ["dmtxread", "-N", "1", "-m", str(timeout_ms), path]
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            timeout=timeout_ms / 1000 + 120, env=environment_without_preload())
    if result.returncode != 0 or not result.stdout:
        return None
    return result.stdout.decode("latin-1")


def save_pgm(image, path):
    image.save(path, format="PPM")
    return path


def have(program):
    return shutil.which(program) is not None
