// SPDX-License-Identifier: MIT
// Reed-Solomon error correction and interleaving of ECC200 (ISO/IEC 16022).
//
// Invariants: no heap, no recursion; all work in the state's Reed-Solomon part and the
// codeword buffer.
// Each data codeword moves the shift register by one cell and XORs in the
// products of its feedback with every generator coefficient. Those products
// come from two rows of a table per generator, one for each nibble of the
// feedback (f * c = (f & 15) * c ^ (f & 240) * c), so a generator needs 32 rows
// rather than 256.
#include "symbol/reed_solomon.h"

#if defined(__SSE2__) && !defined(DMFONT_SCALAR)
#  define DMFONT_RS_SSE2 1
#  include <emmintrin.h>
#  if defined(DMFONT_NO_SSSE3)
#    define DMFONT_RS_SSSE3 0  // the SSE2 byte shifts only (to test them where SSSE3 is there)
#  elif defined(__SSSE3__)
#    define DMFONT_RS_SSSE3 1  // always there
#    include <tmmintrin.h>
#  elif (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#    define DMFONT_RS_SSSE3 2  // chosen when the processor has it
#    include <tmmintrin.h>
#  else
#    define DMFONT_RS_SSSE3 0
#  endif
#else
#  define DMFONT_RS_SSE2 0
#  define DMFONT_RS_SSSE3 0
#endif

