// SPDX-License-Identifier: MIT
// The content checks named in the AI table. Each one reads a component's data, which the
// character set check has already passed, and says what is wrong in plain words.
#include "linters.h"

namespace dmgs1 {

void Writer::PutNumber(long value) {
  char digits[24];
  int n = 0;
  const bool negative = value < 0;
  unsigned long v = negative ? 0UL - static_cast<unsigned long>(value) : value;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (negative) PutChar('-');
  while (n > 0) PutChar(digits[--n]);
}

namespace {

// GS1 character sets, CSET 82 in the order of its values (the check character pair uses them).
constexpr char kCset82[] =
    "!\"%&'()*+,-./0123456789:;<=>?ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
constexpr char kCset39[] = "#-/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr char kCset64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr char kCset32[] = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";

int IndexIn(const char* set, char c) {
  for (int i = 0; set[i] != '\0'; ++i) {
    if (set[i] == c) return i;
  }
  return -1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

int64_t Number(const char* d, int n) {
  int64_t v = 0;
  for (int i = 0; i < n; ++i) v = v * 10 + (d[i] - '0');
  return v;
}

void PutQuoted(Writer& w, const char* d, int n) {
  w.PutChar('\'');
  w.Put(d, n);
  w.PutChar('\'');
}

bool Fail(Writer& w, int* offset, int at, const char* text) {
  w.Put(text);
  *offset = at;
  return false;
}

template <typename T, int N>
bool InSorted(const T (&list)[N], int64_t value) {
  int low = 0;
  int high = N - 1;
  while (low <= high) {
    const int mid = (low + high) / 2;
    if (list[mid] == value) return true;
    if (list[mid] < value) {
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return false;
}

bool InAlpha2(const char* d) {
  for (const auto& code : kIso3166Alpha2) {
    if (code[0] == d[0] && code[1] == d[1]) return true;
  }
  return false;
}

bool LeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int64_t year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

// A date of `yearDigits` (2 or 4) year digits, month and day; day 00 allowed when `dayZero`.
// Two-digit years are read in the century that makes 00 a leap year, as every year from
// 1901 to 2099 is by the four-year rule.
bool CheckDate(const char* d, int n, int yearDigits, bool dayZero, Writer& w, int* offset) {
  const int need = yearDigits + 4;
  if (n < need) return Fail(w, offset, 0, "date too short");
  const int64_t year = yearDigits == 2 ? 2000 + Number(d, 2) : Number(d, 4);
  const int month = static_cast<int>(Number(d + yearDigits, 2));
  const int day = static_cast<int>(Number(d + yearDigits + 2, 2));
  if (month < 1 || month > 12) {
    w.Put("month ");
    PutQuoted(w, d + yearDigits, 2);
    w.Put(" is not 01 to 12");
    *offset = yearDigits;
    return false;
  }
  if ((day == 0 && !dayZero) || day > DaysInMonth(year, month)) {
    w.Put("day ");
    PutQuoted(w, d + yearDigits + 2, 2);
    w.Put(" does not exist in month ");
    w.Put(d + yearDigits, 2);
    *offset = yearDigits + 2;
    return false;
  }
  return true;
}

bool CheckRange(const char* d, int n, int64_t low, int64_t high, const char* what, Writer& w,
                int* offset) {
  const int64_t v = Number(d, n);
  if (v < low || v > high) {
    PutQuoted(w, d, n);
    w.Put(" is not a valid ");
    w.Put(what);
    *offset = 0;
    return false;
  }
  return true;
}

bool CheckHour(const char* d, int n, Writer& w, int* offset) {
  if (n < 2) return Fail(w, offset, 0, "hour too short");
  return CheckRange(d, 2, 0, 23, "hour (00 to 23)", w, offset);
}

bool CheckMinute(const char* d, int n, const char* what, Writer& w, int* offset) {
  if (n < 2) return Fail(w, offset, 0, "minutes or seconds too short");
  return CheckRange(d, 2, 0, 59, what, w, offset);
}

bool CheckCsum(const char* d, int n, Writer& w, int* offset) {
  if (n < 2) return Fail(w, offset, 0, "too short for a check digit");
  const char expected = CheckDigitOf(d, n - 1);
  if (d[n - 1] == expected) return true;
  w.Put("check digit is ");
  w.PutChar(d[n - 1]);
  w.Put(", expected ");
  w.PutChar(expected);
  *offset = n - 1;
  return false;
}

// The check character pair: CSET 82 values weighted by the primes from 2 up, from the
// rightmost character before the pair, summed modulo 1021, as two CSET 32 characters.
bool CheckCsumAlpha(const char* d, int n, Writer& w, int* offset) {
  static constexpr int kPrimes[] = {2,  3,   5,   7,   11,  13,  17,  19,  23,  29,  31,  37,
                                    41, 43,  47,  53,  59,  61,  67,  71,  73,  79,  83,  89,
                                    97, 101, 103, 107, 109, 113, 127, 131, 137, 139, 149, 151};
  constexpr int kMaxData = static_cast<int>(sizeof kPrimes / sizeof kPrimes[0]);
  if (n < 3) return Fail(w, offset, 0, "too short for a check character pair");
  if (n - 2 > kMaxData) return Fail(w, offset, 0, "too long for a check character pair");
  long sum = 0;
  for (int i = 0; i < n - 2; ++i) sum += IndexIn(kCset82, d[n - 3 - i]) * kPrimes[i];
  sum %= 1021;
  const char first = kCset32[sum >> 5];
  const char second = kCset32[sum & 31];
  if (d[n - 2] == first && d[n - 1] == second) return true;
  w.Put("check characters are ");
  PutQuoted(w, d + n - 2, 2);
  w.Put(", expected '");
  w.PutChar(first);
  w.PutChar(second);
  w.PutChar('\'');
  *offset = n - 2;
  return false;
}

// A GS1 Company Prefix at `at`: at least four digits there.
bool CheckCompanyPrefix(const char* d, int n, int at, Writer& w, int* offset) {
  for (int i = at; i < at + 4; ++i) {
    if (i >= n) return Fail(w, offset, n - 1, "too short for a GS1 Company Prefix");
    if (!IsDigit(d[i])) {
      return Fail(w, offset, i, "a GS1 Company Prefix starts with four digits");
    }
  }
  return true;
}

bool CheckIban(const char* d, int n, Writer& w, int* offset) {
  if (n < 5) return Fail(w, offset, 0, "an IBAN has at least 5 characters");
  for (int i = 0; i < n; ++i) {
    const bool ok = i < 2 ? IsUpper(d[i]) : i < 4 ? IsDigit(d[i]) : IsUpper(d[i]) || IsDigit(d[i]);
    if (!ok) return Fail(w, offset, i, "an IBAN is two letters, two digits, then A-Z and 0-9");
  }
  if (!InAlpha2(d)) return Fail(w, offset, 0, "the IBAN does not start with a country code");
  long remainder = 0;
  for (int k = 0; k < n; ++k) {
    const char c = d[(k + 4) % n];
    if (IsDigit(c)) {
      remainder = (remainder * 10 + (c - '0')) % 97;
    } else {
      remainder = (remainder * 100 + (c - 'A' + 10)) % 97;
    }
  }
  if (remainder != 1) return Fail(w, offset, 2, "the IBAN check digits are wrong");
  return true;
}

bool CheckPercentEncoding(const char* d, int n, Writer& w, int* offset) {
  for (int i = 0; i < n; ++i) {
    if (d[i] != '%') continue;
    for (int k = 1; k <= 2; ++k) {
      const char c = i + k < n ? d[i + k] : '\0';
      const bool hex = IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
      if (!hex) return Fail(w, offset, i, "'%' must be followed by two hexadecimal digits");
    }
    i += 2;
  }
  return true;
}

// "P/T": position P of T, both from 1, P not beyond T.
bool CheckPositionInSequence(const char* d, int n, Writer& w, int* offset) {
  int slash = -1;
  for (int i = 0; i < n; ++i) {
    if (d[i] == '/') {
      if (slash >= 0) return Fail(w, offset, i, "one '/' between position and total");
      slash = i;
    } else if (!IsDigit(d[i])) {
      return Fail(w, offset, i, "position and total are digits around a '/'");
    }
  }
  if (slash <= 0 || slash == n - 1) {
    return Fail(w, offset, 0, "position and total are digits around a '/'");
  }
  const int64_t position = Number(d, slash);
  const int64_t total = Number(d + slash + 1, n - slash - 1);
  if (position < 1 || total < 1 || position > total) {
    return Fail(w, offset, 0, "the position is not 1 to the total");
  }
  return true;
}

}  // namespace

bool InCharacterSet(char cset, const char* data, int length, int index) {
  const char c = data[index];
  switch (cset) {
    case 'N':
      return IsDigit(c);
    case 'X':
      return IndexIn(kCset82, c) >= 0;
    case 'Y':
      return IndexIn(kCset39, c) >= 0;
    default:
      if (c == '=') {
        // Padding: only at the end, at most two.
        for (int i = index; i < length; ++i) {
          if (data[i] != '=') return false;
        }
        return length - index <= 2;
      }
      return IndexIn(kCset64, c) >= 0;
  }
}

char CheckDigitOf(const char* digits, int length) {
  int sum = 0;
  for (int i = 0; i < length; ++i) {
    const int weight = (length - i) % 2 == 1 ? 3 : 1;  // 3 for the digit next to the check digit
    sum += (digits[i] - '0') * weight;
  }
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

bool Lint(Linter linter, const char* d, int n, Writer& w, int* offset) {
  *offset = 0;
  switch (linter) {
    case Linter::kCsum:
      return CheckCsum(d, n, w, offset);
    case Linter::kCsumalpha:
      return CheckCsumAlpha(d, n, w, offset);
    case Linter::kGcppos1:
    case Linter::kKey:
      return CheckCompanyPrefix(d, n, 0, w, offset);
    case Linter::kGcppos2:
      return CheckCompanyPrefix(d, n, 1, w, offset);
    case Linter::kHasnondigit:
      for (int i = 0; i < n; ++i) {
        if (!IsDigit(d[i])) return true;
      }
      return Fail(w, offset, 0, "must hold a character that is not a digit");
    case Linter::kYymmd0:
      return CheckDate(d, n, 2, true, w, offset);
    case Linter::kYymmdd:
      return CheckDate(d, n, 2, false, w, offset);
    case Linter::kYyyymmd0:
      return CheckDate(d, n, 4, true, w, offset);
    case Linter::kYyyymmdd:
      return CheckDate(d, n, 4, false, w, offset);
    case Linter::kYymmddhh:
      if (!CheckDate(d, n, 2, false, w, offset)) return false;
      if (CheckHour(d + 6, n - 6, w, offset)) return true;
      *offset += 6;
      return false;
    case Linter::kHh:
      return CheckHour(d, n, w, offset);
    case Linter::kMi:
      return CheckMinute(d, n, "minute (00 to 59)", w, offset);
    case Linter::kSs:
      return CheckMinute(d, n, "second (00 to 59)", w, offset);
    case Linter::kHhmm:
    case Linter::kHhmi:
      if (!CheckHour(d, n, w, offset)) return false;
      if (CheckMinute(d + 2, n - 2, "minute (00 to 59)", w, offset)) return true;
      *offset += 2;
      return false;
    case Linter::kMmoptss:
      if (!CheckMinute(d, n, "minute (00 to 59)", w, offset)) return false;
      if (n < 4 || CheckMinute(d + 2, n - 2, "second (00 to 59)", w, offset)) return true;
      *offset += 2;
      return false;
    case Linter::kIso3166:
    case Linter::kIso3166999:
      if (n == 3 && (InSorted(kIso3166Numeric, Number(d, 3)) ||
                     (linter == Linter::kIso3166999 && Number(d, 3) == 999))) {
        return true;
      }
      PutQuoted(w, d, n);
      w.Put(" is not an ISO 3166 country code");
      return false;
    case Linter::kIso3166List:
      for (int i = 0; i < n; i += 3) {
        if (i + 3 > n || !InSorted(kIso3166Numeric, Number(d + i, 3))) {
          PutQuoted(w, d + i, n - i < 3 ? n - i : 3);
          w.Put(" is not an ISO 3166 country code");
          *offset = i;
          return false;
        }
      }
      return true;
    case Linter::kIso3166Alpha2:
      if (n == 2 && InAlpha2(d)) return true;
      PutQuoted(w, d, n);
      w.Put(" is not an ISO 3166 alpha-2 country code");
      return false;
    case Linter::kIso4217:
      if (n == 3 && InSorted(kIso4217Numeric, Number(d, 3))) return true;
      PutQuoted(w, d, n);
      w.Put(" is not an ISO 4217 currency code");
      return false;
    case Linter::kIso5218:
      if (n == 1 && (d[0] == '0' || d[0] == '1' || d[0] == '2' || d[0] == '9')) return true;
      return Fail(w, offset, 0, "the ISO 5218 sex code is 0, 1, 2 or 9");
    case Linter::kPcenc:
      return CheckPercentEncoding(d, n, w, offset);
    case Linter::kHyphen:
      for (int i = 0; i < n; ++i) {
        if (d[i] != '-') return Fail(w, offset, i, "only '-' is allowed here");
      }
      return true;
    case Linter::kZero:
      for (int i = 0; i < n; ++i) {
        if (d[i] != '0') return Fail(w, offset, i, "must be 0");
      }
      return true;
    case Linter::kNonzero:
      for (int i = 0; i < n; ++i) {
        if (d[i] != '0') return true;
      }
      return Fail(w, offset, 0, "must not be zero");
    case Linter::kNozeroprefix:
      if (n > 1 && d[0] == '0') return Fail(w, offset, 0, "must not start with 0");
      return true;
    case Linter::kYesno:
      if (n == 1 && (d[0] == '0' || d[0] == '1')) return true;
      return Fail(w, offset, 0, "must be 0 (no) or 1 (yes)");
    case Linter::kWinding:
      if (n == 1 && (d[0] == '0' || d[0] == '1' || d[0] == '9')) return true;
      return Fail(w, offset, 0, "the winding direction is 0, 1 or 9");
    case Linter::kPieceoftotal: {
      if (n % 2 != 0) return Fail(w, offset, 0, "piece and total have the same length");
      const int64_t piece = Number(d, n / 2);
      const int64_t total = Number(d + n / 2, n / 2);
      if (piece < 1 || total < 1 || piece > total) {
        return Fail(w, offset, 0, "the piece number is not 1 to the total");
      }
      return true;
    }
    case Linter::kIban:
      return CheckIban(d, n, w, offset);
    case Linter::kLatitude:
      if (Number(d, n) <= 1800000000) return true;
      return Fail(w, offset, 0, "the latitude is above 1800000000 (90 degrees north)");
    case Linter::kLongitude:
      if (Number(d, n) <= INT64_C(3600000000)) return true;
      return Fail(w, offset, 0, "the longitude is above 3600000000 (180 degrees east)");
    case Linter::kMediatype: {
      const int64_t v = Number(d, n);
      if ((v >= 1 && v <= 10) || (v >= 80 && v <= 99)) return true;
      return Fail(w, offset, 0, "the AIDC media type is 01 to 10 or 80 to 99");
    }
    case Linter::kImporteridx:
      if (n == 1 && (IndexIn(kCset64, d[0]) >= 0)) return true;
      return Fail(w, offset, 0, "the importer index is one of 0-9, A-Z, a-z, '-' and '_'");
    case Linter::kPosinseqslash:
      return CheckPositionInSequence(d, n, w, offset);
    case Linter::kNone:
    case Linter::kCouponcode:
    case Linter::kCouponposoffer:
    case Linter::kPackagetype:
      return true;
  }
  return true;
}

}  // namespace dmgs1
