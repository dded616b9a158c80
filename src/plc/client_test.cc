/*
 * Tests the client wrapper in two ways. TmToDateTime and ErrorText are tested alone, with table
 * cases for valid, boundary and impossible clock records. TS7Client runs against a simulator from
 * sim.h and against a loopback address where nothing listens. The live test walks through connect,
 * PDU query, clock read and disconnect. The refused test checks the error code, its text, and that
 * a failed clock read leaves the output value alone.
 */
#include "plc/client.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>

#include "sim.h"

namespace brennick {
namespace {

// Fields are given as tm stores them: the year minus 1900 and the month counted from 0.
tm Record(int year, int mon, int mday, int hour, int min, int sec) {
  tm record{};
  record.tm_year = year;
  record.tm_mon = mon;
  record.tm_mday = mday;
  record.tm_hour = hour;
  record.tm_min = min;
  record.tm_sec = sec;
  return record;
}

// Expected values are days since 30.12.1899: 18.01.2022 is day 44579 and 13:30 adds 0.5625. A year
// of -1 with month 0 checks that the 16-bit sum gives 1899, and invalid records must give 0.
TEST(TmToDateTime, ConvertsValidRecordsAndGivesZeroForImpossibleOnes) {
  struct Case {
    const char* name;
    tm record;
    double expected;
  } cases[] = {
      {"18.01.2022 13:30", Record(122, 0, 18, 13, 30, 0), 44579.5625},
      {"epoch", Record(-1, 11, 30, 0, 0, 0), 0},
      {"day before the epoch", Record(-1, 11, 29, 0, 0, 0), -1},
      {"01.01.1899 (16-bit year sum)", Record(-1, 0, 1, 0, 0, 0), -363},
      {"01.01.0001", Record(-1899, 0, 1, 0, 0, 0), -693593},
      {"31.12.9999 23:59:59", Record(8099, 11, 31, 23, 59, 59), 2958465 + 86399.0 / 86400},
      {"29.02.2000", Record(100, 1, 29, 0, 0, 0), 36585},
      {"29.02.2024 06:00", Record(124, 1, 29, 6, 0, 0), 45351.25},
      {"fields taken as their low 16 bits", Record(122 + 65536, 65536, 18 + 65536, 12, 0, 0),
       44579.5},
      {"29.02.2001", Record(101, 1, 29, 0, 0, 0), 0},
      {"29.02.1900", Record(0, 1, 29, 0, 0, 0), 0},
      {"31.04.2022", Record(122, 3, 31, 0, 0, 0), 0},
      {"day 0", Record(122, 0, 0, 0, 0, 0), 0},
      {"month 13", Record(122, 12, 1, 0, 0, 0), 0},
      {"month -1 (0 in 16 bits)", Record(122, -1, 1, 0, 0, 0), 0},
      {"year 0 (-1900 plus 1900)", Record(-1900, 0, 1, 0, 0, 0), 0},
      {"year 10000", Record(8100, 0, 1, 0, 0, 0), 0},
      {"second 60", Record(122, 0, 18, 13, 30, 60), 0},
      {"minute 60", Record(122, 0, 18, 13, 60, 0), 0},
      {"hour 24", Record(122, 0, 18, 24, 0, 0), 0},
      {"hour -1", Record(122, 0, 18, -1, 0, 0), 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(TmToDateTime(c.record), c.expected) << c.name;
  }
}

// Only the date and time fields feed the conversion, so nonsense weekday, day-of-year and DST
// values change nothing.
TEST(TmToDateTime, IgnoresWeekdayDayOfYearAndDaylightSaving) {
  tm record = Record(122, 0, 18, 13, 30, 0);
  record.tm_wday = 77;
  record.tm_yday = -5;
  record.tm_isdst = 1;
  EXPECT_DOUBLE_EQ(TmToDateTime(record), 44579.5625);
}

// ErrorText passes the code straight to the library, so even -1, which CheckResult never looks up,
// has a text.
TEST(ErrorText, GivesTheLibraryTextOfACode) {
  EXPECT_EQ(ErrorText(0x00C00000), "CPU : Item not available");
  EXPECT_EQ(ErrorText(-1), "LIB : Invalid param supplied");
}

// The host's local time now, as a date-time value.
DateTime HostNow() {
  // localtime_r fills the record from the host clock, and TmToDateTime puts it on the same scale
  // as the PLC clock.
  const std::time_t now = std::time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return TmToDateTime(local);
}

TEST(TS7Client, ConnectsQueriesAndDisconnectsAgainstTheSimulator) {
  SimServer sim(30);
  TS7Client client;
  // A fresh client reports not connected before any connect.
  EXPECT_FALSE(client.Connected());

  ASSERT_EQ(client.ConnectTo(sim.address(), 0, 2), 0);
  EXPECT_TRUE(client.Connected());
  const int32_t requested = client.PduRequested();
  const int32_t negotiated = client.PduNegotiated();
  EXPECT_EQ(requested, 480);  // Snap7's client asks for 480 bytes
  // Negotiation may lower the length but must leave it positive.
  EXPECT_GT(negotiated, 0);
  EXPECT_LE(negotiated, requested);

  DateTime clock = 0;
  ASSERT_EQ(client.GetPlcDateTime(&clock), 0);
  // The PLC clock must lie within two minutes of host local time; 120 / 86400 is two minutes as a
  // fraction of a day.
  EXPECT_LT(std::fabs(clock - HostNow()), 120.0 / 86400) << "PLC " << clock;

  EXPECT_EQ(client.Disconnect(), 0);
  EXPECT_FALSE(client.Connected());
}

TEST(TS7Client, ARefusedConnectionLeavesItUnconnectedWithTheLibraryText) {
  TS7Client client;  // nothing listens on 127.0.0.31
  // A refusal gives a positive code, the kind CheckResult looks up with ErrorText, unlike negative
  // codes.
  const int code = client.ConnectTo(LoopbackAddress(31), 0, 2);
  ASSERT_GT(code, 0);
  EXPECT_FALSE(client.Connected());
  // The leading blank is part of Snap7's TCP text; CheckResult trims it off.
  EXPECT_EQ(ErrorText(code), " TCP : Connection refused");

  DateTime clock = 123.5;
  EXPECT_NE(client.GetPlcDateTime(&clock), 0);
  EXPECT_EQ(clock, 123.5);  // a refused request leaves the value alone
}

}  // namespace
}  // namespace brennick
