// SPDX-License-Identifier: MIT
// Symbol assembly: every data region gets its border (solid left column and bottom
// row, clock track on the top row and right column), then each codeword's eight
// bits become the data modules that the placement walk gave them. The modules are
// kept four rows of a column to a byte, as the font grid wants them.
//
// The layout depends only on the symbol size, so it is worked out at compile time
// for the 30 sizes, in a compact form. Most codewords lie in the "utah" shape well
// inside the mapping matrix: three columns of three, three and two bits. Such a
// codeword is kept as the row and column of its shape, and assembled from one word,
// its placement (summed once from them, before the first symbol): the group of its
// shape's top left module and how its rows and columns lie. Each of its three
// columns of bits is one lookup (the codeword's bits spread over two groups of four
// rows) ORed into the two groups. The rows of a shape may be split by the two border rows between
// regions, and its columns by the two border columns: the lookups and the column
// steps come in three variants for that. The codewords that wrap around the
// matrix edge or fill a corner shape keep their eight modules explicitly.
//
// Invariants: no heap, no recursion; only the groups of the symbol are written
// (and, with empty bits, the row of groups below it), and the rows below the
// symbol are left light.
#include "symbol/assembly.h"

#include <atomic>
#include <cstring>

#if defined(__SSE2__) && !defined(DMFONT_SCALAR)
#  define DMFONT_ASSEMBLY_SSE2 1
#  include <emmintrin.h>
#else
#  define DMFONT_ASSEMBLY_SSE2 0
#endif

#include "core/constant_table.h"
#include "symbol/placement.h"
#include "symbol/size_table.h"

