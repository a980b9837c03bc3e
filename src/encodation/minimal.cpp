// SPDX-License-Identifier: MIT
// The minimal encodation: a shortest path over (position, scheme, values waiting for their
// group) states. Each item moves every state forward at the exact codeword cost of ISO/IEC
// 16022 (C40, Text and X12 count values and write two codewords per triple, EDIFACT three per
// four values, Base256 one per byte behind its latch and length); latches and unlatches move
// between states at one position. The cheapest path to every state of every position is kept,
// so each way of ending the symbol is judged against each candidate capacity at the end.
//
// Invariants: no heap, no recursion; all storage is MinimalWork. A Base256 state keeps the
// latest start among its cheapest paths: a field that started earlier at the same cost can
// always take the second length codeword later, and a dearer one never beats it.
#include "encodation/minimal.h"

#include <cstring>
#include <initializer_list>

#include "encodation/ascii.h"
#include "encodation/ascii_data.h"
#include "encodation/base256.h"
#include "encodation/c40_text.h"
#include "encodation/edifact.h"
#include "encodation/x12.h"

namespace dmfont {
namespace {

constexpr uint16_t kInfinite = 0xFFFF;
constexpr uint16_t kLatchC40 = 230, kLatchBase256 = 231, kLatchX12 = 238, kLatchText = 239,
                   kLatchEdifact = 240, kUnlatch = 254, kFnc1 = 232;
constexpr int32_t kMaxShortField = 249;

// What one item costs in each scheme; 0 where the scheme cannot carry it.
struct ItemClass {
  uint8_t ascii;    // codewords
  uint8_t c40;      // C40 values
  uint8_t text;     // Text values
  uint8_t x12;      // 1 in the X12 set
  uint8_t edifact;  // 1 in the EDIFACT set
  uint8_t digit;
  uint8_t byte;  // 1 for a data byte (Base256 carries it), 0 for FNC1
};

constexpr int32_t BasicValues(int32_t low, bool text) {
  if (low == ' ' || (low >= '0' && low <= '9')) return 1;
  if (text ? (low >= 'a' && low <= 'z') : (low >= 'A' && low <= 'Z')) return 1;
  return 2;
}

struct ItemClassTable {
  ItemClass of[257];
};

constexpr ItemClassTable MakeItemClasses() {
  ItemClassTable table{};
  for (int32_t v = 0; v < 256; ++v) {
    const int32_t low = v & 127;
    const int32_t upper = v > 127 ? 2 : 0;  // Upper Shift: Shift 2 and value 30
    table.of[v] = ItemClass{static_cast<uint8_t>(v > 127 ? 2 : 1),
                            static_cast<uint8_t>(upper + BasicValues(low, false)),
                            static_cast<uint8_t>(upper + BasicValues(low, true)),
                            static_cast<uint8_t>(X12Value(static_cast<uint32_t>(v)) >= 0),
                            static_cast<uint8_t>(EdifactValue(static_cast<uint32_t>(v)) >= 0),
                            static_cast<uint8_t>(v >= '0' && v <= '9'),
                            1};
  }
  // FNC1: ASCII 232; in C40 and Text Shift 2 and value 27.
  table.of[kMinimalFnc1] = ItemClass{1, 2, 2, 0, 0, 0, 0};
  return table;
}

constexpr ItemClassTable kItemClasses = MakeItemClasses();

constexpr bool IsC40Family(int32_t s) { return s >= kMinC40 && s < kMinEdifact; }
constexpr int32_t FamilyBase(int32_t s) {
  return s >= kMinBase256   ? kMinBase256
         : s >= kMinEdifact ? kMinEdifact
         : s >= kMinX12     ? kMinX12
         : s >= kMinText    ? kMinText
         : s >= kMinC40     ? kMinC40
                            : kMinAscii;
}

// ASCII codewords of items[begin, end), digits paired from the left.
int32_t AsciiItemsCost(const uint16_t* items, int32_t begin, int32_t end) {
  int32_t cost = 0;
  for (int32_t i = begin; i < end; ++cost) {
    if (i + 1 < end && kItemClasses.of[items[i]].digit && kItemClasses.of[items[i + 1]].digit) {
      i += 2;
    } else {
      cost += kItemClasses.of[items[i]].ascii - 1;
      i += 1;
    }
  }
  return cost;
}

// One way to end the symbol: the path to `state` at position itemCount - tail, then the tail
// items in ASCII without an unlatch. It fits a body capacity c when need <= c, or, for an
// exact ending, when need == c.
struct EndOption {
  int32_t need;
  int32_t state;
  int32_t tail;
  bool exact;
  bool toEnd;  // a Base256 field whose length is 0: it runs to the end of the symbol
};

class Emitter {
 public:
  Emitter(const uint16_t* items, uint16_t* codewords, int32_t at, int32_t capacity)
      : items_(items), out_(codewords), at_(at), capacity_(capacity) {}

