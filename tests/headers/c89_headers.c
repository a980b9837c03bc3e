/* SPDX-License-Identifier: MIT */
/* The public C headers as a C89 compiler with pedantic errors reads them: every declaration
 * used once, so that a header fault shows as an error here. */
#include "dmfont.h"
#include "dmfont_encoder.h"
#include "dmfont_gs1.h"

int main(void) {
  DMEncoderState *state = 0;
  DMEncoderOptions options;
  DMEncoderSizeInfo info;
  char message[64];
  int32_t width = DMEncode("123456", 0, 0, 0);
  width += DMGetRows() + DMGetCols() + DMGetCharAt(0, 0);
  DMEncoderDefaultOptions(&options);
  width += DMEncoderEncode(state, "A", 1, &options) + DMEncoderGetSizeInfo(1, &info);
  width += DMGS1ToMessage("(01)09501101530003", 0, message, (int32_t)sizeof message, 0, 0);
  return width > 0 ? 0 : 1;
}
