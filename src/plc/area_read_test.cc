/*
 * Tests the area read at three levels: DumpBytes alone, DecodeChannelValue alone, and ReadArea end
 * to end against a simulated PLC. Each case builds a fresh PlcTestRun. The function under test
 * changes that run's state, and the run's Trace, Channels and Errors return the lines that were
 * written. The end-to-end cases connect first and then set the byte window and channel names in
 * the run state before calling ReadArea. ReadArea sends one request and writes a channel record
 * for each byte of the named area. Some cases reach the simulator through an S7Proxy, whose
 * recorded jobs show how many requests and items were sent.
 */
#include "plc/area_read.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plc/plc_test_run.h"
#include "s7_proxy.h"
#include "sim.h"
#include "util/text.h"

namespace brennick {
namespace {

using Lines = std::vector<std::string>;

// The padding DumpBytes adds to a short last row, three characters per group. A one-byte row, "E0
// " with 3 characters, gains 13 groups and reaches 42, the first length of at least 40.
std::string Fill(int groups) {
  std::string fill;
  for (int i = 0; i < groups; ++i) fill += " ..";
  return fill;
}

// Byte i holds 0xE0 + i, so the first 16 dump as E0 to EF and the next 16 as F0 to FF. Thirteen
// bytes give 39 characters and get one group of fill. Fourteen and fifteen bytes already give 42
// and 45 characters and get none.
TEST(DumpBytes, WritesRowsOfSixteenAndFillsUpAShortLastRow) {
  std::vector<uint8_t> bytes(32);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0xE0 + i);
  const std::string row16 = "E0 E1 E2 E3 E4 E5 E6 E7 E8 E9 EA EB EC ED EE EF ";
  const std::string row16b = "F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF ";
  struct Case {
    int count;
    Lines rows;
  } cases[] = {
      {0, {}},
      {1, {"DMP E0 " + Fill(13)}},
      {13, {"DMP " + row16.substr(0, 39) + Fill(1)}},
      {14, {"DMP " + row16.substr(0, 42)}},
      {15, {"DMP " + row16.substr(0, 45)}},
      {16, {"DMP " + row16}},
      {18, {"DMP " + row16, "DMP F0 F1 " + Fill(12)}},
      {32, {"DMP " + row16, "DMP " + row16b}},
  };
  // Each case starts from a fresh run with a stale hexText. This shows that DumpBytes empties
  // hexText and then appends two digits per byte with no blanks. Zero bytes trace nothing at all.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " bytes");
    PlcTestRun run;
    run.state.hexText = "stale";
    DumpBytes(run.state, bytes.data(), c.count);
    EXPECT_EQ(run.Trace(), c.rows);
    std::string hex;
    for (int i = 0; i < c.count; ++i) hex += HexByte(bytes[static_cast<size_t>(i)]);
    EXPECT_EQ(run.state.hexText, hex);
  }
}

// Three bytes make "01 A0 FF " of 9 characters. The fill adds 11 groups to reach 42, which is why
// two blanks stand before the first "..".
TEST(DumpBytes, ShowsTheDocumentedRowOfThreeBytes) {
  PlcTestRun run;
  const uint8_t bytes[] = {0x01, 0xA0, 0xFF};
  DumpBytes(run.state, bytes, 3);
  EXPECT_EQ(run.Trace(), Lines{"DMP 01 A0 FF  .. .. .. .. .. .. .. .. .. .. .."});
  EXPECT_EQ(run.state.hexText, "01A0FF");
}

