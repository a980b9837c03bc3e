// SPDX-License-Identifier: MIT
// Shared helpers for the unit tests: a zeroed encoder state on the heap, loading
// arbitrary message bytes, reading codewords back and reading expected grids
// from the test data directory.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "interface/encoder_state.h"
#include "symbol/size_table.h"

namespace dmfont_test {

using Bytes = std::vector<uint8_t>;
using Codewords = std::vector<int>;

// The state is large: keep it off the stack. Value-initialisation zeroes
// every field, as at library load.
inline std::unique_ptr<dmfont::EncoderState> MakeState() {
  return std::make_unique<dmfont::EncoderState>();
}

// Makes row `index` of the size table the state's symbol, as the pipeline does.
inline void UseSize(dmfont::EncoderState& state, int index) {
  state.symbol = dmfont::SymbolSizeTable[index];
  state.sizeNumber = index + 1;
}

inline Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Concatenates byte strings.
inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline Bytes Repeat(uint8_t b, size_t n) { return Bytes(n, b); }

// Puts `bytes` at the front of message (NUL behind them when there is room) and
// prepares an empty codeword buffer with readPos 0.
inline void LoadMessage(dmfont::EncoderState& state, const Bytes& bytes,
                        bool processTilde = false) {
  std::memset(state.message, 0, sizeof state.message);
  if (!bytes.empty()) std::memcpy(state.message, bytes.data(), bytes.size());
  state.messageLength = static_cast<int32_t>(bytes.size());
  state.processTilde = processTilde ? 1 : 0;
  state.readPos = 0;
  state.codewordCount = 0;
}

// codewords[from .. codewordCount - 1].
inline Codewords CodewordsOf(const dmfont::EncoderState& state, int from = 0) {
  Codewords out;
  for (int i = from; i < state.codewordCount; ++i) out.push_back(state.codewords[i]);
  return out;
}

// The padded data codewords at the front of the final stream (the interleave
// keeps them in their original order for every size).
inline Codewords DataCodewordsOf(const dmfont::EncoderState& state) {
  Codewords out;
  for (int i = 0; i < state.symbol.dataCodewords; ++i) out.push_back(state.codewords[i]);
  return out;
}

inline std::string MessageString(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Lines of a file in the test data directory, without blank lines and lines
// starting with '#'.
inline std::vector<std::string> ReadDataLines(const std::string& name) {
  std::ifstream in(std::string(DMFONT_TEST_DATA_DIR) + "/" + name);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    lines.push_back(line);
  }
  return lines;
}

// 253-state pad randomiser of ISO/IEC 16022, as a reference for pad sequences.
inline int ReferenceRandomise253(int value, int position) {
  int t = value + (149 * position) % 253 + 1;
  return t <= 254 ? t : t - 254;
}

// Data codewords followed by the pads that fill `capacity`.
inline Codewords Padded(Codewords data, int capacity) {
  const int n = static_cast<int>(data.size());
  for (int p = n; p < capacity; ++p)
    data.push_back(p == n ? 129 : ReferenceRandomise253(129, p + 1));
  return data;
}

// 255-state randomiser of ISO/IEC 16022, as a reference for Base256 fields.
inline int ReferenceRandomise255(int value, int position) {
  int t = value + (149 * position) % 255 + 1;
  return t <= 255 ? t : t - 256;
}

// Index of the size table row with the given symbol dimensions, -1 if none.
inline int SizeIndexOf(int rows, int cols) {
  for (int i = 0; i < dmfont::kSymbolSizeCount; ++i) {
    if (dmfont::SymbolSizeTable[i].rows == rows && dmfont::SymbolSizeTable[i].cols == cols)
      return i;
  }
  return -1;
}

}  // namespace dmfont_test