  int32_t at() const { return at_; }

  void Latch(int32_t s) {
    switch (FamilyBase(s)) {
      case kMinC40:
        Put(kLatchC40);
        break;
      case kMinText:
        Put(kLatchText);
        break;
      case kMinX12:
        Put(kLatchX12);
        break;
      case kMinEdifact:
        Put(kLatchEdifact);
        edifact_ = EdifactPacker{out_, at_, 0, 0};
        break;
      default:
        Put(kLatchBase256);
        fieldHeader_ = at_;
        Put(0);  // the length, written when the field ends
        break;
    }
  }

  // Leaves scheme `s` for ASCII; `last` when no item follows.
  void Exit(int32_t s, bool last) {
    const int32_t base = FamilyBase(s);
    if (IsC40Family(s)) {
      if (pendingCount_ == 2) PutTriple(pending_[0], pending_[1], 0);  // Shift 1 as filler
      pendingCount_ = 0;
      // A reader takes a last single codeword behind a triple in ASCII: the pad serves there.
      if (!(last && capacity_ - at_ <= 1)) Put(kUnlatch);
    } else if (base == kMinEdifact) {
      // With at most two codewords left at a group start a reader is in ASCII already.
      if (!(edifact_.bitCount == 0 && capacity_ - edifact_.count <= 2)) edifact_.Unlatch();
      at_ = edifact_.count;
    } else if (base == kMinBase256) {
      EndField(false);
    }
  }

  void Consume(int32_t s, int32_t position, int32_t step) {
    const uint16_t item = items_[position];
    switch (FamilyBase(s)) {
      case kMinAscii:
        if (step == 2) {
          Put(130 + (item - '0') * 10 + (items_[position + 1] - '0'));
        } else {
          PutAsciiItem(item);
        }
        break;
      case kMinC40:
      case kMinText: {
        if (item == kMinimalFnc1) {
          AddValue(1);
          AddValue(27);
          break;
        }
        const int32_t b = FamilyBase(s) == kMinText ? TextMapping(item) : item;
        for (int32_t k = 0; k < 4 && C40ValueTable[b][k] >= 0; ++k) AddValue(C40ValueTable[b][k]);
        break;
      }
      case kMinX12:
        AddValue(X12Value(item));
        break;
      case kMinEdifact:
        edifact_.Add(EdifactValue(item));
        at_ = edifact_.count;
        break;
      default:
        Put(item);
        break;
    }
  }

  // Ends the stream in state `s` (no tail).
  void Finish(int32_t s, bool toEnd) {
    if (s == kMinAscii) return;
    if (FamilyBase(s) == kMinBase256) {
      EndField(toEnd);
    } else {
      Exit(s, true);
    }
  }

  void AsciiTail(int32_t begin, int32_t end) {
    for (int32_t i = begin; i < end;) {
      if (i + 1 < end && kItemClasses.of[items_[i]].digit && kItemClasses.of[items_[i + 1]].digit) {
        Consume(kMinAscii, i, 2);
        i += 2;
      } else {
        PutAsciiItem(items_[i]);
        i += 1;
      }
    }
  }

 private:
  void Put(int32_t codeword) { out_[at_++] = static_cast<uint16_t>(codeword); }

  void PutAsciiItem(uint16_t item) {
    if (item == kMinimalFnc1) {
      Put(kFnc1);
    } else if (item > 127) {
      Put(235);
      Put(item - 127);
    } else {
      Put(item + 1);
    }
  }

  void AddValue(int32_t value) {
    if (pendingCount_ < 2) {
      pending_[pendingCount_++] = value;
      return;
    }
    PutTriple(pending_[0], pending_[1], value);
    pendingCount_ = 0;
  }

  void PutTriple(int32_t c1, int32_t c2, int32_t c3) {
    at_ = PutValueTriple(out_, at_, c1, c2, c3);
  }