namespace dmfont {
namespace {

constexpr int32_t kPlacedLimit = kMaxMapSide * kMaxMapSide / 8;

constexpr int32_t PlacedCount(const SymbolSpec& spec) { return spec.mapRows * spec.mapCols / 8; }

// The module row of mapping row r and the module column of mapping column q.
constexpr int32_t ModuleRow(const SymbolSpec& spec, int32_t r) {
  return r + 1 + 2 * (r / spec.regionDataRows);
}
constexpr int32_t ModuleCol(const SymbolSpec& spec, int32_t q) {
  return q + 1 + 2 * (q / spec.regionDataCols);
}

// A utah shape whose reference is at least two rows and two columns inside the
// matrix does not wrap.
constexpr bool Compact(const placement::PlacedShape& shape) {
  return shape.corner == 0 && shape.row >= 2 && shape.col >= 2;
}

// The plans below cover the sizes of ISO/IEC 16022; the DMRE sizes keep their shapes in a
// smaller form (DmreShapes).
constexpr int32_t TotalPlaced() {
  int32_t total = 0;
  for (int32_t s = 0; s < kStandardSizeCount; ++s) total += PlacedCount(SymbolSizeTable[s]);
  return total;
}

template <typename Visit>
constexpr void ForEachShape(const SymbolSpec& spec, Visit&& visit) {
  int16_t mapping[kMaxMapSide * kMaxMapSide] = {};
  placement::PlacedShape shapes[kPlacedLimit] = {};
  placement::Placer(mapping, spec.mapRows, spec.mapCols, shapes).Run();
  visit(mapping, shapes);
}

constexpr int32_t CountWrapped() {
  int32_t total = 0;
  for (int32_t s = 0; s < kStandardSizeCount; ++s) {
    const SymbolSpec& spec = SymbolSizeTable[s];
    ForEachShape(spec, [&](const int16_t*, const placement::PlacedShape* shapes) {
      for (int32_t i = 0; i < PlacedCount(spec); ++i) total += Compact(shapes[i]) ? 0 : 1;
    });
  }
  return total;
}

// The three rows (or columns) of a shape, counted from its first, are 0, 1, 2
// apart (variant 0), or 0, 1, 4 with a border pair before the last (variant 1),
// or 0, 3, 4 with one before the second (variant 2).
constexpr int32_t kSecondStep[3] = {1, 1, 3};
constexpr int32_t kThirdStep[3] = {2, 4, 4};

constexpr int32_t Variant(int32_t second, int32_t third) {
  return third == 2 ? 0 : (second == 1 ? 1 : 2);
}

constexpr uint32_t kWrappedMark = 0xFFFFFFFF;

// A compact shape's placement: its left column's first group (13 bits), the two
// steps to its middle and right columns, and the lookup of its bits (4 bits).
constexpr uint32_t kGroupMask = 0x1FFF;
constexpr uint32_t kWideMiddle = 1u << 13;  // the middle column is 3 on, not 1
constexpr uint32_t kWideRight = 1u << 14;   // the right column is 4 on, not 2
constexpr int32_t kLookupShift = 15;
static_assert(kFontGridCapacity <= static_cast<int32_t>(kGroupMask) + 1);

// A module as a group index << 2 | its row within the group.
constexpr uint16_t ModuleAt(const SymbolSpec& spec, int32_t row, int32_t col) {
  return static_cast<uint16_t>(((row >> 2) * spec.cols + col) << 2 | (row & 3));
}

// The eight modules of a wrapped codeword, bits 1 to 8.
struct WrappedCodeword {
  uint16_t module[8];
};

// The two halves of a compact shape's placement, which add up to it: for a reference in
// mapping row r, the first group of the shape's top row's row of groups | the lookup
// (row variant * 4 + the top row's place in its group) << 13; for a reference in column
// q, the module column of the shape's left column | kWideMiddle and kWideRight for the
// border columns in it.
constexpr uint32_t RowLineOf(int32_t top, int32_t second, int32_t third, int32_t cols) {
  const int32_t variant = Variant(second - top, third - top);
  return static_cast<uint32_t>((top >> 2) * cols) | static_cast<uint32_t>(variant * 4 + (top & 3))
                                                        << kLookupShift;
}
constexpr uint32_t ColLineOf(int32_t left, int32_t second, int32_t third) {
  const int32_t variant = Variant(second - left, third - left);
  return static_cast<uint32_t>(left) | (kSecondStep[variant] == 3 ? kWideMiddle : 0) |
         (kThirdStep[variant] == 4 ? kWideRight : 0);
}
constexpr uint32_t RowLine(const SymbolSpec& spec, int32_t r) {
  return RowLineOf(ModuleRow(spec, r - 2), ModuleRow(spec, r - 1), ModuleRow(spec, r), spec.cols);
}
constexpr uint32_t ColLine(const SymbolSpec& spec, int32_t q) {
  return ColLineOf(ModuleCol(spec, q - 2), ModuleCol(spec, q - 1), ModuleCol(spec, q));
}

// A codeword is kept as the row and column of its shape's reference (both at least 2 for a
// compact shape): two bytes, where its placement would take four. A wrapped codeword
// keeps 0, 0 and its modules in `wrapped`.
struct AssemblyPlans {
  int32_t first[kStandardSizeCount];         // the size's first entry of `shape`
  int32_t firstWrapped[kStandardSizeCount];  // ... of `wrapped`
  int32_t fixedCount[kStandardSizeCount];    // dark modules of the fixed corner: 0 or 2
  uint16_t fixed[kStandardSizeCount][2];
  uint8_t shape[TotalPlaced()][2];  // per codeword in stream order
  WrappedCodeword wrapped[CountWrapped()];
};
static_assert(kMaxMapSide <= 256);

// The placement of codeword i of size s, or kWrappedMark.
constexpr uint32_t PlaceOf(const AssemblyPlans& plans, int32_t s, int32_t i) {
  const uint8_t* shape = plans.shape[plans.first[s] + i];
  if (shape[0] == 0) return kWrappedMark;
  return RowLine(SymbolSizeTable[s], shape[0]) + ColLine(SymbolSizeTable[s], shape[1]);
}

constexpr AssemblyPlans MakeAssemblyPlans() {
  AssemblyPlans plans{};
  int32_t next = 0;
  int32_t nextWrapped = 0;
  for (int32_t s = 0; s < kStandardSizeCount; ++s) {
    const SymbolSpec& spec = SymbolSizeTable[s];
    plans.first[s] = next;
    plans.firstWrapped[s] = nextWrapped;
    ForEachShape(spec, [&](const int16_t* mapping, const placement::PlacedShape* shapes) {
      // Where each bit went, for the wrapped codewords.
      uint16_t bitModule[kPlacedLimit * 8] = {};
      for (int32_t r = 0; r < spec.mapRows; ++r) {
        for (int32_t q = 0; q < spec.mapCols; ++q) {
          const int32_t v = mapping[r * spec.mapCols + q];
          const uint16_t module = ModuleAt(spec, ModuleRow(spec, r), ModuleCol(spec, q));
          if (v >= 10) {
            bitModule[(v / 10 - 1) * 8 + v % 10 - 1] = module;
          } else if (v == 1) {
            plans.fixed[s][plans.fixedCount[s]++] = module;
          }
        }
      }
      for (int32_t i = 0; i < PlacedCount(spec); ++i) {
        if (Compact(shapes[i])) {
          plans.shape[next][0] = static_cast<uint8_t>(shapes[i].row);
          plans.shape[next++][1] = static_cast<uint8_t>(shapes[i].col);
          continue;
        }
        ++next;
        for (int32_t k = 0; k < 8; ++k) plans.wrapped[nextWrapped].module[k] = bitModule[i * 8 + k];
        ++nextWrapped;
      }
    });
  }
  return plans;
}

DMFONT_CONSTANT_TABLE(AssemblyPlans, kPlans, MakeAssemblyPlans());

#if defined(__GNUC__)
#  define DMFONT_NOINLINE __attribute__((noinline))
#else
#  define DMFONT_NOINLINE
#endif

// The placements of kPlans summed once, before the first assembly of a size of ISO/IEC
// 16022 but the smallest: the loop then reads one word per codeword, as from a stored
// table, and the file keeps only the compact plans (zeroed storage costs it nothing).
uint32_t placeTable[TotalPlaced()];
// 0 not filled, 1 being filled, 2 filled. Constant-initialised, so it needs no guard.
std::atomic<int32_t> placeTableState{0};

DMFONT_NOINLINE void FillPlaceTable() {
  int32_t expected = 0;
  if (placeTableState.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) {
    for (int32_t s = 0; s < kStandardSizeCount; ++s) {
      const SymbolSpec& spec = SymbolSizeTable[s];
      uint32_t rowLine[kMaxMapSide] = {kWrappedMark};
      uint32_t colLine[kMaxMapSide] = {};
      for (int32_t r = 2; r < spec.mapRows; ++r) rowLine[r] = RowLine(spec, r);
      for (int32_t q = 2; q < spec.mapCols; ++q) colLine[q] = ColLine(spec, q);
      for (int32_t i = 0; i < PlacedCount(spec); ++i) {
        const uint8_t* shape = kPlans.shape[kPlans.first[s] + i];
        placeTable[kPlans.first[s] + i] = rowLine[shape[0]] + colLine[shape[1]];
      }
    }
    placeTableState.store(2, std::memory_order_release);
    return;
  }
  // Another thread fills it: wait until it is done (well under a millisecond).
  while (placeTableState.load(std::memory_order_acquire) != 2) {
  }
}

// A compact shape's bits by column: the left column shows bits 1, 3, 6 on its
// three rows, the middle one bits 2, 4, 7, the right one bits 5 and 8 on the lower
// two. Entry 4 * c + column holds, for codeword c, the rows of that column that
// are dark (bit 0 for its top row), times two: the place of their entry in the
// spread below.
struct ShapeColumns {
  uint8_t rows[256 * 4];
};

constexpr ShapeColumns MakeShapeColumns() {
  ShapeColumns table{};
  constexpr int32_t kBits[3][3] = {{1, 3, 6}, {2, 4, 7}, {0, 5, 8}};  // 0: no bit
  for (int32_t c = 0; c < 256; ++c) {
    for (int32_t column = 0; column < 3; ++column) {
      int32_t value = 0;
      for (int32_t k = 0; k < 3; ++k) {
        const int32_t number = kBits[column][k];
        if (number != 0 && ((c >> (8 - number)) & 1) != 0) value |= 1 << k;
      }
      table.rows[4 * c + column] = static_cast<uint8_t>(2 * value);
    }
  }
  return table;
}

constexpr ShapeColumns kShapeColumns = MakeShapeColumns();

// A column's three rows in its two groups of four: for lookup l = row variant * 4 +
// the top row's place in its group, entry 2 * (l * 8 + rows) holds the modules of
// the first group and the next entry those of the group below, the top module of
// a group worth 8. Small, so that it stays in the first-level cache.
struct GroupSpread {
  uint8_t bits[12 * 8 * 2];
};

constexpr GroupSpread MakeGroupSpread() {
  GroupSpread table{};
  for (int32_t variant = 0; variant < 3; ++variant) {
    const int32_t offsets[3] = {0, kSecondStep[variant], kThirdStep[variant]};
    for (int32_t place = 0; place < 4; ++place) {
      for (int32_t rows = 0; rows < 8; ++rows) {
        uint8_t* entry = table.bits + 2 * ((variant * 4 + place) * 8 + rows);
        for (int32_t k = 0; k < 3; ++k) {
          if (((rows >> k) & 1) == 0) continue;
          const int32_t row = place + offsets[k];  // 0 to 7 over the two groups
          entry[row >> 2] = static_cast<uint8_t>(entry[row >> 2] | (8 >> (row & 3)));
        }
      }
    }
  }
  return table;
}

constexpr GroupSpread kGroupSpread = MakeGroupSpread();

// The row of the size table of a symbol: square sizes by their side, the six
// rectangular ones by a search.
inline void SetModule(uint8_t* groups, uint32_t module) {
  groups[module >> 2] = static_cast<uint8_t>(groups[module >> 2] | (8u >> (module & 3)));
}

// The border modules of a row of groups, by kind of column: a region's solid left
// column, its right clock track (dark in the odd rows), and the inside columns,
// even ones (with the regions' top clock track, dark in the even columns) and odd
// ones; all of them with the regions' solid bottom rows. The region heights and
// widths are even, so a region's rows and columns have the parity of the
// symbol's. `inRegion` counts the rows into the current region, from row `top`.
struct BorderKinds {
  uint8_t solid;
  uint8_t clock;
  uint8_t even;
  uint8_t odd;
};

constexpr BorderKinds BorderRow(const SymbolSpec& spec, int32_t top, int32_t& inRegion) {
  const int32_t h = spec.regionDataRows + 2;
  uint32_t present = 0;
  uint32_t tops = 0;
  uint32_t bottoms = 0;
  for (int32_t k = 0; k < 4 && top + k < spec.rows; ++k, ++inRegion) {
    if (inRegion == h) inRegion = 0;
    const uint32_t bit = 8u >> k;
    present |= bit;
    if (inRegion == 0) tops |= bit;
    if (inRegion == h - 1) bottoms |= bit;
  }
  return {static_cast<uint8_t>(present), static_cast<uint8_t>(present & 0x5),
          static_cast<uint8_t>(tops | bottoms), static_cast<uint8_t>(bottoms)};
}

constexpr uint8_t BorderGroup(const SymbolSpec& spec, const BorderKinds& kinds, int32_t x) {
  const int32_t i = x % (spec.regionDataCols + 2);
  if (i == 0) return kinds.solid;
  if (i == spec.regionDataCols + 1) return kinds.clock;
  return i % 2 == 0 ? kinds.even : kinds.odd;
}

// The small symbols, those of one region, have their border groups written out:
// an encode copies them.
constexpr int32_t GroupCount(const SymbolSpec& spec) { return (spec.rows + 3) / 4 * spec.cols; }

constexpr int32_t TotalSmallGroups() {
  int32_t total = 0;
  for (const SymbolSpec& spec : SymbolSizeTable)
    total += spec.regionCount == 1 ? GroupCount(spec) : 0;
  return total;
}

struct SmallBorders {
  int32_t first[kSymbolSizeCount];  // -1 for the sizes of more than one region
  uint8_t groups[TotalSmallGroups()];
};

constexpr SmallBorders MakeSmallBorders() {
  SmallBorders borders{};
  int32_t next = 0;
  for (int32_t s = 0; s < kSymbolSizeCount; ++s) {
    const SymbolSpec& spec = SymbolSizeTable[s];
    borders.first[s] = -1;
    if (spec.regionCount != 1) continue;
    borders.first[s] = next;
    for (int32_t top = 0, inRegion = 0; top < spec.rows; top += 4) {
      const BorderKinds kinds = BorderRow(spec, top, inRegion);
      for (int32_t x = 0; x < spec.cols; ++x) borders.groups[next++] = BorderGroup(spec, kinds, x);
    }
  }
  return borders;
}

constexpr SmallBorders kSmallBorders = MakeSmallBorders();

// Every group of the symbol gets its border modules, and its data modules light.
void DrawBorders(SymbolState& state, int32_t sizeIndex) {
  const SymbolSpec& spec = state.symbol;
  const int32_t cols = spec.cols;
  const int32_t w = spec.regionDataCols + 2;
  uint8_t* row = state.moduleGroups;
  if (kSmallBorders.first[sizeIndex] >= 0) {
    std::memcpy(row, kSmallBorders.groups + kSmallBorders.first[sizeIndex],
                static_cast<size_t>(GroupCount(spec)));
    return;
  }
  for (int32_t top = 0, inRegion = 0; top < spec.rows; top += 4, row += cols) {
    const BorderKinds kinds = BorderRow(spec, top, inRegion);
    // The inside columns alternate even, odd from column 0 on: whole words of that
    // pattern, the rest of the row group by group, then the regions' edge columns.
    uint64_t pattern = 0;
    for (int32_t b = 0; b < 8; ++b) {
      pattern |= static_cast<uint64_t>(b % 2 == 0 ? kinds.even : kinds.odd) << (8 * b);
    }
    int32_t x = 0;
    for (; x + 8 <= cols; x += 8) std::memcpy(row + x, &pattern, sizeof pattern);
    for (; x < cols; x += 2) {
      row[x] = kinds.even;
      row[x + 1] = kinds.odd;
    }
    for (int32_t x0 = 0; x0 < cols; x0 += w) {
      row[x0] = kinds.solid;
      row[x0 + w - 1] = kinds.clock;
    }
  }
}

// ORs one codeword's eight data modules into the groups, from its placement (and
// `wrapped`, moved on past a wrapped codeword). Also run at compile time, for the
// tables of the smallest size.
constexpr void PlaceCodeword(uint8_t* groups, int32_t cols, uint32_t place,
                             const WrappedCodeword*& wrapped, uint32_t codeword) {
  if (place == kWrappedMark) {
    for (int32_t k = 0; k < 8; ++k) {
      const uint32_t module = wrapped->module[k];
      groups[module >> 2] = static_cast<uint8_t>(groups[module >> 2] |
                                                 ((codeword << k & 0x80) >> (4 + (module & 3))));
    }
    ++wrapped;
    return;
  }
  const uint8_t* spread = kGroupSpread.bits + (place >> kLookupShift & 15) * 16;
  const uint8_t* rows = kShapeColumns.rows + 4 * codeword;
  uint8_t* left = groups + (place & kGroupMask);
  uint8_t* middle = left + 1 + (place >> 12 & 2);
  uint8_t* right = left + 2 + (place >> 13 & 2);
  const uint8_t* leftBits = spread + rows[0];
  const uint8_t* middleBits = spread + rows[1];
  const uint8_t* rightBits = spread + rows[2];
  left[0] = static_cast<uint8_t>(left[0] | leftBits[0]);
  left[cols] = static_cast<uint8_t>(left[cols] | leftBits[1]);
  middle[0] = static_cast<uint8_t>(middle[0] | middleBits[0]);
  middle[cols] = static_cast<uint8_t>(middle[cols] | middleBits[1]);
  right[0] = static_cast<uint8_t>(right[0] | rightBits[0]);
  right[cols] = static_cast<uint8_t>(right[cols] | rightBits[1]);
}

// The 10 x 10 symbol (the one short numbers get) has 30 groups: 120 module bits,
// one 16-byte word with group g in nibble g, the low nibble of a byte first. Each
// of its eight codewords has the word of every value of its high four bits and of
// its low four bits, so an encode ORs the border word and sixteen table words and
// spreads the nibbles to bytes. 4 KB; the larger sizes would cost too much.
constexpr int32_t kTinySize = 0;
constexpr int32_t kTinyPlaced = PlacedCount(SymbolSizeTable[kTinySize]);
constexpr int32_t kTinyGroups = GroupCount(SymbolSizeTable[kTinySize]);
static_assert(SymbolSizeTable[kTinySize].regionCount == 1 && kTinyGroups <= 32);

struct alignas(16) TinyWords {
  uint64_t border[2];                    // the border and the fixed corner
  uint64_t word[kTinyPlaced][2][16][2];  // [codeword][high, low four bits][value][half]
};

constexpr void PackNibbles(const uint8_t* groups, uint64_t* word) {
  for (int32_t g = 0; g < kTinyGroups; ++g) {
    word[g >> 4] |= static_cast<uint64_t>(groups[g] & 15) << (4 * (g & 15));
  }
}

constexpr TinyWords MakeTinyWords(const AssemblyPlans& plans) {
  TinyWords tiny{};
  constexpr SymbolSpec spec = SymbolSizeTable[kTinySize];
  {
    uint8_t groups[kTinyGroups] = {};
    for (int32_t g = 0; g < kTinyGroups; ++g) {
      groups[g] = kSmallBorders.groups[kSmallBorders.first[kTinySize] + g];
    }
    for (int32_t f = 0; f < plans.fixedCount[kTinySize]; ++f) {
      const uint32_t module = plans.fixed[kTinySize][f];
      groups[module >> 2] = static_cast<uint8_t>(groups[module >> 2] | (8u >> (module & 3)));
    }
    PackNibbles(groups, tiny.border);
  }
  const WrappedCodeword* wrapped = plans.wrapped + plans.firstWrapped[kTinySize];
  for (int32_t i = 0; i < kTinyPlaced; ++i) {
    const uint32_t place = PlaceOf(plans, kTinySize, i);
    const WrappedCodeword* next = wrapped;
    for (int32_t half = 0; half < 2; ++half) {
      for (uint32_t v = 0; v < 16; ++v) {
        // A compact shape's lower group lies in the row below when its bits are
        // empty; the room for it stays zero.
        uint8_t groups[kTinyGroups + spec.cols] = {};
        next = wrapped;
        PlaceCodeword(groups, spec.cols, place, next, half == 0 ? v << 4 : v);
        PackNibbles(groups, tiny.word[i][half][v]);
      }
    }
    wrapped = next;
  }
  return tiny;
}

DMFONT_CONSTANT_TABLE(TinyWords, kTinyWords, MakeTinyWords(kPlans));

void AssembleTiny(SymbolState& state) {
  const uint16_t* codewords = state.codewords;
  uint8_t* groups = state.moduleGroups;
#if DMFONT_ASSEMBLY_SSE2
  __m128i bits = _mm_load_si128(reinterpret_cast<const __m128i*>(kTinyWords.border));
  for (int32_t i = 0; i < kTinyPlaced; ++i) {
    const uint32_t c = codewords[i] & 0xFF;
    bits = _mm_or_si128(
        bits, _mm_load_si128(reinterpret_cast<const __m128i*>(kTinyWords.word[i][0][c >> 4])));
    bits = _mm_or_si128(
        bits, _mm_load_si128(reinterpret_cast<const __m128i*>(kTinyWords.word[i][1][c & 15])));
  }
  const __m128i nibble = _mm_set1_epi8(15);
  const __m128i low = _mm_and_si128(bits, nibble);
  const __m128i high = _mm_and_si128(_mm_srli_epi16(bits, 4), nibble);
  const __m128i first = _mm_unpacklo_epi8(low, high);   // groups 0 to 15
  const __m128i second = _mm_unpackhi_epi8(low, high);  // groups 16 to 31
  static_assert(kTinyGroups == 30);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(groups), first);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(groups + 16), second);
  const uint32_t g24 = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(second, 8)));
  const uint16_t g28 =
      static_cast<uint16_t>(static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(second, 12))));
  std::memcpy(groups + 24, &g24, sizeof g24);
  std::memcpy(groups + 28, &g28, sizeof g28);
