Attribute VB_Name = "DmFont"
' SPDX-License-Identifier: MIT
' dmfont: Data Matrix ECC200 symbols (ISO/IEC 16022) as text for the "dmfont Data Matrix"
' font, for VBA in Excel, Word and Access, 32- and 64-bit Office.
'
' Import with File > Import File in the VBA editor (Alt+F11). dmfont.dll must have Office's
' bitness (the 32-bit DLL for 32-bit Office, also on 64-bit Windows) and be where Windows
' finds it: in a folder on the PATH, or write its full path into the Lib "..." strings below.
' Install the font "dmfont Data Matrix" to see and print the symbols.
Option Explicit

#If VBA7 Then
Private Declare PtrSafe Function DMEncode Lib "dmfont.dll" (ByVal message As String, _
    ByVal encodation As Integer, ByVal size As Integer, ByVal tilde As Integer) As Long
Private Declare PtrSafe Function DMGetRows Lib "dmfont.dll" () As Long
Private Declare PtrSafe Function DMGetCols Lib "dmfont.dll" () As Long
Private Declare PtrSafe Function DMGetCharAt Lib "dmfont.dll" (ByVal row As Integer, _
    ByVal col As Integer) As Integer
#Else
Private Declare Function DMEncode Lib "dmfont.dll" (ByVal message As String, _
    ByVal encodation As Integer, ByVal size As Integer, ByVal tilde As Integer) As Long
Private Declare Function DMGetRows Lib "dmfont.dll" () As Long
Private Declare Function DMGetCols Lib "dmfont.dll" () As Long
Private Declare Function DMGetCharAt Lib "dmfont.dll" (ByVal row As Integer, _
    ByVal col As Integer) As Integer
#End If

Public Const DM_FONT_NAME As String = "dmfont Data Matrix"

' The font grid of message, its lines joined by lineBreak (vbLf when left out: an Excel
' cell; vbCr for Word paragraphs, vbCrLf for an Access text box); "" when the message fits
' no symbol. In Excel also a worksheet function: =DataMatrixGrid(A2).
' encodation: 0 automatic, 1 ASCII, 2 C40, 3 Text, 4 Base256.
' size: 0 automatic, 1..24 square 10x10..144x144, 25..30 rectangular 8x18..16x48.
' tilde: True turns tilde escapes on (~1 FNC1, ~dNNN a byte, ~~ a tilde); VBA's True is
' the Integer -1 that DMEncode expects.
Public Function DataMatrixGrid(ByVal message As String, Optional ByVal encodation As Integer = 0, _
    Optional ByVal size As Integer = 0, Optional ByVal tilde As Boolean = False, _
    Optional ByVal lineBreak As String = "") As String
    Dim rows As Long, cols As Long, r As Long, c As Long, grid As String
    If Len(message) > 1999 Then Exit Function
    If DMEncode(message, encodation, size, CInt(tilde)) = 0 Then Exit Function
    If Len(lineBreak) = 0 Then lineBreak = vbLf
    rows = DMGetRows()
    cols = DMGetCols()
    For r = 0 To rows - 1
        If r > 0 Then grid = grid & lineBreak
        For c = 0 To cols - 1
            grid = grid & ChrW$(DMGetCharAt(CInt(r), CInt(c)))
        Next c
    Next r
    DataMatrixGrid = grid
End Function

' Excel: formats cells (a Range) for symbols: the font, wrapping, top left, no indent, and
' row heights that fit. Column widths stay as they are: make them wide enough for the
' widest symbol (a module is a quarter of the font size).
Public Sub FormatDataMatrixCells(ByVal cells As Object, Optional ByVal fontSize As Single = 12)
    cells.Font.Name = DM_FONT_NAME
    cells.Font.Size = fontSize
    cells.WrapText = True
    cells.HorizontalAlignment = -4131 ' xlLeft
    cells.VerticalAlignment = -4160 ' xlTop
    cells.IndentLevel = 0
    cells.EntireRow.AutoFit
End Sub

' Excel: the symbol of each selected cell's text into the cell to its right, formatted.
Public Sub PutDataMatrixNextToSelection()
    Dim source As Object
    For Each source In Application.Selection.Cells
        source.Offset(0, 1).Value = DataMatrixGrid(source.Text)
        FormatDataMatrixCells source.Offset(0, 1)
    Next source
End Sub

' Word: formats paragraphs (a Range) for symbols: the font, line spacing exactly the font
' size, no space before or after, so the font's lines join up.
Public Sub FormatDataMatrixParagraphs(ByVal paragraphs As Object, Optional ByVal fontSize As Single = 12)
    paragraphs.Font.Name = DM_FONT_NAME
    paragraphs.Font.Size = fontSize
    paragraphs.ParagraphFormat.LineSpacingRule = 4 ' wdLineSpaceExactly
    paragraphs.ParagraphFormat.LineSpacing = fontSize
    paragraphs.ParagraphFormat.SpaceBefore = 0
    paragraphs.ParagraphFormat.SpaceAfter = 0
End Sub
