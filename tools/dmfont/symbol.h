// SPDX-License-Identifier: MIT
// One encoded symbol as the font prints it, and the encoder that builds it: a thin layer over
// the re-entrant library, one encoder state per Encoder object.
#ifndef DMFONT_TOOLS_SYMBOL_H
#define DMFONT_TOOLS_SYMBOL_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dmfont_cli {

struct SymbolSize {
  int rows;
  int cols;
};

// The library's sizes: numbers 1..SizeCount(), each with its name "ROWSxCOLS".
int SizeCount();
SymbolSize SizeOf(int number);
std::string SizeName(int number);
// 0 for "auto" ("0" too); a size number for "ROWSxCOLS" or "N"; nullopt for anything else.
std::optional<int> ParseSize(const std::string& text);

// The encodation names of the library ("auto", ..., "minimal"; "smallest" also names minimal).
std::string EncodationName(int encodation);
std::optional<int> ParseEncodation(const std::string& text);
extern const int kEncodationAscii;
extern const int kEncodationMinimal;

// Shapes automatic sizing chooses among.
enum class Shape { kSquare = 0, kRectangle = 1, kAny = 2 };

struct Symbol {
  int width = 0;                  // modules, = grid columns
  int height = 0;                 // modules; the last grid row may stand for fewer than four
  int sizeNumber = 0;             // the library's size number
  std::vector<std::string> grid;  // font lines, top first

  // Module at column x, row y (0 at the top-left), read from the glyph bits (top = 8).
  bool Dark(int x, int y) const;
};

struct EncodeRequest {
  int encodation = 0;
  int size = 0;  // 0 automatic, else a size number
  Shape shape = Shape::kSquare;
  bool tilde = false;
  bool utf8 = false;  // UTF-8 text behind ECI 26
};

enum class EncodeStatus { kOk, kTooLong, kBadUtf8 };

// One encoder state; one Encoder per thread.
class Encoder {
 public:
  Encoder();
  ~Encoder();
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  // Encodes `message` (any bytes, byte 0 included); on kOk fills `symbol`.
  EncodeStatus Encode(const std::string& message, const EncodeRequest& request, Symbol* symbol);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace dmfont_cli

#endif  // DMFONT_TOOLS_SYMBOL_H
