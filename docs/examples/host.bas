Attribute VB_Name = "DmFontHost"
' dmfont from VBA (Excel, Word, Access), in 32- and 64-bit Office.
' Use the dmfont.dll of Office's bitness (32-bit DLL for 32-bit Office, 64-bit for 64-bit)
' and put it where Windows finds it: give its full path in Lib "...", or put it in a
' folder on the PATH. Install the "dmfont Data Matrix" font to print the symbols.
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

' The font grid of message, its lines separated by vbLf; "" when it fits no symbol.
' encodation: 0 automatic, 1 ASCII, 2 C40, 3 Text, 4 Base256.
' size: 0 automatic, 1..24 square 10x10..144x144, 25..30 rectangular 8x18..16x48.
' tilde: True turns tilde escapes on (VBA's True is the Integer -1 that DMEncode expects).
Public Function DataMatrixGrid(ByVal message As String, Optional ByVal encodation As Integer = 0, _
    Optional ByVal size As Integer = 0, Optional ByVal tilde As Boolean = False) As String
    Dim rows As Long, cols As Long, r As Long, c As Long, grid As String
    If DMEncode(message, encodation, size, CInt(tilde)) = 0 Then Exit Function
    rows = DMGetRows()
    cols = DMGetCols()
    For r = 0 To rows - 1
        If r > 0 Then grid = grid & vbLf
        For c = 0 To cols - 1
            grid = grid & ChrW$(DMGetCharAt(CInt(r), CInt(c)))
        Next c
    Next r
    DataMatrixGrid = grid
End Function

' Excel: writes the symbol of the active cell's text into the cell to its right, in the
' barcode font. The font's lines are exactly one em high, so the rows join up.
Public Sub PutDataMatrixNextToActiveCell()
    Dim target As Range
    Set target = ActiveCell.Offset(0, 1)
    target.Value = DataMatrixGrid(ActiveCell.Text)
    target.Font.Name = "dmfont Data Matrix"
    target.Font.Size = 12
    target.WrapText = True
    target.HorizontalAlignment = xlLeft
    target.VerticalAlignment = xlTop
    target.EntireRow.AutoFit
End Sub
