#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Calc with the dmfont extension installed, as a user has it.

symbols:  a new document from the Calc template; cells call DATAMATRIX for a small, a
          rectangular, a 144 x 144 and a tilde-escaped GS1 message and DATAMATRIXGS1 for a
          GS1 element string; the document is saved, opened again (recalculated on load),
          exported to PDF, rasterised at 300 dpi, and zxing-cpp must read every symbol back.
errors:   bad arguments (inf and nan among them) give the cell error Err:502 (invalid
          argument), a good cell next to them still works, and LibreOffice keeps running;
          encodation and size names are the library's; refused GS1 input gives its reason.
reasons:  in the template, the reason DATAMATRIXGS1 gives for a bad check digit is printed in
          a readable font, not in the barcode font.
widths:   a column as wide as DATAMATRIXWIDTH says breaks no line of its symbols (15%
          narrower does), and the symbols read back from the PDF.
"""

import collections
import os
import subprocess
import sys

import uno

import office_test_support as support

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "python",
                                "dmfont"))
from ctypes_binding import DM_FLAG_TILDE, Encoder  # noqa: E402  (the project's one ctypes binding)

GS1_TEXT = "0109501101530003" + "10ABC123\x1d" + "17251231"
LONG_TEXT = "".join(chr(33 + (i * 7919 + i * i * 31) % 94) for i in range(600)) + "0123456789" * 60

# (label, message, formula arguments after the message, symbol rows x cols, decoded text,
#  font size in pt or None for the template's)
CASES = [
    ("small", "123456", "", (10, 10), "123456", None),
    ("rectangular", "dmfont 16x48", ';0;"16x48"', (16, 48), "dmfont 16x48", None),
    ("rectangular by number", "A", ";1;25", (8, 18), "A", None),
    ("DMRE by name", "DMRE 8x48", ';0;"8x48"', (8, 48), "DMRE 8x48", None),
    ("DMRE by number", "DMRE 26x64", ";0;48", (26, 64), "DMRE 26x64", None),
    ("minimal encodation", "ABC123>*XYZ 2026-12-25 lot 42", ';"minimal"', None, "ABC123>*XYZ 2026-12-25 lot 42", None),
    ("EDIFACT by name", "EDIFACT 0042/XYZ", ';"edifact"', None, "EDIFACT 0042/XYZ", None),
    ("X12 by number", "X12 *>ABC 123", ";5", None, "X12 *>ABC 123", None),
    ("largest", LONG_TEXT, ";0;24", (144, 144), LONG_TEXT, 7.5),
    ("tilde GS1", "~10109501101530003" + "10ABC123~1" + "17251231", ";1;0;TRUE()", None, GS1_TEXT, None),
]
# The encodations a build of the library may leave out, by case label.
OPTIONAL_ENCODATIONS = {"minimal encodation": 7, "EDIFACT by name": 6, "X12 by number": 5}
GS1_ELEMENT_STRING = "(01)09501101530003(10)ABC123(17)251231"
DIGITAL_LINK = "https://id.gs1.org/01/09501101530003/10/ABC123?17=251231"
BAD_CHECK_DIGIT = "(01)09501101530004"
BAD_CHECK_DIGIT_REASON = "#GS1: AI (01): check digit is 4, expected 3 (position 18)"


def library_grid(path, message, encodation=0, size=0, tilde=0, flags=0):
    """The re-entrant encoder's grid of message (str, Latin-1), or None when it refuses."""
    encoder = Encoder(str(path))
    state = encoder.new_state()
    flags |= DM_FLAG_TILDE if tilde else 0
    if encoder.encode(state, message.encode("latin-1"), encodation, size, flags=flags) != 0:
        return None
    return "\n".join(encoder.rows(state))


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
            refused = []
            for i, (label, message, extra, shape, text, font_size) in enumerate(CASES):
                row = first + 2 * i
                sheet.getCellByPosition(0, row).setString(message)
                cell = sheet.getCellByPosition(1, row)
                cell.setFormula("=DATAMATRIX(A%d%s)" % (row + 1, extra))
                if font_size:
                    cell.CharHeight = font_size
                encodation = OPTIONAL_ENCODATIONS.get(label)
                if encodation is not None and library_grid(args.library, message, encodation) is None:
                    # A build of the library without that encodation refuses it, and so does the cell.
                    refused.append((cell, label))
                    continue
                expected.append((text, label))
                rows.append((row, label, shape))
            gs1_row = first + 2 * len(CASES)
            sheet.getCellByPosition(0, gs1_row).setString(GS1_ELEMENT_STRING)
            sheet.getCellByPosition(1, gs1_row).setFormula("=DATAMATRIXGS1(A%d)" % (gs1_row + 1))
            expected.append((GS1_TEXT, "DATAMATRIXGS1 of a GS1 element string"))
            link_row = gs1_row + 2
            sheet.getCellByPosition(0, link_row).setString(DIGITAL_LINK)
            sheet.getCellByPosition(1, link_row).setFormula("=DATAMATRIXGS1(A%d)" % (link_row + 1))
            expected.append((DIGITAL_LINK, "DATAMATRIXGS1 of a GS1 Digital Link URI"))
            doc.calculateAll()
            for cell, label in refused:
                checks.check(cell.getError() == INVALID_ARGUMENT,
                             "%s: this library has no such encodation, the cell gives Err:502" % label)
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
            link = sheet.getCellByPosition(1, link_row)
            checks.check(link.getString() == library_grid(args.library, DIGITAL_LINK, flags=4),
                         "DATAMATRIXGS1 of a Digital Link URI is the library's DM_FLAG_GS1 symbol")
            sheet.getCellRangeByPosition(0, 0, 1, link_row).Rows.OptimalHeight = True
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
    links = [result for result in results if result.text == DIGITAL_LINK]
    checks.check(links and all(result.symbology_identifier == "]d1" for result in links),
                 "the Digital Link symbol is plain data (]d1)")
    template_texts = {"DMF-0001", "DMF-0002", "DMF-0003"}
    checks.check(template_texts <= set(texts), "decoded the template's own sample rows")