namespace dmfont {
namespace {

// GF(256) with field polynomial 301 (x^8 + x^5 + x^3 + x^2 + 1), generator 2:
// entry i is 2^i (ISO/IEC 16022 Reed-Solomon field); entry 255 is unused.
constexpr uint16_t GfAntilogTable[256] = {
    1,   2,   4,   8,   16,  32,  64,  128, 45,  90,  180, 69,  138, 57,  114, 228, 229, 231, 227,
    235, 251, 219, 155, 27,  54,  108, 216, 157, 23,  46,  92,  184, 93,  186, 89,  178, 73,  146,
    9,   18,  36,  72,  144, 13,  26,  52,  104, 208, 141, 55,  110, 220, 149, 7,   14,  28,  56,
    112, 224, 237, 247, 195, 171, 123, 246, 193, 175, 115, 230, 225, 239, 243, 203, 187, 91,  182,
    65,  130, 41,  82,  164, 101, 202, 185, 95,  190, 81,  162, 105, 210, 137, 63,  126, 252, 213,
    135, 35,  70,  140, 53,  106, 212, 133, 39,  78,  156, 21,  42,  84,  168, 125, 250, 217, 159,
    19,  38,  76,  152, 29,  58,  116, 232, 253, 215, 131, 43,  86,  172, 117, 234, 249, 223, 147,
    11,  22,  44,  88,  176, 77,  154, 25,  50,  100, 200, 189, 87,  174, 113, 226, 233, 255, 211,
    139, 59,  118, 236, 245, 199, 163, 107, 214, 129, 47,  94,  188, 85,  170, 121, 242, 201, 191,
    83,  166, 97,  194, 169, 127, 254, 209, 143, 51,  102, 204, 181, 71,  142, 49,  98,  196, 165,
    103, 206, 177, 79,  158, 17,  34,  68,  136, 61,  122, 244, 197, 167, 99,  198, 161, 111, 222,
    145, 15,  30,  60,  120, 240, 205, 183, 67,  134, 33,  66,  132, 37,  74,  148, 5,   10,  20,
    40,  80,  160, 109, 218, 153, 31,  62,  124, 248, 221, 151, 3,   6,   12,  24,  48,  96,  192,
    173, 119, 238, 241, 207, 179, 75,  150, 0,
};

// Discrete logarithms base 2 in the same field: entry v is i with 2^i = v; entry 0 unused.
constexpr uint16_t GfLogTable[256] = {
    0,   0,   1,   240, 2,   225, 241, 53,  3,   38,  226, 133, 242, 43,  54,  210, 4,   195, 39,
    114, 227, 106, 134, 28,  243, 140, 44,  23,  55,  118, 211, 234, 5,   219, 196, 96,  40,  222,
    115, 103, 228, 78,  107, 125, 135, 8,   29,  162, 244, 186, 141, 180, 45,  99,  24,  49,  56,
    13,  119, 153, 212, 199, 235, 91,  6,   76,  220, 217, 197, 11,  97,  184, 41,  36,  223, 253,
    116, 138, 104, 193, 229, 86,  79,  171, 108, 165, 126, 145, 136, 34,  9,   74,  30,  32,  163,
    84,  245, 173, 187, 204, 142, 81,  181, 190, 46,  88,  100, 159, 25,  231, 50,  207, 57,  147,
    14,  67,  120, 128, 154, 248, 213, 167, 200, 63,  236, 110, 92,  176, 7,   161, 77,  124, 221,
    102, 218, 95,  198, 90,  12,  152, 98,  48,  185, 179, 42,  209, 37,  132, 224, 52,  254, 239,
    117, 233, 139, 22,  105, 27,  194, 113, 230, 206, 87,  158, 80,  189, 172, 203, 109, 175, 166,
    62,  127, 247, 146, 66,  137, 192, 35,  252, 10,  183, 75,  216, 31,  83,  33,  73,  164, 144,
    85,  170, 246, 65,  174, 61,  188, 202, 205, 157, 143, 169, 82,  72,  182, 215, 191, 251, 47,
    178, 89,  151, 101, 94,  160, 123, 26,  112, 232, 21,  51,  238, 208, 131, 58,  69,  148, 18,
    15,  16,  68,  17,  121, 149, 129, 19,  155, 59,  249, 70,  214, 250, 168, 71,  201, 156, 64,
    60,  237, 130, 111, 20,  93,  122, 177, 150,
};

constexpr uint16_t ConstGfMultiply(int32_t a, int32_t b) {
  if (a == 0 || b == 0) return 0;
  int32_t s = GfLogTable[a] + GfLogTable[b];
  if (s >= 255) s -= 255;
  return GfAntilogTable[s];
}

// Generator polynomials g(x) = (x + 2)(x + 2^2)...(x + 2^n) of ISO/IEC 16022, one for each
// per-block check count n of the size table (kGeneratorCounts), worked out at compile time:
// coefficients in falling powers without the leading 1, generator g's from first[g] on.
struct GeneratorTable {
  int32_t first[kGeneratorCount + 1];
  uint8_t coefficients[kProductLayout.offset[kGeneratorCount]];  // more room than they need
};

constexpr GeneratorTable MakeGeneratorTable() {
  GeneratorTable table{};
  int32_t at = 0;
  for (int32_t g = 0; g < kGeneratorCount; ++g) {
    const int32_t n = kGeneratorCounts.eccCount[g];
    table.first[g] = at;
    // p holds the product so far, p[0] the leading 1; times (x + 2^i) for i = 1..n.
    int32_t p[kMaxEccPerBlock + 1] = {1};
    for (int32_t i = 1; i <= n; ++i) {
      const int32_t root = GfAntilogTable[i % 255];
      for (int32_t k = i; k >= 1; --k) p[k] ^= ConstGfMultiply(root, p[k - 1]);
    }
    for (int32_t k = 1; k <= n; ++k) table.coefficients[at++] = static_cast<uint8_t>(p[k]);
  }
  table.first[kGeneratorCount] = at;
  return table;
}

constexpr GeneratorTable kGenerators = MakeGeneratorTable();
static_assert(kGenerators.coefficients[0] == 62 && kGenerators.coefficients[4] == 228,
              "the generator of 5 check codewords is x^5 + 62 x^4 + 111 x^3 + 15 x^2 + 48 x + 228");

// Every check count of the table has its generator.
constexpr bool EveryCountHasAGenerator() {
  for (const SymbolSpec& spec : SymbolSizeTable) {
    if (GeneratorIndex(spec.eccPerBlock) < 0) return false;
  }
  return true;
}
static_assert(EveryCountHasAGenerator());

constexpr int32_t kMaxWords = kMaxRowWords;

// Byte i of a row is bits 8*(i%8).. of word i/8 (little-endian lanes), so the
// shift register's move by one cell is a right shift by 8 bits.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void BuildSplitRows(ReedSolomonWork& work, int32_t g) {
  uint64_t* rows = work.productWords + kProductLayout.offset[g];
  const int32_t n = kGeneratorCounts.eccCount[g];
  const uint8_t* coefficients = kGenerators.coefficients + kGenerators.first[g];
  const int32_t stride = 2 * VectorsFor(n);
  for (int32_t row = 0; row < kRowsPerGenerator; ++row) {
    const int32_t f = row < 16 ? row : (row - 16) << 4;
    for (int32_t w = 0; w < stride; ++w) rows[row * stride + w] = 0;
    for (int32_t i = 0; i < n; ++i) {
      const uint64_t product = ConstGfMultiply(f, coefficients[i]);
      rows[row * stride + i / 8] |= product << (8 * (i % 8));
    }
  }
  work.productsBuilt[g] = 1;
}

// The build stays out of line, so that the check is all an encode pays.
inline const uint64_t* SplitRows(ReedSolomonWork& work, int32_t g) {
  if (!work.productsBuilt[g]) BuildSplitRows(work, g);
  return work.productWords + kProductLayout.offset[g];
}

#if DMFONT_RS_SSE2
// The shift register over V 16-byte vectors, kept in registers: per data
// codeword one move by a cell (a byte shift across the vectors) and the two
// product rows of its feedback XORed in. B blocks run side by side, so that the
// one's table loads overlap the other's work. (x86 is little-endian: the
// vectors' bytes are the cells in order, as the words of the table.)
struct Sse2Shift {
  static __m128i Next(__m128i low, __m128i high) {
    return _mm_or_si128(_mm_srli_si128(low, 1), _mm_slli_si128(high, 15));
  }
};

#  if DMFONT_RS_SSSE3
struct Ssse3Shift {
#    if DMFONT_RS_SSSE3 == 2
  __attribute__((target("ssse3")))
#    endif
  static __m128i
  Next(__m128i low, __m128i high) {
    return _mm_alignr_epi8(high, low, 1);
  }
};
#  endif

// With Full, `rows` holds one row per feedback value (FullRows) instead of the two
// nibble rows.
template <typename Shift, int32_t V, int32_t B, bool Full>
inline void RunRegistersWith(const uint16_t* const (&data)[B], int32_t stride, int32_t dataCount,
                             const uint64_t* rows, uint64_t* const (&out)[B]) {
  __m128i r[B][V];
  // Cell 0 of each register, also kept as a plain integer: the next feedback is
  // cell 1 XOR the first product, which takes two byte loads from the rows that
  // are loaded anyway, rather than waiting for the vector and moving it over.
  uint32_t first[B];
  for (int32_t b = 0; b < B; ++b) {
    for (int32_t w = 0; w < V; ++w) r[b][w] = _mm_setzero_si128();
    first[b] = 0;
  }
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(rows);
  for (int32_t k = 0; k < dataCount; ++k) {
    for (int32_t b = 0; b < B; ++b) {
      const uint32_t feedback = (data[b][k * stride] ^ first[b]) & 0xFF;
      const uint32_t second = static_cast<uint32_t>(_mm_cvtsi128_si32(r[b][0])) >> 8;
      if constexpr (Full) {
        const uint32_t row = feedback * 2 * V;
        const __m128i* product = reinterpret_cast<const __m128i*>(rows + row);
        first[b] = second ^ bytes[row * 8];
        for (int32_t w = 0; w < V - 1; ++w) {
          r[b][w] = _mm_xor_si128(Shift::Next(r[b][w], r[b][w + 1]), _mm_loadu_si128(product + w));
        }
        r[b][V - 1] =
            _mm_xor_si128(_mm_srli_si128(r[b][V - 1], 1), _mm_loadu_si128(product + V - 1));
      } else {
        const uint32_t lowRow = (feedback & 15) * 2 * V;
        const uint32_t highRow = (16 + (feedback >> 4)) * 2 * V;
        const __m128i* low = reinterpret_cast<const __m128i*>(rows + lowRow);
        const __m128i* high = reinterpret_cast<const __m128i*>(rows + highRow);
        first[b] = second ^ bytes[lowRow * 8] ^ bytes[highRow * 8];
        for (int32_t w = 0; w < V - 1; ++w) {
          r[b][w] =
              _mm_xor_si128(Shift::Next(r[b][w], r[b][w + 1]),
                            _mm_xor_si128(_mm_loadu_si128(low + w), _mm_loadu_si128(high + w)));
        }
        r[b][V - 1] = _mm_xor_si128(
            _mm_srli_si128(r[b][V - 1], 1),
            _mm_xor_si128(_mm_loadu_si128(low + V - 1), _mm_loadu_si128(high + V - 1)));
      }
    }
  }
  for (int32_t b = 0; b < B; ++b) {
    for (int32_t w = 0; w < V; ++w)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out[b]) + w, r[b][w]);
  }
}

