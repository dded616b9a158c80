// Byte counts and start bytes at the edges, through the real executable
// against the simulator: whatever the window, a run ends in a complete
// document, exit status 0 and nothing on standard error. The simulator's
// areas hold 256 bytes; an item it cannot serve shows no channel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process.h"
#include "sensor_dir.h"
#include "sim.h"

namespace brennick {
namespace {

// Octets 110-119 belong to this file.

const std::vector<std::string> kChannelLines = {
    "SPS-Profile: Tank.Prf", "* EB0: Pressure;bar", "* EB1: Level", "* EB250: High",
    "* EB255: Last",         "* AB0: Valve",        "* MB0: Flag"};

// Every successful profiler run's trace begins with these ten lines (checked
// exactly by the worked examples); the area part follows.
const size_t kTraceHead = 10;

const char kReadOk[] = "SPS Multiread Vars: OK";
const char kNoData[] = "DMP No Data...";
const char kEnd[] = "SPS Ending Connection...";

std::string Dots(int groups) {
  std::string dots;
  for (int i = 0; i < groups; ++i) dots += " ..";
  return dots;
}

struct EdgeCase {
  const char* title;
  std::string selector;
  std::vector<XmlChannel> channels;
  std::string summary;
  std::vector<std::string> traceTail;  // the trace after its head
};

const char kInputSummary[] = "(SPS) Tank farm: Byte-Values for Input";

const std::vector<EdgeCase>& Cases() {
  static const std::vector<EdgeCase> cases = {
      // The PLC serves an empty window: nothing to dump, no channel.
      {"no bytes", "Input,Strt=0,No=0", {}, kInputSummary,
       {"VAR xPrx=Input,Strt=0,No=0 ", "VAR xFrm=0,xCnt=0,xTyp=Input", kReadOk,
        "DMP Input-Bytes...", kEnd}},
      // A negative count goes out as a request for 65535 bytes, which no
      // area here holds: the item is refused.
      {"a negative count", "Input,Strt=0,No=-1", {}, kInputSummary,
       {"VAR xPrx=Input,Strt=0,No=-1 ", "VAR xFrm=0,xCnt=-1,xTyp=Input", kReadOk,
        "DMP Input-Bytes...", kNoData, kEnd}},
      // A negative start becomes an address far beyond the area.
      {"a negative start", "Input,Strt=-2,No=4", {}, kInputSummary,
       {"VAR xPrx=Input,Strt=-2,No=4 ", "VAR xFrm=-2,xCnt=4,xTyp=Input", kReadOk,
        "DMP Input-Bytes...", kNoData, kEnd}},
      // Bytes 250 to 259 run past the area's end: the whole item is refused.
      {"a window past the area's end", "Input,Strt=250,No=10", {}, kInputSummary,
       {"VAR xPrx=Input,Strt=250,No=10 ", "VAR xFrm=250,xCnt=10,xTyp=Input", kReadOk,
        "DMP Input-Bytes...", kNoData, kEnd}},
      // The last two bytes of the area are still served.
      {"a window that ends with the area", "Input,Strt=254,No=2",
       {{"EB254: ", "0", "Int"}, {"EB255: Last", "0", "Int"}}, kInputSummary,
       {"VAR xPrx=Input,Strt=254,No=2 ", "VAR xFrm=254,xCnt=2,xTyp=Input", kReadOk,
        "DMP Input-Bytes...", "DMP 00 00 " + Dots(12), kEnd}},
      {"an overview group past the areas' end", "OverView,Group=300", {},
       "(SPS) Tank farm: SPS-Bytes for OverView",
       {"VAR xPrx=OverView,Group=300 ", "VAR xFrm=300,xCnt=1,xTyp=OverView", kReadOk,
        "DMP Input-Bytes...", kNoData, "DMP Output-Bytes...", kNoData, "DMP Merker-Bytes...",
        kNoData, kEnd}},
  };
  return cases;
}

TEST(E2eEdges, WindowsAtTheEdgesEndInACompleteDocument) {
  SimServer sim(110, {"--inputs", "0C C8", "--outputs", "11", "--flags", "F0"});
  for (const EdgeCase& c : Cases()) {
    SCOPED_TRACE(c.title);
    SensorDir dir(kXmlMarker);
    dir.Write("Profiler.Prf", S7Profile(sim.address(), kChannelLines));
    const ProcessResult run = dir.Run({"Profiler.Prf", c.selector});

    EXPECT_EQ(run.out, XmlDocument(c.channels, c.summary));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const TraceFile trace = ReadTrace(dir.Trace());
    EXPECT_TRUE(trace.malformed.empty()) << "first: " << trace.malformed.front();
    ASSERT_GE(trace.texts.size(), kTraceHead) << dir.Trace();
    EXPECT_EQ(trace.texts[5], "SPS Unit Connection: OK");
    const std::vector<std::string> tail(trace.texts.begin() + kTraceHead, trace.texts.end());
    EXPECT_EQ(tail, c.traceTail);
  }
}

}  // namespace
}  // namespace brennick