// Each case sets the parameter line, the dump digits and the 1-based position of the byte's two
// digits. It then checks the value type, the value, the unit, the cut label and the override.
// ";Bcd" in the channel text counts only when a blank or the end of the text follows it. So
// "Level;Bcd;kg" stays Int and reads 0x4A as 74, while as Bcd the same 4A gives -1, because A is
// no decimal digit. An empty dump gives 0 as Int and -1 as Bcd.
TEST(DecodeChannelValue, DerivesTypeValueUnitAndText) {
  const std::string longUnit(120, 'u');
  struct Case {
    std::string text, parameterLine, hex;
    int hexPos;
    std::string valueType;
    int32_t value;
    std::string unit, label, override;
  } cases[] = {
      {"Motor", "P.Prf Input,No=1", "42", 1, "Int", 66, "Int", "Motor", ""},
      {"Motor;rpm;Bcd", "P.Prf Input,No=1", "42", 1, "Bcd", 42, "rpm", "Motor", ""},
      {"Level;kg;Bcd", "P.Prf Input,No=1", "4A", 1, "Bcd", -1, "kg", "Level", ""},
      {"Level;Bcd;kg", "P.Prf Input,No=1", "4A", 1, "Int", 74, "Bcd", "Level", ""},
      {"Level;Bcd", "P.Prf Input,No=1", "99", 1, "Bcd", 99, "Bcd", "Level", ""},
      {"Level;Bcd ", "P.Prf Input,No=1", "09", 1, "Bcd", 9, "Bcd ", "Level", ""},
      {"Level;Bcdx", "P.Prf Input,No=1", "09", 1, "Int", 9, "Bcdx", "Level", ""},
      {"Level;Int", "P.Prf Input,No=1", "99", 1, "Int", 153, "Int", "Level", ""},
      {"Pump;", "P.Prf Input,No=1", "FF", 1, "Int", 255, "", "Pump", ""},
      {"Tank;;Bcd", "P.Prf Input,No=1", "00", 1, "Bcd", 0, "", "Tank", ""},
      {"A;b;c;d", "P.Prf Input,No=1", "01", 1, "Int", 1, "b", "A", ""},
      {"N;" + longUnit, "P.Prf Input,No=1", "01", 1, "Int", 1, longUnit.substr(0, 99), "N", ""},
      {"", "P.Prf Input,No=2", "01A0FF", 3, "Int", 160, "Int", "", ""},
      {"", "P.Prf Input,No=2", "01A0FF", 5, "Int", 255, "Int", "", ""},
      {"Lost", "P.Prf OverView,No=0", "", 1, "Int", 0, "Int", "Lost", ""},
      {"Lost;Bcd", "P.Prf OverView,No=0", "", 1, "Bcd", -1, "Bcd", "Lost", ""},
      // The parameter line overrides type and unit; the last hit wins.
      {"Level;kg", "P.Prf Input,Bcd,No=1", "09", 1, "Bcd", 9, "Bcd", "Level", "Bcd"},
      {"Level;kg;Bcd", "P.Prf Input,No=1,Int", "09", 1, "Int", 9, "Int", "Level", "Int"},
      {"Level", "P.Prf Input,Bcd,No=1,Int", "42", 1, "Bcd", 42, "Bcd", "Level", "Bcd"},
      {"Level", "P.Prf Input,No=1,Bcd x,Int,y", "42", 1, "Int", 66, "Int", "Level", "Int"},
      {"Level", "P.Prf Input,No=1,Bcd", "4A", 1, "Bcd", -1, "Bcd", "Level", "Bcd"},
      {"Level;kg", "P.Prf Input,bcd,No=1", "42", 1, "Int", 66, "kg", "Level", ""},
      {"Level;kg", "P.Prf Input,No=1,Bcdx", "42", 1, "Int", 66, "kg", "Level", ""},
  };
  // In the override cases the strongest hit decides, not its place in the line. ",Bcd," ranks
  // above a ",Int" that ends the line, and ",Int," ranks above ",Bcd ". ",bcd" and ",Bcdx" match
  // nothing, so the unit comes from the channel text.
  for (const Case& c : cases) {
    SCOPED_TRACE("text '" + c.text + "' line '" + c.parameterLine + "' hex " + c.hex + " at " +
                 std::to_string(c.hexPos));
    PlcTestRun run;
    run.state.parameterLine = c.parameterLine;
    run.state.hexText = c.hex;
    ChannelValues channel;
    channel.hexPos = c.hexPos;
    channel.channelText = c.text;
    // The call must replace this value, with an empty override when the parameter line names none.
    channel.typeOverride = "stale";
    DecodeChannelValue(run.state, channel);
    EXPECT_EQ(run.state.valueType, c.valueType);
    EXPECT_EQ(channel.channelValue, c.value);
    EXPECT_EQ(channel.channelUnit, c.unit);
    EXPECT_EQ(channel.channelText, c.label);
    EXPECT_EQ(channel.typeOverride, c.override);
  }
}

