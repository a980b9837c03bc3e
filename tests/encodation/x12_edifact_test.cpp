// SPDX-License-Identifier: MIT
// X12 and EDIFACT encodation (ISO/IEC 16022): the codewords of small messages, worked out by
// hand from the value tables and the packing rules, for the capacities that decide how the
// data end.
//
// X12 packs three values into 1600 C1 + 40 C2 + C3 + 1 (A B C = 14 15 16 gives 23017 = 89,
// 233). EDIFACT writes six bits per value (A B C D = 1 2 3 4 gives 00000100 00100000 11000100
// = 4, 32, 196) and ends with the unlatch value 31 and zero bits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encodation/edifact.h"
#include "encodation/x12.h"

namespace {

using Codewords = std::vector<int>;

struct Case {
  const char* message;
  std::vector<int32_t> capacities;
  int32_t chosen;  // index into capacities, -1 for none
  Codewords expected;
};

using Encoder = int32_t (*)(const uint8_t*, int32_t, uint16_t*, const int32_t*, int32_t, int32_t*);

void Check(Encoder encode, const Case& c) {
  const std::string message = c.message;
  uint16_t codewords[64] = {};
  int32_t count = -1;
  const int32_t chosen =
      encode(reinterpret_cast<const uint8_t*>(message.data()), static_cast<int32_t>(message.size()),
             codewords, c.capacities.data(), static_cast<int32_t>(c.capacities.size()), &count);
  EXPECT_EQ(chosen, c.chosen) << message;
  if (chosen < 0) return;
  EXPECT_EQ(Codewords(codewords, codewords + count), c.expected) << message;
}

TEST(EncodeX12, CodewordsOfSmallMessages) {
  const Case cases[] = {
      // A full triple that fills the symbol needs no unlatch; with room behind it, 254.
      {"ABC", {3}, 0, {238, 89, 233}},
      {"ABC", {5}, 0, {238, 89, 233, 254}},
      // One byte behind the last triple: 254 and the byte in ASCII, or the byte alone in the
      // symbol's last codeword.
      {"ABCD", {5}, 0, {238, 89, 233, 254, 69}},
      {"ABCD", {4}, 0, {238, 89, 233, 69}},
      // Two bytes behind it: always behind the unlatch (they would read as a triple).
      {"ABCDE", {5, 8}, 1, {238, 89, 233, 254, 69, 70}},
      {"ABCDE", {5}, -1, {}},
      // Two digits behind it are one ASCII codeword.
      {"ABC12", {4}, 0, {238, 89, 233, 142}},
      // D 1 2 = 17 5 6: 27407 = 107, 15; the symbol is full, so no unlatch.
      {"ABCD12", {5}, 0, {238, 89, 233, 107, 15}},
      // CR * > = 0 1 2: 43 = 0, 43; the space goes in ASCII.
      {"\r*> ", {3, 5}, 1, {238, 0, 43, 254, 33}},
      {"\r*> ", {4}, 0, {238, 0, 43, 33}},
      // A byte outside the set: ASCII, then X12 again for the three bytes D E F (27940 =
      // 109, 36), whose unlatch the full symbol leaves out.
      {"ABCaDEF", {8}, 0, {238, 89, 233, 254, 98, 238, 109, 36}},
      // The bytes of an incomplete triple go to ASCII with the byte that ends the segment.
      {"ABCDEa", {12}, 0, {238, 89, 233, 254, 69, 70, 98}},
      // Fewer than three X12 bytes open no segment.
      {"AB", {3}, 0, {66, 67}},
      {"", {3}, 0, {}},
      {"ABCDEF", {8}, 0, {238, 89, 233, 109, 36, 254}},
      // An unlatch that would be the symbol's last codeword is left to the pad.
      {"ABCDEFGHI", {8}, 0, {238, 89, 233, 109, 36, 128, 95}},
  };
  for (const Case& c : cases) Check(dmfont::EncodeX12, c);
}

TEST(EncodeEdifact, CodewordsOfSmallMessages) {
  const Case cases[] = {
      // Four values fill three codewords; the unlatch alone is 011111 and two zero bits.
      {"ABCD", {8}, 0, {240, 4, 32, 196, 124}},
      // With one or two codewords left behind the group a reader is in ASCII already.
      {"ABCD", {5}, 0, {240, 4, 32, 196}},
      {"ABCD", {6}, 0, {240, 4, 32, 196}},
      {"ABCD", {4}, 0, {240, 4, 32, 196}},
      // One value and the unlatch: 000101 011111 and four zero bits.
      {"ABCDE", {8}, 0, {240, 4, 32, 196, 21, 240}},
      {"ABCDE", {5}, 0, {240, 4, 32, 196, 70}},
      {"ABCDE", {6}, 0, {240, 4, 32, 196, 70}},
      // Two values and the unlatch in three codewords: 000101 000110 011111 and six zero bits.
      {"ABCDEF", {8}, 0, {240, 4, 32, 196, 20, 103, 192}},
      {"ABCDEF", {6}, 0, {240, 4, 32, 196, 70, 71}},
      {"ABCDEF", {5, 6}, 1, {240, 4, 32, 196, 70, 71}},
      // Three values and the unlatch fill three codewords exactly.
      {"ABCDEFG", {8}, 0, {240, 4, 32, 196, 20, 97, 223}},
      {"ABCDEFG", {6, 7}, 1, {240, 4, 32, 196, 20, 97, 223}},
      // Two digits behind the group are one ASCII codeword.
      {"ABCD12", {5}, 0, {240, 4, 32, 196, 142}},
      // A byte outside the set closes the segment; with two codewords left for the rest,
      // the rest goes in ASCII without the unlatch.
      {"ABCDab", {8}, 0, {240, 4, 32, 196, 124, 98, 99}},
      {"ABCDab", {6}, 0, {240, 4, 32, 196, 98, 99}},
      // Fewer than four EDIFACT bytes open no segment.
      {"abc", {3}, 0, {98, 99, 100}},
      {"ABC", {3}, 0, {66, 67, 68}},
      {"ABCDEFGH", {5}, -1, {}},
  };
  for (const Case& c : cases) Check(dmfont::EncodeEdifact, c);
}

}  // namespace