BAD_CELLS = [
    ("encodation out of range", '=DATAMATRIX("A";9)'),
    ("negative encodation", '=DATAMATRIX("A";-1)'),
    ("size out of range", '=DATAMATRIX("A";0;49)'),
    ("fractional size", '=DATAMATRIX("A";0;2.5)'),
    ("unknown size name", '=DATAMATRIX("A";0;"7x7")'),
    ("unknown encodation name", '=DATAMATRIX("A";"fast")'),
    ("encodation inf", '=DATAMATRIX("A";"inf")'),
    ("encodation -inf", '=DATAMATRIX("A";"-inf")'),
    ("encodation nan", '=DATAMATRIX("A";"nan")'),
    ("size inf", '=DATAMATRIX("A";0;"inf")'),
    ("size nan", '=DATAMATRIX("A";0;"NaN")'),
    ("size 1e400", '=DATAMATRIX("A";0;"1e400")'),
    ("width font size nan", '=DATAMATRIXWIDTH("ABC";"nan")'),
    ("width unit unknown", '=DATAMATRIXWIDTH("ABC";12;"furlong")'),
    ("text too long for the library", '=DATAMATRIX(REPT("A";2000))'),
    ("data too long for every symbol", '=DATAMATRIX(REPT("A";1600);1)'),
    ("character beyond Latin-1", '=DATAMATRIX(UNICHAR(8364))'),
]
# DATAMATRIXGS1 input the GS1 checks refuse: the reason as the cell's text.
GS1_REFUSALS = [
    (BAD_CHECK_DIGIT, BAD_CHECK_DIGIT_REASON),
    ("(01)123", "#GS1: AI (01)"),
    ("hello", "#GS1: "),
    ("(9999)12", "#GS1: AI (9999)"),
    ("https://id.gs1.org/01/09501101530004", "#GS1: AI (01): check digit is 4, expected 3"),
]
# Encodation and size names: each gives what the library gives for it (its symbol, or Err:502
# where the library refuses it, as a build without that encodation or size does).
NAMED = [("minimal", None), ("smallest", None), ("x12", None), ("EDIFACT", None), ("c40", None),
         (7, None), (None, "8x48"), (None, "26x64"), (None, 31), (None, "16X48"), (None, "auto")]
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
            encoder = Encoder(str(args.library))
            for text, reason in GS1_REFUSALS:
                good.setFormula('=DATAMATRIXGS1("%s")' % text)
                doc.calculateAll()
                got = good.getString()
                exact = reason == BAD_CHECK_DIGIT_REASON
                checks.check(good.getError() == 0 and (got == reason if exact else
                                                       got.startswith(reason) and len(got) > len("#GS1: ") + 5)
                             and "DMGS1_" not in got,
                             "DATAMATRIXGS1(%r) gives its reason: %r" % (text, got))
            for encodation, size in NAMED:
                arguments = ";".join('"%s"' % v if isinstance(v, str) else "" if v is None else str(v)
                                     for v in (encodation, size))
                good.setFormula('=DATAMATRIX("DMF-0042 lot 7";%s)' % arguments)
                doc.calculateAll()
                number = lambda v, find, unknown: (0 if v is None else v if isinstance(v, int) else
                                                   0 if v == "auto" else find(v.lower().encode()))
                enc = number(encodation, encoder.find_encodation, -1)
                sz = number(size, encoder.find_size, 0)
                known = enc >= 0 and (sz > 0 or size in (None, "auto"))
                want = library_grid(args.library, "DMF-0042 lot 7", enc, sz) if known else None
                checks.check(good.getString() == want if want is not None else good.getError() == INVALID_ARGUMENT,
                             "DATAMATRIX(...;%s) gives the library's %s" % (arguments, "grid" if want else "refusal"))
            # Optional arguments left out, given empty, or given by name; a number as the text;
            # no text, no symbol.
            for formula, want in (('=DATAMATRIX("A";;;)', library_grid(args.library, "A", 0, 0, 0)),
                                  ("=DATAMATRIX(123456)", library_grid(args.library, "123456", 0, 0, 0)),
                                  ('=DATAMATRIX("")', ""),
                                  ('=DATAMATRIXGS1("")', ""),
                                  ('=DATAMATRIX("A";"ascii";"8x18")', library_grid(args.library, "A", 1, 25, 0)),
                                  ('=DATAMATRIX("~~";0;0;FALSE())', library_grid(args.library, "~~", 0, 0, 0)),
                                  ('=DATAMATRIX("~~";0;0;1)', library_grid(args.library, "~~", 0, 0, -1)),
                                  ('=DATAMATRIXGS1("%s")' % GS1_ELEMENT_STRING,
                                   library_grid(args.library, GS1_ELEMENT_STRING, flags=4))):
                good.setFormula(formula)
                doc.calculateAll()
                checks.check(good.getError() == 0 and good.getString() == want,
                             "%s gives the library's grid" % formula)
        finally:
            doc.close(True)
        checks.check(office.alive(), "LibreOffice still runs and answers")


