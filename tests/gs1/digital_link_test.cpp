// SPDX-License-Identifier: MIT
// GS1 Digital Link URIs through the converter's C interface: a table of URIs, each either
// converted to the exact element strings or refused with the segment or AI, the problem and
// the position named; element strings written as URIs under a stem; round trips both ways;
// the URI as the message to encode and its human-readable form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dmfont_gs1.h"

namespace {

const std::string kGtin = "09521234543213";
const std::string kSscc = "106141411234567897";
const std::string kGln = "9521234543213";
const std::string kStem = "https://id.gs1.org";

struct Result {
  int32_t status;
  std::string out;
  std::string error;
};

Result ToElementStrings(const std::string& uri, int32_t options = 0) {
  char out[2048];
  char error[300];
  std::memset(out, 'x', sizeof out);
  std::memset(error, 'x', sizeof error);
  const int32_t status =
      DMGS1DigitalLinkToElementStrings(uri.c_str(), options, out, sizeof out, error, sizeof error);
  return {status, out, error};
}

Result ToDigitalLink(const std::string& input, const char* stem = nullptr, int32_t options = 0) {
  char out[2048];
  char error[300];
  std::memset(error, 'x', sizeof error);
  const int32_t status = DMGS1ElementStringsToDigitalLink(input.c_str(), stem, options, out,
                                                          sizeof out, error, sizeof error);
  return {status, out, error};
}

struct Valid {
  std::string uri;
  std::string elementStrings;
};

const Valid kValid[] = {
    // Primary keys with their qualifiers in the order of the dictionary's sequences.
    {kStem + "/01/" + kGtin, "(01)" + kGtin},
    {kStem + "/01/" + kGtin + "/10/ABC123/21/12345?17=270630",
     "(01)" + kGtin + "(10)ABC123(21)12345(17)270630"},
    {kStem + "/01/" + kGtin + "/22/2A/10/B/21/C", "(01)" + kGtin + "(22)2A(10)B(21)C"},
    {kStem + "/01/" + kGtin + "/21/C", "(01)" + kGtin + "(21)C"},
    {kStem + "/01/" + kGtin + "/235/TPX1", "(01)" + kGtin + "(235)TPX1"},
    {kStem + "/00/" + kSscc, "(00)" + kSscc},
    {kStem + "/414/" + kGln, "(414)" + kGln},
    {kStem + "/414/" + kGln + "/254/EXT1", "(414)" + kGln + "(254)EXT1"},
    {kStem + "/414/" + kGln + "/7040/1ABC", "(414)" + kGln + "(7040)1ABC"},
    {kStem + "/417/" + kGln, "(417)" + kGln},
    {kStem + "/415/" + kGln + "/8020/REF", "(415)" + kGln + "(8020)REF"},
    {kStem + "/8003/0" + kGln + "SN7", "(8003)0" + kGln + "SN7"},  // GRAI with serial
    {kStem + "/8004/9521234ABC/7040/1ABC", "(8004)9521234ABC(7040)1ABC"},
    {kStem + "/8010/9521234ABC/8011/12", "(8010)9521234ABC(8011)12"},
    {kStem + "/8013/9521234ABCC2", "(8013)9521234ABCC2"},
    {kStem + "/8017/952123450000000005/8019/12", "(8017)952123450000000005(8019)12"},
    {kStem + "/253/" + kGln + "XYZ", "(253)" + kGln + "XYZ"},
    {kStem + "/255/" + kGln, "(255)" + kGln},
    {kStem + "/401/9521234X", "(401)9521234X"},
    {kStem + "/402/95212345432100003", "(402)95212345432100003"},
    // Data attributes in the query's order; other parameters and the fragment are not data.
    {kStem + "/01/" + kGtin + "?3103=000195&17=270630", "(01)" + kGtin + "(3103)000195(17)270630"},
    {kStem + "/01/" + kGtin + "?linkType=all&17=270630&&x=1#top", "(01)" + kGtin + "(17)270630"},
    {kStem + "/00/" + kSscc + "?400=PO%2F1", "(00)" + kSscc + "(400)PO/1"},
    // Percent-encoding decoded, a '(' in data escaped in bracket syntax.
    {kStem + "/01/" + kGtin + "/10/A%2fB%28C%29%25", "(01)" + kGtin + "(10)A/B\\(C)%"},
    {kStem + "/01/" + kGtin + "/10/A!*'+,;:", "(01)" + kGtin + "(10)A!*'+,;:"},
    // Any stem: http or https in any case, a port, a path of its own, even digits in it.
    {"http://example.com/01/" + kGtin, "(01)" + kGtin},
    {"HTTPS://Example.com:8443/products/en/01/" + kGtin + "/10/B", "(01)" + kGtin + "(10)B"},
    {"https://example.com/01/23/01/" + kGtin, "(01)" + kGtin},
    {"https://example.com/a//b/01/" + kGtin, "(01)" + kGtin},
    // A GTIN-8, -12 or -13 becomes the 14-digit GTIN.
    {kStem + "/01/" + kGtin.substr(1), "(01)" + kGtin},
    {kStem + "/01/950123456782", "(01)00950123456782"},
    {kStem + "/01/95212340?17=270630", "(01)00000095212340(17)270630"},
};

TEST(DigitalLink, ValidUrisGiveTheirElementStrings) {
  for (const Valid& c : kValid) {
    SCOPED_TRACE(c.uri);
    const Result r = ToElementStrings(c.uri);
    EXPECT_EQ(r.status, static_cast<int32_t>(c.elementStrings.size())) << r.error;
    EXPECT_EQ(r.out, c.elementStrings);
    EXPECT_EQ(r.error, "");
    char error[300];
    EXPECT_EQ(DMGS1CheckDigitalLink(c.uri.c_str(), 0, error, sizeof error), 0);
    EXPECT_EQ(DMGS1InputKind(c.uri.c_str()), DMGS1_KIND_DIGITAL_LINK);
  }
}

struct Invalid {
  std::string uri;
  std::string error;
  int32_t options = 0;
};

const Invalid kInvalid[] = {
    // Structure.
    {"ftp://id.gs1.org/01/" + kGtin,
     "a Digital Link URI starts with http:// or https:// (position 1)"},
    {"https:///01/" + kGtin, "no domain after the scheme (position 9)"},
    {kStem, "no GS1 primary key in the path, e.g. /01/ and a GTIN (position 19)"},
    {kStem + "/products/x", "no GS1 primary key in the path, e.g. /01/ and a GTIN (position 19)"},
    {kStem + "/01", "AI (01): no value behind it in the path (position 22)"},
    {kStem + "/01/" + kGtin + "/", "the path ends with '/' (position 37)"},
    {kStem + "/01/" + kGtin + "/10", "AI (10): no value behind it in the path (position 40)"},
    {kStem + "/10/ABC",
     "AI (10): a key qualifier or attribute without a primary key before it in the path "
     "(position 20)"},
    // Qualifiers: in order, of one sequence, of this key.
    {kStem + "/01/" + kGtin + "/21/1/10/ABC",
     "AI (10): key qualifier out of order: after AI (21), the order is (22), (10), (21) "
     "(position 43)"},
    {kStem + "/01/" + kGtin + "/10/A/10/A",
     "AI (10): key qualifier repeated, the order is (22), (10), (21) (position 43)"},
    {kStem + "/01/" + kGtin + "/22/A/235/B",
     "AI (235) cannot follow AI (22): they belong to different qualifier sequences of AI (01) "
     "(position 43)"},
    {kStem + "/01/" + kGtin + "/17/270630",
     "AI (17) is not a key qualifier of AI (01); a data attribute goes in the query "
     "(position 38)"},
    {kStem + "/00/" + kSscc + "/10/A",
     "AI (10) is not a key qualifier of AI (00), which takes none; a data attribute goes in the "
     "query (position 42)"},
    // The query: AIs of the dictionary allowed as data attributes, each once.
    {kStem + "/01/" + kGtin + "?21=5",
     "AI (21) is a key qualifier: it goes in the path behind its primary key (position 38)"},
    {kStem + "/01/" + kGtin + "?17=270630&17=270630",
     "AI (17): appears twice in the URI (position 48)"},
    {kStem + "/01/" + kGtin + "/10/A?10=A", "AI (10): appears twice in the URI (position 43)"},
    {kStem + "/01/" + kGtin + "?12345=1",
     "query parameter '12345' is not an AI: an AI is 2 to 4 digits (position 38)"},
    {kStem + "/01/" + kGtin + "?17", "AI (17): no data (position 40)"},
    {kStem + "/01/" + kGtin + "?17=", "AI (17): no data (position 41)"},
    {kStem + "/01/" + kGtin + "?8888=1",
     std::string("AI (8888): unknown Application Identifier (position 38)") +
         DMGS1_UNKNOWN_AI_NOTE},
    {kStem + "/01/" + kGtin + "?9999=1",
     "AI (9999): not in the dictionary, and readers would read it as AI (99) with data '991' "
     "(position 38)",
     DMGS1_ALLOW_UNKNOWN_AI},
    // Every element gets the dictionary's checks.
    {kStem + "/01/09521234543214", "AI (01): check digit is 4, expected 3 (position 36)"},
    {kStem + "/01/" + kGtin + "?17=271330", "AI (17): month '13' is not 01 to 12 (position 43)"},
    {kStem + "/01/" + kGtin + "?17=2706",
     "AI (17): data too short: 4 characters, needs 6 (position 45)"},
    {kStem + "/01/" + kGtin + "/10/ABCDEFGHIJKLMNOPQRSTU",
     "AI (10): data too long: 21 characters, at most 20 (position 61)"},
    {kStem + "/01/" + kGtin + "/10/A%20B",
     "AI (10): character ' ' is not allowed (CSET 82) (position 42)"},
    {kStem + "/8010/9521234abc/8011/1",
     "AI (8010): character 'a' is not allowed (CSET 39) (position 32)"},
    {kStem + "/8006/095212345432130102/22/A",
     "AI (22): needs (01) in the same message (position 44)"},
    {kStem + "/01/" + kGtin + "?255=" + kGln,
     "AI (01): cannot be used together with AI (255) (position 38)"},
    {kStem + "/01/" + kGtin + "?3100=000001&3101=000001",
     "AI (3100): cannot be used together with AI (3101) (position 50)"},
    // Percent-encoding and the URI's own characters.
    {kStem + "/01/" + kGtin + "/10/A%zz",
     "malformed percent-encoding: '%' needs two hex digits (position 42)"},
    {kStem + "/01/" + kGtin + "/10/A%2",
     "malformed percent-encoding: '%' needs two hex digits (position 42)"},
    {kStem + "/01/" + kGtin + "/10/A B",
     "character ' ' is not allowed in a URI (percent-encode it) (position 42)"},
    {kStem + "/01/" + kGtin + "/10/A\xc3\xbc",
     "character '\xc3\xbc' (U+00FC) is not allowed in a URI (percent-encode it) (position 42)"},
    {kStem + "/01/" + kGtin + "/10/A%C3%BC",
     "AI (10): character '\xc3\xbc' (U+00FC) is not allowed (CSET 82) (position 42)"},
    {kStem + "/01/" + kGtin + "/10/A%00",
     "AI (10): character U+0000 is not allowed (CSET 82) (position 42)"},
};

TEST(DigitalLink, InvalidUrisNameTheFaultAndItsPosition) {
  for (const Invalid& c : kInvalid) {
    SCOPED_TRACE(c.uri);
    const Result r = ToElementStrings(c.uri, c.options);
    EXPECT_EQ(r.status, DMGS1_ERROR_INVALID);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.out, "");
    char error[300];
    EXPECT_EQ(DMGS1CheckDigitalLink(c.uri.c_str(), c.options, error, sizeof error),
              DMGS1_ERROR_INVALID);
    EXPECT_EQ(error, c.error);
    if (DMGS1InputKind(c.uri.c_str()) != DMGS1_KIND_DIGITAL_LINK) continue;
    char message[2048];
    EXPECT_EQ(
        DMGS1ToMessage(c.uri.c_str(), c.options, message, sizeof message, error, sizeof error),
        DMGS1_ERROR_INVALID);
    EXPECT_EQ(error, c.error);
  }
}

