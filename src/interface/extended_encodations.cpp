// SPDX-License-Identifier: MIT
// X12, EDIFACT and the minimal encodation for the pipeline.
#include "interface/extended_encodations.h"

#include "encodation/edifact.h"
#include "encodation/minimal.h"
#include "encodation/x12.h"

namespace dmfont {

int32_t EncodeExtendedForSizes(EncoderState& state, const int32_t* capacities, int32_t count) {
  switch (state.requestedEncodation) {
    case Encodation::X12:
      return EncodeX12(state.message, state.messageLength, state.codewords, capacities, count,
                       &state.codewordCount);
    case Encodation::Edifact:
      return EncodeEdifact(state.message, state.messageLength, state.codewords, capacities, count,
                           &state.codewordCount);
    default:
      return EncodeMinimal(state, state.minimal, capacities, count);
  }
}

}  // namespace dmfont