def reasons(args, checks):
    """The template shows DATAMATRIXGS1's reason in a readable font: a PDF of a sheet with only
    that reason holds none of the barcode font (the letters A..P would be module columns)."""
    work = args.work
    with support.session(args).start() as office:
        doc = office.load(args.template, AsTemplate=True)
        try:
            sheet = doc.Sheets.getByIndex(0)
            sheet.getCellRangeByName("A2:A1000").clearContents(23)  # values, strings, formulas...
            sheet.getCellByPosition(0, 1).setString(BAD_CHECK_DIGIT)
            cell = sheet.getCellByPosition(1, 1)
            cell.setFormula("=DATAMATRIXGS1(A2)")
            doc.calculateAll()
            checks.check(cell.getString() == BAD_CHECK_DIGIT_REASON, "the cell holds the reason: %r" % cell.getString())
            sheet.getCellRangeByName("A1:B2").Rows.OptimalHeight = True
            readable = work / "reason.pdf"
            support.export_pdf(doc, readable, "calc_pdf_Export")
            # The same sheet without the template's conditional format: the reason in the barcode font.
            entries = cell.ConditionalFormat
            entries.clear()
            cell.ConditionalFormat = entries
            unformatted = work / "reason-unformatted.pdf"
            support.export_pdf(doc, unformatted, "calc_pdf_Export")
        finally:
            doc.close(True)
    text = subprocess.run(["pdftotext", str(readable), "-"], capture_output=True, text=True, check=True).stdout
    checks.check("check digit is 4, expected 3" in " ".join(text.split()), "the PDF shows the reason as text")
    checks.check("dmfontDataMatrix" not in support.fonts_in_pdf(readable),
                 "the reason is drawn in a readable font, none of it in the barcode font")
    checks.check("dmfontDataMatrix" in support.fonts_in_pdf(unformatted),
                 "without the template's condition it would be drawn in the barcode font")


# (formula, font size): symbols whose columns DATAMATRIXWIDTH sets; sizes where Calc's screen
# pixels round a module up (7.5, 10, 16 pt) and where they are exact (9, 12 pt).
WIDTH_CASES = [('=DATAMATRIX("123456")', 12), ('=DATAMATRIX("dmfont 16x48";0;"16x48")', 12),
               ('=DATAMATRIX("DMF-0042";0;"64x64")', 9), ('=DATAMATRIX(REPT("0123456789";150))', 7.5),
               ('=DATAMATRIX("DMF-0042";0;"26x26")', 16), ('=DATAMATRIX("DMF-0042";0;"8x32")', 10),
               ('=DATAMATRIXGS1("%s")' % GS1_ELEMENT_STRING, 12)]
HUNDREDTH_MM_PER_MM = 100


