// SPDX-License-Identifier: MIT
// The four exported functions, over the one library-wide encoder state. DMEncode holds the
// library lock, so encodes from several threads take turns, and publishes each grid it
// builds; the getters read the published grid without the lock (interface/published_grid.h),
// the one of the last DMEncode that built a symbol, from whichever thread.
#include "dmfont.h"
#include "interface/api.h"
#include "interface/library_lock.h"
#include "interface/published_grid.h"

namespace {

// Zero at load, alive as long as the library; the state is touched under the lock only.
dmfont::EncoderState libraryState;
dmfont::LibraryLock libraryLock;
dmfont::PublishedGrid publishedGrid;

}  // namespace

extern "C" {

DMFONT_API(int32_t) DMEncode(const char* message, int16_t encodation, int16_t size, int16_t tilde) {
  dmfont::LibraryLockGuard guard(libraryLock);
  const int32_t width = dmfont::EncodeMessage(libraryState, message, encodation, size, tilde);
  if (width != 0) publishedGrid.Publish(libraryState);
  return width;
}

DMFONT_API(int32_t) DMGetRows(void) { return publishedGrid.Rows() & 4095; }

DMFONT_API(int32_t) DMGetCols(void) { return publishedGrid.Cols() & 4095; }

DMFONT_API(int16_t) DMGetCharAt(int16_t row, int16_t col) { return publishedGrid.CharAt(row, col); }

}  // extern "C"