TEST(DigitalLink, UnknownAiInTheQueryWhenAllowed) {
  const Result r = ToElementStrings(kStem + "/01/" + kGtin + "?8888=X1", DMGS1_ALLOW_UNKNOWN_AI);
  EXPECT_EQ(r.out, "(01)" + kGtin + "(8888)X1");
  const Result uri = ToDigitalLink(r.out, nullptr, DMGS1_ALLOW_UNKNOWN_AI);
  EXPECT_EQ(uri.out, kStem + "/01/" + kGtin + "?8888=X1");
  EXPECT_EQ(ToDigitalLink(r.out).error, std::string("AI (8888): unknown Application Identifier "
                                                    "(position 20)") +
                                            DMGS1_UNKNOWN_AI_NOTE);
  // A check digit is added to element strings, never to a URI: it is encoded as it stands
  // (there thirteen digits are a GTIN-13).
  EXPECT_EQ(ToDigitalLink("(01)" + kGtin.substr(0, 13), nullptr, DMGS1_ADD_CHECK_DIGIT).out,
            kStem + "/01/" + kGtin);
  EXPECT_EQ(ToElementStrings(kStem + "/01/" + kGtin.substr(0, 13), DMGS1_ADD_CHECK_DIGIT).error,
            "AI (01): check digit is 1, expected 4 (position 35)");
}

