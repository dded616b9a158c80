/*
 * Checks the dialect writers by running them against a FakePlatform, whose out string collects
 * every stdout byte, and comparing that with expected lines joined by Lines. Most tests loop over
 * one Case per dialect, each with a fresh platform and RunState, so no count or flag carries
 * between cases; DialectTest reuses one state instead. Besides the text, the tests check side
 * effects: channelCount, errorFlag, the trace file and the released client.
 */
#include "output/dialects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "output/trace.h"
#include "util/failure.h"

namespace brennick {
namespace {

// Joins lines the way the document holds them: CR LF after every line.
std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// Labels each failing expectation with its dialect; the final return is reached only for a value
// outside the three enumerators.
const char* Name(Dialect dialect) {
  switch (dialect) {
    case Dialect::kXml: return "XML";
    case Dialect::kStatistic: return "statistic";
    case Dialect::kContext: return "context";
  }
  return "?";
}

class DialectTest : public ::testing::Test {
 protected:
  RunState& State(Dialect dialect) {
    state_.platform = &platform_;
    state_.dialect = dialect;
    return state_;
  }
  FakePlatform platform_;
  RunState state_;
};

// The run of the worked example: input bytes 0C and C8 of "Tank farm".
void TankRun(RunState& state) {
  WriteHeader(state);
  WriteChannel(state, "EB0: Pressure", "12", "bar");
  WriteChannel(state, "EB1: Level", "200", "Int");
  WriteSummary(state, "(SPS) Tank farm: Byte-Values for Input");
  WriteFooter(state);
}

// In XML each channel begins with its own CR LF, which gives the empty line before every Result;
// the line dialects have no header, and the footer's empty line ends every document. The context
// key of "EB0: Pressure" is EB0__Pressure, because the blank and the colon each become an
// underscore.
TEST(Dialects, SuccessfulRunInEveryDialect) {
  struct Case {
    Dialect dialect;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {Dialect::kXml,
       {"", "<Prtg>", "", "<Result><Channel>EB0: Pressure</Channel>", "<Unit>Custom</Unit>",
        "<CustomUnit>bar</CustomUnit>", "<Value>12</Value></Result>", "",
        "<Result><Channel>EB1: Level</Channel>", "<Unit>Custom</Unit>",
        "<CustomUnit>Int</CustomUnit>", "<Value>200</Value></Result>", "",
        "<Text>(SPS) Tank farm: Byte-Values for Input</Text>", "", "</Prtg>", ""}},
      {Dialect::kStatistic,
       {"Message.EB0: Pressure: EB0: Pressure (bar)", "Statistic.EB0: Pressure: 12", "",
        "Message.EB1: Level: EB1: Level (Int)", "Statistic.EB1: Level: 200", "",
        "# (SPS) Tank farm: Byte-Values for Input", ""}},
      {Dialect::kContext,
       {"ConText.EB0__Pressure 12, <EB0: Pressure (bar)>",
        "ConText.EB1__Level 200, <EB1: Level (Int)>",
        "# (SPS) Tank farm: Byte-Values for Input", ""}},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    RunState state;
    state.platform = &platform;
    state.dialect = c.dialect;
    TankRun(state);
    EXPECT_EQ(Lines(c.lines), platform.out) << Name(c.dialect);
    EXPECT_EQ(2, state.channelCount) << Name(c.dialect);
    EXPECT_FALSE(state.errorFlag) << Name(c.dialect);
  }
}

// In XML two empty lines come before </Prtg>: one ends the error record and one begins the footer.
// The line dialects show only the error line and the footer's empty line.
TEST(Dialects, ConnectionFailureDocument) {
  struct Case {
    Dialect dialect;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {Dialect::kXml,
       {"", "<Prtg>", "<Error>1</Error>", "<Text>Unit Connection: SPS Library Error (-1)</Text>",
        "", "", "</Prtg>", ""}},
      {Dialect::kStatistic, {"# Error: Unit Connection: SPS Library Error (-1)", ""}},
      {Dialect::kContext, {"# Error: Unit Connection: SPS Library Error (-1)", ""}},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    RunState state;
    state.platform = &platform;
    state.dialect = c.dialect;
    WriteHeader(state);
    ReportError(state, "Unit Connection: SPS Library Error (-1)");
    WriteFooter(state);
    EXPECT_EQ(Lines(c.lines), platform.out) << Name(c.dialect);
    EXPECT_TRUE(state.errorFlag) << Name(c.dialect);
  }
}

// The leading blanks, the tab and the trailing blank are removed in both records; only the XML
// record ends with an empty line.
TEST_F(DialectTest, ErrorRecordTrimsItsMessage) {
  const std::string message = "  Multiread Vars: SPS Library Error (-1)\t ";
  ReportError(State(Dialect::kXml), message);
  EXPECT_EQ(Lines({"<Error>1</Error>", "<Text>Multiread Vars: SPS Library Error (-1)</Text>", ""}),
            platform_.out);
  platform_.out.clear();
  ReportError(State(Dialect::kContext), message);
  EXPECT_EQ(Lines({"# Error: Multiread Vars: SPS Library Error (-1)"}), platform_.out);
}

// Written before any header, the XML document starts with <Prtg> at once and has no empty line
// after </Prtg>; neither errorFlag nor the open trace is touched.
TEST(Dialects, StartupErrorDocument) {
  const std::string message = "Error 1004: Invalid Starting-Path - ";
  struct Case {
    Dialect dialect;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {Dialect::kXml,
       {"<Prtg>", "", "<Error>1</Error>", "<Text>Error 1004: Invalid Starting-Path -</Text>", "",
        "</Prtg>"}},
      {Dialect::kStatistic, {message}},  // untrimmed, without a prefix
      {Dialect::kContext, {message}},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    RunState state;
    state.platform = &platform;
    state.dialect = c.dialect;
    state.traceOn = true;
    state.trace = platform.CreateTraceFile("t");
    ReportStartupError(state, message);
    EXPECT_EQ(Lines(c.lines), platform.out) << Name(c.dialect);
    EXPECT_FALSE(state.errorFlag) << Name(c.dialect);
    EXPECT_EQ("", platform.traces["t"]) << Name(c.dialect);
  }
}

// The clock {10, 0, 7} stamps both trace lines as 10:00:07. No footer follows: </Prtg> comes
// straight after the error record, with no empty line behind it.
TEST_F(DialectTest, FatalErrorEndsDocumentReleasesClientAndClosesTrace) {
  RunState& state = State(Dialect::kXml);
  platform_.clock = {10, 0, 7};
  state.sensorDir = "C:\\Sensors";
  ASSERT_TRUE(OpenTrace(state));
  state.client = std::make_unique<TS7Client>();
  WriteHeader(state);
  ReportFatal(state, "Error 1008: SPS Date/Time failed... ");

  EXPECT_EQ(Lines({"", "<Prtg>", "<Error>1</Error>",
                   "<Text>Error 1008: SPS Date/Time failed...</Text>", "", "</Prtg>"}),
            platform_.out);
  const std::string path = "C:\\Sensors\\Profiler.Trc";
  // The trace keeps the message untrimmed.
  EXPECT_EQ(Lines({"10:00:07 SPS Error 1008: SPS Date/Time failed... ",
                   "10:00:07 SPS Ending Connection..."}),
            platform_.traces[path]);
  EXPECT_TRUE(platform_.traceClosed[path]);
  EXPECT_TRUE(state.errorFlag);
  EXPECT_EQ(nullptr, state.client);
}

// With no client and no opened trace, ReportFatal skips the disconnection and its trace lines
// create no file; the statistic dialect adds no closing tag.
TEST_F(DialectTest, FatalErrorInLineDialectWithoutClientOrTrace) {
  RunState& state = State(Dialect::kStatistic);
  ReportFatal(state, "Error 1008: SPS Date/Time failed...");
  EXPECT_EQ(Lines({"# Error: Error 1008: SPS Date/Time failed..."}), platform_.out);
  EXPECT_TRUE(state.errorFlag);
  EXPECT_TRUE(platform_.traces.empty());
}

// channelCount is raised before the limit is checked, so the eleventh and twelfth calls see 11 and
// 12 and write nothing, while the count still reaches 12.
TEST_F(DialectTest, StatisticDialectDropsChannelsBeyondTheTenth) {
  RunState& state = State(Dialect::kStatistic);
  std::vector<std::string> expected;
  for (int i = 0; i < 12; ++i) {
    const std::string label = "MB" + std::to_string(i) + ": Flag";
    WriteChannel(state, label, std::to_string(i), "Int");
    if (i < 10) {
      expected.push_back("Message." + label + ": " + label + " (Int)");
      expected.push_back("Statistic." + label + ": " + std::to_string(i));
      expected.push_back("");
    }
  }
  EXPECT_EQ(Lines(expected), platform_.out);
  EXPECT_EQ(12, state.channelCount);
}

// Only the total length is compared: twelve identical lines, each showing the empty unit as #.
TEST_F(DialectTest, ContextDialectKeepsEveryChannel) {
  RunState& state = State(Dialect::kContext);
  for (int i = 0; i < 12; ++i) WriteChannel(state, "MB0", "1", "");
  EXPECT_EQ(12 * std::string("ConText.MB0 1, <MB0 (#)>\r\n").size(), platform_.out.size());
  EXPECT_EQ(12, state.channelCount);
}

// With no header, the XML output starts with the empty line each channel writes first; an empty
// unit drops the Unit and CustomUnit lines there.
TEST(Dialects, EmptyUnit) {
  struct Case {
    Dialect dialect;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {Dialect::kXml, {"", "<Result><Channel>EB1: Level</Channel>", "<Value>200</Value></Result>"}},
      {Dialect::kStatistic,
       {"Message.EB1: Level: EB1: Level (#)", "Statistic.EB1: Level: 200", ""}},
      {Dialect::kContext, {"ConText.EB1__Level 200, <EB1: Level (#)>"}},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    RunState state;
    state.platform = &platform;
    state.dialect = c.dialect;
    WriteChannel(state, "EB1: Level", "200", "");
    EXPECT_EQ(Lines(c.lines), platform.out) << Name(c.dialect);
  }
}

// Only the summary and error messages are trimmed; channel pieces go out as given.
TEST(Dialects, TrimsSummaryButNotChannelPieces) {
  struct Case {
    Dialect dialect;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {Dialect::kXml,
       {"", "<Result><Channel> EB0: x </Channel>", "<Unit>Custom</Unit>",
        "<CustomUnit> u </CustomUnit>", "<Value> 1 </Value></Result>", "",
        "<Text>(SPS) Tank  : Byte-Values for</Text>"}},
      {Dialect::kStatistic,
       {"Message. EB0: x :  EB0: x  ( u )", "Statistic. EB0: x :  1 ", "",
        "# (SPS) Tank  : Byte-Values for"}},
      {Dialect::kContext,
       {"ConText._EB0__x_  1 , < EB0: x  ( u )>", "# (SPS) Tank  : Byte-Values for"}},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    RunState state;
    state.platform = &platform;
    state.dialect = c.dialect;
    WriteChannel(state, " EB0: x ", " 1 ", " u ");
    WriteSummary(state, "\t(SPS) Tank  : Byte-Values for \r");
    EXPECT_EQ(Lines(c.lines), platform.out) << Name(c.dialect);
  }
}

// A stray "&" or "<" is escaped in the XML document only.
TEST(Dialects, EscapesStrayMarkupInXmlOnly) {
  struct Case {
    Dialect dialect;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {Dialect::kXml,
       {"", "<Result><Channel>EB0: Pump &amp; Valve</Channel>", "<Unit>Custom</Unit>",
        "<CustomUnit>&lt;1</CustomUnit>", "<Value>R&amp;D</Value></Result>", "",
        "<Text>(SPS) A &amp; B &lt;50%</Text>", "<Error>1</Error>", "<Text>x &lt;&amp;</Text>",
        ""}},
      {Dialect::kContext,
       {"ConText.EB0__Pump_&_Valve R&D, <EB0: Pump & Valve (<1)>", "# (SPS) A & B <50%",
        "# Error: x <&"}},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    RunState state;
    state.platform = &platform;
    state.dialect = c.dialect;
    WriteChannel(state, "EB0: Pump & Valve", "R&D", "<1");
    WriteSummary(state, " (SPS) A & B <50% ");
    ReportError(state, "x <& ");
    EXPECT_EQ(Lines(c.lines), platform.out) << Name(c.dialect);
  }
}

// The dialect is left as RunState sets it, which gives the XML document; the "&" before B and the
// final "<" both count as stray.
TEST(Dialects, StartupErrorEscapesItsTextInXml) {
  FakePlatform platform;
  RunState state;
  state.platform = &platform;
  ReportStartupError(state, "Error 1007: A&B <");
  EXPECT_EQ(Lines({"<Prtg>", "", "<Error>1</Error>", "<Text>Error 1007: A&amp;B &lt;</Text>", "",
                   "</Prtg>"}),
            platform.out);
}

// For "EB0: " plus 99 letters, the blank at position 5 is replaced and Copy keeps the 99 letters
// behind it. The colon at position 4 then has 100 characters behind it, and Copy keeps 99, so the
// key has 103 characters. With 98 letters nothing is lost, and both labels give the same key.
TEST(ChannelKeys, ReplaceTheNineCharacters) {
  const std::string letters99(99, 'k');
  struct Case {
    std::string label;
    std::string key;
  };
  const Case cases[] = {
      {"EB0: Pressure", "EB0__Pressure"},
      {"DB5.DBB12: Temp (in)", "DB5.DBB12__Temp__in_"},
      {"AB3: Valve [A/B]*", "AB3__Valve__A_B__"},
      {"MB7: a\\b", "MB7__a_b"},
      {"x.y_z-1", "x.y_z-1"},
      {"", ""},
      // The blank keeps its 99 letters; the ":" then has 100 behind it and the last one goes.
      {"EB0: " + letters99, "EB0__" + std::string(98, 'k')},
      {"EB0: " + std::string(98, 'k'), "EB0__" + std::string(98, 'k')},
      // The second ")" lies 100 characters behind the first, so the first replacement drops it.
      {")" + std::string(99, 'a') + ")", "_" + std::string(99, 'a')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.key, ChannelKey(c.label)) << "label \"" << c.label << "\"";
  }
  EXPECT_EQ(103u, ChannelKey("EB0: " + letters99).size());
}

// Every writer lets the fake's failed write out; the footer is checked in the context dialect
// because it still writes its empty line there.
TEST_F(DialectTest, FailedStdoutWriteIsAnUnexpectedFailure) {
  platform_.failWrites = true;
  RunState& state = State(Dialect::kXml);
  EXPECT_THROW(WriteHeader(state), UnexpectedFailure);
  EXPECT_THROW(WriteChannel(state, "EB0: x", "1", ""), UnexpectedFailure);
  state.dialect = Dialect::kContext;
  EXPECT_THROW(WriteFooter(state), UnexpectedFailure);
}

}  // namespace
}  // namespace brennick
