// The sensor's documents and trace for the tank-farm run, byte for byte,
// through the real executable and the simulator on loopback.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "process.h"
#include "sensor_dir.h"
#include "sim.h"

namespace brennick {
namespace {

// Octets 60-69 belong to this file.

// The closing pause outside profiler mode; a run without it ends well before.
const double kPause = 2.0;
// The extra time a run may take beyond kPause. A normal run must take between 2.0 and 3.8 seconds,
// and a profiler run must finish in under 1.8 seconds.
const double kSlack = 1.8;

// Compared byte for byte, CRLF line ends and blank lines included. The simulator's input bytes 0C
// and C8 appear here as 12 and 200.
const char kXmlDocument[] =
    "\r\n"
    "<Prtg>\r\n"
    "\r\n"
    "<Result><Channel>EB0: Pressure</Channel>\r\n"
    "<Unit>Custom</Unit>\r\n"
    "<CustomUnit>bar</CustomUnit>\r\n"
    "<Value>12</Value></Result>\r\n"
    "\r\n"
    "<Result><Channel>EB1: Level</Channel>\r\n"
    "<Unit>Custom</Unit>\r\n"
    "<CustomUnit>Int</CustomUnit>\r\n"
    "<Value>200</Value></Result>\r\n"
    "\r\n"
    "<Text>(SPS) Tank farm: Byte-Values for Input</Text>\r\n"
    "\r\n"
    "</Prtg>\r\n"
    "\r\n";

// One Message and one Statistic line per channel, with the unit in parentheses.
const char kStatisticDocument[] =
    "Message.EB0: Pressure: EB0: Pressure (bar)\r\n"
    "Statistic.EB0: Pressure: 12\r\n"
    "\r\n"
    "Message.EB1: Level: EB1: Level (Int)\r\n"
    "Statistic.EB1: Level: 200\r\n"
    "\r\n"
    "# (SPS) Tank farm: Byte-Values for Input\r\n"
    "\r\n";

// One line per channel. The name "EB0: Pressure" appears as "EB0__Pressure", followed by the value
// and the full label.
const char kContextDocument[] =
    "ConText.EB0__Pressure 12, <EB0: Pressure (bar)>\r\n"
    "ConText.EB1__Level 200, <EB1: Level (Int)>\r\n"
    "# (SPS) Tank farm: Byte-Values for Input\r\n"
    "\r\n";

// Channel lines are written as "name;unit". The second line has no unit, and every document shows
// it as Int.
const std::vector<std::string> kTankChannels = {"* EB0: Pressure;bar", "* EB1: Level"};

TEST(E2eWorkedExamples, TankFarmInEachDialect) {
  SimServer sim(60, {"--inputs", "0C C8"});
  const struct {
    const char* title;
    const char* marker;  // empty: the directory's path makes it the sensor directory
    const char* below;
    const char* out;
  } cases[] = {
      {"XML by marker", kXmlMarker, "", kXmlDocument},
      {"XML by Custom Sensors/EXEXML", "", "PRTG/Custom Sensors/EXEXML", kXmlDocument},
      {"statistic", kStatisticMarker, "", kStatisticDocument},
      {"context", kContextMarker, "", kContextDocument},
  };
  // Each case builds a new SensorDir, so each dialect gets its own directory and marker.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    SensorDir dir(c.marker, c.below);
    dir.Write("Tank.Prf", S7Profile(sim.address(), kTankChannels));
    // Strt=0,No=2 covers the two channels EB0 and EB1.
    const ProcessResult run = dir.Run({"Tank.Prf", "Input,Strt=0,No=2"});
    ReportSeconds(std::string("tank farm, ") + c.title, run.seconds);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Outside profiler mode, the run must include the closing pause but not run much past it.
    EXPECT_GE(run.seconds, kPause);
    EXPECT_LT(run.seconds, kPause + kSlack);
    // Only profiler mode writes a trace file.
    EXPECT_FALSE(dir.HasTrace());
  }
}

// The local clock as the PLC clock line shows it: "DD.MM.YY hh:mm".
std::string ClockText(std::time_t when) {
  std::tm parts{};
  localtime_r(&when, &parts);
  char text[32];
  // tm_mon counts from 0, hence the +1. tm_year counts from 1900, so % 100 leaves the two-digit
  // year.
  std::snprintf(text, sizeof text, "%02d.%02d.%02d %02d:%02d", parts.tm_mday, parts.tm_mon + 1,
                parts.tm_year % 100, parts.tm_hour, parts.tm_min);
  return text;
}

int SecondsOfDay(std::time_t when) {
  std::tm parts{};
  localtime_r(&when, &parts);
  // For example, 08:47:13 gives 8*3600 + 47*60 + 13 = 31633.
  return parts.tm_hour * 3600 + parts.tm_min * 60 + parts.tm_sec;
}

TEST(E2eWorkedExamples, ProfilerRunWritesTheSixteenLineTrace) {
  SimServer sim(61, {"--inputs", "0C C8"});
  int requested = 0, negotiated = 0;
  // Asks the simulator for its PDU sizes first, so the trace's two PDU lines can be compared
  // exactly.
  ASSERT_TRUE(PduLengths(sim.address(), &requested, &negotiated));

  SensorDir dir(kXmlMarker);
  dir.Write("Profiler.Prf", S7Profile(sim.address(), {"SPS-Profile: Tank.Prf",
                                                      "* EB0: Pressure;bar", "* EB1: Level"}));
  // Wall-clock bounds around the run, used for both the clock line and the stamps.
  const std::time_t before = std::time(nullptr);
  const ProcessResult run = dir.Run({"Profiler.Prf", "Input,Strt=0,No=2"});
  const std::time_t after = std::time(nullptr);
  ReportSeconds("tank farm, profiler mode", run.seconds);
  EXPECT_EQ(run.out, kXmlDocument);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_LT(run.seconds, kSlack);  // no closing pause

  ASSERT_TRUE(dir.HasTrace());
  const std::string bytes = dir.Trace();
  const TraceFile trace = ReadTrace(bytes);
  // gtest streams the message only when the check fails, so front() is reached only when malformed
  // is not empty.
  EXPECT_TRUE(trace.malformed.empty()) << "first: " << trace.malformed.front();
  // The ten opening lines. Index 9, the clock line, is checked on its own below and skipped in the
  // loop.
  const std::vector<std::string> expected = WithTankReadTrace({
      "SNS Brennick Ver 3.2 / 18.01.22",
      "SNS Params: Tank.Prf Input,Strt=0,No=2",
      "SNS IP=" + sim.address() + ",SPS=S7-300",
      "SPS Starting Connection...",
      "SPS Connection-Type: PG",
      "SPS Unit Connection: OK",
      "SPS Connected: " + sim.address() + " Rack=0, Slot=2",
      "PDU Requested = " + std::to_string(requested),
      "PDU Negotiated = " + std::to_string(negotiated),
      "PDU Date/Time: <the simulator's clock>",
  });
  // ASSERT stops the test here, so trace.texts[9] below is in range.
  ASSERT_EQ(trace.texts.size(), expected.size()) << bytes;
  // The simulator serves the host's local clock; the run lies within [before, after].
  const std::string clockLine = trace.texts[9];
  // Two candidates, because the minute may roll over during the run, for example from 08:47:59 to
  // 08:48:01.
  EXPECT_TRUE(clockLine == "PDU Date/Time: " + ClockText(before) ||
              clockLine == "PDU Date/Time: " + ClockText(after))
      << clockLine << ", expected " << ClockText(before);
  for (size_t i = 0; i < expected.size(); ++i) {
    if (i != 9) {
      EXPECT_EQ(trace.texts[i], expected[i]) << "trace line " << i + 1;
    }
  }
  // Every stamp is the local time of day during the run.
  const int first = SecondsOfDay(before), last = SecondsOfDay(after);
  // If the run passes midnight, first can be 86399 while last is 1, and the range check is
  // skipped.
  if (first <= last) {  // the run did not pass midnight
    for (size_t i = 0; i < trace.seconds.size(); ++i) {
      EXPECT_TRUE(trace.seconds[i] >= first && trace.seconds[i] <= last)
          << "trace line " << i + 1 << " stamped at second " << trace.seconds[i]
          << " of the day, run " << first << " to " << last;
    }
  }
}

}  // namespace
}  // namespace brennick