struct Conversion {
  std::string elementStrings;
  const char* stem;
  std::string uri;
};

const Conversion kConversions[] = {
    // The key and its qualifiers in the path in their order, the rest in the input's order.
    {"(01)" + kGtin + "(17)270630(21)S1(10)ABC", nullptr,
     kStem + "/01/" + kGtin + "/10/ABC/21/S1?17=270630"},
    {"(10)ABC(3103)000195(01)" + kGtin, "", kStem + "/01/" + kGtin + "/10/ABC?3103=000195"},
    {"(01)" + kGtin + "(235)T1", nullptr, kStem + "/01/" + kGtin + "/235/T1"},
    // The sequence that takes (235), which only the path can carry; (10) then in the query.
    {"(01)" + kGtin + "(10)B(235)T1", nullptr, kStem + "/01/" + kGtin + "/235/T1?10=B"},
    {"(8020)REF-1(415)" + kGln, nullptr, kStem + "/415/" + kGln + "/8020/REF-1"},
    {"(00)" + kSscc + "(400)PO-1/2(403)R", nullptr, kStem + "/00/" + kSscc + "?400=PO-1%2F2&403=R"},
    {"(8004)9521234ABC(7040)1ABC", nullptr, kStem + "/8004/9521234ABC/7040/1ABC"},
    {"(414)" + kGln + "(254)X", nullptr, kStem + "/414/" + kGln + "/254/X"},
    {"(8017)952123450000000005(8019)12", nullptr, kStem + "/8017/952123450000000005/8019/12"},
    // The first primary key goes in the path, another one in the query.
    {"(00)" + kSscc + "(01)" + kGtin, nullptr, kStem + "/00/" + kSscc + "?01=" + kGtin},
    // Everything outside A-Z a-z 0-9 - . _ ~ percent-encoded; a stem's trailing '/' dropped.
    {"(01)" + kGtin + "(10)A!\"%&'\\()*+,./:;<=>?_", "http://example.com/dl/",
     "http://example.com/dl/01/" + kGtin +
         "/10/A%21%22%25%26%27%28%29%2A%2B%2C.%2F%3A%3B%3C%3D"
         "%3E%3F_"},
    {"(01)" + kGtin, "https://example.com:8080/a/b//", "https://example.com:8080/a/b/01/" + kGtin},
};

