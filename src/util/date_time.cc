#include "util/date_time.h"

#include <cmath>

#include "util/text.h"

namespace brennick {

namespace {

// Civil date from a day number counted from 1970-01-01 (proleptic Gregorian).
void CivilFromDays(long long z, long long* year, long long* month, long long* day) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  *day = doy - (153 * mp + 2) / 5 + 1;
  *month = mp < 10 ? mp + 3 : mp - 9;
  *year = yoe + era * 400 + (*month <= 2 ? 1 : 0);
}

// Milliseconds of the time of day, rounded to the millisecond.
long long TimeOfDayMs(double dateTime) {
  double fraction = std::fabs(dateTime - std::trunc(dateTime));
  long long ms = std::llround(fraction * 86400000.0);
  return ms >= 86400000 ? 86399999 : ms;
}

}  // namespace

std::string FormatShortDate(double dateTime) {
  // Day 0 is 1899-12-30, which is 25569 days before 1970-01-01.
  long long days = static_cast<long long>(std::trunc(dateTime)) - 25569;
  long long year, month, day;
  CivilFromDays(days, &year, &month, &day);
  long long shortYear = ((year % 100) + 100) % 100;
  return TwoDigits(day) + "." + TwoDigits(month) + "." + TwoDigits(shortYear);
}

std::string FormatLongTime(double dateTime) {
  long long seconds = TimeOfDayMs(dateTime) / 1000;
  return TwoDigits(seconds / 3600) + ":" + TwoDigits(seconds / 60 % 60) + ":" +
         TwoDigits(seconds % 60);
}

}  // namespace brennick