  void EndField(bool toEnd) {
    const int32_t length = at_ - fieldHeader_ - 1;
    if (toEnd) {
      out_[fieldHeader_] = 0;
    } else if (length <= kMaxShortField) {
      out_[fieldHeader_] = static_cast<uint16_t>(length);
    } else {
      std::memmove(out_ + fieldHeader_ + 2, out_ + fieldHeader_ + 1,
                   static_cast<size_t>(length) * sizeof(uint16_t));
      out_[fieldHeader_] = static_cast<uint16_t>(length / 250 + 249);
      out_[fieldHeader_ + 1] = static_cast<uint16_t>(length % 250);
      ++at_;
    }
    for (int32_t k = fieldHeader_; k < at_; ++k) {
      out_[k] = static_cast<uint16_t>(Randomise255(out_[k], k + 1));
    }
  }

  const uint16_t* items_;
  uint16_t* out_;
  int32_t at_;
  int32_t capacity_;
  int32_t pending_[2] = {0, 0};
  int32_t pendingCount_ = 0;
  EdifactPacker edifact_{nullptr, 0, 0, 0};
  int32_t fieldHeader_ = 0;
};

// The cheapest paths to every state of positions 0..n. Branch-free: a state not reached
// holds kInfinite, and a move that an item does not allow gets kBarred added, so neither
// can ever be the cheaper one (sums are formed in 32 bits).
void Search(MinimalWork& work, int32_t n) {
  constexpr uint32_t kBarred = 0x10000;
  constexpr int32_t kRing = kMinimalCostRing - 1;  // the mask of a row
  // Rows i..i+2 in use while position i is searched; the endings read n-4..n.
  static_assert(kMinimalCostRing >= 8 && (kMinimalCostRing & kRing) == 0);
  std::memset(work.cost, 0xFF, sizeof work.cost);
  work.cost[0][kMinAscii] = 0;
  work.back[0][kMinAscii] = 0xFF;
  const uint16_t* items = work.items;
  // Keeps the cheaper of the state's cost and `value`, and how it was reached.
  const auto relax = [](uint16_t* cost, uint8_t* back, int32_t s, uint32_t value, uint32_t how) {
    const bool better = value < cost[s];
    cost[s] = static_cast<uint16_t>(better ? value : cost[s]);
    back[s] = static_cast<uint8_t>(better ? how : back[s]);
    return better;
  };
  for (int32_t i = 0; i <= n; ++i) {
    uint16_t* c = work.cost[i & kRing];
    uint8_t* b = work.back[i];
    // Back to ASCII: the unlatch of C40, Text and X12 (with the Shift 1 filler behind two
    // values of C40 and Text), EDIFACT's unlatch value with the values in front of it, and
    // the end of a Base256 field (its length ends it).
    relax(c, b, kMinAscii, c[kMinC40] + 1u, kMinC40);
    relax(c, b, kMinAscii, c[kMinText] + 1u, kMinText);
    relax(c, b, kMinAscii, c[kMinX12] + 1u, kMinX12);
    relax(c, b, kMinAscii, c[kMinC40 + 2] + 3u, kMinC40 + 2);
    relax(c, b, kMinAscii, c[kMinText + 2] + 3u, kMinText + 2);
    relax(c, b, kMinAscii, c[kMinEdifact] + 1u, kMinEdifact);
    relax(c, b, kMinAscii, c[kMinEdifact + 1] + 2u, kMinEdifact + 1);
    relax(c, b, kMinAscii, c[kMinEdifact + 2] + 3u, kMinEdifact + 2);
    relax(c, b, kMinAscii, c[kMinEdifact + 3] + 3u, kMinEdifact + 3);
    relax(c, b, kMinAscii, c[kMinBase256], kMinBase256);
    relax(c, b, kMinAscii, c[kMinBase256Long], kMinBase256Long);
    const uint32_t ascii = c[kMinAscii];
    relax(c, b, kMinC40, ascii + 1, kMinAscii);
    relax(c, b, kMinText, ascii + 1, kMinAscii);
    relax(c, b, kMinX12, ascii + 1, kMinAscii);
    relax(c, b, kMinEdifact, ascii + 1, kMinAscii);
    // Latch and one length codeword; on a tie the later start leaves more room.
    const bool field = ascii + 2 <= c[kMinBase256];
    c[kMinBase256] = static_cast<uint16_t>(field ? ascii + 2 : c[kMinBase256]);
    b[kMinBase256] = static_cast<uint8_t>(field ? 0 : b[kMinBase256]);  // from ASCII
    work.base256Start[i & kRing] = static_cast<int16_t>(field ? i : work.base256Start[i & kRing]);
    if (i == n) break;

    const uint16_t item = items[i];
    const ItemClass& k = kItemClasses.of[item];
    uint16_t* next = work.cost[(i + 1) & kRing];
    std::memset(work.cost[(i + 2) & kRing], 0xFF, sizeof work.cost[0]);
    uint8_t* nextBack = work.back[i + 1];
    constexpr uint32_t kStep = 1u << 4;
    relax(next, nextBack, kMinAscii, ascii + k.ascii, kMinAscii | kStep);
    if (i + 1 < n) {
      const bool pair = k.digit && kItemClasses.of[items[i + 1]].digit;
      relax(work.cost[(i + 2) & kRing], work.back[i + 2], kMinAscii,
            ascii + 1u + (pair ? 0u : kBarred), kMinAscii | (2u << 4));
    }
    for (int32_t p = 0; p < 3; ++p) {
      const int32_t t = p + k.c40;
      relax(next, nextBack, kMinC40 + t % 3, c[kMinC40 + p] + 2u * static_cast<uint32_t>(t / 3),
            static_cast<uint32_t>(kMinC40 + p) | kStep);
      const int32_t u = p + k.text;
      relax(next, nextBack, kMinText + u % 3, c[kMinText + p] + 2u * static_cast<uint32_t>(u / 3),
            static_cast<uint32_t>(kMinText + p) | kStep);
    }
    const uint32_t x12Bar = k.x12 ? 0u : kBarred;
    relax(next, nextBack, kMinX12 + 1, c[kMinX12] + x12Bar, kMinX12 | kStep);
    relax(next, nextBack, kMinX12 + 2, c[kMinX12 + 1] + x12Bar, (kMinX12 + 1) | kStep);
    relax(next, nextBack, kMinX12, c[kMinX12 + 2] + 2u + x12Bar, (kMinX12 + 2) | kStep);
    const uint32_t edifactBar = k.edifact ? 0u : kBarred;
    relax(next, nextBack, kMinEdifact + 1, c[kMinEdifact] + edifactBar, kMinEdifact | kStep);
    relax(next, nextBack, kMinEdifact + 2, c[kMinEdifact + 1] + edifactBar,
          (kMinEdifact + 1) | kStep);
    relax(next, nextBack, kMinEdifact + 3, c[kMinEdifact + 2] + edifactBar,
          (kMinEdifact + 2) | kStep);
    relax(next, nextBack, kMinEdifact, c[kMinEdifact + 3] + 3u + edifactBar,
          (kMinEdifact + 3) | kStep);
    // Base256 carries data bytes; the 250th byte of a field needs the second length codeword.
    const uint32_t byteBar = k.byte ? 0u : kBarred;
    const int32_t start = work.base256Start[i & kRing];
    const bool shortField = i + 1 - start <= kMaxShortField;
    if (relax(next, nextBack, kMinBase256,
              c[kMinBase256] + 1u + byteBar + (shortField ? 0u : kBarred), kMinBase256 | kStep)) {
      work.base256Start[(i + 1) & kRing] = static_cast<int16_t>(start);
    }
    relax(next, nextBack, kMinBase256Long,
          c[kMinBase256] + 2u + byteBar + (shortField ? kBarred : 0u), kMinBase256 | kStep);
    relax(next, nextBack, kMinBase256Long, c[kMinBase256Long] + 1u + byteBar,
          kMinBase256Long | kStep);
  }
}

// Every way to end the stream, with what it needs of the body capacity.
int32_t CollectEndings(const MinimalWork& work, int32_t n, EndOption* options) {
  int32_t count = 0;
  const uint16_t* c = work.cost[n % kMinimalCostRing];
  const auto add = [&](int32_t need, int32_t state, int32_t tail, bool exact, bool toEnd) {
    options[count++] = EndOption{need, state, tail, exact, toEnd};
  };
  for (int32_t s = 0; s < kMinStateCount; ++s) {
    if (c[s] == kInfinite) continue;
    const int32_t cost = c[s];
    if (s == kMinC40 + 1 || s == kMinText + 1 || s == kMinX12 + 1 || s == kMinX12 + 2) continue;
    if (s == kMinC40 + 2 || s == kMinText + 2) {
      add(cost + 2, s, 0, false, false);  // the two values and the Shift 1 filler
    } else if (s > kMinEdifact && s < kMinBase256) {
      // The values and the unlatch need a group start with three codewords left.
      add(cost + 3, s, 0, false, false);
    } else {
      add(cost, s, 0, false, false);
      if (s == kMinBase256Long) add(cost - 1, s, 0, true, true);
    }
  }
  // The last items in ASCII behind a full group, where the symbol ends one (C40, Text, X12)
  // or two (EDIFACT) codewords behind it: a reader switches to ASCII there by itself.
  for (int32_t tail = 1; tail <= 4 && tail <= n; ++tail) {
    const int32_t ascii = AsciiItemsCost(work.items, n - tail, n);
    if (ascii > 2) break;
    const uint16_t* at = work.cost[(n - tail) % kMinimalCostRing];
    if (ascii == 1) {
      for (const int32_t s : {kMinC40, kMinText, kMinX12}) {
        if (at[s] != kInfinite) add(at[s] + 1, s, tail, true, false);
      }
    }
    if (at[kMinEdifact] != kInfinite) add(at[kMinEdifact] + ascii, kMinEdifact, tail, true, false);
  }
  return count;
}

// The codewords that the ending `option` writes in a body of `body` codewords (it fits).
int32_t WrittenLength(const EndOption& option, int32_t body) {
  const int32_t s = option.state;
  if (option.exact || s == kMinAscii || s >= kMinBase256) return option.need;
  if (IsC40Family(s)) return option.need + (body - option.need >= 2 ? 1 : 0);  // the unlatch
  if (s == kMinEdifact) return option.need + (body - option.need >= 3 ? 1 : 0);
  return s == kMinEdifact + 1 ? option.need - 1 : option.need;  // values and unlatch
}

// Writes the path to (position, state) and the ending behind it.
int32_t Emit(MinimalWork& work, int32_t n, const EndOption& end, int32_t headerLength,
             uint16_t* codewords, int32_t capacity) {
  // Read the path back from its end, then write it from its start.
  const int32_t pathCapacity = static_cast<int32_t>(sizeof work.path / sizeof work.path[0]);
  int32_t first = pathCapacity;
  int32_t position = n - end.tail;
  int32_t s = end.state;
  while (true) {
    work.path[--first] = static_cast<uint16_t>((position << 4) | s);
    const uint8_t back = work.back[position][s];
    if (back == 0xFF) break;
    position -= back >> 4;
    s = back & 15;
  }
  Emitter emitter(work.items, codewords, headerLength, capacity);
  for (int32_t k = first; k + 1 < pathCapacity; ++k) {
    const int32_t p0 = work.path[k] >> 4, s0 = work.path[k] & 15;
    const int32_t p1 = work.path[k + 1] >> 4, s1 = work.path[k + 1] & 15;
    if (p1 > p0) {
      emitter.Consume(s0, p0, p1 - p0);
    } else if (s0 == kMinAscii) {
      emitter.Latch(s1);
    } else {
      emitter.Exit(s0, p1 == n && k + 2 == pathCapacity);
    }
  }
  if (end.tail > 0) {
    emitter.AsciiTail(n - end.tail, n);
  } else {
    emitter.Finish(end.state, end.toEnd);
  }
  return emitter.at();
}

}  // namespace

int32_t EncodeMinimalItems(MinimalWork& work, int32_t itemCount, int32_t headerLength,
                           uint16_t* codewords, const int32_t* capacities, int32_t capacityCount,
                           int32_t* codewordCount) {
  // ASCII is the shortest stream for every capacity where every item is a digit (half a
  // codeword each, a third less than in any other scheme); where it takes at most two
  // codewords (any other scheme needs its latch and one more) it is when it fits the first
  // capacity. Then no search can do better.
  bool digits = true;
  for (int32_t i = 0; i < itemCount && digits; ++i) digits = kItemClasses.of[work.items[i]].digit;
  const int32_t ascii = AsciiItemsCost(work.items, 0, itemCount);
  for (int32_t k = 0; k < capacityCount && (digits || (k == 0 && ascii <= 2)); ++k) {
    if (ascii > capacities[k] - headerLength) continue;
    Emitter emitter(work.items, codewords, headerLength, capacities[k]);
    emitter.AsciiTail(0, itemCount);
    *codewordCount = emitter.at();
    return k;
  }
  if (digits) {
    *codewordCount = 0;
    return -1;
  }
  Search(work, itemCount);
  EndOption options[kMinStateCount + 4 * 4 + 4];
  const int32_t optionCount = CollectEndings(work, itemCount, options);
  for (int32_t k = 0; k < capacityCount; ++k) {
    const int32_t body = capacities[k] - headerLength;
    int32_t best = -1;
    int32_t bestLength = 0;
    for (int32_t o = 0; o < optionCount; ++o) {
      const EndOption& option = options[o];
      const bool fits = option.exact ? option.need == body : option.need <= body;
      if (!fits) continue;
      const int32_t length = WrittenLength(option, body);
      if (best < 0 || length < bestLength) {
        best = o;
        bestLength = length;
      }
    }
    if (best < 0) continue;
    *codewordCount = Emit(work, itemCount, options[best], headerLength, codewords, capacities[k]);
    return k;
  }
  *codewordCount = 0;
  return -1;
}

namespace {

// Codewords of the ECI designator whose first number codeword is `first`.
int32_t EciLength(uint16_t first) { return first <= 127 ? 1 : first <= 191 ? 2 : 3; }

// The header of the ASCII stream: the codewords that must open the symbol as written.
int32_t AsciiHeaderLength(const uint16_t* cw, int32_t count) {
  int32_t h = 0;
  if (count >= 4 && cw[0] == 233) {
    h = 4;  // structured append and its three codewords
  } else if (count >= 1 && (cw[0] == 234 || cw[0] == 236 || cw[0] == 237)) {
    h = 1;  // reader programming, the 05 and 06 macros
  } else if (count >= 2 && cw[0] == 241) {
    h = 1 + EciLength(cw[1]);
  }
  if (h > count) return count;
  // FNC1 in the first position (GS1), or in the second behind one data codeword (AIM).
  if (h < count && cw[h] == kFnc1) return h + 1;
  const bool dataFirst =
      h < count && ((cw[h] >= 1 && cw[h] <= 128) || (cw[h] >= 130 && cw[h] <= 229));
  if (dataFirst && (h == 0 || h == 4) && h + 1 < count && cw[h + 1] == kFnc1) return h + 2;
  // Two digits that a tilde kept apart ("~0" is the digit alone) in front of FNC1: paired,
  // they would move that FNC1 into the second position.
  const auto digit = [&](int32_t k) { return cw[k] >= '0' + 1 && cw[k] <= '9' + 1; };
  if ((h == 0 || h == 4) && h + 2 < count && digit(h) && digit(h + 1) && cw[h + 2] == kFnc1) {
    return h + 3;
  }
  return h;
}

}  // namespace

int32_t EncodeMinimal(EncodationState& state, MinimalWork& work, const int32_t* capacities,
                      int32_t capacityCount) {
  const int32_t length = state.messageLength;
  int32_t header = 0;
  int32_t itemCount = 0;
  if (!state.processTilde && !state.tildeFunctionsSeen) {
    for (int32_t i = 0; i < length; ++i) work.items[i] = state.message[i];
    itemCount = length;
  } else {
    // The meaning of the message is what whole-message ASCII makes of it; read it back from
    // that stream.
    state.readPos = 0;
    state.codewordCount = 0;
    EncodeAscii(state, length);
    const uint16_t* cw = state.codewords;
    const int32_t count = state.codewordCount;
    header = AsciiHeaderLength(cw, count);
    bool plain = true;
    for (int32_t k = header; k < count && plain; ++k) {
      const uint16_t v = cw[k];
      if (itemCount + 2 > kMessageCapacity) {
        plain = false;  // more items than the search holds: keep the ASCII stream
        break;
      }
      if (v >= 1 && v <= 128) {
        work.items[itemCount++] = static_cast<uint16_t>(v - 1);
      } else if (v >= 130 && v <= 229) {
        work.items[itemCount++] = static_cast<uint16_t>('0' + (v - 130) / 10);
        work.items[itemCount++] = static_cast<uint16_t>('0' + (v - 130) % 10);
      } else if (v == kFnc1) {
        work.items[itemCount++] = kMinimalFnc1;
      } else if (v == 235 && k + 1 < count) {
        work.items[itemCount++] = static_cast<uint16_t>(cw[++k] + 127);
      } else {
        plain = false;  // a structured append inside the data: only ASCII carries it
      }
    }
    if (!plain) {
      for (int32_t k = 0; k < capacityCount; ++k) {
        if (count <= capacities[k]) return k;
      }
      return -1;
    }
  }
  int32_t count = 0;
  const int32_t chosen = EncodeMinimalItems(work, itemCount, header, state.codewords, capacities,
                                            capacityCount, &count);
  state.codewordCount = count;
  return chosen;
}

}  // namespace dmfont