TEST(DigitalLink, ElementStringsBecomeUrisUnderAStem) {
  for (const Conversion& c : kConversions) {
    SCOPED_TRACE(c.elementStrings);
    const Result r = ToDigitalLink(c.elementStrings, c.stem);
    EXPECT_EQ(r.status, static_cast<int32_t>(c.uri.size())) << r.error;
    EXPECT_EQ(r.out, c.uri);
    // And back: the same elements, the key and qualifiers first.
    const Result back = ToElementStrings(r.out);
    EXPECT_GT(back.status, 0) << back.error;
    const Result again = ToDigitalLink(back.out, c.stem);
    EXPECT_EQ(again.out, c.uri);
  }
}

TEST(DigitalLink, ElementStringsWithoutADigitalLinkFormAreRefused) {
  Result r = ToDigitalLink("(90)ABC");
  EXPECT_EQ(r.status, DMGS1_ERROR_INVALID);
  EXPECT_EQ(r.error, "no AI that is a Digital Link primary key, e.g. (01) or (00) (position 1)");
  r = ToDigitalLink("(01)" + kGtin + "(22)A(235)B");
  EXPECT_EQ(r.error,
            "AI (235): can be neither a key qualifier of (01) here nor a data attribute of a "
            "Digital Link URI (position 25)");
  r = ToDigitalLink("(01)" + kGtin + "(8200)https://x.org");
  EXPECT_EQ(r.error,
            "AI (8200): can be neither a key qualifier of (01) here nor a data attribute of a "
            "Digital Link URI (position 20)");
  r = ToDigitalLink("(01)09521234543214");
  EXPECT_EQ(r.error, "AI (01): check digit is 4, expected 3 (position 18)");
  const std::pair<const char*, const char*> stems[] = {
      {"ftp://x.org", "the stem must start with http:// or https:// (stem position 1)"},
      {"https://", "the stem has no domain (position 9)"},
      {"https:///a", "the stem has no domain (position 9)"},
      {"https://x.org/a?b=1", "the stem cannot hold a query or a fragment (position 16)"},
      {"https://x.org/a b",
       "character ' ' is not allowed in the stem (percent-encode it) "
       "(position 16)"},
  };
  for (const auto& s : stems) {
    SCOPED_TRACE(s.first);
    r = ToDigitalLink("(01)" + kGtin, s.first);
    EXPECT_EQ(r.status, DMGS1_ERROR_INVALID);
    EXPECT_EQ(r.error, s.second);
  }
}

