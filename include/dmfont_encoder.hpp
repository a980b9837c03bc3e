// SPDX-License-Identifier: MIT
// dmfont::Encoder: the re-entrant encoder of dmfont_encoder.h for C++17, header only.
//
//   dmfont::Encoder encoder;
//   dmfont::Encoder::Options options;
//   options.encodation = DM_ENCODATION_ASCII;
//   if (dmfont::Status status = encoder.encode("Hello", options); !status) {
//     std::cerr << status.name() << ": " << encoder.errorMessage() << '\n';
//   }
//   for (const std::string& line : encoder.rows()) std::cout << line << '\n';
//
// An Encoder owns its state (on the heap: it is DMEncoderStateSize() bytes); one Encoder per
// thread encodes in parallel with the others. No exceptions beyond std::bad_alloc.
#ifndef DMFONT_ENCODER_HPP
#define DMFONT_ENCODER_HPP

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dmfont_encoder.h"

namespace dmfont {

// The result of an encode: DM_OK or a negative DM_ERROR_* code; true when a symbol was built.
struct Status {
  int32_t code = DM_OK;
  explicit operator bool() const { return code == DM_OK; }
  const char *name() const { return DMEncoderErrorName(code); }
};

// The choices of DMEncoderOptions, with their defaults.
struct EncodeOptions {
  int32_t encodation = DM_ENCODATION_AUTO;
  int32_t size = DM_SIZE_AUTO;
  int32_t shape = DM_SHAPE_SQUARE;
  int32_t flags = 0;
  int32_t gs1Options = 0;
};

class Encoder {
 public:
  using Options = EncodeOptions;

  Encoder() : state_(new DMEncoderState) { DMEncoderInit(state_.get(), sizeof(DMEncoderState)); }

  Encoder(const Encoder &) = delete;
  Encoder &operator=(const Encoder &) = delete;
  Encoder(Encoder &&) = default;
  Encoder &operator=(Encoder &&) = default;

  // Encodes the bytes of `data` (a byte 0 is data). The previous symbol stays when it fails.
  Status encode(std::string_view data) { return encode(data, Options()); }
  Status encode(std::string_view data, const Options &options) {
    DMEncoderOptions raw;
    DMEncoderDefaultOptions(&raw);
    raw.encodation = options.encodation;
    raw.size = options.size;
    raw.shape = options.shape;
    raw.flags = options.flags;
    raw.gs1Options = options.gs1Options;
    return Status{DMEncoderEncode(state_.get(), data.data(), data.size(), &raw)};
  }

  // Why the last encode failed ("" when it did not).
  const char *errorMessage() const { return DMEncoderErrorMessage(state_.get()); }

  // The last symbol built: 0 before any.
  int32_t width() const { return DMEncoderWidth(state_.get()); }
  int32_t height() const { return DMEncoderHeight(state_.get()); }
  int32_t sizeNumber() const { return DMEncoderSizeNumber(state_.get()); }
  int32_t fontRows() const { return DMEncoderFontRows(state_.get()); }
  int32_t fontCols() const { return DMEncoderFontCols(state_.get()); }

  // The font character 'A'..'P' at a font row and column; '\0' outside the grid.
  char charAt(int32_t row, int32_t col) const {
    return static_cast<char>(DMEncoderCharAt(state_.get(), row, col));
  }

  // Whether the module at a row and column of the symbol is dark.
  bool module(int32_t row, int32_t col) const {
    return DMEncoderModule(state_.get(), row, col) != 0;
  }

  // The font lines, top line first: print them in the dmfont font. Empty before any symbol.
  std::vector<std::string> rows() const {
    std::vector<std::string> lines;
    const int32_t count = fontRows();
    const int32_t cols = fontCols();
    lines.reserve(static_cast<size_t>(count));
    std::string line(static_cast<size_t>(cols) + 1, '\0');
    for (int32_t r = 0; r < count; ++r) {
      DMEncoderGetRow(state_.get(), r, &line[0], line.size());
      lines.emplace_back(line.data(), static_cast<size_t>(cols));
    }
    return lines;
  }

  // The state, for the C functions.
  DMEncoderState *state() { return state_.get(); }
  const DMEncoderState *state() const { return state_.get(); }

 private:
  std::unique_ptr<DMEncoderState> state_;
};

}  // namespace dmfont

#endif  // DMFONT_ENCODER_HPP