// Each kernel once, out of line: inlined into every caller they would multiply the
// library's code.
template <int32_t V, int32_t B, bool Full>
__attribute__((noinline)) void RunRegisters(const uint16_t* const (&data)[B], int32_t stride,
                                            int32_t dataCount, const uint64_t* rows,
                                            uint64_t* const (&out)[B]) {
  RunRegistersWith<Sse2Shift, V, B, Full>(data, stride, dataCount, rows, out);
}

#  if DMFONT_RS_SSSE3
// Flattened, so that the shift is inlined here, where SSSE3 is on.
template <int32_t V, int32_t B, bool Full>
#    if DMFONT_RS_SSSE3 == 2
__attribute__((target("ssse3"), flatten))
#    endif
__attribute__((noinline)) void
RunRegistersSsse3(const uint16_t* const (&data)[B], int32_t stride, int32_t dataCount,
                  const uint64_t* rows, uint64_t* const (&out)[B]) {
  RunRegistersWith<Ssse3Shift, V, B, Full>(data, stride, dataCount, rows, out);
}
#  endif

// Whether the byte shifts may use SSSE3 (palignr): known at build time, or read
// from the processor's features, which the compiler's runtime records at load.
inline bool UseSsse3() {
#  if DMFONT_RS_SSSE3 == 1
  return true;
#  elif DMFONT_RS_SSSE3 == 2
  return __builtin_cpu_supports("ssse3");
#  else
  return false;
#  endif
}

