// SPDX-License-Identifier: MIT
// The encodation look-ahead: a cost race over the bytes ahead of a position.
#pragma once

#include <cstdint>

#include "core/constant_table.h"
#include "encodation/encodation_state.h"

namespace dmfont {

// Names the encodation (Ascii, C40, Text or Base256) best suited to the message
// bytes from `pos` on, given the encodation `current` in force: the race as
// ISO/IEC 16022 states it (lookahead.cpp).
Encodation LookAhead(const EncodationState& state, Encodation current, int32_t pos);

// The same answer as LookAhead for every position, in far fewer steps when it
// is asked many times about one message. Between BeginIndexedLookAhead and
// EndIndexedLookAhead (the span of one automatic encodation, during which the
// message does not change) it keeps an index of the message and what earlier
// questions found; outside that span it is LookAhead. docs/lookahead.md gives
// the argument that the answers are the same.
Encodation LookAheadIndexed(EncodationState& state, Encodation current, int32_t pos);

void BeginIndexedLookAhead(EncodationState& state);
void EndIndexedLookAhead(EncodationState& state);

#if DMFONT_TABLES_AT_FIRST_USE
// Fills the look-ahead's tables (core/constant_table.h), the costs first.
void BuildLookAheadTables();
#endif

}  // namespace dmfont