// A connected run for the area read, traced from here on.
void Connect(PlcTestRun& run, const std::string& address) {
  run.AimAt(address);
  ASSERT_EQ(run.state.client->ConnectTo(address, 0, 2), 0);
}

struct AreaCase {
  std::string areaWord;
  int32_t startByte, byteCount, dbNumber;
  std::string parameterLine;
  Lines channels;
  Lines trace;  // empty: not checked
};

// The selector is the parameter line after its first blank, with a blank appended, as the "VAR
// xPrx=" trace line shows it. startByte equals baseByte, so the first name in each list labels the
// first byte read.
void RunAreaCase(const std::string& address, const AreaCase& c) {
  SCOPED_TRACE("area word '" + c.areaWord + "' from " + std::to_string(c.startByte) +
               " count " + std::to_string(c.byteCount));
  PlcTestRun run;
  Connect(run, address);
  RunState& state = run.state;
  state.parameterLine = c.parameterLine;
  state.selector = c.parameterLine.substr(c.parameterLine.find(' ') + 1) + " ";
  state.startByte = state.baseByte = c.startByte;
  state.byteCount = c.byteCount;
  state.dbNumber = c.dbNumber;
  state.inputNames[0] = "Pressure;bar";
  state.inputNames[1] = "Level";
  state.outputNames[0] = "Valve;;Bcd";
  state.outputNames[1] = "Fan;%";
  state.dbNames[0] = "Speed;rpm";
  ReadArea(state, c.areaWord);
  EXPECT_EQ(run.Channels(), c.channels);
  if (!c.trace.empty()) {
    EXPECT_EQ(run.Trace(), c.trace);
  }
  EXPECT_TRUE(run.Errors().empty());
  EXPECT_FALSE(state.errorFlag);
}

