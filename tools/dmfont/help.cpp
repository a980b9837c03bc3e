// SPDX-License-Identifier: MIT
#include "help.h"

#include <algorithm>

#include "symbol.h"

namespace dmfont_cli {

namespace {

// "  1 10x10   2 12x12 ..." in lines of at most 78 columns.
std::string SizeTable() {
  std::string out;
  std::string line = " ";
  for (int number = 1; number <= SizeCount(); ++number) {
    std::string entry = std::to_string(number) + " " + SizeName(number);
    entry.resize(std::max<size_t>(entry.size() + 1, 10), ' ');
    if (line.size() + entry.size() > 79) {
      while (line.back() == ' ') line.pop_back();
      out += line + "\n";
      line = " ";
    }
    line += " " + entry;
  }
  while (line.back() == ' ') line.pop_back();
  return out + line + "\n";
}

std::string EncodationList() {
  std::string list;
  for (int e = 0;; ++e) {
    const std::string name = EncodationName(e);
    if (name.empty()) break;
    list += (list.empty() ? "" : ", ") + name;
  }
  return list;
}

}  // namespace

std::string HelpText() {
  return "Usage: dmfont [OPTIONS] [MESSAGE]\n"
         "\n"
         "Encodes MESSAGE as a Data Matrix ECC200 symbol (ISO/IEC 16022) and writes it as\n"
         "lines of the dmfont barcode font, a terminal preview, an image, a web page or a PDF.\n"
         "\n"
         "Examples:\n"
         "  dmfont 123456                          the font grid, one line per font row\n"
         "  dmfont -f utf8 Hello                   a preview in the terminal\n"
         "  dmfont -o label.png --scale 10 Hello   a PNG image (the format from the name)\n"
         "  dmfont -o label.pdf --page 50x30mm --human-readable Hello\n"
         "                                         a label page with the text under it\n"
         "  dmfont -s 16x48 -o label.svg 'Batch 42'\n"
         "  dmfont --shape rectangle Hello         the smallest rectangle that holds it\n"
         "  dmfont --utf8 -o label.png Grüße       UTF-8 text (ECI 26)\n"
         "  dmfont --gs1 '(01)09501101530003(17)250101(10)ABC123'\n"
         "  dmfont --batch --jobs 8 -o 'label-{n:05}.png' < messages.txt\n"
         "  dmfont --font-size-for 300dpi --module 0.5mm\n"
         "\n"
         "The message:\n"
         "  MESSAGE                 the text to encode (put -- before one that starts with -)\n"
         "  -i, --input FILE        read it from FILE (- for standard input); without MESSAGE\n"
         "                          and -i, standard input is read\n"
         "  --keep-newline          keep the one trailing newline (LF or CR LF) that is\n"
         "                          otherwise dropped from a file or standard input\n"
         "  -t, --tilde             tilde escapes: ~1 FNC1, ~dNNN a byte, ~~ a tilde, ...\n"
         "  --utf8                  the message is UTF-8 text, encoded behind ECI 26; without\n"
         "                          it the bytes are encoded as they are (read as Latin-1)\n"
         "  --batch                 every line of the input is a message\n"
         "  --jobs N                threads for --batch (default: one per processor); the\n"
         "                          output is the same for every N\n"
         "\n"
         "The symbol:\n"
         "  -e, --encodation NAME   " +
         EncodationList() +
         "\n"
         "                          (default auto); minimal gives the shortest encoding,\n"
         "                          smallest is another name for it\n"
         "  -s, --size SIZE         auto (the default: the smallest size that holds the\n"
         "                          message), or one size by name or number (see Sizes)\n"
         "  --shape SHAPE           what auto chooses among: square (the default),\n"
         "                          rectangle (rectangles, DMRE included) or any\n"
         "\n"
         "The output:\n"
         "  -f, --format NAME       grid, utf8, svg, png, pbm, html or pdf; without -f the\n"
         "                          name of -o decides (.txt .png .svg .pbm .html .pdf), else\n"
         "                          grid\n"
         "  -o, --output FILE       write to FILE instead of standard output; with --batch a\n"
         "                          pattern where {n} is the line number, {n:05} the same in\n"
         "                          five digits with leading zeros\n"
         "  --scale N               pixels per module, 1 to 100 (png, pbm, svg, html; 8)\n"
         "  --quiet-zone N          light margin in modules, 0 to 100 (not for grid; 2)\n"
         "  --human-readable        the text under the symbol (png, svg, html, pdf)\n"
         "  --module LENGTH         module size, e.g. 0.5mm or 20mil (pdf: 0.5mm by default;\n"
         "                          png with --dpi; html)\n"
         "  --dpi DPI               printer resolution: png records it, pdf and html make a\n"
         "                          module whole dots\n"
         "  --page WxH              pdf: the page size, e.g. 50x30mm, 2x1in or 144x72pt; the\n"
         "                          symbol and its caption centred on it (without --page each\n"
         "                          page fits its symbol and quiet zone)\n"
         "\n"
         "GS1:\n"
         "  --gs1                   the message is GS1 element strings in bracket syntax,\n"
         "                          e.g. (01)09501101530003(10)ABC123: every element is checked\n"
         "                          against the GS1 syntax dictionary, then encoded with FNC1;\n"
         "                          write a '(' inside data as \\(\n"
         "  --gs1-check             only check and print the checked message\n"
         "  --gs1-unknown-ai        let AIs that the dictionary does not know through\n"
         "  --gs1-add-check-digit   append the check digit of a key given one digit short\n"
         "\n"
         "Printing elsewhere:\n"
         "  --font-size-for RES     the font size at which a module is whole dots of RES\n"
         "                          (300dpi, or screen for CSS px), for --module or --width\n"
         "  --width LENGTH          with --font-size-for: the widest symbol wanted, e.g. 20mm\n"
         "\n"
         "  -h, --help              this text\n"
         "  --version               the version\n"
         "\n"
         "Sizes (rows x columns, by name or number):\n" +
         SizeTable() +
         "\n"
         "Tilde escapes (-t): ~1, ~5, ~6 and ~dNNN work in every encodation (~1, ~5 and ~6\n"
         "make it ASCII); ~2, ~3, ~7, ~~ and ~@, ~A..~Z take effect only with -e ascii and\n"
         "are data under the other encodations (dmfont warns).\n"
         "\n"
         "In --batch mode a line that fails is reported with its number and leaves an empty\n"
         "block in text output (an empty page in one pdf), so that block n is line n; the\n"
         "other lines are still written. Files of a {n} pattern are written under temporary\n"
         "names and renamed when every line is done: if one cannot be written, none is left.\n"
         "\n"
         "Exit status:\n"
         "  0  success\n"
         "  1  a message fits no symbol, or is longer than 1999 bytes\n"
         "  2  bad usage, unreadable input, unwritable output or invalid GS1 input; nothing\n"
         "     is written (in --batch mode the lines that are good are written, unless an\n"
         "     output cannot be written)\n"
         "  3  an internal error\n";
}

}  // namespace dmfont_cli