#else
  uint64_t bits[2] = {kTinyWords.border[0], kTinyWords.border[1]};
  for (int32_t i = 0; i < kTinyPlaced; ++i) {
    const uint32_t c = codewords[i] & 0xFF;
    const uint64_t* high = kTinyWords.word[i][0][c >> 4];
    const uint64_t* low = kTinyWords.word[i][1][c & 15];
    bits[0] |= high[0] | low[0];
    bits[1] |= high[1] | low[1];
  }
  for (int32_t g = 0; g < kTinyGroups; ++g) {
    groups[g] = static_cast<uint8_t>(bits[g >> 4] >> (4 * (g & 15)) & 15);
  }
#endif
}

// The DMRE sizes (ISO/IEC 21471): each codeword's shape in two bytes, corner << 13 | the
// reference row << 8 | its column, 3.4 KB for the 18 sizes where the plans above would
// take 12 KB. An encode works out the placements of the compact shapes from the two
// halves (RowLine, ColLine) and the modules of the others from the shape.
constexpr int32_t kDmreCount = kSymbolSizeCount - kStandardSizeCount;

constexpr int32_t TotalPlacedDmre() {
  int32_t total = 0;
  for (int32_t s = kStandardSizeCount; s < kSymbolSizeCount; ++s) {
    total += PlacedCount(SymbolSizeTable[s]);
  }
  return total;
}

