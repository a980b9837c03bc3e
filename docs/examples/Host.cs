// Encodes a message with dmfont through P/Invoke and prints its font grid, one line per row.
//   Windows: Host.exe MESSAGE           (dmfont.dll beside Host.exe or on the PATH;
//                                         build Host.exe for the DLL's bitness, x86 or x64)
//   Linux:   mono Host.exe MESSAGE      (libdmfont.so on LD_LIBRARY_PATH)
// Print the lines in the dmfont barcode font, top line first, with no line spacing.
using System;
using System.Runtime.InteropServices;
using System.Text;

static class DmFont {
  // "dmfont" finds dmfont.dll on Windows and libdmfont.so on Linux.
  const string Library = "dmfont";

  // Winapi is __stdcall on 32-bit Windows, the one native convention elsewhere.
  [DllImport(Library, CallingConvention = CallingConvention.Winapi, CharSet = CharSet.Ansi,
             BestFitMapping = false, ThrowOnUnmappableChar = true)]
  public static extern int DMEncode(string message, short encodation, short size, short tilde);

  // The same function for arbitrary bytes: the array must end with a 0 byte.
  [DllImport(Library, EntryPoint = "DMEncode", CallingConvention = CallingConvention.Winapi)]
  public static extern int DMEncodeBytes(byte[] message, short encodation, short size,
                                         short tilde);

  [DllImport(Library, CallingConvention = CallingConvention.Winapi)]
  public static extern int DMGetRows();

  [DllImport(Library, CallingConvention = CallingConvention.Winapi)]
  public static extern int DMGetCols();

  [DllImport(Library, CallingConvention = CallingConvention.Winapi)]
  public static extern short DMGetCharAt(short row, short col);

  // The font grid of the last symbol, one string per line.
  public static string[] Grid() {
    var lines = new string[DMGetRows()];
    int cols = DMGetCols();
    for (short row = 0; row < lines.Length; ++row) {
      var line = new StringBuilder(cols);
      for (short col = 0; col < cols; ++col) line.Append((char)DMGetCharAt(row, col));
      lines[row] = line.ToString();
    }
    return lines;
  }
}

static class Host {
  static int Main(string[] args) {
    if (args.Length < 1 || args.Length > 4) {
      Console.Error.WriteLine("usage: Host.exe MESSAGE [ENCODATION [SIZE [TILDE]]]");
      return 2;
    }
    short encodation = args.Length > 1 ? short.Parse(args[1]) : (short)0;
    short size = args.Length > 2 ? short.Parse(args[2]) : (short)0;
    short tilde = args.Length > 3 ? short.Parse(args[3]) : (short)0;  // -1 turns tilde escapes on
    string message = args[0];
    int width;
    if (IsAscii(message)) {
      width = DmFont.DMEncode(message, encodation, size, tilde);
    } else {
      // CharSet.Ansi converts through the system's code page (UTF-8 under Mono on Linux):
      // pass characters U+0080..U+00FF as the Latin-1 bytes they stand for instead.
      byte[] latin1 = Encoding.GetEncoding(28591).GetBytes(message + "\0");
      width = DmFont.DMEncodeBytes(latin1, encodation, size, tilde);
    }
    if (width == 0) {
      Console.Error.WriteLine("the message fits no Data Matrix symbol");
      return 1;
    }
    foreach (string line in DmFont.Grid()) Console.WriteLine(line);
    return 0;
  }

  static bool IsAscii(string text) {
    foreach (char c in text) {
      if (c > 127) return false;
    }
    return true;
  }
}
