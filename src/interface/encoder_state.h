// The one record an encode works on. Invariants of the whole encoder:
//   - no heap allocation, no recursion, no I/O: every buffer lives here, with a
//     fixed capacity sized for the largest symbol (144 x 144) and the longest
//     message (1999 bytes);
//   - output depends only on the four DMEncode arguments.
#pragma once

#include <cstdint>

namespace dmfont {

enum class Encodation : int32_t { Auto = 0, Ascii = 1, C40 = 2, Text = 3, Base256 = 4 };

// One row of the ECC200 symbol attribute table (ISO/IEC 16022).
struct SymbolSpec {
  int32_t rows;            // symbol height in modules
  int32_t cols;            // symbol width in modules
  int32_t regionDataRows;  // data rows of one region, border excluded
  int32_t regionDataCols;  // data columns of one region, border excluded
  int32_t regionCount;     // 1, 2 (side by side), 4, 16 or 36
  int32_t mapRows;         // mapping matrix rows
  int32_t mapCols;         // mapping matrix columns
  int32_t dataCodewords;   // data capacity
  int32_t eccCodewords;    // total error-correction codewords
  int32_t dataPerBlock;    // data codewords per block (larger one for 144 x 144)
  int32_t eccPerBlock;     // error-correction codewords per block
  int32_t blockCount;      // interleaved Reed-Solomon blocks
};

constexpr int32_t kMessageCapacity = 2000;  // 1999 bytes + terminator
constexpr int32_t kMaxMessageLength = kMessageCapacity - 1;
// Data encodation never needs more than 3 codewords per message byte (a
// one-byte Base256 field) plus a few for latches and endings, so no encodation
// has to stop early; the final stream is at most 2178 codewords.
constexpr int32_t kCodewordCapacity = 3 * kMessageCapacity + 64;
constexpr int32_t kMaxBlocks = 10;
constexpr int32_t kBlockCapacity = 300;
constexpr int32_t kMaxMapSide = 132;
constexpr int32_t kMaxSymbolSide = 144;
constexpr int32_t kMaxFontRows = kMaxSymbolSide / 4;
constexpr int32_t kFontGridCapacity = kMaxFontRows * kMaxSymbolSide;

// Prefix sums of the look-ahead's costs (in hundredths, exact integers) and
// their extremes over blocks of positions, so that a long race can skip stretches
// where no rule can fire. Built on demand during one automatic encodation.
constexpr int32_t kLookAheadLevels = 5;  // blocks of 4, 16, 64, 256 and 1024 positions
constexpr int32_t kLookAheadBlocks = kMessageCapacity / 4 + 1;
constexpr int32_t kLookAheadForms = 6;  // pairwise differences of the four counts
constexpr int32_t kLookAheadLanes = 8;  // the forms padded to two vectors of four
// Per position: the ASCII, C40, Text and Base256 costs before it; the letters
// before it (C40 and Text costs differ only there); the bytes costing 1.33 in C40
// and in Text; the bytes costing 2.66 (in both).
constexpr int32_t kLookAheadSums = 8;
constexpr int32_t kLookAheadRun = 64;  // positions per run of kept suffix extremes
struct LookAheadIndex {
  int32_t active;  // set while an automatic encodation runs over this message
  int32_t built;   // the sums below describe the current message
  int32_t sums[kMessageCapacity + 1][kLookAheadSums];  // of the bytes before position x
  // The forms of the cost sums before x. They are integers below 2^24 in
  // magnitude, held in floats (exactly) for packed min and max.
  float forms[kMessageCapacity + 1][kLookAheadLanes];
  float extremes[kLookAheadLevels][kLookAheadBlocks][2 * kLookAheadLanes];  // max, then min
  // Where the last indexed race ended (-1 before the first). A later race that
  // tests every position up to there sees no rule there that the extremes of
  // those positions do not allow: when they allow none, it goes on behind; when
  // they allow only the rule that holds for it at windowEnd, that rule is its
  // answer. The extremes come from a run of positions, kept as the suffix
  // extremes of each of its positions, and the body of whole blocks behind it.
  int32_t windowEnd;
  int32_t headRun;  // the run whose suffix extremes are kept
  float headExtremes[kLookAheadRun][2 * kLookAheadLanes];
  int32_t bodyStart;  // the body [bodyStart, bodyEnd] (bodyEnd -1 when there is none)
  int32_t bodyEnd;
  float bodyExtremes[2 * kLookAheadLanes];
  // A box of forms: a race with the encodation boxCurrent in force from a start
  // at boxFrom or later, whose forms there lie inside, answers boxAnswer.
  int32_t boxValid;
  int32_t boxCurrent;
  int32_t boxFrom;
  int32_t boxAnswer;
  float boxLow[kLookAheadLanes];
  float boxHigh[kLookAheadLanes];
  // The last answer of the indexed race, for the same question asked again.
  int32_t lastPos;
  int32_t lastCurrent;
  int32_t lastAnswer;
};

struct EncoderState {
  // Inputs of the last DMEncode.
  uint8_t message[kMessageCapacity];
  int32_t messageLength;
  Encodation requestedEncodation;
  int32_t requestedSize;  // -1 automatic, else row of SymbolSizeTable
  int32_t processTilde;

  // Data encodation.
  int32_t readPos;
  uint16_t codewords[kCodewordCapacity];
  int32_t codewordCount;
  int32_t tildeFunctionsSeen;
  Encodation currentEncodation;
  int32_t c40Leftover;
  uint8_t base256Field[kMessageCapacity];  // bytes of the field being collected
  LookAheadIndex lookAhead;

  // Symbol construction.
  SymbolSpec symbol;
  uint16_t blocks[kMaxBlocks][kBlockCapacity];
  int32_t blockLengths[kMaxBlocks];
  int16_t mappingMatrix[kMaxMapSide * kMaxMapSide];
  int16_t moduleMatrix[kMaxSymbolSide][kMaxSymbolSide];  // [column][row]

  // Font output.
  char fontGrid[kFontGridCapacity];
  int32_t fontRows;
  int32_t fontCols;
};

}  // namespace dmfont
