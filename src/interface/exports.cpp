// SPDX-License-Identifier: MIT
// The four exported functions, over the one library-wide encoder state.
// Not re-entrant: the host must never let two calls overlap.
#include "dmfont.h"
#include "interface/api.h"

namespace {

// Zero at load, alive as long as the library.
dmfont::EncoderState libraryState;

}  // namespace

extern "C" {

DMFONT_API(int32_t) DMEncode(const char* message, int16_t encodation, int16_t size, int16_t tilde) {
  return dmfont::EncodeMessage(libraryState, message, encodation, size, tilde);
}

DMFONT_API(int32_t) DMGetRows(void) { return dmfont::GetRows(libraryState); }

DMFONT_API(int32_t) DMGetCols(void) { return dmfont::GetCols(libraryState); }

DMFONT_API(int16_t) DMGetCharAt(int16_t row, int16_t col) {
  return dmfont::GetCharAt(libraryState, row, col);
}

}  // extern "C"
