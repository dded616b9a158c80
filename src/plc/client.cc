/*
 * Wraps one Snap7 client handle, created with the object and destroyed with it, and forwards each
 * call to the matching library function, returning the library's code unchanged. Connected and the
 * two PDU queries turn the library's out-parameters into plain values; the PDU queries ignore the
 * return code. GetPlcDateTime reads the PLC clock as a tm record and passes it to TmToDateTime,
 * which checks every field and converts it to days since 30 December 1899 plus a fraction of a
 * day. ErrorText fetches the library's message for a code into a fixed buffer.
 */
#include "plc/client.h"

#include <algorithm>
#include <cstring>

namespace brennick {

TS7Client::TS7Client() : handle_(Cli_Create()) {}

TS7Client::~TS7Client() { Cli_Destroy(&handle_); }

int TS7Client::SetConnectionType(uint16_t connectionType) {
  return Cli_SetConnectionType(handle_, connectionType);
}

int TS7Client::SetConnectionParams(const std::string& address, uint16_t localTsap,
                                   uint16_t remoteTsap) {
  return Cli_SetConnectionParams(handle_, address.c_str(), localTsap, remoteTsap);
}

int TS7Client::ConnectTo(const std::string& address, int32_t rack, int32_t slot) {
  return Cli_ConnectTo(handle_, address.c_str(), rack, slot);
}

int TS7Client::Connect() { return Cli_Connect(handle_); }

int TS7Client::Disconnect() { return Cli_Disconnect(handle_); }

// A failed query counts as not connected, the same as a zero flag.
bool TS7Client::Connected() {
  int flag = 0;
  if (Cli_GetConnected(handle_, &flag) != 0) return false;
  return flag != 0;
}

// Both lengths start at 0, so a failed query reads as "no PDU negotiated".
int32_t TS7Client::PduRequested() {
  int requested = 0;
  int negotiated = 0;
  Cli_GetPduLength(handle_, &requested, &negotiated);
  return requested;
}

// Same query as PduRequested; this one keeps the second length.
int32_t TS7Client::PduNegotiated() {
  int requested = 0;
  int negotiated = 0;
  Cli_GetPduLength(handle_, &requested, &negotiated);
  return negotiated;
}

int TS7Client::ReadMultiVars(TS7DataItem* items, int32_t count) {
  return Cli_ReadMultiVars(handle_, items, count);
}

int TS7Client::GetPlcDateTime(DateTime* value) {
  tm record;
  // The record is zeroed so every field holds a defined value before the library call writes it.
  std::memset(&record, 0, sizeof record);
  int code = Cli_GetPlcDateTime(handle_, &record);
  // On a nonzero code *value is left untouched, so the caller's earlier value survives a failed
  // read.
  if (code == 0) *value = TmToDateTime(record);
  return code;
}

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // month must be 1..12 to index the table; TmToDateTime checks that before it calls here.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 30 December 1899 to a valid civil date (proleptic Gregorian).
long DaysSinceEpoch(int year, int month, int day) {
  // Counts years from March so the leap day falls last; for January 2022, y is 2021 and mp is 10.
  const int y = month <= 2 ? year - 1 : year;
  const int era = y / 400;  // y >= 0 for every valid year
  const int yoe = y - era * 400;
  const int mp = (month + 9) % 12;
  // Day within the March-based year: for 18 January, (153 * 10 + 2) / 5 = 306, plus 17 gives 323.
  const int doy = (153 * mp + 2) / 5 + day - 1;
  const long doe = yoe * 365L + yoe / 4 - yoe / 100 + doy;
  // Subtracting 719468 makes 1 January 1970 come out as 0; for 18.01.2022 the result is 19010, and
  // adding 25569 gives 44579.
  const long fromUnixEpoch = era * 146097L + doe - 719468;
  return fromUnixEpoch + 25569;  // 1970-01-01 is day 25569
}

// The clock record's fields are 16-bit words on the PLC side.
uint16_t Word(int field) { return static_cast<uint16_t>(field); }

}  // namespace

DateTime TmToDateTime(const tm& record) {
  // Word truncates each field to 16 bits before the offset is added: a tm_year of -1 becomes
  // 65535, and 65535 + 1900 cast back to uint16_t is 1899.
  const uint16_t year = static_cast<uint16_t>(Word(record.tm_year) + 1900);
  const uint16_t month = static_cast<uint16_t>(Word(record.tm_mon) + 1);
  const uint16_t day = Word(record.tm_mday);
  const uint16_t hour = Word(record.tm_hour);
  const uint16_t minute = Word(record.tm_min);
  const uint16_t second = Word(record.tm_sec);
  // The && order runs the month range check first, so DaysInMonth only ever sees months 1..12.
  const bool dateValid = year >= 1 && year <= 9999 && month >= 1 && month <= 12 &&
                         day >= 1 && day <= DaysInMonth(year, month);
  // Negative fields wrap to large 16-bit values, so an hour of -1 fails here too.
  const bool timeValid = hour < 24 && minute < 60 && second < 60;
  // 0 is also the epoch itself, so 30.12.1899 00:00 and an invalid record give the same value.
  if (!dateValid || !timeValid) return 0;
  // For 13:30:00 this is 48600 / 86400 = 0.5625.
  const double time = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
  return static_cast<double>(DaysSinceEpoch(year, month, day)) + time;
}

std::string ErrorText(int code) {
  char text[1024];
  std::memset(text, 0, sizeof text);
  // A nonzero return means the library supplied no text, and the fixed message is returned
  // instead.
  if (Cli_ErrorText(code, text, static_cast<int>(sizeof text)) != 0) {
    return "LIB : Error getting text";
  }
  // Cuts the text at the first NUL; if all 1024 bytes are filled without one, the whole buffer is
  // taken.
  return std::string(text, std::find(text, text + sizeof text, '\0'));
}

}  // namespace brennick