// Channel records read "label|value|unit". When ",Bcd" ends the parameter line, every byte decodes
// as BCD with unit Bcd, so EB2 holding 0x4A gives -1 and EB3 holding 0x42 gives 42. "Valve;;Bcd"
// makes AB1 (0xA0) give -1 with an empty unit. A Merker count of 20 is cut to 8, giving flag bytes
// 0x11 to 0x18 as 17 to 24.
TEST(ReadArea, WritesTheChannelsOfTheNamedArea) {
  SimServer sim(40, {"--inputs", "0C C8 4A 42 09 99", "--outputs", "01 A0 FF 10 20 30",
                     "--flags", "11 12 13 14 15 16 17 18 19 1A", "--db",
                     "10=00 00 00 00 21 22 23"});
  // In an overview only the start byte of each area is written, so at byte 5 the inputs give 0x99
  // as 153. "Inputs" and the empty area word match no branch. The request is still sent and traced
  // as OK, but nothing is dumped and no channel is written.
  const AreaCase cases[] = {
      {"Input", 0, 2, 0, "Tank.Prf Input,Strt=0,No=2",
       {"EB0: Pressure|12|bar", "EB1: Level|200|Int"},
       {"VAR xPrx=Input,Strt=0,No=2 ", "VAR xFrm=0,xCnt=2,xTyp=Input", "SPS Multiread Vars: OK",
        "DMP Input-Bytes...", "DMP 0C C8 " + Fill(12)}},
      {"Input", 2, 4, 0, "Tank.Prf Input,Strt=2,No=4,Bcd",
       {"EB2: Pressure|-1|Bcd", "EB3: Level|42|Bcd", "EB4: |9|Bcd", "EB5: |99|Bcd"}, {}},
      {"Output", 1, 2, 0, "Tank.Prf Output,Strt=1,No=2", {"AB1: Valve|-1|", "AB2: Fan|255|%"}, {}},
      {"Merker", 0, 20, 0, "Tank.Prf Merkers,Strt=0,No=20",
       {"MB0: |17|Int", "MB1: |18|Int", "MB2: |19|Int", "MB3: |20|Int", "MB4: |21|Int",
        "MB5: |22|Int", "MB6: |23|Int", "MB7: |24|Int"},
       {"Wrn Maximal 8 Bytes for Merkers supported !", "VAR xPrx=Merkers,Strt=0,No=20 ",
        "VAR xFrm=0,xCnt=8,xTyp=Merker", "SPS Multiread Vars: OK", "DMP Merker-Bytes...",
        "DMP 11 12 13 14 15 16 17 18 " + Fill(6)}},
      {"DBase10", 4, 3, 10, "Tank.Prf DBase10,Strt=4,No=3",
       {"DB10.DBB4: Speed|33|rpm", "DB10.DBB5: |34|Int", "DB10.DBB6: |35|Int"}, {}},
      {"OverView", 5, 1, 0, "Tank.Prf OverView,Group=5",
       {"EB5: Pressure|153|bar", "AB5: Valve|30|", "MB5: |22|Int"},
       {"VAR xPrx=OverView,Group=5 ", "VAR xFrm=5,xCnt=1,xTyp=OverView", "SPS Multiread Vars: OK",
        "DMP Input-Bytes...", "DMP 99 " + Fill(13), "DMP Output-Bytes...", "DMP 30 " + Fill(13),
        "DMP Merker-Bytes...", "DMP 16 " + Fill(13)}},
      // Overview without a group: one channel per area, no flag clamp.
      {"OverView", 0, 12, 0, "Tank.Prf OverView,No=12",
       {"EB0: Pressure|12|bar", "AB0: Valve|1|", "MB0: |17|Int"}, {}},
      {"Inputs", 0, 2, 0, "Tank.Prf Inputs,Strt=0,No=2", {},
       {"VAR xPrx=Inputs,Strt=0,No=2 ", "VAR xFrm=0,xCnt=2,xTyp=Inputs",
        "SPS Multiread Vars: OK"}},
      {"", 0, 0, 0, "Tank.Prf Input", {},
       {"VAR xPrx=Input ", "VAR xFrm=0,xCnt=0,xTyp=", "SPS Multiread Vars: OK"}},
  };
  for (const AreaCase& c : cases) RunAreaCase(sim.address(), c);
}

// The simulator leaves out the input and flag areas and has no data block 99. Those items fail on
// their own, so their branches trace "No Data...". The outputs in the same overview request still
// yield AB1.
TEST(ReadArea, DataOfAMissingAreaAreOnlyTraced) {
  SimServer sim(43, {"--omit", "inputs", "--omit", "flags", "--outputs", "01 02", "--db",
                     "10=05 06"});
  const AreaCase cases[] = {
      {"Merker", 0, 2, 0, "P.Prf Merker,Strt=0,No=2", {},
       {"VAR xPrx=Merker,Strt=0,No=2 ", "VAR xFrm=0,xCnt=2,xTyp=Merker", "SPS Multiread Vars: OK",
        "DMP Merker-Bytes...", "DMP No Data..."}},
      {"DBase", 0, 2, 10, "P.Prf DBase,Strt=0,No=2", {"DB10.DBB0: Speed|5|rpm", "DB10.DBB1: |6|Int"},
       {}},
      {"DBase", 0, 2, 99, "P.Prf DBase,Strt=0,No=2", {},
       {"VAR xPrx=DBase,Strt=0,No=2 ", "VAR xFrm=0,xCnt=2,xTyp=DBase", "SPS Multiread Vars: OK",
        "DMP DBase-Bytes...", "DMP No Data..."}},
      {"OverView", 1, 1, 0, "P.Prf OverView,Group=1", {"AB1: Valve|2|"},
       {"VAR xPrx=OverView,Group=1 ", "VAR xFrm=1,xCnt=1,xTyp=OverView", "SPS Multiread Vars: OK",
        "DMP Input-Bytes...", "DMP No Data...", "DMP Output-Bytes...", "DMP 02 " + Fill(13),
        "DMP Merker-Bytes...", "DMP No Data..."}},
  };
  for (const AreaCase& c : cases) RunAreaCase(sim.address(), c);
}

