// SPDX-License-Identifier: MIT
// Reed-Solomon error correction over GF(256) (field polynomial 301, generator
// element 2) and block interleaving, checked against a reference long division.
#include "symbol/reed_solomon.h"

#include <gtest/gtest.h>

#include <random>

#include "symbol/size_table.h"
#include "test_state.h"

namespace {

using dmfont_test::Codewords;

// Field product by shift and add, reducing by x^8 + x^5 + x^3 + x^2 + 1.
int ReferenceMultiply(int a, int b) {
  int product = 0;
  while (b != 0) {
    if (b & 1) product ^= a;
    b >>= 1;
    a <<= 1;
    if (a & 0x100) a ^= 301;
  }
  return product;
}

// (x + 2)(x + 2^2)...(x + 2^n), coefficients in falling powers, leading 1 first.
Codewords ReferenceGenerator(int n) {
  Codewords g = {1};
  int root = 1;
  for (int k = 1; k <= n; ++k) {
    root = ReferenceMultiply(root, 2);
    Codewords next(g.size() + 1, 0);
    for (size_t i = 0; i < g.size(); ++i) {
      next[i] ^= g[i];
      next[i + 1] ^= ReferenceMultiply(g[i], root);
    }
    g = next;
  }
  return g;
}

// Remainder of D(x) x^n divided by g(x), highest coefficient first.
Codewords ReferenceEcc(const Codewords& data, int n) {
  const Codewords g = ReferenceGenerator(n);
  Codewords work = data;
  work.resize(data.size() + n, 0);
  for (size_t i = 0; i < data.size(); ++i) {
    const int coefficient = work[i];
    if (coefficient == 0) continue;
    for (int j = 1; j <= n; ++j) work[i + j] ^= ReferenceMultiply(g[j], coefficient);
  }
  return Codewords(work.begin() + static_cast<long>(data.size()), work.end());
}

Codewords RandomCodewords(std::mt19937& rng, int n) {
  std::uniform_int_distribution<int> byte(0, 255);
  Codewords out(n);
  for (int& cw : out) cw = byte(rng);
  return out;
}

// The per-block check counts of ISO/IEC 16022, kept apart from the encoder's table.
const int kEccCounts[] = {5, 7, 10, 11, 12, 14, 18, 20, 24, 28, 36, 42, 48, 56, 62, 68};

TEST(GfMultiply, KnownProducts) {
  EXPECT_EQ(dmfont::GfMultiply(2, 128), 45);
  EXPECT_EQ(dmfont::GfMultiply(255, 255), 52);
  EXPECT_EQ(dmfont::GfMultiply(1, 77), 77);
  EXPECT_EQ(dmfont::GfMultiply(77, 0), 0);
  EXPECT_EQ(dmfont::GfMultiply(0, 77), 0);
  EXPECT_EQ(dmfont::GfMultiply(0, 0), 0);
}

TEST(GfMultiply, EveryProduct) {
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      ASSERT_EQ(dmfont::GfMultiply(a, b), ReferenceMultiply(a, b)) << a << " * " << b;
    }
  }
}

TEST(GeneratorCoefficient, EveryTable) {
  EXPECT_EQ((Codewords{dmfont::GeneratorCoefficient(5, 0), dmfont::GeneratorCoefficient(5, 1),
                       dmfont::GeneratorCoefficient(5, 2), dmfont::GeneratorCoefficient(5, 3),
                       dmfont::GeneratorCoefficient(5, 4)}),
            (Codewords{62, 111, 15, 48, 228}));
  for (int n : kEccCounts) {
    SCOPED_TRACE(n);
    const Codewords g = ReferenceGenerator(n);
    for (int i = 0; i < n; ++i) ASSERT_EQ(dmfont::GeneratorCoefficient(n, i), g[i + 1]) << i;
  }
  // Every per-block count of the size table has its generator; any other count has none
  // (no generator stands in for another).
  for (const dmfont::SymbolSpec& spec : dmfont::SymbolSizeTable) {
    EXPECT_TRUE(dmfont::HasGenerator(spec.eccPerBlock)) << spec.eccPerBlock;
  }
  for (int n : {0, 1, 6, 8, 69, 200}) {
    EXPECT_FALSE(dmfont::HasGenerator(n)) << n;
    EXPECT_EQ(dmfont::GeneratorCoefficient(n, 0), 0) << n;
  }
}

