/*
 * Unit tests for the text helpers: integer conversion in decimal and several hex spellings, the
 * failure raised on rejected text, trimming, 1-based search and copy, key lookup, ASCII
 * upper-casing and byte-to-line splitting. Table cases report the offending input on mismatch.
 */
#include "util/text.h"

#include <gtest/gtest.h>

#include "util/failure.h"
#include "util/text_lines.h"

namespace brennick {
namespace {

struct ConversionCase {
  const char* text;
  bool ok;
  int32_t value;
};

TEST(IntegerConversion, AcceptsDecimalAndHexForms) {
  // Hex wraps into int32 ($FFFFFFFF is -1, $80000000 is INT32_MIN) and leading zeros are free, but
  // a ninth significant digit fails; only leading spaces are skipped, so a tab or any trailing
  // byte fails.
  const ConversionCase cases[] = {
      {"0", true, 0},           {"42", true, 42},
      {"-2", true, -2},         {"+7", true, 7},
      {"  5", true, 5},         {"$10", true, 16},
      {"x1F", true, 31},        {"X1f", true, 31},
      {"0x10", true, 16},       {"0XfF", true, 255},
      {"-$10", true, -16},      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"$FFFFFFFF", true, -1},  {"$0000000000FF", true, 255},
      {"$80000000", true, INT32_MIN},
      {"", false, 0},           {" ", false, 0},
      {"-", false, 0},          {"$", false, 0},
      {"0x", false, 0},         {"5 ", false, 0},
      {"5,", false, 0},         {"8x", false, 0},
      {"2147483648", false, 0}, {"-2147483649", false, 0},
      {"$100000000", false, 0}, {"\t5", false, 0},
      {"1 2", false, 0},        {"99999999999999999999", false, 0},
  };
  for (const ConversionCase& c : cases) {
    int32_t value = 0;
    bool ok = TryConvertInteger(c.text, &value);
    EXPECT_EQ(c.ok, ok) << "text \"" << c.text << "\"";
    // The value is compared only when success was both expected and reported.
    if (c.ok && ok) {
      EXPECT_EQ(c.value, value) << "text \"" << c.text << "\"";
    }
  }
}

TEST(IntegerConversion, FailureQuotesTheRejectedTextExactly) {
  try {
    ConvertInteger("0 ");
    FAIL() << "no failure raised";
  } catch (const UnexpectedFailure& failure) {
    EXPECT_NE(std::string::npos, FailureReport(failure).find("\"0 \""));
  }
}

TEST(Text, TrimPosCopy) {
  // Length 9 keeps the leading NUL that a bare literal would end at.
  EXPECT_EQ("a b", Trim(std::string("\0\t a b \r\n", 9)));
  EXPECT_EQ("\x80x", Trim("\x80x "));  // bytes above 127 are text
  // Pos takes the needle first and is 1-based: 0 for an empty needle or no match, 2 for "b" in
  // "abcb".
  EXPECT_EQ(0u, Pos("", "abc"));
  EXPECT_EQ(0u, Pos("a", ""));
  EXPECT_EQ(2u, Pos("b", "abcb"));
  // Copy is 1-based and clamps: start 3 with count 99 gives "cd"; a start past the end gives
  // empty.
  EXPECT_EQ("cd", Copy("abcd", 3, 99));
  EXPECT_EQ("", Copy("abcd", 5, 2));
  EXPECT_EQ("ab", Copy("abcd", 1, 2));
  EXPECT_EQ("5,No=4", After99("DBase=5,No=4", "DBase="));
  EXPECT_EQ(std::string(99, 'x'), After99("k=" + std::string(120, 'x'), "k="));
  EXPECT_EQ("ABC-\xe4Z", UpperAscii("abc-\xe4z"));  // only a to z change
}

TEST(TextLines, FollowTheLineRules) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\nc", {"ab", "c"}},          // a lone CR is dropped, the last line is kept
      {"a\x1a" "junk\nb\n", {"a", "b"}},  // byte 26 ends its line
      {"a\n\x1a" "b\nc\n", {"a"}},        // and at a line's start the file
      {"", {}},
      {"\n\n", {"", ""}},
      {std::string(100000, 'y'), {std::string(100000, 'y')}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.lines, SplitTextLines(c.bytes)) << "bytes \"" << c.bytes.substr(0, 40) << "\"";
  }
}

}  // namespace
}  // namespace brennick
