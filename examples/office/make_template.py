#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Builds the Calc template of dmfont with LibreOffice itself (Python UNO, headless).

The formulas are set through the API (setFormula), so the file refers to the add-in by the
name LibreOffice stores for it; the dmfont extension must be installed in the office that
runs this. Output:

  dmfont-symbols.ots   the template: messages in column A, =DATAMATRIX(A2) in column B, in
                       the cell style "Data Matrix" (the dmfont Data Matrix font, wrapping,
                       top left; a result starting with "#", the reason DATAMATRIXGS1
                       gives for refused input, in the readable style "Data Matrix
                       Message"), optimal row heights
  dmfont-labels.ods    the same sheet as a document, the data source of the label document

  make_template.py OUTPUT_DIR [--work DIR --extension OXT --fonts DIR] [MESSAGE ...]
"""

import argparse
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "office" / "scripts"))
import lo_session  # noqa: E402
from lo_session import props  # noqa: E402

FONT_NAME = "dmfont Data Matrix"
STYLE_NAME = "Data Matrix"
# The style of a symbol cell whose result is a reason, not a symbol ("#GS1: AI (01): ..."): a
# readable font, where the barcode font would draw the letters A to P as module columns.
MESSAGE_STYLE_NAME = "Data Matrix Message"
MESSAGE_CONDITION = 'LEFT(B2;1)="#"'
MESSAGE_FONT_NAME = "Liberation Sans"  # installed with LibreOffice; a readable stand-in else
MESSAGE_FONT_SIZE = 10.0
SHEET_NAME = "Labels"
# Font size of the symbols: a module is a quarter of it (3 pt, about 1 mm, at 12 pt).
FONT_SIZE = 12.0
DEFAULT_MESSAGES = ["DMF-0001", "DMF-0002", "DMF-0003", "https://example.com/item/42",
                    "Batch 2026-12 / lot 7"]
# Column B holds symbols up to 48 modules wide at the font size above (DATAMATRIXWIDTH: 158.46 pt
# for 48; 1/100 mm).
SYMBOL_COLUMN_WIDTH = 6000
MESSAGE_COLUMN_WIDTH = 6000


def add_cell_style(doc):
    styles = doc.StyleFamilies.getByName("CellStyles")
    if styles.hasByName(STYLE_NAME):
        return styles.getByName(STYLE_NAME)
    style = doc.createInstance("com.sun.star.style.CellStyle")
    styles.insertByName(STYLE_NAME, style)
    style.ParentStyle = "Default"
    for prefix in ("CharFontName", "CharFontNameAsian", "CharFontNameComplex"):
        setattr(style, prefix, FONT_NAME)
    for prefix in ("CharHeight", "CharHeightAsian", "CharHeightComplex"):
        setattr(style, prefix, FONT_SIZE)
    style.IsTextWrapped = True
    style.HoriJustify = uno_enum("com.sun.star.table.CellHoriJustify", "LEFT")
    style.VertJustify = uno_enum("com.sun.star.table.CellVertJustify", "TOP")
    # A quiet zone of one module (a quarter of the font size) inside the cell: 1 pt = 35.28 1/100 mm.
    margin = int(round(FONT_SIZE / 4 * 35.28)) + 20
    style.ParaLeftMargin = margin
    style.ParaTopMargin = margin
    style.ParaRightMargin = margin
    style.ParaBottomMargin = margin
    return style


def add_message_style(doc):
    styles = doc.StyleFamilies.getByName("CellStyles")
    style = doc.createInstance("com.sun.star.style.CellStyle")
    styles.insertByName(MESSAGE_STYLE_NAME, style)
    style.ParentStyle = "Default"
    # Set here, not inherited: a conditional style overrides only what it sets itself.
    for prefix in ("CharFontName", "CharFontNameAsian", "CharFontNameComplex"):
        setattr(style, prefix, MESSAGE_FONT_NAME)
    for prefix in ("CharHeight", "CharHeightAsian", "CharHeightComplex"):
        setattr(style, prefix, MESSAGE_FONT_SIZE)
    style.CharColor = 0xC00000
    style.IsTextWrapped = True
    style.VertJustify = uno_enum("com.sun.star.table.CellVertJustify", "TOP")
    return style


def show_reasons_readably(cells):
    """Conditional format of the symbol cells: a result starting with '#' in MESSAGE_STYLE_NAME."""
    from com.sun.star.table import CellAddress
    entries = cells.ConditionalFormat
    entries.addNew((lo_session.prop("Operator", uno_enum("com.sun.star.sheet.ConditionOperator", "FORMULA")),
                    lo_session.prop("Formula1", MESSAGE_CONDITION),
                    lo_session.prop("SourcePosition", CellAddress(cells.RangeAddress.Sheet, 1, 1)),
                    lo_session.prop("StyleName", MESSAGE_STYLE_NAME)))
    cells.ConditionalFormat = entries


def uno_enum(type_name, value):
    import uno
    return uno.Enum(type_name, value)


def build(session, out_dir, messages):
    out_dir.mkdir(parents=True, exist_ok=True)
    doc = session.load("private:factory/scalc")
    try:
        add_cell_style(doc)
        add_message_style(doc)
        sheet = doc.Sheets.getByIndex(0)
        sheet.Name = SHEET_NAME
        sheet.getCellByPosition(0, 0).setString("Message")
        sheet.getCellByPosition(1, 0).setString("Symbol")
        for row, message in enumerate(messages, start=1):
            sheet.getCellByPosition(0, row).setString(message)
            cell = sheet.getCellByPosition(1, row)
            cell.setFormula("=DATAMATRIX(A%d)" % (row + 1))
        # The whole symbol column has the style, so rows added below keep it.
        sheet.getCellRangeByName("B2:B1000").CellStyle = STYLE_NAME
        show_reasons_readably(sheet.getCellRangeByName("B2:B1000"))
        sheet.getCellRangeByName("A1:A1000").VertJustify = uno_enum("com.sun.star.table.CellVertJustify", "TOP")
        columns = sheet.Columns
        columns.getByIndex(0).Width = MESSAGE_COLUMN_WIDTH
        columns.getByIndex(1).Width = SYMBOL_COLUMN_WIDTH
        doc.calculateAll()
        errors = [r for r in range(1, len(messages) + 1) if sheet.getCellByPosition(1, r).getError()]
        if errors:
            raise RuntimeError("DATAMATRIX failed in rows %s: is the extension installed?" % errors)
        sheet.getCellRangeByPosition(0, 0, 1, len(messages)).Rows.OptimalHeight = True
        doc.storeToURL((out_dir / "dmfont-labels.ods").as_uri(), props(FilterName="calc8"))
        doc.storeToURL((out_dir / "dmfont-symbols.ots").as_uri(), props(FilterName="calc8_template"))
    finally:
        doc.close(True)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("output_dir", type=Path)
    parser.add_argument("messages", nargs="*", default=DEFAULT_MESSAGES)
    parser.add_argument("--work", type=Path, help="folder for the private office profile")
    parser.add_argument("--extension", type=Path, help="dmfont.oxt to install into that profile")
    parser.add_argument("--fonts", type=Path, help="folder with dmfont.ttf")
    args = parser.parse_args(argv)
    work = args.work or args.output_dir / "office-profile"
    work.mkdir(parents=True, exist_ok=True)
    session = lo_session.Session(work, font_dir=args.fonts, extension=args.extension).prepare()
    with session.start():
        build(session, args.output_dir.resolve(), args.messages)
    return 0


if __name__ == "__main__":
    sys.exit(main())
