// SPDX-License-Identifier: MIT
// Reading dmfont symbols back with independent Data Matrix decoders.
//
// A symbol is taken either from the font grid, exactly as a host prints it
// (four module rows per font row, the top module worth 8), or from the module
// matrix of an EncoderState, rendered as an 8-bit grayscale image with a quiet
// zone, and decoded by zxing-cpp and by libdmtx. The decoders' own types stay
// out of this header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interface/encoder_state.h"

namespace dmfont::testing {

// The modules of one symbol, row-major, row 0 at the top; 1 is dark.
struct ModuleGrid {
  int32_t rows = 0;
  int32_t cols = 0;
  std::vector<uint8_t> dark;

  bool At(int32_t row, int32_t col) const { return dark[row * cols + col] != 0; }
  bool operator==(const ModuleGrid& other) const {
    return rows == other.rows && cols == other.cols && dark == other.dark;
  }
};

// Unpacks the font grid through GetRows, GetCols and GetCharAt. The symbol
// height is not in the grid (the last font row may hold only two module rows),
// so it is taken from state.symbol.rows. Characters outside 'A'..'P' or a
// grid that does not match the height leave `grid` empty and return false.
bool GridFromFont(const EncoderState& state, ModuleGrid& grid);

// The module matrix of the last symbol built (state.symbol gives its size).
void GridFromModuleMatrix(const EncoderState& state, ModuleGrid& grid);

struct Image {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;  // row-major, 0 black, 255 white
};

struct RenderOptions {
  int32_t pixelsPerModule = 3;
  int32_t quietModules = 2;  // light modules around the symbol on every side
};

// Renders the grid into `image`, reusing its buffer.
void RenderGrid(const ModuleGrid& grid, const RenderOptions& options, Image& image);

struct ZxingRead {
  bool valid = false;
  std::string error;                // zxing-cpp's error text when not valid
  std::string bytes;                // Result::bytes(): the content without ECI designators
  std::string bytesEci;             // Result::bytesECI(): ECI designators as "\NNNNNN"
  std::string text;                 // Result::text() as UTF-8 (after ECI / charset conversion)
  std::string symbologyIdentifier;  // "]d1", "]d2", ...
  std::string contentType;          // ToString(Result::contentType())
  bool hasEci = false;
  bool readerInit = false;
  int sequenceIndex = -1;  // 0-based structured-append position, -1 outside a sequence
  int sequenceSize = -1;   // symbols in the sequence, 0 unknown, -1 outside a sequence
  std::string sequenceId;  // file identification as zxing-cpp reports it
};

struct DmtxRead {
  bool valid = false;
  std::string bytes;
  int32_t symbolRows = 0;  // size libdmtx found
  int32_t symbolCols = 0;
};

// zxing-cpp, DataMatrix only; a pure-image read first, then a full search.
ZxingRead ReadWithZxing(const Image& image);
// libdmtx: first region whose decoding succeeds.
DmtxRead ReadWithDmtx(const Image& image);

// Encode-independent convenience: renders the font grid of `state` and reads it.
// Keeps its buffers between calls, so one reader can serve many symbols.
class SymbolReader {
 public:
  explicit SymbolReader(RenderOptions options = {}) : options_(options) {}

  // Unpacks the font grid, checks it against the module matrix and renders it.
  // Returns false (with a reason in `problem`) when the grid is malformed.
  bool Prepare(const EncoderState& state, std::string* problem = nullptr);
  ZxingRead Zxing() const { return ReadWithZxing(image_); }
  DmtxRead Dmtx() const { return ReadWithDmtx(image_); }

  const ModuleGrid& grid() const { return fontGrid_; }
  const Image& image() const { return image_; }

 private:
  RenderOptions options_;
  ModuleGrid fontGrid_;
  ModuleGrid matrixGrid_;
  Image image_;
};

// Bytes with everything outside printable ASCII written as \xNN, for messages.
std::string Printable(const std::string& bytes);
std::string Printable(const uint8_t* bytes, size_t length);

}  // namespace dmfont::testing
