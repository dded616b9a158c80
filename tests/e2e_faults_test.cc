// Broken PLCs on loopback: each run of the real executable must still end in
// a complete document (with exactly one error record when the PLC is lost),
// exit status 0, within Snap7's own time-outs, and without a sanitizer report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault_peer.h"
#include "process.h"
#include "s7_proxy.h"
#include "sensor_dir.h"
#include "sim.h"

namespace brennick {
namespace {

// Octets 100-109 belong to this file.

// A run is killed after this; Snap7's time-outs are a few seconds each.
const int kBound = 40;

const std::vector<std::string> kTankChannels = {"SPS-Profile: Tank.Prf", "* EB0: Pressure;bar",
                                                "* EB1: Level"};

struct FaultRun {
  ProcessResult run;
  TraceFile trace;
  std::string failure;  // the failure text after "<step>: ", from the error record
};

// A profiler-mode run against `address`; checks what every fault has in
// common: status 0, no stderr, one error record for `step` whose failure
// text is a trimmed "SPS " text, and the same text in the trace.
FaultRun RunAgainst(const std::string& address, const std::string& step, const std::string& title) {
  SensorDir dir(kXmlMarker);
  dir.Write("Profiler.Prf", S7Profile(address, kTankChannels));
  FaultRun result;
  result.run = dir.Run({"Profiler.Prf", "Input,Strt=0,No=2"}, kBound);
  ReportSeconds(title, result.run.seconds);
  EXPECT_EQ(result.run.status, 0) << "killed after " << kBound << " s when -1";
  EXPECT_EQ(result.run.err, "");
  EXPECT_LT(result.run.seconds, kBound);

  const std::string text = ErrorRecordText(result.run.out);
  EXPECT_EQ(text.rfind(step + ": SPS ", 0), 0u) << result.run.out;
  if (text.rfind(step + ": ", 0) == 0) result.failure = text.substr(step.size() + 2);
  EXPECT_GT(result.failure.size(), 4u) << "the library's text is missing: " << text;
  EXPECT_TRUE(!result.failure.empty() && static_cast<unsigned char>(result.failure.back()) > 32)
      << "untrimmed: " << text;

  result.trace = ReadTrace(dir.Trace());
  EXPECT_TRUE(result.trace.malformed.empty()) << "first: " << result.trace.malformed.front();
  return result;
}

TEST(E2eFaults, SilentPeerEndsInOneConnectionError) {
  FaultPeer peer(100, FaultMode::kSilent);
  const FaultRun fault = RunAgainst(peer.address(), "Unit Connection", "silent peer");
  EXPECT_EQ(peer.accepted(), 2);  // the first attempt and the retry
  EXPECT_EQ(fault.trace.texts, ConnectionFailedTrace(peer.address(), fault.failure));

  // The same text as a Snap7 client of its own gets from this peer.
  EXPECT_EQ(fault.failure, ConnectFailure(peer.address()));
}

TEST(E2eFaults, PeerThatClosesAtOnceEndsInOneConnectionError) {
  FaultPeer peer(101, FaultMode::kCloseAtOnce);
  const FaultRun fault = RunAgainst(peer.address(), "Unit Connection", "peer that closes at once");
  EXPECT_EQ(peer.accepted(), 2);
  EXPECT_EQ(fault.trace.texts, ConnectionFailedTrace(peer.address(), fault.failure));
}

TEST(E2eFaults, ReadCutOffInTheMiddleEndsInOneReadError) {
  SimServer sim(102, {"--inputs", "0C C8"});
  S7Proxy proxy(103, 102, S7Proxy::Mode::kCloseOnRead);
  const FaultRun fault = RunAgainst(proxy.address(), "Multiread Vars", "read cut off by the proxy");
  EXPECT_EQ(proxy.readJobs(), 1);
  const std::vector<std::string>& texts = fault.trace.texts;
  ASSERT_EQ(texts.size(), 14u) << "trace:\n" << CrLfText(texts);
  EXPECT_EQ(texts[5], "SPS Unit Connection: OK");
  EXPECT_EQ(texts[9].rfind("PDU Date/Time: ", 0), 0u) << texts[9];
  const std::vector<std::string> tail(texts.begin() + 10, texts.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "VAR xPrx=Input,Strt=0,No=2 ", "VAR xFrm=0,xCnt=2,xTyp=Input",
                      "SPS Multiread Vars --> " + fault.failure, "SPS Ending Connection..."}));
}

// The host kills a run that outlasts its interval. The trace must then still
// show where the run stood: every line before the wait is in the file, and
// nothing of the longer trace an earlier run left there.
TEST(E2eFaults, RunKilledWhileWaitingForThePlcLeavesTheTraceUpToTheWait) {
  FaultPeer peer(107, FaultMode::kSilent);
  SensorDir dir(kXmlMarker);
  dir.Write("Profiler.Prf", S7Profile(peer.address(), kTankChannels));
  std::string earlier;
  for (int i = 0; i < 400; ++i) earlier += "08:00:00 DMP an earlier run's line\r\n";
  dir.Write("Profiler.Trc", earlier);
  const ProcessResult run = dir.Run({"Profiler.Prf", "Input,Strt=0,No=2"}, 1);

  EXPECT_EQ(run.status, -1) << "the run was to be killed while it waited";
  const TraceFile trace = ReadTrace(dir.Trace());
  EXPECT_TRUE(trace.malformed.empty()) << dir.Trace();
  // The trace of a failed connection, up to its first attempt.
  std::vector<std::string> expected = ConnectionFailedTrace(peer.address(), "");
  expected.resize(5);
  EXPECT_EQ(trace.texts, expected);
}

// A PLC that answers an item with more bytes than were asked: Snap7 copies
// what the answer states into the item's buffer, so the buffer must hold any
// answer, and the run must go on as if the PLC had answered sanely.
struct OverlongCase {
  const char* title;
  int proxyOctet;
  S7Stretch stretch;
};

TEST(E2eFaults, InputsAnsweredWithMoreBytesThanAskedStillGiveTheDocument) {
  SimServer sim(104, {"--inputs", "0C C8"});
  const OverlongCase cases[] = {
      {"200 bytes, length field in bits", 105, {200, false}},
      {"3000 bytes, length field in bytes", 106, {3000, true}},
  };
  for (const OverlongCase& c : cases) {
    SCOPED_TRACE(c.title);
    S7Proxy proxy(c.proxyOctet, 104, S7Proxy::Mode::kStretchFirstItem, c.stretch);
    SensorDir dir(kXmlMarker);
    dir.Write("Profiler.Prf", S7Profile(proxy.address(), kTankChannels));
    const ProcessResult run = dir.Run({"Profiler.Prf", "Input,Strt=0,No=2"}, kBound);

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, XmlDocument({{"EB0: Pressure", "12", "bar"}, {"EB1: Level", "200", "Int"}},
                                   "(SPS) Tank farm: Byte-Values for Input"));
    EXPECT_EQ(proxy.readJobs(), 1);
    EXPECT_EQ(proxy.stretchedAnswers(), 1) << "the answer was not rewritten";

    const TraceFile trace = ReadTrace(dir.Trace());
    std::string row = "DMP 0C C8 ";  // the two bytes asked for, padded as every short row
    for (int i = 0; i < 12; ++i) row += " ..";
    const std::vector<std::string> dump = {"DMP Input-Bytes...", row};
    ASSERT_GE(trace.texts.size(), 3u) << dir.Trace();
    EXPECT_EQ(std::vector<std::string>(trace.texts.end() - 3, trace.texts.end() - 1), dump);
  }
}

}  // namespace
}  // namespace brennick
