// SPDX-License-Identifier: MIT
// What every stage of an encode shares: the inputs, the message bytes, the codeword stream
// and the chosen size. Each stage keeps its own work on top of this (encodation/,
// symbol/ and font/ each define their part), and interface/encoder_state.h puts the parts
// together as the one record an encode works on. Invariants of the whole encoder:
//   - no heap allocation, no recursion, no I/O, no mutable data outside the state: every
//     buffer lives in it, with a fixed capacity sized for the largest symbol (144 x 144)
//     and the longest message (1999 bytes);
//   - output depends only on the inputs.
#pragma once

#include <cstdint>

#include "core/capacities.h"
#include "core/types.h"

namespace dmfont {

struct CoreState {
  // Inputs of the last encode.
  uint8_t message[kMessageBufferCapacity];
  int32_t messageLength;
  Encodation requestedEncodation;
  int32_t requestedSize;   // -1 automatic, else row of SymbolSizeTable
  int32_t requestedShape;  // 0 square, 1 rectangle, 2 any (the classic exports: square)
  int32_t processTilde;
  // The message holds tilde-preprocessed bytes already (the escaped form of a UTF-8
  // message), so the pipeline does not preprocess it again.
  int32_t tildePreprocessed;

  // Data encodation: the codeword stream and how it ended.
  int32_t readPos;
  uint16_t codewords[kCodewordCapacity];
  int32_t codewordCount;
  int32_t tildeFunctionsSeen;
  Encodation currentEncodation;
  int32_t c40Leftover;

  // The chosen size: its row of SymbolSizeTable, copied, and the row + 1 (0 before any).
  SymbolSpec symbol;
  int32_t sizeNumber;
};

}  // namespace dmfont
