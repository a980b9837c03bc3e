// SPDX-License-Identifier: MIT
// Converted GS1 messages encoded by dmfont, as a host does it (ASCII encodation, tilde
// escapes on, the font grid through the public functions), and read back by zxing-cpp: the
// symbology identifier ]d2 and the element strings with GS (0x1D) separators, exactly; a
// Digital Link URI as plain data, ]d1 and the URI exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode.h"
#include "dmfont.h"
#include "dmfont_encoder.h"
#include "dmfont_gs1.h"

namespace {

using dmfont::testing::ModuleGrid;

// The ECC200 sizes (rows, cols); width and font rows single out one of them.
constexpr int32_t kSizes[30][2] = {
    {10, 10}, {12, 12}, {14, 14}, {16, 16}, {18, 18},   {20, 20},   {22, 22},   {24, 24},
    {26, 26}, {32, 32}, {36, 36}, {40, 40}, {44, 44},   {48, 48},   {52, 52},   {64, 64},
    {72, 72}, {80, 80}, {88, 88}, {96, 96}, {104, 104}, {120, 120}, {132, 132}, {144, 144},
    {8, 18},  {8, 32},  {12, 26}, {12, 36}, {16, 36},   {16, 48}};

// The modules of the last symbol, unpacked from the font characters ('A' + 4 bits, top = 8).
ModuleGrid GridOfLastSymbol() {
  ModuleGrid grid;
  const int32_t fontRows = DMGetRows();
  grid.cols = DMGetCols();
  for (const auto& size : kSizes) {
    if (size[1] == grid.cols && (size[0] + 3) / 4 == fontRows) grid.rows = size[0];
  }
  grid.dark.assign(static_cast<size_t>(grid.rows) * grid.cols, 0);
  for (int32_t row = 0; row < grid.rows; ++row) {
    for (int32_t col = 0; col < grid.cols; ++col) {
      const int value = DMGetCharAt(static_cast<int16_t>(row / 4), static_cast<int16_t>(col)) - 'A';
      grid.dark[static_cast<size_t>(row) * grid.cols + col] = (value >> (3 - row % 4)) & 1;
    }
  }
  return grid;
}

TEST(Gs1Decode, ZxingReadsTheElementStringsWithGroupSeparators) {
  struct Case {
    const char* input;
    const char* content;  // as transmitted after ]d2: GS behind variable-length elements
  };
  const Case cases[] = {
      {"(01)09501101530003(17)250101(10)ABC123", "01095011015300031725010110ABC123"},
      {"(10)ABC123(01)09501101530003",
       "10ABC123\x1D"
       "0109501101530003"},
      {"(01)09501101530003(10)ABC(21)XYZ",
       "010950110153000310ABC\x1D"
       "21XYZ"},
      {"(01)09501101530003(10)AB\\(C)D(21)1",
       "010950110153000310AB(C)D\x1D"
       "211"},
      {"(01)09501101530003(8001)12341234512311(10)A",
       "0109501101530003800112341234512311\x1D"
       "10A"},
      {"(01)09501101530003(21)A(250)B",
       "010950110153000321A\x1D"
       "250B"},
      {"(00)106141411234567897(400)X(403)Y",
       "00106141411234567897400X\x1D"
       "403Y"},
      {"(8013)1987654Ad4X4bL5ttr2310c2K", "80131987654Ad4X4bL5ttr2310c2K"},
      {"(01)09501101530003(21)!\"%&'\\()*+,-./:;<=>?_(91)"
       "0123456789012345678901234567890123",
       "010950110153000321!\"%&'()*+,-./:;<=>?_\x1D"
       "910123456789012345678901234567890123"},
  };
  dmfont::testing::Image image;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    char message[512];
    char error[160];
    ASSERT_GT(DMGS1ToMessage(c.input, 0, message, sizeof message, error, sizeof error), 0) << error;
    ASSERT_NE(DMEncode(message, 1, 0, -1), 0);
    const ModuleGrid grid = GridOfLastSymbol();
    ASSERT_GT(grid.rows, 0);
    dmfont::testing::RenderGrid(grid, {}, image);
    const dmfont::testing::ZxingRead read = dmfont::testing::ReadWithZxing(image);
    ASSERT_TRUE(read.valid) << read.error;
    EXPECT_EQ(read.symbologyIdentifier, "]d2");
    EXPECT_EQ(read.contentType, "GS1");
    EXPECT_EQ(dmfont::testing::Printable(read.bytes), dmfont::testing::Printable(c.content));

    // The human-readable form printed under the symbol is the input again.
    char text[512];
    ASSERT_GT(DMGS1ToHumanReadable(message, text, sizeof text), 0);
    EXPECT_STREQ(text, c.input);
  }
}

