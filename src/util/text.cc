/*
 * Byte-string helpers that count positions from 1, and an integer conversion that accepts decimal
 * or several hex prefixes. A failed conversion returns false, or, in ConvertInteger, throws
 * UnexpectedFailure.
 */
#include "util/text.h"

#include <cstdio>

#include "util/failure.h"

namespace brennick {

namespace {

// The cast to unsigned char keeps bytes of 128 and above from being trimmed.
bool IsTrimmed(unsigned char c) { return c <= 32; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Leading zeros do not count towards the eight digits, so "000000001" is accepted and "100000000"
// is refused. A minus sign negates the 32 bits, so "-1" gives the same bits as "FFFFFFFF", which
// is -1.
bool ConvertHex(std::string_view digits, bool negative, int32_t* value) {
  if (digits.empty()) return false;
  uint64_t v = 0;
  int significant = 0;
  for (char c : digits) {
    int d = HexValue(c);
    if (d < 0) return false;
    if (significant > 0 || d != 0) ++significant;
    if (significant > 8) return false;
    v = v * 16 + static_cast<uint64_t>(d);
  }
  uint32_t bits = static_cast<uint32_t>(v);
  if (negative) bits = 0u - bits;
  *value = static_cast<int32_t>(bits);
  return true;
}

bool ConvertDecimal(std::string_view digits, bool negative, int32_t* value) {
  if (digits.empty()) return false;
  int64_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    // Stopping at 2147483648 keeps v from overflowing and still admits "-2147483648"; the positive
    // value 2147483648 is refused after the sign is applied.
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  if (v > 2147483647LL || v < -2147483648LL) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

}  // namespace

std::string Trim(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsTrimmed(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && IsTrimmed(static_cast<unsigned char>(text[end - 1]))) --end;
  return std::string(text.substr(begin, end - begin));
}

size_t Pos(std::string_view needle, std::string_view text) {
  if (needle.empty() || text.empty()) return 0;
  size_t at = text.find(needle);
  return at == std::string_view::npos ? 0 : at + 1;
}

bool Contains(std::string_view text, std::string_view needle) { return Pos(needle, text) != 0; }

// A position below 1 counts as 1, and substr shortens the count at the end of the text:
// Copy("abc", 2, 99) gives "bc".
std::string_view CopyView(std::string_view text, long pos, long count) {
  if (pos < 1) pos = 1;
  if (count <= 0 || static_cast<size_t>(pos) > text.size()) return std::string_view();
  return text.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(count));
}

std::string Copy(std::string_view text, long pos, long count) {
  return std::string(CopyView(text, pos, count));
}

std::string After99(std::string_view text, std::string_view token) {
  size_t at = Pos(token, text);
  if (at == 0) return std::string();
  // Pos is 1-based, so adding the token's length lands on the first byte behind the token:
  // After99("a=b", "=") gives "b".
  return Copy(text, static_cast<long>(at + token.size()), 99);
}

std::string BeforeFirst(std::string_view text, char separator) {
  return std::string(text.substr(0, text.find(separator)));
}

std::string UpperAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

// Only code-32 blanks are skipped, and the sign comes before any prefix: "-$10" gives -16. A bare
// "$" or "0x" leaves no hex digits and fails.
bool TryConvertInteger(std::string_view text, int32_t* value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::string_view rest = text.substr(i);
  const char first = rest.empty() ? '\0' : rest[0];
  // "0x" must be tested before the single-letter prefixes; otherwise the leading "0" would go to
  // the decimal conversion and the "x" would fail it.
  if (first == '0' && rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X')) {
    return ConvertHex(rest.substr(2), negative, value);
  }
  if (first == '$' || first == 'x' || first == 'X') return ConvertHex(rest.substr(1), negative, value);
  return ConvertDecimal(rest, negative, value);
}

int32_t ConvertInteger(std::string_view text) {
  int32_t value = 0;
  if (!TryConvertInteger(text, &value)) {
    RaiseUnexpected("Conversion error", "not a whole number: \"" + std::string(text) + "\"");
  }
  return value;
}

std::string ToDecimal(long long value) { return std::to_string(value); }

std::string TwoDigits(long long value) {
  if (value >= 0 && value <= 99) {
    // Clock and date fields, once per trace line: cheaper than a formatted print.
    return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
  }
  // Negative values and values above 99 take this path: -5 becomes "-5" and 123 becomes "123".
  char text[24];
  std::snprintf(text, sizeof text, "%02lld", value);
  return text;
}

std::string HexByte(uint8_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  return std::string{kDigits[value >> 4], kDigits[value & 15]};
}

}  // namespace brennick