def widths(args, checks):
    """Each symbol in a column of its own, as wide as DATAMATRIXWIDTH(symbol; size; "mm") says:
    its optimal row height is that of an unbroken symbol (as in a very wide column), and 15%
    narrower the row grows (Calc breaks a line). The PDF's symbols read back."""
    work = args.work
    with support.session(args).start() as office:
        doc = office.load("private:factory/scalc")
        try:
            template = office.load(args.template, AsTemplate=True)
            style = template.StyleFamilies.getByName("CellStyles").getByName("Data Matrix")
            margin = style.ParaLeftMargin
            template.close(True)
            sheet = doc.Sheets.getByIndex(0)
            texts = []
            for i, (formula, size) in enumerate(WIDTH_CASES):
                column = 1 + 2 * i  # an empty column and row between symbols: the quiet zone
                cell = sheet.getCellByPosition(column, 1 + 2 * i)
                cell.setFormula(formula)
                cell.CharHeight = size
                cell.IsTextWrapped = True
                cell.VertJustify = uno.Enum("com.sun.star.table.CellVertJustify", "TOP")
                cell.CharFontName = "dmfont Data Matrix"
                cell.ParaLeftMargin = cell.ParaRightMargin = margin  # the template's margins
                cell.ParaTopMargin = cell.ParaBottomMargin = margin
                width = sheet.getCellByPosition(column, 2 + 2 * i)
                width.setFormula('=DATAMATRIXWIDTH(%s;%s;"mm")' % (cell.AbsoluteName.split(".")[-1].replace("$", ""),
                                                                    size))
                doc.calculateAll()
                label = "%s at %s pt" % (formula, size)
                if not checks.check(cell.getError() == 0 and width.getError() == 0 and width.getValue() > 0,
                                    "%s: DATAMATRIXWIDTH %.2f mm" % (label, width.getValue())):
                    continue
                columns, row = sheet.Columns.getByIndex(column), sheet.Rows.getByIndex(1 + 2 * i)
                columns.Width = 60000
                row.OptimalHeight = True
                unbroken = row.Height
                fitted = int(round(width.getValue() * HUNDREDTH_MM_PER_MM))
                # Calc's screen pixels round a module up to a quarter more at some sizes, for
                # which the width has room; 15% narrower, every symbol here breaks.
                columns.Width = int(fitted * 0.85)
                row.OptimalHeight = True
                narrower = row.Height
                columns.Width = fitted
                row.OptimalHeight = True
                checks.check(row.Height == unbroken < narrower,
                             "%s: a column of %.2f mm breaks no line (row %d, 15%% narrower %d)" % (
                                 label, width.getValue(), row.Height, narrower))
            # A range: the widest symbol of them.
            last = "O%d" % (2 * len(WIDTH_CASES))
            whole = sheet.getCellByPosition(0, 40)
            whole.setFormula('=DATAMATRIXWIDTH(B2:%s;12;"pt")' % last)
            each = sheet.getCellByPosition(0, 41)
            each.setFormula("=MAX(%s)" % ";".join('DATAMATRIXWIDTH(%s%d;12;"pt")' % (chr(ord("B") + 2 * i), 2 + 2 * i)
                                                   for i in range(len(WIDTH_CASES))))
            doc.calculateAll()
            checks.check(whole.getValue() == each.getValue() > 0,
                         "DATAMATRIXWIDTH of a range is that of its widest symbol (%.2f pt, %.2f pt)" % (
                             whole.getValue(), each.getValue()))
            sheet.getCellRangeByName("A41:A42").clearContents(23)
            for i in range(len(WIDTH_CASES)):
                sheet.getCellByPosition(1 + 2 * i, 2 + 2 * i).clearContents(23)
                sheet.Rows.getByIndex(1 + 2 * i).OptimalHeight = True
            texts = [sheet.getCellByPosition(1 + 2 * i, 1 + 2 * i).getString() for i in range(len(WIDTH_CASES))]
            pdf = work / "widths.pdf"
            support.export_pdf(doc, pdf, "calc_pdf_Export")
        finally:
            doc.close(True)
    results = []
    for page in support.rasterise(pdf, work / "widths-page"):
        results += [result for _, result in support.decode_boxes(page)]
    decoded = {result.text for result in results}
    wanted = {"123456", "dmfont 16x48", "DMF-0042", "0123456789" * 150, GS1_TEXT}
    checks.check(wanted <= decoded and len(results) >= len(WIDTH_CASES),
                 "every symbol in its fitted column reads back (%d of %d; missing %s)" % (
                     len(results), len(WIDTH_CASES), sorted(t[:20] for t in wanted - decoded)))
    checks.check(all(texts), "the cells held their symbols")


def main():
    args = support.arguments([("--template", {"required": True}),
                              ("mode", {"choices": ["symbols", "errors", "reasons", "widths"]})])
    checks = support.Checks()
    {"symbols": symbols, "errors": errors, "reasons": reasons, "widths": widths}[args.mode](args, checks)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
