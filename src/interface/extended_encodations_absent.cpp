// SPDX-License-Identifier: MIT
// libdmfont's stand-in for X12, EDIFACT and the minimal encodation: its classic exports map
// every encodation above Base 256 to automatic, so the pipeline never asks for them there,
// and their code stays out of the library.
#include "interface/extended_encodations.h"

namespace dmfont {

int32_t EncodeExtendedForSizes(EncoderState&, const int32_t*, int32_t) { return -1; }

}  // namespace dmfont
