// SPDX-License-Identifier: MIT
// A reference model of the encodation look-ahead, written from its rules: four
// double-precision cost sums formed in byte order, the race rules from the
// fifth byte on and the end-of-message rules. Used to check LookAhead and the
// automatic encodation on generated messages.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "interface/encoder_state.h"

namespace dmfont_test {

inline bool ReferenceOneC40Value(int b) {
  return b == 32 || (b >= 48 && b <= 57) || (b >= 65 && b <= 90);
}

inline dmfont::Encodation ReferenceLookAhead(const std::vector<uint8_t>& message,
                                             dmfont::Encodation current, int pos) {
  using dmfont::Encodation;
  double ascii = 1.0, c40 = 2.0, text = 2.0, base256 = 2.25;
  switch (current) {
    case Encodation::C40:
      c40 = 0.0;
      break;
    case Encodation::Text:
      text = 0.0;
      break;
    case Encodation::Base256:
      base256 = 0.0;
      break;
    default:
      ascii = 0.0;
      c40 = 1.0;
      text = 1.0;
      base256 = 1.25;
      break;
  }
  const int length = static_cast<int>(message.size());
  for (int i = pos, k = 0; i < length; ++i, ++k) {
    const int b = message[i];
    ascii += (b >= 48 && b <= 57) ? 0.5 : (b > 127 ? 2.0 : 1.0);
    c40 += ReferenceOneC40Value(b) ? 0.66 : (b > 127 ? 2.66 : 1.33);
    int swapped = b;
    if (b >= 65 && b <= 90) swapped = b + 32;
    if (b >= 97 && b <= 122) swapped = b - 32;
    text += ReferenceOneC40Value(swapped) ? 0.66 : (swapped > 127 ? 2.66 : 1.33);
    base256 += 1.0;
    if (k < 4) continue;
    if (c40 >= ascii + 1 && text >= ascii + 1 && base256 >= ascii + 1) return Encodation::Ascii;
    if (ascii >= base256 + 1 || (text > base256 + 1 && c40 > base256 + 1)) {
      return Encodation::Base256;
    }
    if (ascii > text + 1 && c40 > text + 1 && base256 > text + 1) return Encodation::Text;
    if (ascii > c40 + 1 && text > c40 + 1 && base256 > c40 + 1) return Encodation::C40;
  }
  if (c40 >= ascii && text >= ascii && base256 >= ascii) return Encodation::Ascii;
  if (ascii > text && c40 > text && base256 > text) return Encodation::Text;
  if (ascii > base256 && text > base256 && c40 > base256) return Encodation::Base256;
  return Encodation::C40;
}

// Messages over mixed alphabets that make the race switch often and run long:
// digits, capitals, small letters, space, punctuation, control characters and
// bytes above 127 with three and with four C40 values. No byte 0.
inline std::vector<uint8_t> GeneratedMessage(std::mt19937& rng, int length, int maxRun = 12) {
  static const std::vector<std::vector<uint8_t>> classes = {
      {'0', '1', '5', '9'}, {'A', 'M', 'Z'}, {'a', 'm', 'z'}, {' '},
      {'!', '.', '~', '['}, {1, 9, 31},      {160, 193, 218}, {128, 200, 233, 255},
  };
  std::vector<uint8_t> message;
  // Runs of one class, of random lengths, so that every encodation gets its turn.
  while (static_cast<int>(message.size()) < length) {
    const auto& cls = classes[rng() % classes.size()];
    const int run = 1 + static_cast<int>(rng() % static_cast<unsigned>(maxRun));
    for (int k = 0; k < run && static_cast<int>(message.size()) < length; ++k) {
      message.push_back(cls[rng() % cls.size()]);
    }
  }
  return message;
}

}  // namespace dmfont_test
