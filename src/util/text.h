#ifndef BRENNICK_UTIL_TEXT_H_
#define BRENNICK_UTIL_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

// Text helpers over byte strings. Positions count from 1, as everywhere in
// the run's rules; 0 means "not found".
namespace brennick {

// Removes every leading and trailing byte of code 0 to 32.
std::string Trim(std::string_view text);

// Position (from 1) of the first occurrence of `needle` in `text`; 0 when it
// does not occur. An empty needle or an empty text is never found.
size_t Pos(std::string_view needle, std::string_view text);
bool Contains(std::string_view text, std::string_view needle);
inline bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// At most `count` bytes of `text` from position `pos` (from 1); fewer at the
// end of the text, empty when `pos` lies beyond it.
std::string Copy(std::string_view text, long pos, long count);
// The same without a copy: a view into `text`.
std::string_view CopyView(std::string_view text, long pos, long count);

// At most 99 bytes of `text` right behind the first occurrence of `token`;
// empty when the token does not occur.
std::string After99(std::string_view text, std::string_view token);

// What stands before the first `separator`; the whole text when it is absent.
std::string BeforeFirst(std::string_view text, char separator);

// Upper-cases the letters a to z only.
std::string UpperAscii(std::string_view text);

// The integer conversion: optional leading blanks (code 32), a sign, then
// decimal digits or a hex prefix ("$", "x", "X", "0x", "0X") and hex digits.
// Nothing may follow. Decimal range of int32; at most eight significant hex
// digits, taken as two's complement.
bool TryConvertInteger(std::string_view text, int32_t* value);
// The same, raising an unexpected failure that quotes `text` exactly.
int32_t ConvertInteger(std::string_view text);

std::string ToDecimal(long long value);
// At least two decimal digits, as "%02lld" writes them.
std::string TwoDigits(long long value);
// Two upper-case hex digits.
std::string HexByte(uint8_t value);

}  // namespace brennick

#endif  // BRENNICK_UTIL_TEXT_H_
