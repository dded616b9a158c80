#include "util/text.h"

#include "util/failure.h"

namespace brennick {

namespace {

bool IsTrimmed(unsigned char c) { return c <= 32; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ConvertHex(const std::string& digits, bool negative, int32_t* value) {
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

bool ConvertDecimal(const std::string& digits, bool negative, int32_t* value) {
  if (digits.empty()) return false;
  int64_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  if (v > 2147483647LL || v < -2147483648LL) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

}  // namespace

std::string Trim(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsTrimmed(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && IsTrimmed(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

size_t Pos(const std::string& needle, const std::string& text) {
  if (needle.empty() || text.empty()) return 0;
  size_t at = text.find(needle);
  return at == std::string::npos ? 0 : at + 1;
}

bool Contains(const std::string& text, const std::string& needle) {
  return Pos(needle, text) != 0;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0 && text.size() >= prefix.size();
}

std::string Copy(const std::string& text, long pos, long count) {
  if (pos < 1) pos = 1;
  if (count <= 0 || static_cast<size_t>(pos) > text.size()) return std::string();
  return text.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(count));
}

std::string After99(const std::string& text, const std::string& token) {
  size_t at = Pos(token, text);
  if (at == 0) return std::string();
  return Copy(text, static_cast<long>(at + token.size()), 99);
}

std::string BeforeFirst(const std::string& text, char separator) {
  size_t at = text.find(separator);
  return at == std::string::npos ? text : text.substr(0, at);
}

std::string UpperAscii(const std::string& text) {
  std::string result = text;
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

bool TryConvertInteger(const std::string& text, int32_t* value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  std::string rest = text.substr(i);
  if (StartsWith(rest, "0x") || StartsWith(rest, "0X")) {
    return ConvertHex(rest.substr(2), negative, value);
  }
  if (StartsWith(rest, "$") || StartsWith(rest, "x") || StartsWith(rest, "X")) {
    return ConvertHex(rest.substr(1), negative, value);
  }
  return ConvertDecimal(rest, negative, value);
}

int32_t ConvertInteger(const std::string& text) {
  int32_t value = 0;
  if (!TryConvertInteger(text, &value)) {
    RaiseUnexpected("Conversion error", "not a whole number: \"" + text + "\"");
  }
  return value;
}

std::string ToDecimal(long long value) { return std::to_string(value); }

std::string HexByte(uint8_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  return std::string{kDigits[value >> 4], kDigits[value & 15]};
}

}  // namespace brennick
