// SPDX-License-Identifier: MIT
// The one record an encode works on. Invariants of the whole encoder:
//   - no heap allocation, no recursion, no I/O: every buffer lives here, with a
//     fixed capacity sized for the largest symbol (144 x 144) and the longest
//     message (1999 bytes);
//   - output depends only on the four DMEncode arguments.
#pragma once

#include <cstdint>

#include "core/capacities.h"
#include "core/lookahead_index.h"
#include "core/minimal_work.h"
#include "core/types.h"

namespace dmfont {

struct EncoderState {
  // Inputs of the last DMEncode.
  uint8_t message[kMessageBufferCapacity];
  int32_t messageLength;
  Encodation requestedEncodation;
  int32_t requestedSize;   // -1 automatic, else row of SymbolSizeTable
  int32_t requestedShape;  // 0 square, 1 rectangle, 2 any (the classic exports: square)
  int32_t processTilde;
  // The message holds tilde-preprocessed bytes already (the escaped form of a UTF-8
  // message), so the pipeline does not preprocess it again.
  int32_t tildePreprocessed;

  // Data encodation.
  int32_t readPos;
  uint16_t codewords[kCodewordCapacity];
  int32_t codewordCount;
  int32_t tildeFunctionsSeen;
  Encodation currentEncodation;
  int32_t c40Leftover;
  uint8_t base256Field[kMessageCapacity];  // bytes of the field being collected
  LookAheadIndex lookAhead;
  MinimalWork minimal;  // the minimal encodation's search

  // Symbol construction.
  SymbolSpec symbol;
  int32_t sizeNumber;  // the row of SymbolSizeTable of `symbol` + 1; 0 before any symbol
  uint16_t blocks[kMaxBlocks][kBlockCapacity];
  int32_t blockLengths[kMaxBlocks];
  // Reed-Solomon's product rows per feedback value of the large symbols' generator
  // (symbol/reed_solomon.cpp): scratch of one encode, so that states in different
  // threads never share it. Two words more, for the rows to start on 16 bytes.
  uint64_t rsFullRows[256 * 10 + 2];
  // The symbol's modules, four rows of one column to a byte, laid out as the font
  // grid: byte g * cols + x holds rows 4g to 4g + 3 of column x, the top one worth
  // 8, 1 for dark. Rows below the symbol read 0 (light).
  uint8_t moduleGroups[kModuleGroupCapacity];

  // Font output.
  char fontGrid[kFontGridCapacity];
  int32_t fontRows;
  int32_t fontCols;
};

}  // namespace dmfont