// The check codewords AddErrorCorrection gives `data` as the one block of a symbol with n
// check codewords; garbage fills the stream behind the data beforehand.
Codewords BlockEcc(dmfont::EncoderState& state, const Codewords& data, int n) {
  dmfont::SymbolSpec spec = dmfont::SymbolSizeTable[0];
  spec.dataCodewords = spec.dataPerBlock = static_cast<int32_t>(data.size());
  spec.eccCodewords = spec.eccPerBlock = n;
  spec.blockCount = 1;
  state.symbol = spec;
  for (int i = 0; i < dmfont::kCodewordCapacity; ++i) state.codewords[i] = 0x5A5;
  for (size_t i = 0; i < data.size(); ++i) state.codewords[i] = static_cast<uint16_t>(data[i]);
  dmfont::AddErrorCorrection(state);
  EXPECT_EQ(state.codewordCount, static_cast<int>(data.size()) + n);
  return Codewords(state.codewords + data.size(), state.codewords + data.size() + n);
}

TEST(AddErrorCorrection, KnownBlocks) {
  struct Case {
    Codewords data;
    int n;
    Codewords ecc;
  };
  const std::vector<Case> cases = {
      {{142, 164, 186}, 5, {114, 25, 5, 88, 102}},
      {{66, 129, 70, 220, 115}, 7, {148, 153, 230, 126, 236, 190, 58}},
      {Codewords(30, 0), 20, Codewords(20, 0)},
      {{}, 5, Codewords(5, 0)},
  };
  auto state = dmfont_test::MakeState();
  for (const Case& c : cases) EXPECT_EQ(BlockEcc(*state, c.data, c.n), c.ecc);
}

TEST(AddErrorCorrection, EveryGeneratorAgainstLongDivision) {
  std::mt19937 rng(16022);
  auto state = dmfont_test::MakeState();
  for (const dmfont::SymbolSpec& spec : dmfont::SymbolSizeTable) {
    const int n = spec.eccPerBlock;
    for (int d : {1, 2, 3, 50, 175}) {
      SCOPED_TRACE(testing::Message() << n << " check codewords, " << d << " data");
      const Codewords data = RandomCodewords(rng, d);
      EXPECT_EQ(BlockEcc(*state, data, n), ReferenceEcc(data, n));
    }
  }
}

TEST(AddErrorCorrection, TenByTenStream) {
  auto state = dmfont_test::MakeState();
  state->symbol = dmfont::SymbolSizeTable[0];
  state->codewords[0] = 142;
  state->codewords[1] = 164;
  state->codewords[2] = 186;
  state->codewordCount = 99;  // not read
  dmfont::AddErrorCorrection(*state);
  EXPECT_EQ(dmfont_test::CodewordsOf(*state), (Codewords{142, 164, 186, 114, 25, 5, 88, 102}));
}

// Expected stream for `data` in size `index`: the data in their order, then the
// check codewords at the positions ISO/IEC 16022 interleaving gives them.
Codewords ExpectedStream(int index, const Codewords& data) {
  const dmfont::SymbolSpec& s = dmfont::SymbolSizeTable[index];
  const int blocks = s.blockCount;
  const int total = s.dataCodewords + s.eccCodewords;
  Codewords stream(total, -1);
  for (int i = 0; i < s.dataCodewords; ++i) stream[i] = data[i];
  for (int b = 0; b < blocks; ++b) {
    Codewords blockData;
    for (int l = b; l < s.dataCodewords; l += blocks) blockData.push_back(data[l]);
    const Codewords ecc = ReferenceEcc(blockData, s.eccPerBlock);
    for (int j = 0; j < s.eccPerBlock; ++j) {
      int position;
      if (s.rows == 144) {
        position = b >= 8 ? 1558 + 10 * j + (b - 8) : 1560 + 10 * j + b;
      } else {
        position = s.dataCodewords + j * blocks + b;
      }
      stream[position] = ecc[j];
    }
  }
  return stream;
}