// The URI is the message itself (a tilde doubled for tilde escapes); its human-readable form
// is its element strings.
TEST(DigitalLink, MessageAndHumanReadableForm) {
  const std::string uri = "https://example.com/~shop/01/" + kGtin + "/10/ABC?17=270630";
  char message[512];
  char error[300];
  const int32_t n = DMGS1ToMessage(uri.c_str(), 0, message, sizeof message, error, sizeof error);
  const std::string expected = "https://example.com/~~shop/01/" + kGtin + "/10/ABC?17=270630";
  EXPECT_EQ(n, static_cast<int32_t>(expected.size()));
  EXPECT_EQ(message, expected);
  EXPECT_EQ(DMGS1ToMessage(uri.c_str(), 0, nullptr, 0, nullptr, 0), n);

  char text[512];
  const std::string hr = "(01)" + kGtin + "(10)ABC(17)270630";
  EXPECT_EQ(DMGS1ToHumanReadable(message, text, sizeof text), static_cast<int32_t>(hr.size()));
  EXPECT_EQ(text, hr);
  EXPECT_EQ(DMGS1ToHumanReadable(message, nullptr, 0), static_cast<int32_t>(hr.size()));
  EXPECT_EQ(DMGS1ToHumanReadable(message, text, static_cast<int32_t>(hr.size())),
            DMGS1_ERROR_BUFFER);
  EXPECT_EQ(text[0], '\0');
  // A lone tilde is an escape the converter never writes.
  EXPECT_EQ(DMGS1ToHumanReadable(uri.c_str(), text, sizeof text), DMGS1_ERROR_INVALID);
}

