// SPDX-License-Identifier: MIT
// The GS1 converter through its C interface: a table of element strings, each either
// converted to the exact tilde-escaped message or refused with the AI, the problem and the
// position named; the human-readable form back; buffers and options.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dmfont_gs1.h"

namespace {

constexpr int kUnknown = DMGS1_ALLOW_UNKNOWN_AI;
constexpr int kAddCheck = DMGS1_ADD_CHECK_DIGIT;

// Valid keys with their check digits.
const std::string kGtin = "09501101530003";
const std::string kSscc = "106141411234567897";
const std::string kGln = "9501101530003";
const std::string kGsrn = "123456789012345675";

struct Result {
  int32_t status;
  std::string message;
  std::string error;
};

Result Convert(const std::string& input, int32_t options = 0) {
  char out[1024];
  char error[256];
  std::memset(error, 'x', sizeof error);
  const int32_t status =
      DMGS1ToMessage(input.c_str(), options, out, sizeof out, error, sizeof error);
  return {status, status >= 0 ? std::string(out) : std::string(), error};
}

std::string HumanReadable(const std::string& message, int32_t* status = nullptr) {
  char out[1024];
  const int32_t n = DMGS1ToHumanReadable(message.c_str(), out, sizeof out);
  if (status) *status = n;
  return n >= 0 ? std::string(out, static_cast<size_t>(n)) : std::string();
}

struct Valid {
  std::string input;
  std::string message;
  int32_t options = 0;
};

// Separators: "~1" first, then one only behind an element of variable length (no predefined
// length in the dictionary) that is not the last.
const Valid kValid[] = {
    {"(01)" + kGtin + "(17)250101(10)ABC123", "~101" + kGtin + "1725010110ABC123"},
    {"(10)ABC123(01)" + kGtin, "~110ABC123~101" + kGtin},
    {"(01)" + kGtin + "(10)ABC(21)XYZ", "~101" + kGtin + "10ABC~121XYZ"},
    {"(00)" + kSscc, "~100" + kSscc},
    {"(00)" + kSscc + "(400)PO-1(403)R", "~100" + kSscc + "400PO-1~1403R"},
    // 8001 has a fixed length but no predefined one: it needs the separator.
    {"(01)" + kGtin + "(8001)12341234512311(10)A", "~101" + kGtin + "800112341234512311~110A"},
    // Both 410-417 and 3100-3105 are of predefined length.
    {"(01)" + kGtin + "(3103)000125(410)" + kGln, "~101" + kGtin + "3103000125410" + kGln},
    // Parentheses in data: "\(" for '(', ')' as it is.
    {"(01)" + kGtin + "(10)AB\\(C)D", "~101" + kGtin + "10AB(C)D"},
    {"(01)" + kGtin + "(21)\\(\\()", "~101" + kGtin + "21(()"},
    // CSET 82 punctuation passes through; no escape is needed in the message.
    {"(01)" + kGtin + "(21)!\"%&'*+,-./:;<=>?_z", "~101" + kGtin + "21!\"%&'*+,-./:;<=>?_z"},
    // Dates: day 00 where yymmd0 allows it, 29 February in a leap year.
    {"(01)" + kGtin + "(17)250200", "~101" + kGtin + "17250200"},
    {"(01)" + kGtin + "(15)240229", "~101" + kGtin + "15240229"},
    {"(01)" + kGtin + "(7003)2501012359", "~101" + kGtin + "70032501012359"},
    {"(01)" + kGtin + "(8008)25123123", "~101" + kGtin + "800825123123"},
    {"(01)" + kGtin + "(8008)2512312359", "~101" + kGtin + "80082512312359"},
    {"(8018)" + kGsrn + "(7250)20000229", "~18018" + kGsrn + "~1725020000229"},
    // Country and currency codes.
    {"(01)" + kGtin + "(422)250", "~101" + kGtin + "422250"},
    {"(01)" + kGtin + "(7030)999ABC", "~101" + kGtin + "7030999ABC"},
    {"(00)" + kSscc + "(4307)FR", "~100" + kSscc + "4307FR"},
    {"(415)" + kGln + "(8020)REF1(3910)97812", "~1415" + kGln + "8020REF1~1391097812"},
    // Percent encoding, csumalpha (the GS1 example of AI 8013), a GS1 Company Prefix in data.
    {"(00)" + kSscc + "(4300)ACME%20Corp", "~100" + kSscc + "4300ACME%20Corp"},
    {"(8013)1987654Ad4X4bL5ttr2310c2K", "~180131987654Ad4X4bL5ttr2310c2K"},
    {"(8004)1234ABC", "~180041234ABC"},
    // Piece of total, IBAN, coordinates, position in sequence, a hyphen component.
    {"(8006)" + kGtin + "0203", "~18006" + kGtin + "0203"},
    {"(415)" + kGln + "(8007)GB82WEST12345698765432(8020)A",
     "~1415" + kGln + "8007GB82WEST12345698765432~18020A"},
    {"(00)" + kSscc + "(4309)18000000003600000000", "~100" + kSscc + "430918000000003600000000"},
    {"(8018)" + kGsrn + "(7259)BABY(7258)1/2", "~18018" + kGsrn + "~17259BABY~172581/2"},
    {"(00)" + kSscc + "(4330)001234-", "~100" + kSscc + "4330001234-"},
    // An AI repeated with the same data; an AI does not exclude itself.
    {"(01)" + kGtin + "(3100)000125(3100)000125", "~101" + kGtin + "31000001253100000125"},
    // Associations that an alternative of several AIs satisfies.
    {"(01)" + kGtin + "(21)S1(250)X", "~101" + kGtin + "21S1~1250X"},
    {"(8010)1234ABC(8011)123", "~180101234ABC~18011123"},
    // Options: an unknown AI let through; a missing check digit added.
    {"(89)ABC(01)" + kGtin, "~189ABC~101" + kGtin, kUnknown},
    {"(01)0950110153000(10)A", "~101" + kGtin + "10A", kAddCheck},
    {"(00)10614141123456789", "~100" + kSscc, kAddCheck},
};

TEST(Gs1Convert, ValidElementStringsGiveTheExactMessage) {
  for (const Valid& c : kValid) {
    SCOPED_TRACE(c.input);
    const Result r = Convert(c.input, c.options);
    EXPECT_EQ(r.status, static_cast<int32_t>(c.message.size())) << r.error;
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(r.error, "");
  }
}

// The human-readable form is the bracket input again, and converts to the same message.
TEST(Gs1Convert, HumanReadableFormRoundTrips) {
  for (const Valid& c : kValid) {
    if (c.options != 0) continue;  // unknown AIs and added digits are not in the input
    SCOPED_TRACE(c.input);
    int32_t status = 0;
    const std::string text = HumanReadable(c.message, &status);
    EXPECT_EQ(text, c.input);
    EXPECT_EQ(status, static_cast<int32_t>(c.input.size()));
    EXPECT_EQ(Convert(text).message, c.message);
  }
  // A redundant separator behind an AI of predefined length is read over.
  EXPECT_EQ(HumanReadable("~101" + kGtin + "~110A"), "(01)" + kGtin + "(10)A");
  EXPECT_EQ(HumanReadable("~110A~~B"), "(10)A~B");
}

struct Invalid {
  std::string input;
  std::string error;  // the whole diagnostic
  int32_t options = 0;
};

const Invalid kInvalid[] = {
    // Syntax.
    {"01)" + kGtin, "the input must start with an AI in parentheses, e.g. (01) (position 1)"},
    {"(01" + kGtin, "an AI is 2 to 4 digits in parentheses (position 6)"},
    {"(1)2", "an AI is 2 to 4 digits in parentheses (position 1)"},
    {"(0A)2", "an AI is 2 to 4 digits in parentheses (position 3)"},
    {"(01)" + kGtin + "(10)", "AI (10): no data (position 23)"},
    // The note at the end is fixed text, for a program to name its own option instead.
    {"(89)ABC",
     std::string("AI (89): unknown Application Identifier (position 2)") + DMGS1_UNKNOWN_AI_NOTE},
    {"(01)" + kGtin + "(8888)A",
     std::string("AI (8888): unknown Application Identifier (position 20)") +
         DMGS1_UNKNOWN_AI_NOTE},
    // Length.
    {"(01)0950110153000", "AI (01): data too short: 13 characters, needs 14 (position 18)"},
    {"(01)095011015300031", "AI (01): data too long: 15 characters, at most 14 (position 19)"},
    {"(01)" + kGtin + "(10)ABCDEFGHIJKLMNOPQRSTU",
     "AI (10): data too long: 21 characters, at most 20 (position 43)"},
    {"(01)0950110153000(10)A", "AI (01): data too short: 13 characters, needs 14 (position 18)"},
    // Character sets: N, X (CSET 82), Y (CSET 39), Z (CSET 64).
    {"(01)0950110153000A", "AI (01): character 'A' is not allowed (digits) (position 18)"},
    {"(01)" + kGtin + "(10)A B", "AI (10): character ' ' is not allowed (CSET 82) (position 24)"},
    {"(01)" + kGtin + "(10)A~B", "AI (10): character '~' is not allowed (CSET 82) (position 24)"},
    {"(01)" + kGtin + "(10)A\\B", "AI (10): character '\\' is not allowed (CSET 82) (position 24)"},
    {"(8010)1234abc(8011)1", "AI (8010): character 'a' is not allowed (CSET 39) (position 11)"},
    {"(00)" + kSscc + "(8030)AB+C",
     "AI (8030): character '+' is not allowed (CSET 64) (position 31)"},
    // csum and csumalpha.
    {"(01)09501101530004", "AI (01): check digit is 4, expected 3 (position 18)"},
    {"(00)106141411234567890", "AI (00): check digit is 0, expected 7 (position 22)"},
    {"(8013)1987654Ad4X4bL5ttr2310c2L",
     "AI (8013): check characters are '2L', expected '2K' (position 30)"},
    // Dates and times.
    {"(01)" + kGtin + "(17)251301", "AI (17): month '13' is not 01 to 12 (position 25)"},
    {"(01)" + kGtin + "(17)250231", "AI (17): day '31' does not exist in month 02 (position 27)"},
    {"(01)" + kGtin + "(15)250229", "AI (15): day '29' does not exist in month 02 (position 27)"},
    {"(01)" + kGtin + "(7006)250100",
     "AI (7006): day '00' does not exist in month 01 (position 29)"},
    {"(8018)" + kGsrn + "(7250)19000229",
     "AI (7250): day '29' does not exist in month 02 (position 37)"},
    {"(01)" + kGtin + "(7003)2501012460",
     "AI (7003): '24' is not a valid hour (00 to 23) (position 31)"},
    {"(01)" + kGtin + "(7003)2501012360",
     "AI (7003): '60' is not a valid minute (00 to 59) (position 33)"},
    {"(01)" + kGtin + "(8008)25010124",
     "AI (8008): '24' is not a valid hour (00 to 23) (position 31)"},
    {"(01)" + kGtin + "(8008)250101235960",
     "AI (8008): '60' is not a valid second (00 to 59) (position 35)"},
    // Country and currency codes.
    {"(01)" + kGtin + "(422)999", "AI (422): '999' is not an ISO 3166 country code (position 24)"},
    {"(01)" + kGtin + "(7030)998ABC",
     "AI (7030): '998' is not an ISO 3166 country code (position 25)"},
    {"(00)" + kSscc + "(4307)XX",
     "AI (4307): 'XX' is not an ISO 3166 alpha-2 country code (position 29)"},
    {"(415)" + kGln + "(8020)R(3910)00012",
     "AI (3910): '000' is not an ISO 4217 currency code (position 32)"},
    // The other checks.
    {"(00)" + kSscc + "(4300)AB%2G",
     "AI (4300): '%' must be followed by two hexadecimal digits "
     "(position 31)"},
    {"(8004)123ABC", "AI (8004): a GS1 Company Prefix starts with four digits (position 10)"},
    {"(8006)" + kGtin + "0302",
     "AI (8006): the piece number is not 1 to the total "
     "(position 21)"},
    {"(415)" + kGln + "(8007)GB83WEST12345698765432(8020)A",
     "AI (8007): the IBAN check digits are wrong (position 27)"},
    {"(00)" + kSscc + "(4309)18000000013600000000",
     "AI (4309): the latitude is above 1800000000 (90 degrees north) (position 29)"},
    {"(00)" + kSscc + "(4309)18000000003600000001",
     "AI (4309): the longitude is above 3600000000 (180 degrees east) (position 39)"},
    {"(8018)" + kGsrn + "(7259)B(7258)3/2",
     "AI (7258): the position is not 1 to the total (position 38)"},
    {"(8018)" + kGsrn + "(7252)3",
     "AI (7252): the ISO 5218 sex code is 0, 1, 2 or 9 (position 31)"},
    {"(8017)" + kGsrn + "(7241)11",
     "AI (7241): the AIDC media type is 01 to 10 or 80 to 99 (position 31)"},
    {"(00)" + kSscc + "(4330)001234+", "AI (4330): only '-' is allowed here (position 35)"},
    {"(00)" + kSscc + "(4321)2", "AI (4321): must be 0 (no) or 1 (yes) (position 29)"},
    {"(8003)1" + kGln + "X", "AI (8003): must be 0 (position 7)"},
    {"(01)" + kGtin + "(8001)00001234512311", "AI (8001): must not be zero (position 25)"},
    {"(01)" + kGtin + "(8001)12341234512351",
     "AI (8001): the winding direction is 0, 1 or 9 "
     "(position 37)"},
    {"(8010)1234A(8011)0123", "AI (8011): must not start with 0 (position 18)"},
    {"(01)" + kGtin + "(7040)1AB+",
     "AI (7040): the importer index is one of 0-9, A-Z, a-z, '-' "
     "and '_' (position 28)"},
    {"(01)" + kGtin + "(21)1(8014)100096",
     "AI (8014): must hold a character that is not a digit "
     "(position 30)"},
    // Associations: mandatory (req) and exclusive (ex) AIs, repeated AIs.
    {"(10)ABC",
     "AI (10): needs (01), (02), (03), (8006) or (8026) in the same message "
     "(position 2)"},
    {"(01)" + kGtin + "(250)X",
     "AI (250): needs (01) with (21), (03) with (21) or (8006) with (21) in the same message "
     "(position 20)"},
    {"(02)" + kGtin + "(01)" + kGtin + "(37)1",
     "AI (02): cannot be used together with AI (01) (position 20)"},
    {"(01)" + kGtin + "(3100)000125(3101)000125",
     "AI (3100): cannot be used together with AI (3101) (position 32)"},
    {"(01)" + kGtin + "(10)A(10)B", "AI (10): appears again with different data (position 25)"},
    // Options do not relax anything else.
    {"(89)A B", "AI (89): character ' ' is not allowed (CSET 82) (position 6)", kUnknown},
    // An unknown AI that readers would read as a known one is refused, allowed or not: its
    // digits start with a known AI, or start longer known AIs.
    {"(0109)50110153000X",
     "AI (0109): not in the dictionary, and readers would read it as AI (01) with data "
     "'0950110153...' (position 2)",
     kUnknown},
    {"(4221)1",
     "AI (4221): not in the dictionary, and readers would read it as AI (422) with "
     "data '11' (position 2)",
     kUnknown},
    {"(9999)X",
     "AI (9999): not in the dictionary, and readers would read it as AI (99) with "
     "data '99X' (position 2)",
     kUnknown},
    {"(9999)X",
     "AI (9999): not in the dictionary, and readers would read it as AI (99) with "
     "data '99X' (position 2)"},
    {"(42)2ABC",
     "AI (42): not in the dictionary, and its digits begin longer AIs such as "
     "(420), which readers would read in its place (position 2)",
     kUnknown},
    {"(31)0512",
     "AI (31): not in the dictionary, and its digits begin longer AIs such as "
     "(3100), which readers would read in its place (position 2)",
     kUnknown},
    // A character outside the set is named whole: the UTF-8 character and its code point, a
    // control character or a byte that is not UTF-8 by its value.
    {"(01)" + kGtin + "(10)A\xc3\xbc",
     "AI (10): character '\xc3\xbc' (U+00FC) is not allowed "
     "(CSET 82) (position 24)"},
    {"(01)" + kGtin + "(10)A\xe2\x82\xac",
     "AI (10): character '\xe2\x82\xac' (U+20AC) is "
     "not allowed (CSET 82) (position 24)"},
    {"(01)" + kGtin + "(10)A\xf0\x9f\x98\x80",
     "AI (10): character '\xf0\x9f\x98\x80' "
     "(U+1F600) is not allowed (CSET 82) "
     "(position 24)"},
    {"(01)" + kGtin + "(10)A\tB",
     "AI (10): character U+0009 is not allowed (CSET 82) "
     "(position 24)"},
    {"(01)" + kGtin +
         "(10)A\xfc"
         "B",
     "AI (10): character byte 0xFC is not allowed (CSET 82) "
     "(position 24)"},
    {"(01)" + kGtin + "(10)A\xc3",
     "AI (10): character byte 0xC3 is not allowed (CSET 82) "
     "(position 24)"},
    {"(01)" + kGtin + "(10)A\xed\xa0\x80",
     "AI (10): character byte 0xED is not allowed "
     "(CSET 82) (position 24)"},
    {"(01)095011015300(10)A", "AI (01): data too short: 12 characters, needs 14 (position 17)",
     kAddCheck},
};

TEST(Gs1Convert, InvalidElementStringsNameTheAiTheProblemAndThePosition) {
  for (const Invalid& c : kInvalid) {
    SCOPED_TRACE(c.input);
    const Result r = Convert(c.input, c.options);
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.error, c.error);
  }
}

