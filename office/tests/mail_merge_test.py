#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Mail merge of the Writer label document from a sheet made from the Calc template.

The sheet (a new document from dmfont-labels.ods: its rows plus more, one =DATAMATRIX() cell
per message) is registered as the data source the labels name; the UNO MailMerge service
merges the label document into one PDF, as File > Print > form letter does. The PDF is
rasterised at 300 dpi and zxing-cpp must read one symbol per row of the sheet, in the
sheet's order, label by label and page by page.
"""

import sys
from pathlib import Path

import office_test_support as support

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "examples" / "office"))
import make_labels  # noqa: E402

MESSAGES = ["LBL-%04d" % n for n in range(1, 9)] + ["https://example.com/p?id=%d" % n for n in (7, 77, 777)] + [
    "Lot 2026/12 ~ Line 3"]


def make_data(office, data, path):
    """The sheet: the label data file's sheet with its messages replaced and extended."""
    doc = office.load(data)
    try:
        sheet = doc.Sheets.getByName(make_labels.TABLE)
        style = sheet.getCellByPosition(1, 1).CellStyle
        for i, message in enumerate(MESSAGES, start=1):
            sheet.getCellByPosition(0, i).setString(message)
            cell = sheet.getCellByPosition(1, i)
            cell.setFormula("=DATAMATRIX(A%d)" % (i + 1))
            cell.CellStyle = style
        doc.calculateAll()
        errors = [i for i in range(1, len(MESSAGES) + 1) if sheet.getCellByPosition(1, i).getError()]
        doc.storeToURL(Path(path).resolve().as_uri(), support.props(FilterName="calc8"))
        return errors
    finally:
        doc.close(True)


def main():
    args = support.arguments([("--labels", {"required": True, "type": Path}),
                              ("--data", {"required": True, "type": Path})])
    checks = support.Checks()
    work = args.work
    merged = work / "merged"
    with support.session(args).start() as office:
        sheet = work / "label-data.ods"
        errors = make_data(office, args.data, sheet)
        checks.check(not errors, "every DATAMATRIX cell of the data sheet has a symbol %s" % errors)
        make_labels.register_data_source(office, sheet, work / "label-data.odb")
        merged.mkdir(parents=True, exist_ok=True)
        for old in merged.glob("*"):
            old.unlink()
        merge = office.create("com.sun.star.text.MailMerge")
        merge.DataSourceName = make_labels.DATA_SOURCE
        merge.Command = make_labels.TABLE
        merge.CommandType = make_labels.TABLE_COMMAND
        merge.DocumentURL = args.labels.resolve().as_uri()
        merge.OutputType = 2  # com.sun.star.text.MailMergeType.FILE
        merge.OutputURL = merged.as_uri()
        merge.FileNamePrefix = "labels"
        merge.SaveAsSingleFile = True
        merge.SaveFilter = "writer_pdf_Export"
        merge.execute(())
        checks.check(office.alive(), "LibreOffice still runs after the merge")
    pdfs = sorted(merged.glob("*.pdf"))
    if not checks.check(len(pdfs) == 1, "the merge wrote one PDF (%s)" % [p.name for p in pdfs]):
        return checks.finish()
    checks.check("dmfontDataMatrix" in support.fonts_in_pdf(pdfs[0]), "the labels are in the dmfont font")
    pages = support.rasterise(pdfs[0], work / "labels-page")
    per_page = make_labels.ROWS * make_labels.COLUMNS
    checks.check(len(pages) == (len(MESSAGES) + per_page - 1) // per_page,
                 "%d labels fill %d page(s)" % (len(MESSAGES), len(pages)))
    # Label order: page by page, label row by label row, left to right.
    label_row_px = make_labels.LABEL_HEIGHT / 2540 * support.RASTER_DPI
    margin_px = make_labels.PAGE_MARGIN / 2540 * support.RASTER_DPI
    decoded = []
    for page in pages:
        boxes = support.decode_boxes(page)
        boxes.sort(key=lambda item: ((item[0][1] - margin_px) // label_row_px, item[0][0]))
        decoded += [result.text for _, result in boxes]
    checks.check(decoded == MESSAGES, "one symbol per row, in the sheet's order: %d of %d read, %s"
                 % (len(decoded), len(MESSAGES), "same order" if decoded == MESSAGES else decoded))
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
