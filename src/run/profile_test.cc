/*
 * Tests LoadProfile through a fixture that stores profile bytes in a fake platform, derives the
 * read window from a selector and then loads. Cases name fields and channel tables by short keys.
 * They cover key lines, line endings and the channel window. They also check which malformed
 * numbers raise UnexpectedFailure, and the error 1007 output when address, rack or slot is
 * missing.
 */
#include "run/profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_platform.h"
#include "run/parameter_line.h"
#include "util/failure.h"
#include "util/text.h"

namespace brennick {
namespace {

const char kProfilePath[] = "C:\\Sensors\\Plc1.Prf";
// Address, rack and slot: enough for a valid profile.
const char kValid[] = "IP-Addr....: 10.0.0.1\r\nSPS-Rack...: 0\r\nSPS-Slot...: 2\r\n";

// Holds key lines, channel lines of every area, two data blocks and a free line; which names land
// depends on the selector each test passes.
const char kExample[] =
    "IP-Addr....: 192.168.0.10\r\n"
    "SPS-Rack...: 0\r\n"
    "SPS-Slot...: 2\r\n"
    "SPS-Type...: S7 - 300\r\n"
    "SPS-Local..: 01.00\r\n"
    "SPS-Remote.: 02.00\r\n"
    "SPS-ConTyp.: PG\r\n"
    "SPS-Profile: Plant1\r\n"
    "Description: Pump station\r\n"
    "* EB0: Pump 1 running\r\n"
    "* EB1: Pump 2 running\r\n"
    "* EB2: Tank level;%\r\n"
    "* AB0: Valve outputs\r\n"
    "* MB10: Status flags\r\n"
    "* DB5.DBB0: Setpoint\r\n"
    "* DB5.DBB1: Mode\r\n"
    "* DB7.DBB0: Other block\r\n"
    "Free text lines are ignored.\r\n";

class ProfileTest : public ::testing::Test {
 protected:
  // Derives the request from `selector`, then reads `bytes` as the profile.
  bool Load(const std::string& bytes, const std::string& selector) {
    // Only the selector varies; fake_ outlives every state reset, so its files and output carry
    // over between loads.
    fake_.files[kProfilePath] = bytes;
    state_.platform = &fake_;
    state_.arguments = {"Plc1.Prf", selector};
    state_.profilePath = kProfilePath;
    BuildParameterLine(state_);
    ParseParameterLine(state_);
    return LoadProfile(state_);
  }

