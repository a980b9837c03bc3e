#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Prints three symbols through the barcode font in every host here, at every size, and reads
them back: the pass table of the font. See scripts/print-matrix.sh."""

import argparse
import concurrent.futures
import json
import os
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "font_files"))

from PIL import Image  # noqa: E402

import printing  # noqa: E402
import symbols  # noqa: E402

PT_SIZES = list(range(6, 25)) + [28, 36, 48, 72]
PX_SIZES = list(range(8, 41))
DPIS = [203, 300, 600]
QUICK_PT = [6, 7, 8, 9, 10, 12, 13, 16, 24]
QUICK_PX = [8, 9, 10, 11, 12, 13, 14, 16, 17, 18]
PDF_HOSTS = ["chromium-pdf", "chromium-pdf-px", "writer", "writer-exact", "calc", "tool-pdf"]
PX_HOSTS = ["chromium-shot", "freetype"]
MAX_PIXELS = 100e6  # rasters larger than this are not run (a 144 x 144 symbol at 36 pt, 600 dpi)

ARGS = None
GRIDS = None


def log(*items):
    if ARGS.verbose:
        print(*items, file=sys.stderr, flush=True)


def grids(library):
    lib = symbols.Library(library)
    return {name: lib.grid(message, size) for name, (message, size, _) in printing.SYMBOLS.items()}


def decoders_for(name):
    # libdmtx orders the 144 x 144 symbol's blocks differently from ISO/IEC 16022 and cannot
    # read a correct one; zxing-cpp alone judges that symbol.
    return ("zxing",) if name == "144x144" else ("zxing", "dmtx")


def judge(image_path, image, message, module_px, shape, name):
    result = {}
    for decoder in decoders_for(name):
        if decoder == "zxing":
            text = printing.decode_zxing(image)
        else:
            text = printing.decode_dmtx(image_path, timeout_ms=8000)
        result[decoder] = text == message
    return result


def seam_pixels(image, grid, px, origin):
    """For renders where a module is a whole number of pixels: how many pixels of the symbol
    area differ from a direct drawing of the modules, and how many dark pixels lie past the
    symbol (right or below, the reach)."""
    module = px // 4
    cols, rows = printing.module_extent(grid)
    expected = symbols.draw_modules(grid, module, 0)
    area = image.crop((origin, origin, origin + expected.width, origin + expected.height))
    differ = symbols.differing_pixels(area.point(lambda p: 0 if p < 128 else 255), expected)
    return differ


def pdf_task(host, size, name, pdf, workdir):
    """Rasterises a host's PDF at every resolution, with and without anti-aliasing, and reads
    each raster. size is in pt, or in CSS px for chromium-pdf-px."""
    message, _, shape = printing.SYMBOLS[name]
    grid = GRIDS[name]
    cols, rows = printing.module_extent(grid)
    pt = size / printing.CSS_PX_PER_PT if host == "chromium-pdf-px" else size
    page = ((cols + 2 * printing.QUIET_MODULES + 8) * pt / 4,
            (rows + 2 * printing.QUIET_MODULES + 8) * pt / 4)
    out = []
    for dpi in ARGS.dpi:
        for aa in (True, False):
            key = dict(host=host, size=size, symbol=name, dpi=dpi, aa=aa)
            if printing.pdf_page_pixels(page, dpi) > MAX_PIXELS:
                out.append(dict(key, result="n/r"))
                continue
            prefix = os.path.join(workdir, "%s-%g-%s-%d-%d" % (host, size, name, dpi, aa))
            path = printing.rasterise(pdf, dpi, aa, prefix)
            with Image.open(path) as image:
                image.load()
                result = judge(path, image, message, pt / 4 * dpi / 72, shape, name)
            if ARGS.keep and (not all(result.values())):
                with Image.open(path) as image:
                    image.save(os.path.join(ARGS.keep, os.path.basename(prefix) + ".png"))
            os.unlink(path)
            out.append(dict(key, result=result))
    return out


def px_task(host, px, name):
    message, _, shape = printing.SYMBOLS[name]
    grid = GRIDS[name]
    if host == "freetype":
        image = printing.freetype_image(ARGS.ttf, grid, px)
        origin = printing.freetype_quiet(px)
    else:
        image = printing.chromium_screenshot(ARGS.chromium, grid, px, WOFF2)
        origin = printing.QUIET_MODULES * px // 4
    with tempfile.TemporaryDirectory() as workdir:
        path = printing.save_pgm(image, os.path.join(workdir, "image.pgm"))
        result = judge(path, image, message, px / 4, shape, name)
    key = dict(host=host, size=px, symbol=name, dpi=0, aa=True)
    if px % 4 == 0 and host == "chromium-shot":
        origin = printing.QUIET_MODULES * px // 4
    if px % 4 == 0:
        key["differ"] = seam_pixels(image, grid, px, origin)
    if ARGS.keep and not all(result.values()):
        image.save(os.path.join(ARGS.keep, "%s-%d-%s.png" % (host, px, name)))
    return [dict(key, result=result)]


def chromium_pdf_task(host, size, name, workdir):
    pdf = os.path.join(workdir, "%s-%g-%s.pdf" % (host, size, name))
    unit = "px" if host == "chromium-pdf-px" else "pt"
    printing.chromium_pdf(ARGS.chromium, GRIDS[name], size, WOFF2, pdf, unit)
    return pdf_task(host, size, name, pdf, workdir)


def tool_pdf_task(size, name, workdir):
    pdf = os.path.join(workdir, "tool-pdf-%g-%s.pdf" % (size, name))
    printing.tool_pdf(ARGS.cli, name, size, pdf)
    return pdf_task("tool-pdf", size, name, pdf, workdir)


def soffice_task(host, jobs, workdir):
    """One soffice run for a chunk of (pt, name) documents of a host, then their rasters."""
    chunk_dir = tempfile.mkdtemp(dir=workdir)
    font_dir = os.path.join(chunk_dir, "fonts")
    os.makedirs(font_dir)
    shutil.copy(ARGS.ttf, os.path.join(font_dir, "dmfont.ttf"))
    documents = []
    for pt, name in jobs:
        if host == "calc":
            data, ext = printing.calc_document(GRIDS[name], pt), "fods"
        else:
            data = printing.writer_document(GRIDS[name], pt,
                                            "exact" if host == "writer-exact" else "single")
            ext = "fodt"
        path = os.path.join(chunk_dir, "%s-%g-%s.%s" % (host, pt, name, ext))
        with open(path, "wb") as f:
            f.write(data)
        documents.append(path)
    pdfs = printing.soffice_convert(ARGS.soffice, documents, chunk_dir, font_dir, chunk_dir)
    return [(host, pt, name, pdf, chunk_dir) for (pt, name), pdf in zip(jobs, pdfs)]


def pdf_job(args):
    return pdf_task(*args)


def initialise(library, woff2_path):
    global GRIDS, WOFF2
    GRIDS = grids(library)
    with open(woff2_path, "rb") as f:
        WOFF2 = f.read()


def run(workdir):
    results = []
    pt_sizes = QUICK_PT if ARGS.quick else PT_SIZES
    px_sizes = QUICK_PX if ARGS.quick else PX_SIZES
    if ARGS.pt:
        pt_sizes = ARGS.pt
    if ARGS.px:
        px_sizes = ARGS.px
    names = list(printing.SYMBOLS)
    with concurrent.futures.ProcessPoolExecutor(ARGS.jobs, initializer=initialise,
                                                initargs=(ARGS.library, ARGS.woff2)) as pool:
        futures = []
        soffice = []
        for host in ARGS.hosts:
            if host == "chromium-pdf":
                futures += [pool.submit(chromium_pdf_task, host, pt, n, workdir)
                            for pt in pt_sizes for n in names]
            elif host == "tool-pdf":
                futures += [pool.submit(tool_pdf_task, pt, n, workdir)
                            for pt in pt_sizes for n in names]
            elif host == "chromium-pdf-px":
                futures += [pool.submit(chromium_pdf_task, host, px, n, workdir)
                            for px in px_sizes for n in names]
            elif host in PDF_HOSTS:
                jobs = [(pt, n) for pt in pt_sizes for n in names]
                chunks = max(1, min(len(jobs) // 6, ARGS.jobs // 2))
                soffice += [pool.submit(soffice_task, host, jobs[i::chunks], workdir)
                            for i in range(chunks)]
            else:
                futures += [pool.submit(px_task, host, px, n) for px in px_sizes for n in names]
        for f in concurrent.futures.as_completed(soffice):
            for job in f.result():
                futures.append(pool.submit(pdf_job, job))
        for f in concurrent.futures.as_completed(futures):
            rows = f.result()
            log(rows[0]["host"], rows[0]["size"], rows[0]["symbol"])
            results += rows
    return results


def size_list(sizes):
    return ", ".join("%g" % s for s in sorted(set(sizes))) or "-"


def table(results):
    """Per host, resolution and raster: the sizes at which some symbol fails, per decoder."""
    cells = {}
    for r in results:
        key = (r["host"], r["dpi"], r["aa"])
        cell = cells.setdefault(key, {"sizes": set(), "zxing": {}, "dmtx": {}, "n/r": set(),
                                      "differ": {}})
        cell["sizes"].add(r["size"])
        if r["result"] == "n/r":
            cell["n/r"].add((r["size"], r["symbol"]))
            continue
        for decoder, ok in r["result"].items():
            if not ok:
                cell[decoder].setdefault(r["size"], []).append(r["symbol"])
        if r.get("differ"):
            cell["differ"].setdefault(r["size"], []).append(r["symbol"])
    order = {h: i for i, h in enumerate(PDF_HOSTS + PX_HOSTS)}
    lines = ["| host | dpi | raster | sizes | pass (all symbols, both decoders) | "
             "zxing-cpp fails at | libdmtx fails at | not pixel-exact at |",
             "|---|---|---|---|---|---|---|---|"]
    for key in sorted(cells, key=lambda k: (order.get(k[0], 99), k[1], not k[2])):
        host, dpi, aa = key
        cell = cells[key]
        failing = set(cell["zxing"]) | set(cell["dmtx"])
        unit = "px" if dpi == 0 or host == "chromium-pdf-px" else "pt"
        passed = len(cell["sizes"]) - len(failing) - len({s for s, _ in cell["n/r"]} - failing)

        def detail(fails):
            if not fails:
                return "-"
            return ", ".join("%g%s" % (s, "" if len(v) == 3 else " (%s)" % "/".join(sorted(v)))
                             for s, v in sorted(fails.items()))
        lines.append("| %s | %s | %s | %g..%g %s | %d/%d | %s | %s | %s |" % (
            host, dpi or "screen", "anti-aliased" if aa else "mono",
            min(cell["sizes"]), max(cell["sizes"]), unit, passed, len(cell["sizes"]),
            detail(cell["zxing"]), detail(cell["dmtx"]),
            detail(cell["differ"]) if dpi == 0 else "n/a"))
    notes = sorted({(r["host"], r["size"], "px" if r["host"] == "chromium-pdf-px" else "pt",
                     r["symbol"], r["dpi"]) for r in results if r["result"] == "n/r"})
    if notes:
        lines.append("")
        lines.append("Not run (raster over %d Mpx): %s" % (
            MAX_PIXELS / 1e6, "; ".join("%s %g%s %s %d dpi" % n for n in notes)))
    return "\n".join(lines)


def compact_table(results):
    """One line per host, resolution and raster: the sizes at which a symbol fails with either
    decoder (the symbols in brackets when not all three fail)."""
    cells = {}
    for r in results:
        cell = cells.setdefault((r["host"], r["dpi"], r["aa"]), {"sizes": set(), "fails": {}})
        cell["sizes"].add(r["size"])
        if r["result"] != "n/r" and not all(r["result"].values()):
            cell["fails"].setdefault(r["size"], set()).add(r["symbol"])
    order = {h: i for i, h in enumerate(PDF_HOSTS + PX_HOSTS)}
    lines = ["| host | dpi | raster | pass | fails at |", "|---|---|---|---|---|"]
    for key in sorted(cells, key=lambda k: (order.get(k[0], 99), k[1], not k[2])):
        host, dpi, aa = key
        cell = cells[key]
        unit = "px" if dpi == 0 or host == "chromium-pdf-px" else "pt"
        fails = ", ".join("%g%s" % (size, "" if len(names) == 3 else
                                    " (%s)" % "/".join(sorted(names)))
                          for size, names in sorted(cell["fails"].items())) or "-"
        lines.append("| %s | %s | %s | %d/%d %s | %s |" % (
            host, dpi or "screen", "aa" if aa else "mono",
            len(cell["sizes"]) - len(cell["fails"]), len(cell["sizes"]), unit, fails))
    return "\n".join(lines)


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--ttf")
    parser.add_argument("--woff2")
    parser.add_argument("--library", help="libdmfont.so")
    parser.add_argument("--hosts", default=",".join(PDF_HOSTS + PX_HOSTS))
    parser.add_argument("--dpi", default=",".join(map(str, DPIS)))
    parser.add_argument("--pt", help="point sizes, comma separated (default 6..24, 28, 36, 48, 72)")
    parser.add_argument("--px", help="pixel sizes, comma separated (default 8..40)")
    parser.add_argument("--quick", action="store_true", help="a subset of the sizes")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    parser.add_argument("--soffice", default=shutil.which("soffice") or "soffice")
    parser.add_argument("--cli", help="the dmfont tool, for the tool-pdf host")
    parser.add_argument("--json", help="write every result to this file")
    parser.add_argument("--keep", help="save the failing rasters in this directory")
    parser.add_argument("--title", default="")
    parser.add_argument("-v", "--verbose", action="store_true")
    parser.add_argument("--compact", action="store_true",
                        help="one column of failing sizes, either decoder")
    parser.add_argument("--from-json", help="print the table of an earlier --json run")
    ARGS = parser.parse_args()
    if ARGS.from_json:
        with open(ARGS.from_json) as f:
            results = json.load(f)
        if ARGS.title:
            print("### " + ARGS.title + "\n")
        print(compact_table(results) if ARGS.compact else table(results))
        return 0
    ARGS.hosts = ARGS.hosts.split(",")
    if not ARGS.cli:
        ARGS.hosts = [h for h in ARGS.hosts if h != "tool-pdf"]
    ARGS.dpi = [int(d) for d in ARGS.dpi.split(",")]
    ARGS.pt = [float(s) if "." in s else int(s) for s in ARGS.pt.split(",")] if ARGS.pt else None
    ARGS.px = [int(s) for s in ARGS.px.split(",")] if ARGS.px else None
    for attr in ("ttf", "woff2", "library"):
        setattr(ARGS, attr, os.path.abspath(getattr(ARGS, attr)))
    if ARGS.keep:
        os.makedirs(ARGS.keep, exist_ok=True)
    start = time.time()
    with tempfile.TemporaryDirectory(prefix="print-matrix-") as workdir:
        results = run(workdir)
    if ARGS.json:
        with open(ARGS.json, "w") as f:
            json.dump(results, f, indent=0)
    if ARGS.title:
        print("### " + ARGS.title + "\n")
    print(compact_table(results) if ARGS.compact else table(results))
    print("\n(%d renders, %.0f s, %d jobs)" % (len(results), time.time() - start, ARGS.jobs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
