/*
 * Table-driven tests of the parameter line. Each case puts arguments on a fresh RunState and runs
 * BuildParameterLine, then ParseParameterLine. Parsing reads only what building left in
 * parameterLine. The checks compare the derived fields, or the text that the UnexpectedFailure
 * message quotes.
 */
#include "run/parameter_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/failure.h"

namespace brennick {
namespace {

// Brackets each argument so that empty and blank ones stay visible in messages, e.g. {"a", ""}
// prints "[a][]".
std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += "[" + w + "]";
  return text;
}

// A new state per case, so the expectations can rely on startByte and byteCount staying 0 when the
// selector has no ",Strt=" or ",No=".
RunState Parsed(const std::vector<std::string>& arguments) {
  RunState state;
  state.arguments = arguments;
  BuildParameterLine(state);
  ParseParameterLine(state);
  return state;
}

struct BuildCase {
  std::vector<std::string> arguments;
  std::string line;
};

TEST(BuildParameterLine, JoinsFiveArgumentsSkippingEmptyOnes) {
  // Only the first five positions count: in {"a", "", "c", "d", "e", "f"} the skipped second
  // argument does not let "f" in. The last case expects Trim to drop the leading byte 1 and the
  // blank-only argument.
  const BuildCase cases[] = {
      {{}, ""},
      {{"Plc1.Prf"}, "Plc1.Prf"},
      {{"Plc1.Prf", "", "Input,No=4"}, "Plc1.Prf Input,No=4"},
      {{"", "", "Plc1.Prf"}, "Plc1.Prf"},
      {{"a", "b", "c", "d", "e", "f"}, "a b c d e"},
      {{"a", "", "c", "d", "e", "f"}, "a c d e"},  // the sixth stays out even after a skip
      // Leading blanks of later arguments and blanks inside them stay.
      {{"  Plc1.Prf\t", "  Input  ", "x y"}, "Plc1.Prf   Input x y"},
      {{"\x01Plc1.Prf", " "}, "Plc1.Prf"},
  };
  for (const BuildCase& c : cases) {
    RunState state;
    state.arguments = c.arguments;
    // A leftover value shows the line is cleared first; with no arguments it must come out empty.
    state.parameterLine = "stale";
    BuildParameterLine(state);
    EXPECT_EQ(c.line, state.parameterLine) << "arguments " << Joined(c.arguments);
  }
}

struct ParseCase {
  std::vector<std::string> arguments;
  std::string areaPrefix;
  int32_t dbNumber;
  std::string selector;
  int32_t startByte;
  int32_t byteCount;
  int32_t baseByte;
  bool overview;
};

TEST(ParseParameterLine, DerivesTheRequest) {
  // Worked numbers: No=40 is capped to 32, and Strt=$10 converts to 16. "Output.Prf" sets the
  // prefix from the whole line, although the selector says Input. ",Group=" counts only when
  // "OverView" appears; then No=9 is overridden by 1, and Group=$A sets start and base to 10.
  const ParseCase cases[] = {
      {{"Plc1.Prf", "Input,Strt=0,No=16"}, "* EB", 0, "Input,Strt=0,No=16 ", 0, 16, 0, false},
      {{"Plc1.Prf", "Output,Strt=4,No=40"}, "* AB", 0, "Output,Strt=4,No=40 ", 4, 32, 4, false},
      {{"Plc1.Prf", "Merkers,Strt=10,No=4"}, "* MB", 0, "Merkers,Strt=10,No=4 ", 10, 4, 10, false},
      {{"Plc1.Prf", "DBase=5,Strt=2,No=8"}, "* DB", 5, "DBase=5,Strt=2,No=8 ", 2, 8, 2, false},
      {{"Plc1.Prf", "OverView,Group=3"}, "* xB", 0, "OverView,Group=3 ", 3, 1, 3, true},
      {{"Plc1.Prf", "Input,Group=3,No=2"}, "* EB", 0, "Input,Group=3,No=2 ", 0, 2, 0, false},
      {{"Profiler.Prf", "Input,Strt=0,No=8"}, "* EB", 0, "Input,Strt=0,No=8 ", 0, 8, 0, false},
      {{"Output.Prf", "Input,Strt=0,No=8"}, "* AB", 0, "Input,Strt=0,No=8 ", 0, 8, 0, false},
      {{"Plc1.Prf", "Input,Strt=0,No=8,Bcd"}, "* EB", 0, "Input,Strt=0,No=8,Bcd ", 0, 8, 0, false},
      {{"Plc1.Prf", "Input,Strt=$10,No=4"}, "* EB", 0, "Input,Strt=$10,No=4 ", 16, 4, 16, false},
      // Edge cases.
      {{"Plc1.Prf", "Input,Strt=0,No=8"}, "* EB", 0, "Input,Strt=0,No=8 ", 0, 8, 0, false},
      {{"Plc1.Prf", "DBase=5,No=4", "Profiler.Prf"}, "* DB", 5, "DBase=5,No=4 ", 0, 4, 0, false},
      {{"Plc1.Prf", "Input,Strt=4,Int"}, "* EB", 0, "Input,Strt=4,Int ", 4, 0, 4, false},
      {{"Plc1.Prf", "Input,Strt=-2,No=4"}, "* EB", 0, "Input,Strt=-2,No=4 ", -2, 4, -2, false},
      {{"Plc1.Prf", "Input,Strt=0,No=33"}, "* EB", 0, "Input,Strt=0,No=33 ", 0, 32, 0, false},
      {{"Plc1.Prf", "Input,Strt=0,No=-3"}, "* EB", 0, "Input,Strt=0,No=-3 ", 0, -3, 0, false},
      {{"Plc1.Prf"}, "* xxx", 0, "Plc1.Prf ", 0, 0, 0, false},
      {{"Plc1.Prf", "input,No=4"}, "* xxx", 0, "input,No=4 ", 0, 4, 0, false},
      {{"Plc1.Prf", "Input,No=4", "Merker"}, "* MB", 0, "Input,No=4 ", 0, 4, 0, false},
      // ",No=" is trimmed (a tab inside the selector goes), ",Group=" runs to the blank.
      {{"Plc1.Prf", "Input,No=\t4"}, "* EB", 0, "Input,No=\t4 ", 0, 4, 0, false},
      {{"Plc1.Prf", "OverView,No=9,Group=$A"}, "* xB", 0, "OverView,No=9,Group=$A ", 10, 1, 10, true},
      // "OverView" anywhere in the line counts, not only in the selector.
      {{"OverView.Prf", "Input,Group=2"}, "* xB", 0, "Input,Group=2 ", 2, 1, 2, true},
  };
  for (const ParseCase& c : cases) {
    RunState s = Parsed(c.arguments);
    std::string where = "arguments " + Joined(c.arguments);
    EXPECT_EQ(c.areaPrefix, s.areaPrefix) << where;
    EXPECT_EQ(c.dbNumber, s.dbNumber) << where;
    EXPECT_EQ(c.selector, s.selector) << where;
    EXPECT_EQ(c.startByte, s.startByte) << where;
    EXPECT_EQ(c.byteCount, s.byteCount) << where;
    EXPECT_EQ(c.baseByte, s.baseByte) << where;
    EXPECT_EQ(c.overview, s.overviewMode) << where;
  }
}

struct FailureCase {
  std::vector<std::string> arguments;
  std::string rejected;  // the text handed to the conversion
};

TEST(ParseParameterLine, ValueThatDoesNotConvertIsUnexpectedFailure) {
  // The rejected text shows what reaches the conversion: ",Strt=" as the last item keeps the
  // selector's blank ("0 "). ",Group=" runs to the blank and swallows ",No=2". DBase= reads the
  // whole line, so without a comma it takes the next argument. A tab after ",Strt=" is not
  // trimmed, and 2147483648 exceeds int32.
  const FailureCase cases[] = {
      {{"Plc1.Prf", ",Strt=,No=4"}, ""},
      {{"Plc1.Prf", "Input,No=8,Strt=0"}, "0 "},
      {{"Plc1.Prf", "OverView,Group=3,No=2"}, "3,No=2"},
      {{"Plc1.Prf", "DBase=5", "Profiler.Prf"}, "5 Profiler.Prf"},
      {{"Plc1.Prf", "DBase=,No=4"}, ""},
      {{"Plc1.Prf", "Input,No="}, ""},
      {{"Plc1.Prf", "Input,No=8x"}, "8x"},
      {{"Plc1.Prf", "Input,Strt=\t4,No=1"}, "\t4"},
      {{"Plc1.Prf", "Input,Strt=2147483648,No=1"}, "2147483648"},
  };
  for (const FailureCase& c : cases) {
    RunState state;
    state.arguments = c.arguments;
    BuildParameterLine(state);
    try {
      ParseParameterLine(state);
      // Reached only if the parse accepted the line.
      ADD_FAILURE() << "no failure for arguments " << Joined(c.arguments);
    } catch (const UnexpectedFailure& failure) {
      // The message must quote the rejected text, so an empty value is found as two adjacent
      // quotes.
      EXPECT_NE(std::string::npos, std::string(failure.what()).find("\"" + c.rejected + "\""))
          << "arguments " << Joined(c.arguments) << ": " << failure.what();
    }
  }
}

}  // namespace
}  // namespace brennick