template <int32_t V, int32_t B, bool Full>
void RunVectors(const uint16_t* const (&data)[B], int32_t stride, int32_t dataCount,
                const uint64_t* rows, uint64_t* const (&out)[B]) {
#  if DMFONT_RS_SSSE3
  if (UseSsse3()) {
    RunRegistersSsse3<V, B, Full>(data, stride, dataCount, rows, out);
    return;
  }
#  endif
  RunRegisters<V, B, Full>(data, stride, dataCount, rows, out);
}

constexpr bool kHasFullRows = true;

// `full`: rows are FullRows. Several blocks side by side only come with three or
// more vectors (the sizes of four or more blocks, and 52 x 52, 64 x 64 and the
// last two blocks of 144 x 144), so only those are compiled side by side, and
// the full rows only with four blocks: the other kernels would be code that no
// size runs.
template <int32_t B>
void RunBlocks(const uint16_t* const (&data)[B], int32_t stride, int32_t dataCount, int32_t n,
               const uint64_t* rows, bool full, uint64_t* const (&out)[B]) {
  const int32_t vectors = VectorsFor(n);
  if constexpr (B > 1) {
    if (vectors < 3) {
      for (int32_t b = 0; b < B; ++b) {
        const uint16_t* one[1] = {data[b]};
        uint64_t* const oneOut[1] = {out[b]};
        RunBlocks<1>(one, stride, dataCount, n, rows, false, oneOut);
      }
      return;
    }
    if constexpr (B == 4) {
      if (full) {
        switch (vectors) {
          case 3:
            RunVectors<3, B, true>(data, stride, dataCount, rows, out);
            return;
          case 4:
            RunVectors<4, B, true>(data, stride, dataCount, rows, out);
            return;
          default:
            RunVectors<5, B, true>(data, stride, dataCount, rows, out);
            return;
        }
      }
    }
    switch (vectors) {
      case 3:
        RunVectors<3, B, false>(data, stride, dataCount, rows, out);
        return;
      case 4:
        RunVectors<4, B, false>(data, stride, dataCount, rows, out);
        return;
      default:
        RunVectors<5, B, false>(data, stride, dataCount, rows, out);
        return;
    }
  } else {
    switch (vectors) {
      case 1:
        RunVectors<1, B, false>(data, stride, dataCount, rows, out);
        break;
      case 2:
        RunVectors<2, B, false>(data, stride, dataCount, rows, out);
        break;
      case 3:
        RunVectors<3, B, false>(data, stride, dataCount, rows, out);
        break;
      case 4:
        RunVectors<4, B, false>(data, stride, dataCount, rows, out);
        break;
      default:
        RunVectors<5, B, false>(data, stride, dataCount, rows, out);
        break;
    }
  }
}
#else
constexpr int32_t WordsFor(int32_t eccCount) { return (eccCount + 7) / 8; }

