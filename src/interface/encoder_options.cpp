// SPDX-License-Identifier: MIT
// Options of the re-entrant encoder: out-of-range choices are refused, never replaced.
#include "interface/encoder_options.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "symbol/size_table.h"

namespace dmfont {

bool PipelineEncodes(Encodation encodation) {
  return static_cast<int32_t>(encodation) >= 0 && static_cast<int32_t>(encodation) <= 7;
}

int32_t ReadEncoderOptions(const DMEncoderOptions* options, DMEncoderOptions& out, char* error,
                           int32_t errorSize) {
  DMEncoderDefaultOptions(&out);
  if (options == nullptr) return DM_OK;
  const auto refuse = [&](const char* what, int32_t value) {
    std::snprintf(error, static_cast<size_t>(errorSize), what, static_cast<int>(value));
    return DM_ERROR_BAD_OPTION;
  };
  constexpr int32_t known = static_cast<int32_t>(sizeof(DMEncoderOptions));
  constexpr int32_t required = static_cast<int32_t>(offsetof(DMEncoderOptions, reserved));
  if (options->structSize < required) {
    return refuse("options.structSize is %d: set it with DMEncoderDefaultOptions",
                  options->structSize);
  }
  std::memcpy(&out, options,
              static_cast<size_t>(options->structSize < known ? options->structSize : known));
  out.structSize = known;
  for (int32_t value : out.reserved) {
    if (value != 0) return refuse("options.reserved holds %d: it must be zero", value);
  }
  if (out.encodation < 0 || out.encodation >= DM_ENCODATION_COUNT) {
    return refuse("encodation %d is not one of 0..7", out.encodation);
  }
  if (!PipelineEncodes(static_cast<Encodation>(out.encodation))) {
    return refuse("encodation %d is not available in this build", out.encodation);
  }
  if (out.size < 0 || out.size > kSymbolSizeCount) {
    // The table names every size this build has (DM_SIZE_COUNT once the DMRE rows are in).
    if (out.size > 0 && out.size <= DM_SIZE_COUNT) {
      return refuse("size %d is not available in this build", out.size);
    }
    return refuse("size %d is not one of 0..48", out.size);
  }
  if (out.shape < DM_SHAPE_SQUARE || out.shape > DM_SHAPE_ANY) {
    return refuse("shape %d is not one of 0..2", out.shape);
  }
  if ((out.flags & ~(DM_FLAG_TILDE | DM_FLAG_UTF8 | DM_FLAG_GS1)) != 0) {
    return refuse("flags 0x%x hold unknown bits", out.flags);
  }
  if ((out.flags & DM_FLAG_UTF8) && (out.flags & DM_FLAG_GS1)) {
    return refuse("DM_FLAG_UTF8 and DM_FLAG_GS1 exclude each other (flags %d)", out.flags);
  }
  if ((out.flags & (DM_FLAG_UTF8 | DM_FLAG_GS1)) && out.encodation != DM_ENCODATION_AUTO &&
      out.encodation != DM_ENCODATION_ASCII && out.encodation != DM_ENCODATION_MINIMAL) {
    // The ECI header and FNC1 are ASCII codewords, and the data behind them is encoded in
    // ASCII (as DMEncode encodes a message with ~1 or ~7), or minimally behind them.
    return refuse("encodation %d: UTF-8 and GS1 data are encoded in ASCII or minimally (0, 1, 7)",
                  out.encodation);
  }
  return DM_OK;
}

void ApplyEncoderOptions(const DMEncoderOptions& options, EncoderState& state) {
  const bool asciiData = (options.flags & (DM_FLAG_UTF8 | DM_FLAG_GS1)) != 0 &&
                         options.encodation != DM_ENCODATION_MINIMAL;
  state.requestedEncodation =
      asciiData ? Encodation::Ascii : static_cast<Encodation>(options.encodation);
  state.requestedSize = options.size == DM_SIZE_AUTO ? -1 : options.size - 1;
  state.requestedShape = options.shape;
  state.processTilde = (options.flags & (DM_FLAG_TILDE | DM_FLAG_GS1)) ? 1 : 0;
  state.tildePreprocessed = 0;
}

}  // namespace dmfont