TEST(DigitalLink, InputKindAndBuffers) {
  EXPECT_EQ(DMGS1InputKind("(01)"), DMGS1_KIND_ELEMENT_STRINGS);
  EXPECT_EQ(DMGS1InputKind("HtTp://x"), DMGS1_KIND_DIGITAL_LINK);
  EXPECT_EQ(DMGS1InputKind("https:/x"), DMGS1_KIND_NEITHER);
  EXPECT_EQ(DMGS1InputKind("01095"), DMGS1_KIND_NEITHER);
  EXPECT_EQ(DMGS1InputKind(""), DMGS1_KIND_NEITHER);
  EXPECT_EQ(DMGS1InputKind(nullptr), DMGS1_KIND_NEITHER);

  const std::string uri = kStem + "/01/" + kGtin + "/10/A";
  const std::string es = "(01)" + kGtin + "(10)A";
  const int32_t length = static_cast<int32_t>(es.size());
  char out[64];
  char error[120];
  // Measuring: NULL with size 0, NULL with any size, a negative size.
  EXPECT_EQ(DMGS1DigitalLinkToElementStrings(uri.c_str(), 0, nullptr, 0, nullptr, 0), length);
  EXPECT_EQ(DMGS1DigitalLinkToElementStrings(uri.c_str(), 0, nullptr, 99, error, -5), length);
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(DMGS1DigitalLinkToElementStrings(uri.c_str(), 0, out, -1, nullptr, 0), length);
  EXPECT_EQ(out[0], 'x');
  EXPECT_EQ(DMGS1DigitalLinkToElementStrings(uri.c_str(), 0, out, length, error, sizeof error),
            DMGS1_ERROR_BUFFER);
  EXPECT_EQ(out[0], '\0');
  EXPECT_STREQ(error, "the output buffer is too small: the answer needs 24 bytes");
  EXPECT_EQ(DMGS1DigitalLinkToElementStrings(uri.c_str(), 0, out, length + 1, error, 4), length);
  EXPECT_STREQ(out, es.c_str());
  EXPECT_EQ(DMGS1ElementStringsToDigitalLink(es.c_str(), nullptr, 0, nullptr, 0, nullptr, 0),
            static_cast<int32_t>(uri.size()));
  EXPECT_EQ(DMGS1ElementStringsToDigitalLink(es.c_str(), nullptr, 0, out, 5, nullptr, 0),
            DMGS1_ERROR_BUFFER);
  // A short error buffer holds the start of the diagnostic.
  char tiny[6];
  EXPECT_EQ(DMGS1CheckDigitalLink("x", 0, tiny, sizeof tiny), DMGS1_ERROR_INVALID);
  EXPECT_STREQ(tiny, "a Dig");
  EXPECT_EQ(DMGS1CheckDigitalLink(nullptr, 0, tiny, sizeof tiny), DMGS1_ERROR_INVALID);
  EXPECT_EQ(DMGS1ElementStringsToDigitalLink(nullptr, nullptr, 0, out, 5, nullptr, 0),
            DMGS1_ERROR_INVALID);
}

}  // namespace