// The error text is the same when the caller only validates.
TEST(Gs1Convert, ValidationWithoutOutputAndSmallBuffers) {
  const std::string input = "(01)" + kGtin + "(10)ABC";
  const std::string message = "~101" + kGtin + "10ABC";
  char error[128];
  EXPECT_EQ(DMGS1ToMessage(input.c_str(), 0, nullptr, 0, error, sizeof error),
            static_cast<int32_t>(message.size()));
  EXPECT_EQ(DMGS1ToMessage("(01)1", 0, nullptr, 0, nullptr, 0), -1);

  char out[64];
  std::memset(out, 'x', sizeof out);
  const int32_t exact = static_cast<int32_t>(message.size()) + 1;
  EXPECT_EQ(DMGS1ToMessage(input.c_str(), 0, out, exact - 1, error, sizeof error), -2);
  EXPECT_EQ(out[0], '\0');
  EXPECT_NE(std::string(error).find("needs 24 bytes"), std::string::npos) << error;
  EXPECT_EQ(DMGS1ToMessage(input.c_str(), 0, out, exact, error, sizeof error), exact - 1);
  EXPECT_EQ(std::string(out), message);

  // A short error buffer holds the start of the text, terminated.
  char tiny[8];
  EXPECT_EQ(DMGS1ToMessage("(10)A", 0, out, sizeof out, tiny, sizeof tiny), -1);
  EXPECT_EQ(std::string(tiny), "AI (10)");
  EXPECT_EQ(DMGS1ToMessage(nullptr, 0, out, sizeof out, error, sizeof error), -1);

  char hr[8];
  EXPECT_EQ(DMGS1ToHumanReadable(message.c_str(), hr, sizeof hr), -2);
  EXPECT_EQ(hr[0], '\0');

  // Measuring: out NULL with size 0, NULL with a nonzero size, or a negative size; nothing is
  // written then, to `out` or to `error`.
  const int32_t hrLength = static_cast<int32_t>(input.size());
  EXPECT_EQ(DMGS1ToHumanReadable(message.c_str(), nullptr, 0), hrLength);
  EXPECT_EQ(DMGS1ToHumanReadable(message.c_str(), nullptr, 40), hrLength);
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(DMGS1ToHumanReadable(message.c_str(), out, -1), hrLength);
  EXPECT_EQ(DMGS1ToMessage(input.c_str(), 0, out, -5, out + 32, -5), exact - 1);
  EXPECT_EQ(DMGS1ToMessage(input.c_str(), 0, nullptr, 12, nullptr, 99), exact - 1);
  EXPECT_EQ(out[0], 'x');
  EXPECT_EQ(out[32], 'x');
  EXPECT_EQ(DMGS1ToHumanReadable(message.c_str(), out, hrLength + 1), hrLength);
  EXPECT_EQ(std::string(out), input);
}

TEST(Gs1Convert, UncheckedContentIsNotedOnSuccess) {
  const Result r = Convert("(8110)1234");
  EXPECT_EQ(r.message, "~181101234");
  EXPECT_EQ(r.error,
            "note: AI (8110): the couponcode check is not implemented; length and character set "
            "only");
}

TEST(Gs1Convert, MessagesThatAreNotGs1HaveNoHumanReadableForm) {
  for (const std::string message : {"", "0109501101530003", "~1", "~10109501101530003~1",
                                    "~101095011015300", "~189ABC", "~110A~2B", "~1~110A"}) {
    SCOPED_TRACE(message);
    int32_t status = 0;
    EXPECT_EQ(HumanReadable(message, &status), "");
    EXPECT_EQ(status, -1);
  }
}

}  // namespace
