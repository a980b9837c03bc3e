// SPDX-License-Identifier: MIT
// The options of a re-entrant encode, checked and stored in the encoder state.
#pragma once

#include <cstdint>

#include "dmfont_encoder.h"
#include "interface/encoder_state.h"

namespace dmfont {

// Whether the pipeline encodes with this encodation (0..7).
bool PipelineEncodes(Encodation encodation);

// Checks `options` (their structSize bytes; nullptr: the defaults) into `out`. Returns DM_OK,
// or DM_ERROR_BAD_OPTION with the reason in `error`.
int32_t ReadEncoderOptions(const DMEncoderOptions* options, DMEncoderOptions& out, char* error,
                           int32_t errorSize);

// Stores the checked choices in the state: encodation, size row (-1 automatic), shape, tilde.
void ApplyEncoderOptions(const DMEncoderOptions& options, EncoderState& state);

}  // namespace dmfont
