// SPDX-License-Identifier: MIT
// Fixed capacities of the encoder's storage. The symbol stage checks them against the size
// table (symbol/size_table.h), so a table change that outgrows them does not compile.
#pragma once

#include <cstdint>

namespace dmfont {

constexpr int32_t kMessageCapacity = 2000;  // 1999 bytes + terminator
constexpr int32_t kMaxMessageLength = kMessageCapacity - 1;
// The message buffer also holds the escaped form of a UTF-8 message behind its ECI header
// (at most two bytes per byte of the message, and the eight of the header).
constexpr int32_t kMessageBufferCapacity = 2 * kMessageCapacity + 8;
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
// The modules packed four rows to a byte as the font grid, and one row of groups
// more, which assembly may touch with empty bits below the last group.
constexpr int32_t kModuleGroupCapacity = kFontGridCapacity + kMaxSymbolSide;

}  // namespace dmfont