// A Digital Link URI is data without FNC1: readers report ]d1 and the URI byte for byte,
// whether its message (a tilde doubled) goes in ASCII with escapes on, or the URI itself in
// the automatic encodation with escapes off.
TEST(Gs1Decode, ZxingReadsADigitalLinkUriAsPlainData) {
  const char* const uris[] = {
      "https://id.gs1.org/01/09521234543213/10/ABC123/21/12345?17=270630",
      "https://id.gs1.org/00/106141411234567897",
      "HTTP://EXAMPLE.COM/01/09521234543213",
      "https://example.com/~shop/products/414/9521234543213/254/A%2FB?linkType=all",
      "https://example.com/01/09521234543213/10/%21%22%25%26%27%28%29%2A%2B%2C%2F%3A%3B%3C%3D"
      "%3E%3F?3103=000195&17=270630&11=260101&30=12345678&400=PO%2D12#frag",
  };
  dmfont::testing::Image image;
  for (const char* uri : uris) {
    SCOPED_TRACE(uri);
    char message[512];
    char error[160];
    ASSERT_GT(DMGS1ToMessage(uri, 0, message, sizeof message, error, sizeof error), 0) << error;
    const struct {
      const char* text;
      int16_t encodation;
      int16_t tilde;
    } ways[] = {{message, 1, -1}, {uri, 0, 0}};
    for (const auto& way : ways) {
      ASSERT_NE(DMEncode(way.text, way.encodation, 0, way.tilde), 0);
      const ModuleGrid grid = GridOfLastSymbol();
      ASSERT_GT(grid.rows, 0);
      dmfont::testing::RenderGrid(grid, {}, image);
      const dmfont::testing::ZxingRead read = dmfont::testing::ReadWithZxing(image);
      ASSERT_TRUE(read.valid) << read.error;
      EXPECT_EQ(read.symbologyIdentifier, "]d1");
      EXPECT_EQ(dmfont::testing::Printable(read.bytes), dmfont::testing::Printable(uri));
    }
  }
}

// The re-entrant encoder with DM_FLAG_GS1: a URI checked and encoded as plain data in the
// smallest encodation (]d1, the URI exactly), element strings with FNC1 as before (]d2);
// a faulty URI refused with the converter's reason.
TEST(Gs1Decode, EncoderFlagGs1TakesBothForms) {
  std::vector<unsigned char> stateBytes(DMEncoderStateSize());
  auto* state = reinterpret_cast<DMEncoderState*>(stateBytes.data());
  ASSERT_EQ(DMEncoderInit(state, stateBytes.size()), DM_OK);
  DMEncoderOptions options;
  DMEncoderDefaultOptions(&options);
  options.flags = DM_FLAG_GS1;
  struct Case {
    std::string input;
    const char* identifier;
    std::string content;
  };
  const Case cases[] = {
      {"https://id.gs1.org/01/09521234543213/10/ABC123/21/12345?17=270630", "]d1",
       "https://id.gs1.org/01/09521234543213/10/ABC123/21/12345?17=270630"},
      {"https://example.com/~1/~~/01/09521234543213", "]d1",
       "https://example.com/~1/~~/01/09521234543213"},
      {"HTTPS://ID.GS1.ORG/00/106141411234567897?400=PO%2D1", "]d1",
       "HTTPS://ID.GS1.ORG/00/106141411234567897?400=PO%2D1"},
      {"(01)09521234543213(10)ABC(21)XYZ", "]d2",
       "010952123454321310ABC\x1D"
       "21XYZ"},
  };
  dmfont::testing::Image image;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    ASSERT_EQ(DMEncoderEncode(state, c.input.data(), c.input.size(), &options), DM_OK)
        << DMEncoderErrorMessage(state);
    ModuleGrid grid;
    grid.rows = DMEncoderHeight(state);
    grid.cols = DMEncoderWidth(state);
    grid.dark.resize(static_cast<size_t>(grid.rows) * grid.cols);
    ASSERT_EQ(DMEncoderGetModules(state, grid.dark.data(), grid.dark.size()),
              static_cast<int32_t>(grid.dark.size()));
    dmfont::testing::RenderGrid(grid, {}, image);
    const dmfont::testing::ZxingRead read = dmfont::testing::ReadWithZxing(image);
    ASSERT_TRUE(read.valid) << read.error;
    EXPECT_EQ(read.symbologyIdentifier, c.identifier);
    EXPECT_EQ(dmfont::testing::Printable(read.bytes), dmfont::testing::Printable(c.content));
    if (c.identifier[2] != '1') continue;
    // The same symbol as the URI encoded as plain text in the minimal encodation (the
    // automatic one in a build without it), tilde escapes off.
    std::vector<unsigned char> plainBytes(DMEncoderStateSize());
    auto* plain = reinterpret_cast<DMEncoderState*>(plainBytes.data());
    ASSERT_EQ(DMEncoderInit(plain, plainBytes.size()), DM_OK);
    DMEncoderOptions plainOptions;
    DMEncoderDefaultOptions(&plainOptions);
    plainOptions.encodation = DM_ENCODATION_MINIMAL;
    if (DMEncoderEncode(plain, c.input.data(), c.input.size(), &plainOptions) != DM_OK) {
      plainOptions.encodation = DM_ENCODATION_AUTO;
      ASSERT_EQ(DMEncoderEncode(plain, c.input.data(), c.input.size(), &plainOptions), DM_OK);
    }
    std::vector<unsigned char> modules(grid.dark.size());
    ASSERT_EQ(DMEncoderGetModules(plain, modules.data(), modules.size()),
              static_cast<int32_t>(modules.size()));
    EXPECT_EQ(DMEncoderWidth(plain), grid.cols);
    EXPECT_TRUE(modules == grid.dark);
  }
  const std::string bad = "https://id.gs1.org/01/09521234543213/21/1/10/ABC";
  EXPECT_EQ(DMEncoderEncode(state, bad.data(), bad.size(), &options), DM_ERROR_GS1);
  EXPECT_STREQ(DMEncoderErrorMessage(state),
               "AI (10): key qualifier out of order: after AI (21), the order is (22), (10), "
               "(21) (position 43)");
}

}  // namespace
