#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Builds the Writer label document of dmfont with LibreOffice itself (Python UNO, headless).

The labels merge from the sheet "Labels" of dmfont-labels.ods (made by make_template.py),
registered in LibreOffice as the data source "dmfont-labels": each label shows the message
(column Message) and its symbol (column Symbol, the DATAMATRIX() cells) in the paragraph
style "Data Matrix" (the dmfont Data Matrix font, single line spacing). A page holds a
table of 2 x 5 labels; every label after the first starts with a "Next record" field, as
LibreOffice's own label documents do, so a merge fills one label per row of the sheet.

  make_labels.py OUTPUT_DIR [--work DIR --fonts DIR]       writes dmfont-labels.ott
  make_labels.py --register DATA.ods ODB                   (as a module: register_data_source)
"""

import argparse
import sys
from pathlib import Path

import uno

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "office" / "scripts"))
import lo_session  # noqa: E402
from lo_session import props  # noqa: E402

DATA_SOURCE = "dmfont-labels"
TABLE = "Labels"
FONT_NAME = "dmfont Data Matrix"
FONT_SIZE = 12.0
STYLE_NAME = "Data Matrix"
COLUMNS, ROWS = 2, 5
LABEL_HEIGHT = 5200  # 1/100 mm: five rows of 52 mm on A4
PAGE_MARGIN = 1000
TABLE_COMMAND = 0  # com.sun.star.sdb.CommandType.TABLE


def add_paragraph_style(doc):
    styles = doc.StyleFamilies.getByName("ParagraphStyles")
    style = doc.createInstance("com.sun.star.style.ParagraphStyle")
    styles.insertByName(STYLE_NAME, style)
    style.ParentStyle = "Standard"
    for name in ("CharFontName", "CharFontNameAsian", "CharFontNameComplex"):
        setattr(style, name, FONT_NAME)
    for name in ("CharHeight", "CharHeightAsian", "CharHeightComplex"):
        setattr(style, name, FONT_SIZE)
    spacing = uno.createUnoStruct("com.sun.star.style.LineSpacing")
    spacing.Mode = 0  # PROP: single line spacing; the font's lines are one em high
    spacing.Height = 100
    style.ParaLineSpacing = spacing
    style.ParaTopMargin = 150  # white above the symbol (1/100 mm), more than one module
    style.ParaBottomMargin = 0
    style.ParaLeftMargin = 200
    style.ParaAdjust = uno.Enum("com.sun.star.style.ParagraphAdjust", "LEFT")
    return style


def database_field(doc, column):
    master = doc.createInstance("com.sun.star.text.fieldmaster.Database")
    master.DataBaseName = DATA_SOURCE
    master.DataTableName = TABLE
    master.DataCommandType = TABLE_COMMAND
    master.DataColumnName = column
    field = doc.createInstance("com.sun.star.text.textfield.Database")
    field.attachTextFieldMaster(master)
    field.DataBaseFormat = True  # text as the data source gives it, not as a number
    return field


def next_record_field(doc):
    field = doc.createInstance("com.sun.star.text.textfield.DatabaseNextSet")
    field.DataBaseName = DATA_SOURCE
    field.DataTableName = TABLE
    field.DataCommandType = TABLE_COMMAND
    field.Condition = "TRUE"
    return field


def build(session, out_dir):
    out_dir.mkdir(parents=True, exist_ok=True)
    doc = session.load("private:factory/swriter")
    try:
        add_paragraph_style(doc)
        page = doc.StyleFamilies.getByName("PageStyles").getByName("Default Page Style")
        page.Width, page.Height = 21000, 29700
        for side in ("TopMargin", "BottomMargin", "LeftMargin", "RightMargin"):
            setattr(page, side, PAGE_MARGIN)
        text = doc.Text
        table = doc.createInstance("com.sun.star.text.TextTable")
        table.initialize(ROWS, COLUMNS)
        text.insertTextContent(text.getEnd(), table, False)
        table.RepeatHeadline = False
        no_line = uno.createUnoStruct("com.sun.star.table.BorderLine2")
        border = uno.createUnoStruct("com.sun.star.table.TableBorder2")
        for side in ("Top", "Bottom", "Left", "Right", "Horizontal", "Vertical"):
            setattr(border, side + "Line", no_line)
            setattr(border, "Is%sLineValid" % side, True)
        table.TableBorder2 = border
        for row in range(ROWS):
            table.Rows.getByIndex(row).Height = LABEL_HEIGHT
            table.Rows.getByIndex(row).IsAutoHeight = False
        label = 0
        for row in range(ROWS):
            for col in range(COLUMNS):
                cell = table.getCellByPosition(col, row)
                cursor = cell.createTextCursor()
                if label > 0:
                    cell.insertTextContent(cursor, next_record_field(doc), False)
                cursor.ParaStyleName = "Table Contents"
                cell.insertTextContent(cursor, database_field(doc, "Message"), False)
                cell.insertControlCharacter(cursor, 0, False)  # PARAGRAPH_BREAK
                cursor.ParaStyleName = STYLE_NAME
                cell.insertTextContent(cursor, database_field(doc, "Symbol"), False)
                label += 1
        doc.storeToURL((out_dir / "dmfont-labels.ott").as_uri(), props(FilterName="writer8_template"))
    finally:
        doc.close(True)


def register_data_source(session, ods, odb, name=DATA_SOURCE):
    """Registers the sheet file ods as the data source name (a Base file odb pointing at it)."""
    context = session.create("com.sun.star.sdb.DatabaseContext")
    if context.hasByName(name):
        context.revokeObject(name)
    source = context.createInstance()
    source.URL = "sdbc:calc:" + Path(ods).resolve().as_uri()
    source.DatabaseDocument.storeAsURL(Path(odb).resolve().as_uri(), ())
    context.registerObject(name, source)
    return source


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("output_dir", type=Path)
    parser.add_argument("--work", type=Path, help="folder for the private office profile")
    parser.add_argument("--fonts", type=Path, help="folder with dmfont.ttf")
    args = parser.parse_args(argv)
    work = args.work or args.output_dir / "office-profile"
    work.mkdir(parents=True, exist_ok=True)
    session = lo_session.Session(work, font_dir=args.fonts).prepare()
    with session.start():
        build(session, args.output_dir.resolve())
    return 0


if __name__ == "__main__":
    sys.exit(main())
