#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Calc with the dmfont extension installed, as a user has it.

symbols:  a new document from the Calc template; cells call DATAMATRIX for a small, a
          rectangular, a 144 x 144 and a tilde-escaped GS1 message and DATAMATRIXGS1 for a
          GS1 element string; the document is saved, opened again (recalculated on load),
          exported to PDF, rasterised at 300 dpi, and zxing-cpp must read every symbol back.
errors:   bad arguments give the cell error Err:502 (invalid argument), a good cell next to
          them still works, and LibreOffice keeps running.
"""

import collections
import os
import sys

import office_test_support as support

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "python",
                                "dmfont"))
from ctypes_binding import Classic  # noqa: E402  (the project's one ctypes binding)

GS1_TEXT = "0109501101530003" + "10ABC123\x1d" + "17251231"
LONG_TEXT = "".join(chr(33 + (i * 7919 + i * i * 31) % 94) for i in range(600)) + "0123456789" * 60

# (label, message, formula arguments after the message, symbol rows x cols, decoded text,
#  font size in pt or None for the template's)
CASES = [
    ("small", "123456", "", (10, 10), "123456", None),
    ("rectangular", "dmfont 16x48", ';0;"16x48"', (16, 48), "dmfont 16x48", None),
    ("rectangular by number", "A", ";1;25", (8, 18), "A", None),
    ("largest", LONG_TEXT, ";0;24", (144, 144), LONG_TEXT, 7.5),
    ("tilde GS1", "~10109501101530003" + "10ABC123~1" + "17251231", ";1;0;TRUE()", None, GS1_TEXT, None),
]
GS1_ELEMENT_STRING = "(01)09501101530003(10)ABC123(17)251231"


def library_grid(path, message, encodation, size, tilde):
    lines = Classic(str(path)).grid(message.encode("latin-1"), encodation, size, tilde)
    return None if lines is None else "\n".join(lines)


def symbols(args, checks):
    work = args.work
    with support.session(args).start() as office:
        doc = office.load(args.template, AsTemplate=True)
        try:
            sheet = doc.Sheets.getByIndex(0)
            checks.check(sheet.getCellByPosition(1, 1).CellStyle == "Data Matrix",
                         "the template's symbol cells have the style Data Matrix")
            style = doc.StyleFamilies.getByName("CellStyles").getByName("Data Matrix")
            checks.check(style.CharFontName == "dmfont Data Matrix" and style.IsTextWrapped,
                         "the style has the dmfont Data Matrix font and wraps")
            # Each sample row is at least as high as its symbol's lines (1 pt = 35.28 1/100 mm).
            short = []
            for row in range(1, 6):
                lines = sheet.getCellByPosition(1, row).getString().count("\n") + 1
                if sheet.Rows.getByIndex(row).Height < lines * style.CharHeight * 35.28:
                    short.append(row + 1)
            checks.check(not short, "the template's rows fit their symbols (short: %s)" % short)
            # The symbols, one per row below the template's own rows, in the template's style.
            first = 10
            sheet.Columns.getByIndex(1).Width = 12000
            expected = []
            rows = []
            for i, (label, message, extra, shape, text, font_size) in enumerate(CASES):
                row = first + 2 * i
                sheet.getCellByPosition(0, row).setString(message)
                cell = sheet.getCellByPosition(1, row)
                cell.setFormula("=DATAMATRIX(A%d%s)" % (row + 1, extra))
                if font_size:
                    cell.CharHeight = font_size
                expected.append((text, label))
                rows.append((row, label, shape))
            gs1_row = first + 2 * len(CASES)
            sheet.getCellByPosition(0, gs1_row).setString(GS1_ELEMENT_STRING)
            sheet.getCellByPosition(1, gs1_row).setFormula("=DATAMATRIXGS1(A%d)" % (gs1_row + 1))
            expected.append((GS1_TEXT, "DATAMATRIXGS1 of a GS1 element string"))
            doc.calculateAll()
            for row, label, shape in rows:
                cell = sheet.getCellByPosition(1, row)
                lines = cell.getString().split("\n")
                if shape:
                    checks.check(cell.getError() == 0 and len(lines) == (shape[0] + 3) // 4
                                 and all(len(line) == shape[1] for line in lines),
                                 "%s: %d lines of %d characters" % (label, (shape[0] + 3) // 4, shape[1]))
            # The cell holds exactly what the library gives.
            small = sheet.getCellByPosition(1, first).getString()
            checks.check(small == library_grid(args.library, "123456", 0, 0, 0),
                         "the cell holds the library's grid of 123456")
            gs1 = sheet.getCellByPosition(1, gs1_row)
            checks.check(gs1.getError() == 0, "DATAMATRIXGS1 gives a symbol (error %d)" % gs1.getError())
            sheet.getCellRangeByPosition(0, 0, 1, gs1_row).Rows.OptimalHeight = True
            saved = work / "symbols.ods"
            doc.storeToURL(saved.as_uri(), support.props(FilterName="calc8"))
        finally:
            doc.close(True)

        # Opened again: the profile recalculates on load, so the add-in computes the cells anew.
        checks.check(office.setting("/org.openoffice.Office.Calc/Formula/Load", "ODFRecalcMode") == 0,
                     "the office recalculates documents on load")
        doc = office.load(saved)
        try:
            pdf = work / "symbols.pdf"
            support.export_pdf(doc, pdf, "calc_pdf_Export")
        finally:
            doc.close(True)
    checks.check("dmfontDataMatrix" in support.fonts_in_pdf(pdf), "the PDF embeds the dmfont font")
    results = []
    for page in support.rasterise(pdf, work / "symbols-page"):
        results += [result for _, result in support.decode_boxes(page)]
    texts = collections.Counter(result.text for result in results)
    for text, label in expected:
        checks.check(texts[text] >= sum(1 for t, _ in expected if t == text), "decoded from the PDF: %s" % label)
    gs1 = [result for result in results if result.text == GS1_TEXT]
    checks.check(gs1 and all(result.symbology_identifier == "]d2" for result in gs1),
                 "the GS1 symbols start with FNC1 (]d2)")
    template_texts = {"DMF-0001", "DMF-0002", "DMF-0003"}
    checks.check(template_texts <= set(texts), "decoded the template's own sample rows")


BAD_CELLS = [
    ("encodation out of range", '=DATAMATRIX("A";9)'),
    ("negative encodation", '=DATAMATRIX("A";-1)'),
    ("size out of range", '=DATAMATRIX("A";0;31)'),
    ("fractional size", '=DATAMATRIX("A";0;2.5)'),
    ("unknown size name", '=DATAMATRIX("A";0;"7x7")'),
    ("text too long for the library", '=DATAMATRIX(REPT("A";2000))'),
    ("data too long for every symbol", '=DATAMATRIX(REPT("A";1600);1)'),
    ("character beyond Latin-1", '=DATAMATRIX(UNICHAR(8364))'),
    ("invalid GS1 element string", '=DATAMATRIXGS1("(01)123")'),
    ("GS1 text without an identifier", '=DATAMATRIXGS1("hello")'),
]
INVALID_ARGUMENT = 502


def errors(args, checks):
    with support.session(args).start() as office:
        doc = office.load("private:factory/scalc")
        try:
            sheet = doc.Sheets.getByIndex(0)
            for row, (label, formula) in enumerate(BAD_CELLS):
                sheet.getCellByPosition(0, row).setFormula(formula)
            good = sheet.getCellByPosition(0, len(BAD_CELLS))
            good.setFormula('=DATAMATRIX("after the errors")')
            doc.calculateAll()
            for row, (label, formula) in enumerate(BAD_CELLS):
                error = sheet.getCellByPosition(0, row).getError()
                checks.check(error == INVALID_ARGUMENT, "%s: Err:%d (%s)" % (label, error, formula))
            checks.check(good.getError() == 0 and good.getString().count("\n") == 3,
                         "a good cell after the bad ones still gives its symbol")
            # Optional arguments left out, given empty, or given by name; a number as the text;
            # no text, no symbol.
            for formula, want in (('=DATAMATRIX("A";;;)', library_grid(args.library, "A", 0, 0, 0)),
                                  ("=DATAMATRIX(123456)", library_grid(args.library, "123456", 0, 0, 0)),
                                  ('=DATAMATRIX("")', ""),
                                  ('=DATAMATRIXGS1("")', ""),
                                  ('=DATAMATRIX("A";"ascii";"8x18")', library_grid(args.library, "A", 1, 25, 0)),
                                  ('=DATAMATRIX("~~";0;0;FALSE())', library_grid(args.library, "~~", 0, 0, 0)),
                                  ('=DATAMATRIX("~~";0;0;1)', library_grid(args.library, "~~", 0, 0, -1))):
                good.setFormula(formula)
                doc.calculateAll()
                checks.check(good.getError() == 0 and good.getString() == want,
                             "%s gives the library's grid" % formula)
        finally:
            doc.close(True)
        checks.check(office.alive(), "LibreOffice still runs and answers")


def main():
    args = support.arguments([("--template", {"required": True}), ("mode", {"choices": ["symbols", "errors"]})])
    checks = support.Checks()
    {"symbols": symbols, "errors": errors}[args.mode](args, checks)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
