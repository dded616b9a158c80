#ifndef BRENNICK_UTIL_DATE_TIME_H_
#define BRENNICK_UTIL_DATE_TIME_H_

#include <string>

namespace brennick {

// Date-time values count days since 30 December 1899; the fraction is the
// time of day. These are the run's fixed formats.

// "DD.MM.YY", the year modulo 100.
std::string FormatShortDate(double dateTime);
// "hh:mm:ss", seconds truncated.
std::string FormatLongTime(double dateTime);

}  // namespace brennick

#endif  // BRENNICK_UTIL_DATE_TIME_H_