// Input byte i holds i * 7 modulo 256, so the window from byte 3 starts with 21 and 28, dumped as
// 15 and 1C. Channel n reads n * 7 % 256. The trace holds six lines: two VAR lines, the OK line,
// the heading and two full dump rows of 48 characters for the 32 bytes.
TEST(ReadArea, ReadsA32ByteWindowInOneSixItemRequest) {
  std::string inputs;
  for (int i = 0; i < 40; ++i) inputs += HexByte(static_cast<uint8_t>(i * 7)) + " ";
  SimServer sim(41, {"--inputs", inputs});
  S7Proxy proxy(42, 41);
  const char* areaWords[] = {"Input", "Inputs"};  // a word naming no branch asks all the same
  for (const char* areaWord : areaWords) {
    SCOPED_TRACE(areaWord);
    PlcTestRun run;
    Connect(run, proxy.address());
    run.state.startByte = run.state.baseByte = 3;
    run.state.byteCount = 32;
    ReadArea(run.state, areaWord);
    const Lines channels = run.Channels();
    if (std::string(areaWord) == "Input") {
      ASSERT_EQ(channels.size(), 32u);
      for (int n = 3; n < 35; ++n) {
        EXPECT_EQ(channels[static_cast<size_t>(n - 3)],
                  "EB" + std::to_string(n) + ": |" + std::to_string(n * 7 % 256) + "|Int");
      }
      const Lines trace = run.Trace();
      ASSERT_EQ(trace.size(), 6u);
      EXPECT_EQ(trace[4].substr(0, 10), "DMP 15 1C ");
      EXPECT_EQ(trace[5].size(), 4u + 48u);
    } else {
      EXPECT_TRUE(channels.empty());
    }
  }
  // Whether or not the area word names a branch, each run sends exactly one job with function code
  // 0x04, carrying six items. The proxy counts no user-data requests.
  std::vector<S7Job> reads;
  for (const S7Job& job : proxy.jobs()) {
    if (job.function == 0x04) reads.push_back(job);
  }
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[0].itemCount, 6);
  EXPECT_EQ(reads[1].itemCount, 6);
  EXPECT_EQ(proxy.userDataRequests(), 0);
}

// The proxy closes the connection on the read, so CheckResult ends ReadArea after the two VAR
// lines. The third trace line carries the failure. The error list repeats it as "Multiread Vars: "
// followed by the part of that line starting at its second "SPS ", and errorFlag is set.
TEST(ReadArea, AFailedRequestIsReportedAndWritesNoChannel) {
  SimServer sim(44, {"--inputs", "01 02"});
  S7Proxy proxy(45, 44, S7Proxy::Mode::kCloseOnRead);
  PlcTestRun run;
  Connect(run, proxy.address());
  run.state.byteCount = 2;
  ReadArea(run.state, "Input");
  EXPECT_TRUE(run.Channels().empty());
  const Lines trace = run.Trace();
  ASSERT_EQ(trace.size(), 3u);
  const std::string prefix = "SPS Multiread Vars --> SPS ";
  ASSERT_EQ(trace[2].substr(0, prefix.size()), prefix);
  EXPECT_GT(trace[2].size(), prefix.size());
  EXPECT_EQ(run.Errors(), Lines{"Multiread Vars: " + trace[2].substr(prefix.size() - 4)});
  EXPECT_TRUE(run.state.errorFlag);
}

}  // namespace
}  // namespace brennick