// The shift register over W 64-bit words, kept in registers: per data codeword
// one move by a cell and the two product rows of its feedback XORed in.
template <int32_t W>
void RunWords(const uint16_t* data, int32_t step, int32_t dataCount, const uint64_t* rows,
              int32_t stride, uint64_t* out) {
  uint64_t r[W] = {};
  for (int32_t k = 0; k < dataCount; ++k) {
    const uint32_t feedback = static_cast<uint32_t>((data[k * step] ^ r[0]) & 0xFF);
    const uint64_t* low = rows + (feedback & 15) * stride;
    const uint64_t* high = rows + (16 + (feedback >> 4)) * stride;
    for (int32_t w = 0; w < W - 1; ++w) r[w] = ((r[w] >> 8) | (r[w + 1] << 56)) ^ low[w] ^ high[w];
    r[W - 1] = (r[W - 1] >> 8) ^ low[W - 1] ^ high[W - 1];
  }
  for (int32_t w = 0; w < W; ++w) out[w] = r[w];
}

constexpr bool kHasFullRows = false;

template <int32_t B>
void RunBlocks(const uint16_t* const (&data)[B], int32_t step, int32_t dataCount, int32_t n,
               const uint64_t* rows, bool /*full*/, uint64_t* const (&out)[B]) {
  const int32_t rowStride = 2 * VectorsFor(n);
  for (int32_t b = 0; b < B; ++b) {
    switch (WordsFor(n)) {
      case 1:
        RunWords<1>(data[b], step, dataCount, rows, rowStride, out[b]);
        break;
      case 2:
        RunWords<2>(data[b], step, dataCount, rows, rowStride, out[b]);
        break;
      case 3:
        RunWords<3>(data[b], step, dataCount, rows, rowStride, out[b]);
        break;
      case 4:
        RunWords<4>(data[b], step, dataCount, rows, rowStride, out[b]);
        break;
      case 5:
        RunWords<5>(data[b], step, dataCount, rows, rowStride, out[b]);
        break;
      case 6:
        RunWords<6>(data[b], step, dataCount, rows, rowStride, out[b]);
        break;
      case 7:
        RunWords<7>(data[b], step, dataCount, rows, rowStride, out[b]);
        break;
      case 8:
        RunWords<8>(data[b], step, dataCount, rows, rowStride, out[b]);
        break;
      default:
        RunWords<9>(data[b], step, dataCount, rows, rowStride, out[b]);
        break;
    }
  }
}
#endif

// One row per feedback value for one generator, from its two nibble rows, for the large
// symbols: there a codeword's products take one load per vector rather than two.
const uint64_t* FullRowsFor(ReedSolomonWork& work, int32_t generator) {
  if (work.fullRowsGeneratorPlusOne != generator + 1) {
    const int32_t stride = 2 * VectorsFor(kGeneratorCounts.eccCount[generator]);
    const uint64_t* split = SplitRows(work, generator);
    for (int32_t f = 0; f < 256; ++f) {
      const uint64_t* low = split + (f & 15) * stride;
      const uint64_t* high = split + (16 + (f >> 4)) * stride;
      for (int32_t w = 0; w < stride; ++w) work.fullRowWords[f * stride + w] = low[w] ^ high[w];
    }
    work.fullRowsGeneratorPlusOne = generator + 1;
  }
  return work.fullRowWords;
}

// The check codewords of B blocks of dataCount data codewords each, data codeword k
// of block b at data[b][k * stride]: cells[b][i] is check codeword i of block b.
// `full` asks for the full rows (see FullRows).
template <int32_t B>
void BlocksEcc(ReedSolomonWork& work, const uint16_t* const (&data)[B], int32_t stride,
               int32_t dataCount, int32_t n, bool full, uint8_t (&cells)[B][8 * kMaxWords]) {
  const int32_t generator = GeneratorIndex(n);
  full = full && kHasFullRows && B == 4 && VectorsFor(n) >= 3;
  const uint64_t* rows = full ? FullRowsFor(work, generator) : SplitRows(work, generator);
  uint64_t reg[B][kMaxWords] = {};
  uint64_t* out[B];
  for (int32_t b = 0; b < B; ++b) out[b] = reg[b];
  if (dataCount > 0) RunBlocks<B>(data, stride, dataCount, n, rows, full, out);
  for (int32_t b = 0; b < B; ++b) {
    for (int32_t i = 0; i < n; ++i)
      cells[b][i] = static_cast<uint8_t>(reg[b][i / 8] >> (8 * (i % 8)));
  }
}