TEST(AddErrorCorrection, EverySizeAgainstReferenceInterleave) {
  std::mt19937 rng(2178);
  auto state = dmfont_test::MakeState();
  for (int index = 0; index < dmfont::kSymbolSizeCount; ++index) {
    const dmfont::SymbolSpec& s = dmfont::SymbolSizeTable[index];
    SCOPED_TRACE(testing::Message() << s.rows << " x " << s.cols);
    const Codewords data = RandomCodewords(rng, s.dataCodewords);
    state->symbol = s;
    for (int i = 0; i < s.dataCodewords; ++i) state->codewords[i] = data[i];
    state->codewordCount = s.dataCodewords;
    dmfont::AddErrorCorrection(*state);
    EXPECT_EQ(state->codewordCount, s.mapRows * s.mapCols / 8);
    EXPECT_EQ(dmfont_test::CodewordsOf(*state), ExpectedStream(index, data));
  }
}

TEST(AddErrorCorrection, FiftyTwoByFiftyTwoBlocks) {
  std::mt19937 rng(52);
  auto state = dmfont_test::MakeState();
  state->symbol = dmfont::SymbolSizeTable[14];
  const Codewords data = RandomCodewords(rng, 204);
  for (int i = 0; i < 204; ++i) state->codewords[i] = data[i];
  dmfont::AddErrorCorrection(*state);
  EXPECT_EQ(state->codewordCount, 288);
  // Block 0 holds the even-numbered data codewords and block 1 the odd ones: the
  // check codewords interleaved behind the data are theirs.
  for (int i = 0; i < 204; ++i) EXPECT_EQ(state->codewords[i], data[i]) << i;
  Codewords even;
  Codewords odd;
  for (int k = 0; k < 102; ++k) {
    even.push_back(data[2 * k]);
    odd.push_back(data[2 * k + 1]);
  }
  const Codewords ecc0 = ReferenceEcc(even, 42);
  const Codewords ecc1 = ReferenceEcc(odd, 42);
  for (int j = 0; j < 42; ++j) {
    EXPECT_EQ(state->codewords[204 + 2 * j], ecc0[j]) << j;
    EXPECT_EQ(state->codewords[205 + 2 * j], ecc1[j]) << j;
  }
}

TEST(AddErrorCorrection, LargestSymbolOrder) {
  std::mt19937 rng(144);
  auto state = dmfont_test::MakeState();
  state->symbol = dmfont::SymbolSizeTable[23];
  const Codewords data = RandomCodewords(rng, 1558);
  for (int i = 0; i < 1558; ++i) state->codewords[i] = data[i];
  dmfont::AddErrorCorrection(*state);
  EXPECT_EQ(state->codewordCount, 2178);

  std::vector<Codewords> ecc;
  for (int b = 0; b < 10; ++b) {
    Codewords blockData;
    for (int l = b; l < 1558; l += 10) blockData.push_back(data[l]);
    ASSERT_EQ(blockData.size(), b < 8 ? 156u : 155u);
    ecc.push_back(ReferenceEcc(blockData, 62));
  }
  for (int i = 0; i < 1558; ++i) ASSERT_EQ(state->codewords[i], data[i]) << i;
  for (int j = 0; j < 62; ++j) {
    EXPECT_EQ(state->codewords[1558 + 10 * j], ecc[8][j]) << "block 8, " << j;
    EXPECT_EQ(state->codewords[1559 + 10 * j], ecc[9][j]) << "block 9, " << j;
    for (int b = 0; b < 8; ++b) {
      EXPECT_EQ(state->codewords[1560 + 10 * j + b], ecc[b][j]) << "block " << b << ", " << j;
    }
  }
}

}  // namespace