constexpr int32_t LargestDmreMapSide() {
  int32_t largest = 0;
  for (int32_t s = kStandardSizeCount; s < kSymbolSizeCount; ++s) {
    const SymbolSpec& spec = SymbolSizeTable[s];
    largest = spec.mapRows > largest ? spec.mapRows : largest;
    largest = spec.mapCols > largest ? spec.mapCols : largest;
  }
  return largest;
}

struct DmreShapes {
  int32_t first[kDmreCount];
  uint16_t shape[TotalPlacedDmre()];
};

constexpr DmreShapes MakeDmreShapes() {
  DmreShapes shapes{};
  int32_t next = 0;
  for (int32_t d = 0; d < kDmreCount; ++d) {
    const SymbolSpec& spec = SymbolSizeTable[kStandardSizeCount + d];
    shapes.first[d] = next;
    ForEachShape(spec, [&](const int16_t*, const placement::PlacedShape* placed) {
      for (int32_t i = 0; i < PlacedCount(spec); ++i) {
        shapes.shape[next++] =
            static_cast<uint16_t>(placed[i].corner << 13 | placed[i].row << 8 | placed[i].col);
      }
    });
  }
  return shapes;
}

// The DMRE shapes fit the packing, and no DMRE size has a fixed corner pattern.
constexpr bool DmreShapesPack() {
  bool fit = true;
  for (int32_t s = kStandardSizeCount; s < kSymbolSizeCount; ++s) {
    const SymbolSpec& spec = SymbolSizeTable[s];
    ForEachShape(spec, [&](const int16_t* mapping, const placement::PlacedShape* placed) {
      for (int32_t i = 0; i < spec.mapRows * spec.mapCols; ++i) fit = fit && mapping[i] >= 10;
      for (int32_t i = 0; i < PlacedCount(spec); ++i) {
        fit = fit && placed[i].row < 32 && placed[i].col < 256 && placed[i].corner < 8;
      }
    });
  }
  return fit;
}
static_assert(DmreShapesPack());

