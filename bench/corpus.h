// SPDX-License-Identifier: MIT
// The benchmark corpus: short and long messages of every kind the automatic
// encodation meets, each one NUL-free and at most 1999 bytes. Generated text
// comes from a fixed-seed Mersenne Twister (its raw output is specified by the
// C++ standard, so the corpus is the same on every platform).
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace dmfont::bench {

struct CorpusMessage {
  std::string name;
  std::string bytes;
};

inline std::string RandomFromAlphabet(const std::string& alphabet, size_t length, uint32_t seed) {
  std::mt19937 random(seed);
  std::string text;
  text.reserve(length);
  while (text.size() < length) text.push_back(alphabet[random() % alphabet.size()]);
  return text;
}

// Lower-case words of 2 to 9 letters separated by single spaces.
inline std::string LowerCaseText(size_t length, uint32_t seed) {
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < length) {
    if (!text.empty()) text.push_back(' ');
    for (uint32_t n = 2 + random() % 8; n > 0; --n) text.push_back(char('a' + random() % 26));
  }
  text.resize(length);
  if (text.back() == ' ') text.back() = 'e';
  return text;
}

inline std::string HighBytes(size_t length, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes;
  for (size_t i = 0; i < length; ++i) bytes.push_back(char(128 + random() % 128));
  return bytes;
}

// The hardest message found for the plain encodation look-ahead (a race per
// question, read byte by byte) that still fits a symbol: the automatic
// encodation stays in ASCII throughout, asks the look-ahead at 1117 positions
// and the races read about 1.12 million bytes in all, the longest 1994 bytes.
//
// Digits, spaces and full stops cost the same in C40 and in Text, so those two
// counts stay equal and neither the C40 nor the Text rule can fire; the Base256
// count only gains on ASCII (by the digits), so Base256 never wins either. A
// race can then only end with the ASCII rule, which needs C40 to reach
// ASCII + 1, or at the end of the message. With ASCII in force C40 starts
// exactly 1 ahead; "1 1 1 12 " lowers C40 - ASCII by 0.56 per nine bytes and
// so does every window of five or more bytes of it, so no race fires inside the
// pattern, and every byte but the digit pairs asks the look-ahead. The digit
// pairs that follow raise C40 - ASCII by 0.32 each, so each race fires ASCII
// in the tail, and they bring the ASCII codewords down to 1558, exactly what
// 144 x 144 holds (1999 single-byte codewords would not fit).
inline std::string LookAheadWorstCase() {
  const std::string pattern = "1 1 1 12 ";
  std::string text;
  while (text.size() < 1435) text += pattern;
  text.resize(1435);  // ends with a space
  text.append(1999 - text.size(), '2');
  return text;
}

// The hardest message found for dmfont's own look-ahead, which keeps what
// earlier races found: digits, spaces and exclamation marks in runs of one to
// six. Its races are short and their answers change often, so little carries
// over from one question to the next; 1999 bytes that still fit 144 x 144.
inline std::string LookAheadRuns() {
  const std::string alphabet = "01 !";
  std::mt19937 random(38);
  std::string text;
  while (text.size() < 1999) {
    const char c = alphabet[random() % alphabet.size()];
    for (uint32_t n = 1 + random() % 6; n > 0 && text.size() < 1999; --n) text.push_back(c);
  }
  return text;
}

inline std::vector<CorpusMessage> Corpus() {
  std::vector<CorpusMessage> corpus;
  corpus.push_back({"digits6", "123456"});
  corpus.push_back({"gs1", "0106141410001236172001011010A1B2C3"});
  corpus.push_back({"url", "https://example.com/track?id=ABC123456789&lang=en"});
  corpus.push_back({"text100",
                    "The quick brown fox jumps over the lazy dog; Pack my box with FIVE dozen "
                    "liquor jugs! Isn't it odd?!"});
  corpus.push_back(
      {"caps500", RandomFromAlphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ", 500, 500)});
  corpus.push_back({"lower1000", LowerCaseText(1000, 1000)});
  corpus.push_back({"bytes1500", HighBytes(1500, 1500)});
  corpus.push_back({"digits1999", RandomFromAlphabet("0123456789", 1999, 1999)});
  corpus.push_back({"lookahead1999", LookAheadWorstCase()});
  corpus.push_back({"lookaheadruns", LookAheadRuns()});
  return corpus;
}

}  // namespace dmfont::bench
