/*
 * Checks the trace log against FakePlatform, whose traces map holds each created file's text by
 * path, and whose clock and uncreatable set steer it. The tests cover the time stamp, writing only
 * while tracing is on, the joined path, a file that cannot be created, emptying on each opening,
 * and failures raised by the sink.
 */
#include "output/trace.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_platform.h"
#include "util/failure.h"

namespace brennick {
namespace {

// sensorDir has no trailing separator, so path_ has a single backslash before Profiler.Trc.
class TraceTest : public ::testing::Test {
 protected:
  TraceTest() {
    state_.platform = &platform_;
    state_.sensorDir = "C:\\Sensors";
  }
  const std::string path_ = "C:\\Sensors\\Profiler.Trc";
  FakePlatform platform_;
  RunState state_;
};

TEST(TraceTime, TwoDigitsEach) {
  EXPECT_EQ("09:05:03", FormatTime({9, 5, 3}));
  EXPECT_EQ("23:59:59", FormatTime({23, 59, 59}));
  EXPECT_EQ("00:00:00", FormatTime({0, 0, 0}));
}

// Now is read at each WriteTrace, so the clock change shows in the stamps; an empty text still
// gives a stamp and a blank.
TEST_F(TraceTest, LinesAreStampedWithTheClockOfEachCall) {
  ASSERT_TRUE(OpenTrace(state_));
  EXPECT_TRUE(state_.traceOn);
  platform_.clock = {9, 5, 3};
  WriteTrace(state_, "SNS Brennick Ver 3.2 / 18.01.22");
  platform_.clock = {23, 59, 59};
  WriteTrace(state_, "VAR xPrx=Input,Strt=0,No=2 ");  // the trailing blank stays
  WriteTrace(state_, "");
  CloseTrace(state_);
  EXPECT_EQ("09:05:03 SNS Brennick Ver 3.2 / 18.01.22\r\n"
            "23:59:59 VAR xPrx=Input,Strt=0,No=2 \r\n"
            "23:59:59 \r\n",
            platform_.traces[path_]);
  EXPECT_TRUE(platform_.traceClosed[path_]);
}

TEST_F(TraceTest, NothingHappensWhileTracingIsOff) {
  WriteTrace(state_, "SPS Starting Connection...");
  CloseTrace(state_);
  EXPECT_TRUE(platform_.traces.empty());
  EXPECT_TRUE(platform_.traceClosed.empty());
}

// The separator is appended whatever the directory ends with, so a trailing one doubles.
TEST(TracePath, JoinsSensorDirectoryAsPlainText) {
  struct Case {
    std::string sensorDir;
    char separator;
    std::string path;
  };
  const Case cases[] = {
      {"C:\\Sensors", '\\', "C:\\Sensors\\Profiler.Trc"},
      {"C:\\Sensors\\", '\\', "C:\\Sensors\\\\Profiler.Trc"},
      {"/opt/sensors", '/', "/opt/sensors/Profiler.Trc"},
      {"/opt/sensors/", '/', "/opt/sensors//Profiler.Trc"},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    platform.style.separator = c.separator;
    RunState state;
    state.platform = &platform;
    state.sensorDir = c.sensorDir;
    EXPECT_TRUE(OpenTrace(state)) << c.sensorDir;
    EXPECT_EQ(1u, platform.traces.count(c.path)) << c.sensorDir;
  }
}

TEST_F(TraceTest, UncreatableFileLeavesTracingOff) {
  platform_.uncreatable.insert(path_);
  EXPECT_FALSE(OpenTrace(state_));
  EXPECT_FALSE(state_.traceOn);
  WriteTrace(state_, "SNS x");
  EXPECT_TRUE(platform_.traces.empty());
  EXPECT_EQ("", platform_.out);
}

// The clock is not set here, so the stamp is the fake's starting value; only the second run's line
// remains.
TEST_F(TraceTest, EachOpeningEmptiesTheFile) {
  for (const char* run : {"first", "second"}) {
    RunState state;
    state.platform = &platform_;
    state.sensorDir = "C:\\Sensors";
    ASSERT_TRUE(OpenTrace(state));
    WriteTrace(state, run);
    CloseTrace(state);
  }
  EXPECT_EQ("08:47:13 second\r\n", platform_.traces[path_]);
}

class FailingSink : public TraceSink {
 public:
  void Write(std::string_view) override { RaiseUnexpected("Trace file error", "disk full"); }
  void Close() override { RaiseUnexpected("Trace file error", "cannot close"); }
};

// The first Write, the stamp, throws; Close throws before the reset, so state_.trace keeps the
// FailingSink.
TEST_F(TraceTest, FailedTraceWriteOrCloseIsAnUnexpectedFailure) {
  state_.trace = std::make_unique<FailingSink>();
  state_.traceOn = true;
  EXPECT_THROW(WriteTrace(state_, "SNS x"), UnexpectedFailure);
  EXPECT_THROW(CloseTrace(state_), UnexpectedFailure);
}

}  // namespace
}  // namespace brennick