// Blocks first to first + B - 1 of the symbol, read straight from the data in the
// codeword buffer (block b holds data codewords b, b + B, ...); their check
// codewords go straight to their places in the interleaved stream.
template <int32_t B>
void InterleavedBlocksEcc(SymbolState& state, int32_t first, int32_t dataCount) {
  const SymbolSpec& spec = state.symbol;
  const int32_t blockCount = spec.blockCount;
  const int32_t n = spec.eccPerBlock;
  const uint16_t* data[B];
  for (int32_t b = 0; b < B; ++b) data[b] = state.codewords + first + b;
  uint8_t cells[B][8 * kMaxWords];
  // The full rows pay for their building in the large symbols.
  BlocksEcc<B>(state.reedSolomon, data, blockCount, dataCount, n, spec.dataCodewords >= 576, cells);
  for (int32_t b = 0; b < B; ++b) {
    // Check codeword j of block b stands at D + j * B + b, except in 144 x 144,
    // whose shorter blocks 8 and 9 come first in each group of ten.
    const int32_t block = first + b;
    int32_t position = spec.dataCodewords + block;
    if (spec.rows == 144) position = block > 7 ? 1558 + (block - 8) : 1560 + block;
    uint16_t* out = state.codewords + position;
    for (int32_t j = 0; j < n; ++j) out[j * blockCount] = cells[b][j];
  }
}

}  // namespace

uint16_t GfMultiply(int32_t a, int32_t b) { return ConstGfMultiply(a & 0xFF, b & 0xFF); }

bool HasGenerator(int32_t eccCount) { return GeneratorIndex(eccCount) >= 0; }

uint16_t GeneratorCoefficient(int32_t eccCount, int32_t index) {
  const int32_t g = GeneratorIndex(eccCount);
  if (g < 0 || index < 0 || index >= eccCount) return 0;
  return kGenerators.coefficients[kGenerators.first[g] + index];
}

namespace {

// The short path of the small symbols, one block of at most 32 check codewords:
// the register in W plain 64-bit words (two per 16 cells), straight from the
// nibble rows.
template <int32_t W>
void SmallSymbolEcc(SymbolState& state) {
  const SymbolSpec& spec = state.symbol;
  const int32_t n = spec.eccPerBlock;
  const uint64_t* rows = SplitRows(state.reedSolomon, GeneratorIndex(n));  // rows of W words
  uint64_t r[W] = {};
  for (int32_t k = 0; k < spec.dataCodewords; ++k) {
    const uint32_t feedback = static_cast<uint32_t>((state.codewords[k] ^ r[0]) & 0xFF);
    const uint64_t* a = rows + W * (feedback & 15);
    const uint64_t* b = rows + W * (16 + (feedback >> 4));
    for (int32_t w = 0; w < W - 1; ++w) r[w] = ((r[w] >> 8) | (r[w + 1] << 56)) ^ a[w] ^ b[w];
    r[W - 1] = (r[W - 1] >> 8) ^ a[W - 1] ^ b[W - 1];
  }
  uint16_t* out = state.codewords + spec.dataCodewords;
  for (int32_t i = 0; i < n; ++i)
    out[i] = static_cast<uint16_t>((r[i / 8] >> (8 * (i % 8))) & 0xFF);
  state.codewordCount = spec.dataCodewords + n;
}

}  // namespace

void AddErrorCorrection(SymbolState& state) {
  const SymbolSpec& spec = state.symbol;
  const int32_t blockCount = spec.blockCount;
  if (blockCount == 1 && spec.eccPerBlock <= 32) {
    if (spec.eccPerBlock <= 16) {
      SmallSymbolEcc<2>(state);
    } else {
      SmallSymbolEcc<4>(state);
    }
    return;
  }
  // Block b holds data codewords b, b + B, b + 2B, ...: in the stream they come
  // back in their own order, so they stay where they are, and each block's check
  // codewords go straight to their interleaved places. 144 x 144: 1558 = 8 x 156
  // + 2 x 155, so its last two blocks hold one data codeword less.
  auto dataCountOf = [&](int32_t b) {
    return spec.rows == 144 && b > 7 ? spec.dataPerBlock - 1 : spec.dataPerBlock;
  };
  // Blocks four or two at a time where their data counts agree (the same result
  // as one at a time).
  int32_t b = 0;
  for (; b + 3 < blockCount && dataCountOf(b) == dataCountOf(b + 3); b += 4) {
    InterleavedBlocksEcc<4>(state, b, dataCountOf(b));
  }
  for (; b + 1 < blockCount && dataCountOf(b) == dataCountOf(b + 1); b += 2) {
    InterleavedBlocksEcc<2>(state, b, dataCountOf(b));
  }
  for (; b < blockCount; ++b) InterleavedBlocksEcc<1>(state, b, dataCountOf(b));
  state.codewordCount = spec.dataCodewords + spec.eccPerBlock * blockCount;
}

}  // namespace dmfont