DMFONT_CONSTANT_TABLE(DmreShapes, kDmreShapes, MakeDmreShapes());

// The module row (column) of each mapping row (column), counted without a division: each
// region adds the two border modules between it and the next.
inline void ModuleLines(int32_t count, int32_t regionData, int32_t* out) {
  for (int32_t i = 0, offset = 1, inRegion = 0; i < count; ++i) {
    out[i] = i + offset;
    if (++inRegion == regionData) {
      inRegion = 0;
      offset += 2;
    }
  }
}

DMFONT_NOINLINE void AssembleDmre(SymbolState& state, int32_t s) {
  const SymbolSpec& spec = state.symbol;
  uint8_t* groups = state.moduleGroups;
  const int32_t cols = spec.cols;
  int32_t moduleRow[LargestDmreMapSide()];
  int32_t moduleCol[LargestDmreMapSide()];
  ModuleLines(spec.mapRows, spec.regionDataRows, moduleRow);
  ModuleLines(spec.mapCols, spec.regionDataCols, moduleCol);
  uint32_t rowLine[LargestDmreMapSide()];
  uint32_t colLine[LargestDmreMapSide()];
  for (int32_t r = 2; r < spec.mapRows; ++r) {
    rowLine[r] = RowLineOf(moduleRow[r - 2], moduleRow[r - 1], moduleRow[r], cols);
  }
  for (int32_t q = 2; q < spec.mapCols; ++q) {
    colLine[q] = ColLineOf(moduleCol[q - 2], moduleCol[q - 1], moduleCol[q]);
  }
  const uint16_t* shapes = kDmreShapes.shape + kDmreShapes.first[s - kStandardSizeCount];
  const WrappedCodeword* none = nullptr;
  const int32_t placed = PlacedCount(spec);
  for (int32_t i = 0; i < placed; ++i) {
    const uint32_t codeword = state.codewords[i] & 0xFF;
    const int32_t corner = shapes[i] >> 13;
    const int32_t row = shapes[i] >> 8 & 31;
    const int32_t col = shapes[i] & 255;
    if (corner == 0 && row >= 2 && col >= 2) {
      PlaceCodeword(groups, cols, rowLine[row] + colLine[col], none, codeword);
      continue;
    }
    for (int32_t bit = 0; bit < 8; ++bit) {
      if ((codeword << bit & 0x80) == 0) continue;
      const placement::MatrixPosition p =
          placement::ShapeModule(spec.mapRows, spec.mapCols, row, col, corner, bit);
      SetModule(groups, ModuleAt(spec, moduleRow[p.row], moduleCol[p.col]));
    }
  }
}

