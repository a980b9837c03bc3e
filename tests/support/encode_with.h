// SPDX-License-Identifier: MIT
// Encoding with the choices that only the re-entrant interface offers (X12, EDIFACT, the
// minimal encodation, shapes), straight through the pipeline on a test's own state.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "core/encoder_state.h"
#include "interface/encode_pipeline.h"
#include "symbol/size_selection.h"

namespace dmfont::testing {

using dmfont::kShapeAny;
using dmfont::kShapeRectangle;
using dmfont::kShapeSquare;

// `sizeRow` is a row of SymbolSizeTable, -1 for automatic sizing. Returns the symbol width,
// 0 when no size holds the data. Byte 0 may be data unless tilde escapes are on.
inline int32_t EncodeWith(EncoderState& state, const std::string& message, Encodation encodation,
                          int32_t sizeRow = -1, int32_t shape = kShapeSquare, bool tilde = false) {
  if (message.size() > static_cast<size_t>(kMaxMessageLength)) return 0;
  std::memset(state.message, 0, sizeof state.message);
  std::memcpy(state.message, message.data(), message.size());
  state.requestedEncodation = encodation;
  state.requestedSize = sizeRow;
  state.requestedShape = shape;
  state.processTilde = tilde ? 1 : 0;
  state.tildePreprocessed = 0;
  return EncodeSymbolOfLength(state, static_cast<int32_t>(message.size()));
}

}  // namespace dmfont::testing
