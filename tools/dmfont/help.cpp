// SPDX-License-Identifier: MIT
#include "help.h"

#include <algorithm>

#include "symbol.h"

namespace dmfont_cli {

namespace {

// "  1 10x10     2 12x12 ...": seven columns of eleven characters, then an empty line.
std::string SizeTable() {
  constexpr int kColumns = 7;
  constexpr size_t kWidth = 11;
  std::string out;
  std::string line;
  for (int number = 1; number <= SizeCount(); ++number) {
    std::string entry = std::to_string(number) + " " + SizeName(number);
    entry.resize(std::max(entry.size() + 1, kWidth), ' ');
    line += entry;
    if (number % kColumns == 0 || number == SizeCount()) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out += "  " + line + "\n";
      line.clear();
    }
  }
  return out + "\n";
}

// The names, wrapped at 52 columns under the option's description (its first line holds 31
// characters before them).
std::string EncodationList() {
  std::string list;
  size_t lineStart = 0;
  list.reserve(64);
  const size_t firstLineTaken = 31;
  for (int e = 0;; ++e) {
    const std::string name = EncodationName(e);
    if (name.empty()) break;
    if (!list.empty()) {
      list += ",";
      const size_t taken = lineStart == 0 ? firstLineTaken : 0;
      if (taken + list.size() - lineStart + name.size() + 2 > 52) {
        list += "\n" + std::string(26, ' ');
        lineStart = list.size();
      } else {
        list += " ";
      }
    }
    list += name;
  }
  return list;
}

// The text, with @ENCODATIONS@ and @SIZES@ filled in from the library.
constexpr const char* kHelp = R"help(Usage: dmfont [OPTIONS] [MESSAGE]

Encodes MESSAGE as a Data Matrix ECC200 symbol (ISO/IEC 16022) and writes it as
lines of the dmfont barcode font, a terminal preview, an image, a web page or a
PDF.

Examples:
  dmfont 123456
      the font grid, one line per font row
  dmfont -f utf8 Hello
      a preview in the terminal
  dmfont -o label.png --scale 10 Hello
      a PNG image (the format from the name)
  dmfont -o label.pdf --page 50x30mm --human-readable Hello
      a label with the text under the symbol
  dmfont -s 16x48 -o label.svg 'Batch 42'
      a size of your choice
  dmfont --shape rectangle Hello
      the smallest rectangle that holds it
  dmfont --utf8 -o label.png Grüße
      UTF-8 text (ECI 26)
  dmfont --gs1 '(01)09501101530003(17)250101(10)ABC123'
      GS1 data, checked
  dmfont --gs1-convert '(01)09501101530003(10)ABC123'
      its GS1 Digital Link URI
  dmfont --batch --jobs 8 -o 'label-{n:05}.png' < lines.txt
      a file per line
  dmfont --font-size-for 300dpi --module 0.5mm
      the font size for a printer

The message:
  MESSAGE                 the text to encode (put -- before one that starts
                          with -)
  -i, --input FILE        read it from FILE (- for standard input); without
                          MESSAGE and -i, standard input is read
  --keep-newline          keep the one trailing newline (LF or CR LF) that is
                          otherwise dropped from a file or standard input
  -t, --tilde             tilde escapes: ~1 FNC1, ~dNNN a byte, ~~ a tilde, ...
  --utf8                  the message is UTF-8 text, encoded behind ECI 26;
                          without it the bytes are encoded as they are (and
                          read as Latin-1 for the caption)
  --batch                 every line of the input is a message
  --jobs N                threads for --batch (default: one per processor); the
                          output is the same for every N

The symbol:
  -e, --encodation NAME   the encodation (default auto): @ENCODATIONS@;
                          minimal is the shortest encoding, smallest another
                          name for it
  -s, --size SIZE         auto (the default: the smallest size that holds the
                          message), or one size by name or number (see Sizes)
  --shape SHAPE           the sizes auto chooses among: square (the default),
                          rectangle (the rectangles, DMRE included) or any

The output:
  -f, --format NAME       grid, utf8, svg, png, pbm, html or pdf; without -f
                          the name of -o decides (.txt .png .svg .pbm .html
                          .pdf), else grid
  -o, --output FILE       write to FILE instead of standard output; with
                          --batch a pattern where {n} is the line number and
                          {n:05} the same in five digits with leading zeros
  --scale N               pixels per module, 1 to 100 (png, pbm, svg, html;
                          default 8)
  --quiet-zone N          light margin in modules, 0 to 100 (not for grid;
                          default 2)
  --human-readable        the text under the symbol (png, svg, html, pdf)
  --module LENGTH         module size, 0.01mm to 1in, e.g. 0.5mm or 20mil (pdf:
                          0.5mm by default; png with --dpi; html)
  --dpi DPI               printer resolution: png records it, pdf and html make
                          a module whole dots
  --page WxH              pdf: the page size, e.g. 50x30mm, 2x1in or 144x72pt,
                          with the symbol and its caption centred on it;
                          without --page each page fits its symbol and quiet
                          zone

GS1:
  --gs1                   the message is GS1 element strings in bracket syntax,
                          e.g. (01)09501101530003(10)ABC123, or a GS1 Digital
                          Link URI, e.g.
                          https://id.gs1.org/01/09501101530003/10/ABC123. Every
                          element is checked against the GS1 syntax dictionary.
                          Element strings are encoded with FNC1 (readers report
                          ]d2), a URI as plain data (]d1); write a '(' inside
                          data as \(. --human-readable prints the element
                          strings.
  --gs1-check             only check, and print the checked message
  --gs1-convert           only check, and print the other form: the URI of
                          element strings, the element strings of a URI
  --dl-stem URL           the stem of the URI that --gs1-convert writes
                          (default https://id.gs1.org)
  --gs1-unknown-ai        let AIs that the dictionary does not know through
  --gs1-add-check-digit   append the check digit of a key given one digit short

Printing elsewhere:
  --font-size-for RES     the font size at which a module is whole dots of RES
                          (300dpi, or screen for CSS px), for --module or
                          --width
  --width LENGTH          with --font-size-for: the widest symbol wanted, e.g.
                          20mm

  -h, --help              this text
  --version               the version

Sizes (rows x columns, by name or number):
@SIZES@
Tilde escapes (-t): ~1, ~5, ~6 and ~dNNN work in every encodation (~1, ~5 and
~6 make it ASCII); ~2, ~3, ~7, ~~ and ~@, ~A..~Z take effect only in ASCII and
minimal and are data under the other encodations (dmfont warns).

In --batch mode a line that fails is reported with its number and leaves an
empty block in text output (a blank page in one pdf), so that block n is line
n; the other lines are still written. Files of a {n} pattern are written under
temporary names and renamed when every line is done: if one cannot be written,
none is left.

Exit status:
  0  success
  1  a message fits no symbol, or is longer than 1999 bytes
  2  bad usage, unreadable input, unwritable output or invalid GS1 input;
     nothing is written (in --batch mode the good lines are written, unless an
     output cannot be written)
  3  an internal error
)help";

void Replace(std::string* text, const std::string& key, const std::string& value) {
  const size_t at = text->find(key);
  if (at != std::string::npos) text->replace(at, key.size(), value);
}

}  // namespace

std::string HelpText() {
  std::string text = kHelp;
  Replace(&text, "@ENCODATIONS@", EncodationList());
  Replace(&text, "@SIZES@\n", SizeTable());
  return text;
}

}  // namespace dmfont_cli
