// Every memory area, the byte window and the value types, through the real
// executable against the simulator: the XML document on standard output and
// the area part of the trace, both exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process.h"
#include "sensor_dir.h"
#include "sim.h"

namespace brennick {
namespace {

// Octets 70-79 belong to this file.

// Input byte n holds n + 8 from byte 8 on.
const char kInputs[] =
    "0C C8 4A 42 09 99 A0 01 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F 20 21 22 23 24 25 "
    "26 27 28 29";

// Simulator arguments: 34 input bytes, 4 output bytes, 12 flag bytes and data blocks 5 and 6.
// Expected values come straight from these hex bytes, e.g. input 0 is 0x0C = 12, output 3 is 0x44
// = 68, flag 3 is 0xF3 = 243.
const std::vector<std::string> kPlcData = {
    "--inputs", kInputs,
    "--outputs", "11 22 33 44",
    "--flags", "F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB",
    "--db", "5=01 02 03 04 05 06 07 08",
    "--db", "6=66 66 66 66 66 66"};

// As the cases show, "Step;Bcd" gives type Bcd and reads 0x42 as 42, "Count;pcs;Bcd" shows unit
// pcs, "Raw;Bcd;kg" shows Bcd as its unit and keeps 0xA0 as 160, "Spare;" has an empty unit, and a
// line without ";" gives Int.
const std::vector<std::string> kChannelLines = {
    "SPS-Profile: Tank.Prf",
    "* EB0: Pressure;bar",
    "* EB1: Level",
    "* EB2: Mode",
    "* EB3: Step;Bcd",
    "* EB4: Count;pcs;Bcd",
    "* EB5: Code;Bcd",
    "* EB6: Raw;Bcd;kg",  // ";Bcd" before ";" names the unit, not the type
    "* EB7: Spare;",
    "* EB20: Pump 20 running",
    "* AB0: Valve 1",
    "* AB1: Valve 2;%",
    "* AB3: Pump",
    "* MB0: Flag 0",
    "* MB3: Ready",
    "* MB7: Last",
    "* DB5.DBB2: Setpoint;degC",
    "* DB5.DBB3: Mode",
    "* DB6.DBB4: Other block",
};

// Every successful profiler run's trace begins with these ten lines (checked
// exactly by the worked examples); the area part follows.
const size_t kTraceHead = 10;

// One run of the executable: which simulator, the arguments after the profile name, and the exact
// document and trace tail it must produce.
struct AreaCase {
  const char* title;
  int sim;                         // 0: all areas served; 1: inputs omitted
  std::vector<std::string> extra;  // arguments after "Profiler.Prf"
  std::vector<XmlChannel> channels;
  std::string summary;
  std::vector<std::string> traceTail;  // the trace after its head
};

// Padding for a short dump row: in every case here the bytes shown plus the groups add to 14 (8 +
// 6, 4 + 10, 1 + 13), while a row of 16 bytes carries none.
std::string Dots(int groups) {
  std::string dots;
  for (int i = 0; i < groups; ++i) dots += " ..";
  return dots;
}

// Last line of every expected trace tail.
const char kEnd[] = "SPS Ending Connection...";
// Logged even when no area yields data, as the Inputs and DBase=7 cases show.
const char kReadOk[] = "SPS Multiread Vars: OK";

// The 32-byte window from input byte 2: named bytes as in kChannelLines,
// the others with an empty channel text.
std::vector<XmlChannel> WindowFromByte2() {
  std::vector<XmlChannel> channels = {{"EB2: Mode", "74", "Int"}, {"EB3: Step", "42", "Bcd"},
                                      {"EB4: Count", "9", "pcs"}, {"EB5: Code", "99", "Bcd"},
                                      {"EB6: Raw", "160", "Bcd"}, {"EB7: Spare", "1", ""}};
  // Bytes 8 to 33 follow the n + 8 rule (byte 8 is 0x10 = 16, byte 33 is 0x29 = 41); only byte 20
  // has a profile line, the rest show "EB<n>: " and type Int.
  for (int n = 8; n <= 33; ++n) {
    const std::string text = n == 20 ? "Pump 20 running" : "";
    channels.push_back({"EB" + std::to_string(n) + ": " + text, std::to_string(n + 8), "Int"});
  }
  return channels;
}

const std::vector<AreaCase>& Cases() {
  // Built once on first call. With ,Bcd the bytes 0x0C, 0xC8 and 0x4A give -1 while 0x42 gives 42;
  // with ,Int 0x42 reads 66. No=12 on flags is cut to 8 after a warning line. An unknown area word
  // logs the read but no dump; a missing block or unserved area dumps "No Data..." and yields no
  // channel. Group=3 dumps byte 3 of inputs, outputs and flags in turn.
  static const std::vector<AreaCase> cases = {
      {"inputs: units, Int and Bcd from the channel texts", 0, {"Input,Strt=0,No=8"},
       {{"EB0: Pressure", "12", "bar"}, {"EB1: Level", "200", "Int"}, {"EB2: Mode", "74", "Int"},
        {"EB3: Step", "42", "Bcd"}, {"EB4: Count", "9", "pcs"}, {"EB5: Code", "99", "Bcd"},
        {"EB6: Raw", "160", "Bcd"}, {"EB7: Spare", "1", ""}},
       "(SPS) Tank farm: Byte-Values for Input",
       {"VAR xPrx=Input,Strt=0,No=8 ", "VAR xFrm=0,xCnt=8,xTyp=Input", kReadOk,
        "DMP Input-Bytes...", "DMP 0C C8 4A 42 09 99 A0 01 " + Dots(6), kEnd}},
      {"override ,Bcd as an argument of its own", 0, {"Input,Strt=0,No=4", ",Bcd"},
       {{"EB0: Pressure", "-1", "Bcd"}, {"EB1: Level", "-1", "Bcd"}, {"EB2: Mode", "-1", "Bcd"},
        {"EB3: Step", "42", "Bcd"}},
       "(SPS) Tank farm: Byte-Values for Input",
       {"VAR xPrx=Input,Strt=0,No=4 ", "VAR xFrm=0,xCnt=4,xTyp=Input", kReadOk,
        "DMP Input-Bytes...", "DMP 0C C8 4A 42 " + Dots(10), kEnd}},
      {"override ,Int at the end of the selector", 0, {"Input,Strt=2,No=3,Int"},
       {{"EB2: Mode", "74", "Int"}, {"EB3: Step", "66", "Int"}, {"EB4: Count", "9", "Int"}},
       "(SPS) Tank farm: Byte-Values for Input",
       {"VAR xPrx=Input,Strt=2,No=3,Int ", "VAR xFrm=2,xCnt=3,xTyp=Input", kReadOk,
        "DMP Input-Bytes...", "DMP 4A 42 09 " + Dots(11), kEnd}},
      {"outputs", 0, {"Output,Strt=0,No=4"},
       {{"AB0: Valve 1", "17", "Int"}, {"AB1: Valve 2", "34", "%"}, {"AB2: ", "51", "Int"},
        {"AB3: Pump", "68", "Int"}},
       "(SPS) Tank farm: Byte-Values for Output",
       {"VAR xPrx=Output,Strt=0,No=4 ", "VAR xFrm=0,xCnt=4,xTyp=Output", kReadOk,
        "DMP Output-Bytes...", "DMP 11 22 33 44 " + Dots(10), kEnd}},
      {"flags named Merkers", 0, {"Merkers,Strt=0,No=3"},
       {{"MB0: Flag 0", "240", "Int"}, {"MB1: ", "241", "Int"}, {"MB2: ", "242", "Int"}},
       "(SPS) Tank farm: Byte-Values for Merker",
       {"VAR xPrx=Merkers,Strt=0,No=3 ", "VAR xFrm=0,xCnt=3,xTyp=Merker", kReadOk,
        "DMP Merker-Bytes...", "DMP F0 F1 F2 " + Dots(11), kEnd}},
      {"flags clamped to 8 bytes", 0, {"Merker,Strt=0,No=12"},
       {{"MB0: Flag 0", "240", "Int"}, {"MB1: ", "241", "Int"}, {"MB2: ", "242", "Int"},
        {"MB3: Ready", "243", "Int"}, {"MB4: ", "244", "Int"}, {"MB5: ", "245", "Int"},
        {"MB6: ", "246", "Int"}, {"MB7: Last", "247", "Int"}},
       "(SPS) Tank farm: Byte-Values for Merker",
       {"Wrn Maximal 8 Bytes for Merkers supported !", "VAR xPrx=Merker,Strt=0,No=12 ",
        "VAR xFrm=0,xCnt=8,xTyp=Merker", kReadOk, "DMP Merker-Bytes...",
        "DMP F0 F1 F2 F3 F4 F5 F6 F7 " + Dots(6), kEnd}},
      {"data block 5 from byte 2", 0, {"DBase=5,Strt=2,No=4"},
       {{"DB5.DBB2: Setpoint", "3", "degC"}, {"DB5.DBB3: Mode", "4", "Int"},
        {"DB5.DBB4: ", "5", "Int"}, {"DB5.DBB5: ", "6", "Int"}},
       "(SPS) Tank farm: Byte-Values for DBase=5",
       {"VAR xPrx=DBase=5,Strt=2,No=4 ", "VAR xFrm=2,xCnt=4,xTyp=DBase=5", kReadOk,
        "DMP DBase-Bytes...", "DMP 03 04 05 06 " + Dots(10), kEnd}},
      {"overview of byte 3", 0, {"OverView,Group=3"},
       {{"EB3: Step", "42", "Bcd"}, {"AB3: Pump", "68", "Int"}, {"MB3: Ready", "243", "Int"}},
       "(SPS) Tank farm: SPS-Bytes for OverView",
       {"VAR xPrx=OverView,Group=3 ", "VAR xFrm=3,xCnt=1,xTyp=OverView", kReadOk,
        "DMP Input-Bytes...", "DMP 42 " + Dots(13), "DMP Output-Bytes...", "DMP 44 " + Dots(13),
        "DMP Merker-Bytes...", "DMP F3 " + Dots(13), kEnd}},
      {"window of 32 bytes", 0, {"Input,Strt=2,No=32"}, WindowFromByte2(),
       "(SPS) Tank farm: Byte-Values for Input",
       {"VAR xPrx=Input,Strt=2,No=32 ", "VAR xFrm=2,xCnt=32,xTyp=Input", kReadOk,
        "DMP Input-Bytes...", "DMP 4A 42 09 99 A0 01 10 11 12 13 14 15 16 17 18 19 ",
        "DMP 1A 1B 1C 1D 1E 1F 20 21 22 23 24 25 26 27 28 29 ", kEnd}},
      {"an area word that names no branch", 0, {"Inputs,Strt=0,No=2"}, {},
       "(SPS) Tank farm: Byte-Values for Inputs",
       {"VAR xPrx=Inputs,Strt=0,No=2 ", "VAR xFrm=0,xCnt=2,xTyp=Inputs", kReadOk, kEnd}},
      {"a data block the PLC does not have", 0, {"DBase=7,Strt=0,No=2"}, {},
       "(SPS) Tank farm: Byte-Values for DBase=7",
       {"VAR xPrx=DBase=7,Strt=0,No=2 ", "VAR xFrm=0,xCnt=2,xTyp=DBase=7", kReadOk,
        "DMP DBase-Bytes...", "DMP No Data...", kEnd}},
      {"inputs not served", 1, {"Input,Strt=0,No=2"}, {}, "(SPS) Tank farm: Byte-Values for Input",
       {"VAR xPrx=Input,Strt=0,No=2 ", "VAR xFrm=0,xCnt=2,xTyp=Input", kReadOk,
        "DMP Input-Bytes...", "DMP No Data...", kEnd}},
      {"data block read while the inputs are not served", 1, {"DBase=5,Strt=0,No=2"},
       {{"DB5.DBB0: ", "1", "Int"}, {"DB5.DBB1: ", "2", "Int"}},
       "(SPS) Tank farm: Byte-Values for DBase=5",
       {"VAR xPrx=DBase=5,Strt=0,No=2 ", "VAR xFrm=0,xCnt=2,xTyp=DBase=5", kReadOk,
        "DMP DBase-Bytes...", "DMP 01 02 " + Dots(12), kEnd}},
      {"overview while the inputs are not served", 1, {"OverView,Group=0"},
       {{"AB0: Valve 1", "17", "Int"}, {"MB0: Flag 0", "240", "Int"}},
       "(SPS) Tank farm: SPS-Bytes for OverView",
       {"VAR xPrx=OverView,Group=0 ", "VAR xFrm=0,xCnt=1,xTyp=OverView", kReadOk,
        "DMP Input-Bytes...", "DMP No Data...", "DMP Output-Bytes...", "DMP 11 " + Dots(13),
        "DMP Merker-Bytes...", "DMP F0 " + Dots(13), kEnd}},
  };
  // Returned by reference to the function-local static, so the table outlives every caller.
  return cases;
}

TEST(E2eAreas, EachAreaWindowAndValueType) {
  // The second simulator gets the same data plus "--omit inputs", so cases with sim 1 see every
  // area but the inputs.
  std::vector<std::string> omitted = kPlcData;
  omitted.insert(omitted.end(), {"--omit", "inputs"});
  // Octets 70 and 71 keep both simulators on their own loopback addresses for the whole loop.
  SimServer full(70, kPlcData);
  SimServer noInputs(71, omitted);
  const SimServer* sims[] = {&full, &noInputs};

  for (const AreaCase& c : Cases()) {
    SCOPED_TRACE(c.title);
    // A fresh directory per case, so no earlier profile or trace carries over.
    SensorDir dir(kXmlMarker);
    dir.Write("Profiler.Prf", S7Profile(sims[c.sim]->address(), kChannelLines));
    std::vector<std::string> arguments = {"Profiler.Prf"};
    // Extras go in as separate arguments, so ",Bcd" can follow the selector on its own.
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    const ProcessResult run = dir.Run(arguments);

    // The whole document must match exactly, including cases that yield no channel.
    EXPECT_EQ(run.out, XmlDocument(c.channels, c.summary));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const TraceFile trace = ReadTrace(dir.Trace());
    // gtest streams the message only on failure, so front() is reached only when malformed is
    // non-empty.
    EXPECT_TRUE(trace.malformed.empty()) << "first: " << trace.malformed.front();
    // ASSERT ends the whole test, remaining cases included, before texts[5] or texts[9] could be
    // out of range.
    ASSERT_GE(trace.texts.size(), kTraceHead) << dir.Trace();
    EXPECT_EQ(trace.texts[5], "SPS Unit Connection: OK");
    // rfind at position 0 is a prefix test; the date and time after the prefix vary between runs.
    EXPECT_EQ(trace.texts[9].rfind("PDU Date/Time: ", 0), 0u) << trace.texts[9];
    const std::vector<std::string> tail(trace.texts.begin() + kTraceHead, trace.texts.end());
    EXPECT_EQ(tail, c.traceTail);
  }
}

}  // namespace
}  // namespace brennick