  FakePlatform fake_;
  RunState state_;
};

// A field of the state by name, as text, for the tables below.
std::string Field(const RunState& s, const std::string& name) {
  if (name == "plcAddress") return s.plcAddress;
  if (name == "connectAddress") return s.connectAddress;
  if (name == "rack") return ToDecimal(s.rack);
  if (name == "slot") return ToDecimal(s.slot);
  if (name == "plcType") return s.plcType;
  if (name == "local") return s.localTsapText;
  if (name == "remote") return s.remoteTsapText;
  if (name == "connectionType") return ToDecimal(s.connectionType);
  if (name == "profileName") return s.profileName;
  if (name == "description") return s.description;
  // Channel names are addressed by area letter and index, e.g. "E3" is inputNames[3] and "D0" is
  // dbNames[0]; any other name yields a marker text so the comparison fails visibly.
  const ChannelNames* table = name[0] == 'E'   ? &s.inputNames
                              : name[0] == 'A' ? &s.outputNames
                              : name[0] == 'M' ? &s.flagNames
                              : name[0] == 'D' ? &s.dbNames
                                               : nullptr;
  if (table == nullptr) return "<no field " + name + ">";
  return (*table)[static_cast<size_t>(std::stoi(name.substr(1)))];
}

struct FieldCase {
  std::string selector;
  std::string bytes;  // follows kValid
  std::vector<std::pair<std::string, std::string>> expected;
};

void ExpectFields(const RunState& s, const FieldCase& c) {
  for (const auto& field : c.expected) {
    EXPECT_EQ(field.second, Field(s, field.first))
        << field.first << " with " << c.selector << " of profile \"" << c.bytes << "\"";
  }
}

TEST_F(ProfileTest, ExampleProfileWithInputWindow) {
  // The window Strt=0,No=2 keeps EB0 and EB1 but not EB2. "PG" gives connection type 1, the place
  // of P in "POS", and "S7 - 300" becomes "S7-300".
  ASSERT_TRUE(Load(kExample, "Input,Strt=0,No=2"));
  ExpectFields(state_, {"Input,Strt=0,No=2", kExample,
                        {{"plcAddress", "192.168.0.10"},
                         {"connectAddress", "192.168.0.10"},
                         {"rack", "0"},
                         {"slot", "2"},
                         {"plcType", "S7-300"},
                         {"local", "01.00"},
                         {"remote", "02.00"},
                         {"connectionType", "1"},
                         {"profileName", "Plant1"},
                         {"description", "Pump station"},
                         {"E0", "Pump 1 running"},
                         {"E1", "Pump 2 running"},
                         {"E2", ""},
                         {"A0", ""},
                         {"D0", ""}}});
  EXPECT_EQ("", fake_.out);
}

TEST_F(ProfileTest, ExampleProfileWithDataBlockAndOverview) {
  // DB5.DBB0 and DB5.DBB1 land at D0 and D1; DB7.DBB0 is byte 0 too, but its block number differs,
  // so D0 keeps "Setpoint".
  ASSERT_TRUE(Load(kExample, "DBase=5,Strt=0,No=4"));
  ExpectFields(state_, {"DBase=5", kExample,
                        {{"D0", "Setpoint"}, {"D1", "Mode"}, {"D2", ""}, {"E0", ""}}});

  // A fresh state, as before each table case: ParseParameterLine never sets overviewMode back to
  // false and keeps startByte when no ",Strt=" is given.
  RunState fresh;
  state_ = std::move(fresh);
  // Group=0 admits byte 0 of E, A and M. EB0 and AB0 are stored, MB10 and EB1 lie outside the
  // one-byte window, and data-block lines are not admitted.
  ASSERT_TRUE(Load(kExample, "OverView,Group=0"));
  ExpectFields(state_, {"OverView,Group=0", kExample,
                        {{"E0", "Pump 1 running"}, {"A0", "Valve outputs"}, {"M0", ""},
                         {"E1", ""}, {"D0", ""}}});
}

TEST_F(ProfileTest, KeyLinesAndLineRules) {
  const std::string long100(100, 'x');
  // Each case follows kValid, so a later key line overrides its slot. For ConTyp, O gives 2, S
  // gives 3 and lower case gives 0; without the line, the fresh state's 1 stands. "S7 -  400"
  // becomes "S7- 400", while "S7 -300" stays as it is. The rack accepts a $ value and leading
  // blanks. Byte 26 ends its line; at the start of a line, reading stops.
  const FieldCase cases[] = {
      {"Input", "SPS-ConTyp.: OP\r\n", {{"connectionType", "2"}}},
      {"Input", "SPS-ConTyp.: S7 Basic\r\n", {{"connectionType", "3"}}},
      {"Input", "SPS-ConTyp.: pg\r\n", {{"connectionType", "0"}}},
      {"Input", "SPS-ConTyp.: \r\n", {{"connectionType", "0"}}},
      {"Input", "", {{"connectionType", "1"}}},
      {"Input", "SPS-Type...: LOGO!\r\n", {{"plcType", "LOGO!"}}},
      {"Input", "SPS-Type...: S7 -  400\r\n", {{"plcType", "S7- 400"}}},
      {"Input", "SPS-Type...: S7 -300\r\n", {{"plcType", "S7 -300"}}},
      // Not key lines: no blank behind the colon, lower case.
      {"Input", "Description:Pump\r\ndescription: Pump\r\n", {{"description", ""}}},
      {"Input", "IP-Addr....:10.0.0.9\r\nip-addr....: 10.0.0.8\r\n", {{"plcAddress", "10.0.0.1"}}},
      // The last of two lines wins; nothing is trimmed; values are cut after 99.
      {"Input", "SPS-Slot...: 3\r\n", {{"slot", "3"}}},
      {"Input", "Description: Pump station  \r\n", {{"description", "Pump station  "}}},
      {"Input", "Description: " + long100 + "\r\n", {{"description", long100.substr(0, 99)}}},
      {"Input", "SPS-Rack...: $1\r\n", {{"rack", "1"}}},
      {"Input", "SPS-Rack...:    7\r\n", {{"rack", "7"}}},
      // Line ends: LF alone, a stray CR dropped, byte 26 ending a line or the file,
      // a last line without its end.
      {"Input", "Description: A\nSPS-Profile: B\n", {{"description", "A"}, {"profileName", "B"}}},
      {"Input", "Description: Pu\rmp\r\n", {{"description", "Pump"}}},
      {"Input", "Description: Pump\x1a station\r\nSPS-Profile: P\r\n",
       {{"description", "Pump"}, {"profileName", "P"}}},
      {"Input", "\x1aSPS-Profile: P\r\n", {{"profileName", ""}}},
      {"Input", "SPS-Profile: last", {{"profileName", "last"}}},
      {"Input", "\r\n\r\nSPS-Profile: P\r\r\n", {{"profileName", "P"}}},
  };
  for (const FieldCase& c : cases) {
    RunState fresh;
    state_ = std::move(fresh);
    ASSERT_TRUE(Load(kValid + c.bytes, c.selector)) << c.bytes;
    ExpectFields(state_, c);
  }
}

TEST_F(ProfileTest, ChannelLines) {
  const std::string long100(100, 'y');
  // "* EB3:Pump" stores "ump", because the character after the colon is skipped. With Strt=4 the
  // index is the byte number minus 4, so EB5 lands at E1. A DBW line becomes "* DW…" and is never
  // admitted, and "* DB5: no dot" becomes "* DDB5…". In overview, "* xB3" is admitted by its
  // prefix but fills no table.
  const FieldCase cases[] = {
      {"Input,Strt=0,No=4", "* EB3:Pump\r\n", {{"E3", "ump"}}},
      {"Input,Strt=0,No=4", "* EB1: first\r\n* EB1: second\r\n", {{"E1", "second"}}},
      {"Input,Strt=0,No=2", "* EB2: out\r\n* EB-1: neg\r\n", {{"E0", ""}, {"E1", ""}, {"E2", ""}}},
      // The index counts from the start byte; hex byte numbers are numbers too.
      {"Input,Strt=4,No=2", "* EB5: five\r\n* EB$4: four\r\n", {{"E1", "five"}, {"E0", "four"}}},
      {"Output,Strt=0,No=1", "* AB0: o\r\n* EB0: i\r\n", {{"A0", "o"}, {"E0", ""}}},
      {"Merkers,Strt=10,No=1", "* MB10: m\r\n", {{"M0", "m"}}},
      {"Input,Strt=0,No=1", "* EB0: " + long100 + "\r\n", {{"E0", long100.substr(0, 99)}}},
      {"Input,Strt=0,No=1", "* EB0: Temp;\xb0" "C\r\n", {{"E0", "Temp;\xb0" "C"}}},
      // Data blocks: only the block asked for; a word line never matches.
      {"DBase=6,Strt=0,No=4", "* DB5.DBB3: Setpoint\r\n", {{"D3", ""}}},
      {"DBase=5,Strt=0,No=4", "* DB5.DBW3: Word\r\n* DB5.DBB2: Byte\r\n", {{"D3", ""}, {"D2", "Byte"}}},
      {"DBase=5,Strt=0,No=4", "* DB$5.DBB1: hex\r\n", {{"D1", "hex"}}},
      {"DBase=5,Strt=0,No=4", "* DB5: no dot\r\n* DB5.DBB0:x\r\n", {{"D0", ""}}},
      // Overview: E, A and M land at index 0; its own prefix and data blocks nowhere.
      {"OverView,Group=3", "* EB3: e\r\n* AB3: a\r\n* MB3: m\r\n* DB1.DBB3: d\r\n* xB3: x\r\n",
       {{"E0", "e"}, {"A0", "a"}, {"M0", "m"}, {"D0", ""}}},
      // Malformed lines of areas that are not admitted are never converted.
      {"Input,Strt=0,No=1",
       "* EB0: ok\r\n* AB: x\r\n* MBx: y\r\n* DBz.DBB0: q\r\n* DB5.DBBq: r\r\n* xBq: s\r\n",
       {{"E0", "ok"}}},
      {"DBase=5,Strt=0,No=2", "* EBx: y\r\n* DBx.DBB9: far\r\n* DB5.DBB0: ok\r\n", {{"D0", "ok"}}},
      {"OverView,Group=0", "* DB5.DBBx: bad\r\n* EB0: ok\r\n", {{"E0", "ok"}}},
  };
  // In the DBase=5,No=2 case, "* DBx.DBB9" is admitted, but byte 9 lies outside the window, so its
  // block number "x" is never converted.
  for (const FieldCase& c : cases) {
    RunState fresh;
    state_ = std::move(fresh);
    ASSERT_TRUE(Load(kValid + c.bytes, c.selector)) << c.selector << " " << c.bytes;
    ExpectFields(state_, c);
  }
}

struct FailureCase {
  std::string selector;
  std::string bytes;     // follows kValid
  std::string rejected;  // the text handed to the conversion
};

TEST_F(ProfileTest, AdmittedMalformedNumbersAreUnexpectedFailures) {
  // Admitted lines with a byte inside the window reach conversion. "*  B?" is admitted in overview
  // because a blank area counts. "* DBx.DBB1" has byte 1 in the window, so its block number fails.
  // Rack and slot are converted only after the emptiness check passes.
  const FailureCase cases[] = {
      {"Input,Strt=0,No=2", "* EB: Pump\r\n", ""},
      {"Input,Strt=0,No=2", "* EBx: Pump\r\n", "x"},
      {"Input,Strt=0,No=2", "* EB1 : Pump\r\n", "1 "},
      {"OverView,Group=0", "* xBq: x\r\n", "q"},
      {"OverView,Group=0", "*  B?: x\r\n", "?"},
      {"DBase=5,Strt=0,No=2", "* DB5.DBBq: Pump\r\n", "q"},
      {"DBase=5,Strt=0,No=2", "* DBx.DBB1: near\r\n", "x"},
      {"Input", "SPS-Rack...: 0 \r\n", "0 "},
      {"Input", "SPS-Slot...: two\r\n", "two"},
  };
  for (const FailureCase& c : cases) {
    RunState fresh;
    state_ = std::move(fresh);
    try {
      Load(kValid + c.bytes, c.selector);
      // Reached only if loading raised nothing.
      ADD_FAILURE() << "no failure for " << c.selector << " with \"" << c.bytes << "\"";
    } catch (const UnexpectedFailure& failure) {
      EXPECT_NE(std::string::npos, std::string(failure.what()).find("\"" + c.rejected + "\""))
          << c.selector << " with \"" << c.bytes << "\": " << failure.what();
    }
  }
}

TEST_F(ProfileTest, MissingAddressRackOrSlotIsError1007) {
  // The default dialect's output for the error; the statistic dialect at the end writes the bare
  // line instead.
  const std::string document =
      "<Prtg>\r\n\r\n<Error>1</Error>\r\n<Text>Error 1007: Profile Parameters invalid...</Text>\r\n"
      "\r\n</Prtg>\r\n";
  // These bytes stand alone, without kValid. Each lacks a key line for address, rack or slot, has
  // one without the blank after the colon, or has one with an empty value.
  const std::string cases[] = {
      "",
      "SPS-Rack...: 0\r\nSPS-Slot...: 2\r\n",
      "IP-Addr....:10.0.0.1\r\nSPS-Rack...: 0\r\nSPS-Slot...: 2\r\n",
      "IP-Addr....: 10.0.0.1\r\nSPS-Rack...: \r\nSPS-Slot...: 2\r\n",
      "IP-Addr....: 10.0.0.1\r\nSPS-Rack...: 0\r\n",
      // Rack and slot are not converted before the test: "x" would fail.
      "SPS-Rack...: x\r\nSPS-Slot...: 2\r\n",
  };
  for (const std::string& bytes : cases) {
    RunState fresh;
    state_ = std::move(fresh);
    // Output accumulates in the fake across loads, so each case starts with it empty.
    fake_.out.clear();
    EXPECT_FALSE(Load(bytes, "Input")) << bytes;
    EXPECT_EQ(document, fake_.out) << bytes;
  }

  RunState fresh;
  state_ = std::move(fresh);
  fake_.out.clear();
  state_.dialect = Dialect::kStatistic;
  EXPECT_FALSE(Load("", "Input"));
  EXPECT_EQ("Error 1007: Profile Parameters invalid...\r\n", fake_.out);
}

TEST_F(ProfileTest, UnreadableProfileIsUnexpectedFailure) {
  // Reading fails before anything is written, so the fake's output stays empty.
  fake_.unreadable.insert(kProfilePath);
  EXPECT_THROW(Load(kValid, "Input"), UnexpectedFailure);
  EXPECT_EQ("", fake_.out);
}

}  // namespace
}  // namespace brennick