// Every size but the smallest (kept apart, so that the smallest's path does not
// pay for this one's registers).
DMFONT_NOINLINE void AssembleLarger(SymbolState& state) {
  const SymbolSpec& spec = state.symbol;
  const int32_t s = state.sizeNumber - 1;
  DrawBorders(state, s);
  if (s >= kStandardSizeCount) {
    AssembleDmre(state, s);
    return;
  }

  uint8_t* groups = state.moduleGroups;
  const int32_t cols = spec.cols;
  if (placeTableState.load(std::memory_order_acquire) != 2) FillPlaceTable();
  const uint32_t* places = placeTable + kPlans.first[s];
  const WrappedCodeword* wrapped = kPlans.wrapped + kPlans.firstWrapped[s];
  const int32_t placed = PlacedCount(spec);
  for (int32_t i = 0; i < placed; ++i) {
    PlaceCodeword(groups, cols, places[i], wrapped, state.codewords[i] & 0xFF);
  }
  for (int32_t f = 0; f < kPlans.fixedCount[s]; ++f) SetModule(groups, kPlans.fixed[s][f]);
}

}  // namespace

void AssembleSymbol(SymbolState& state) {
  if (state.sizeNumber - 1 == kTinySize) {
    AssembleTiny(state);
    return;
  }
  AssembleLarger(state);
}

#if DMFONT_TABLES_AT_FIRST_USE
void BuildAssemblyTables() {
  kPlansBuild();
  kDmreShapesBuild();
  kTinyWordsBuild();  // made from the plans
}
#endif

}  // namespace dmfont
