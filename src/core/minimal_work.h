// SPDX-License-Identifier: MIT
// The storage of the minimal encodation (encodation/minimal.cpp): the cheapest path to every state
// of every position, kept whole so that the path behind the best ending can be read back for each
// capacity.
#pragma once

#include <cstdint>

#include "core/capacities.h"

namespace dmfont {

// The states of the shortest-path search at one message position: the scheme in force and,
// for C40, Text, X12 and EDIFACT, the number of values waiting for their group.
enum MinimalStateIndex : int32_t {
  kMinAscii = 0,
  kMinC40 = 1,           // + pending values 0..2
  kMinText = 4,          // + pending values 0..2
  kMinX12 = 7,           // + pending values 0..2
  kMinEdifact = 10,      // + pending values 0..3
  kMinBase256 = 14,      // a field whose length fits one codeword (at most 249 bytes)
  kMinBase256Long = 15,  // a field of 250 bytes or more (two length codewords)
  kMinStateCount = 16
};

// A message item: a data byte 0..255, or FNC1.
constexpr uint16_t kMinimalFnc1 = 256;

struct MinimalWork {
  // Cheapest codeword count that reaches each state with the items before the position.
  uint16_t cost[kMessageCapacity + 1][kMinStateCount];
  // How: the previous state (low four bits) and the items consumed on the way (0..2, above).
  uint8_t back[kMessageCapacity + 1][kMinStateCount];
  // Where the cheapest short Base256 field reaching the position started.
  int16_t base256Start[kMessageCapacity + 1];
  uint16_t items[kMessageCapacity];
  // The chosen path, (position << 4) | state, from the start.
  uint16_t path[3 * (kMessageCapacity + 1) + 8];
};

}  // namespace dmfont
