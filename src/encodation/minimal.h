// SPDX-License-Identifier: MIT
// The minimal encodation: the shortest codeword stream over ASCII, C40, Text, X12, EDIFACT and
// Base256 for the smallest of a list of symbol capacities.
#pragma once

#include <cstdint>

#include "core/minimal_work.h"
#include "encodation/encodation_state.h"

namespace dmfont {

// Encodes the `itemCount` items of work.items (data bytes, kMinimalFnc1) behind the
// `headerLength` codewords already at the front of `codewords`, starting in ASCII. Takes the
// first of the `capacityCount` data capacities (in order of preference) that the shortest
// stream for it fits, counting the endings that only that capacity allows: the unlatch left
// out when the symbol is full, C40 and Text closed by a shift pad, the last one or two
// codewords in ASCII without an unlatch behind a full C40, Text, X12 or EDIFACT group, and a
// Base256 field running to the end of the symbol. Returns the index of that capacity and the
// stream's length in *codewordCount, or -1 when none holds the data. Linear in itemCount.
int32_t EncodeMinimalItems(MinimalWork& work, int32_t itemCount, int32_t headerLength,
                           uint16_t* codewords, const int32_t* capacities, int32_t capacityCount,
                           int32_t* codewordCount);

// The whole message of `state` (messageLength bytes) into state.codewords and
// state.codewordCount. With tilde escapes on, or function bytes seen, the message means what
// whole-message ASCII encodation makes of it: the codewords that must open the symbol
// (structured append, reader programming, the macros, ECI, FNC1 in the first or second
// position) stay as ASCII writes them, and the data and later FNC1 behind them are encoded
// minimally. Otherwise every byte is data. Returns as EncodeMinimalItems.
int32_t EncodeMinimal(EncodationState& state, MinimalWork& work, const int32_t* capacities,
                      int32_t capacityCount);

}  // namespace dmfont
