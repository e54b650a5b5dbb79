#pragma once
#include <ctime>

// A date and time of the local zone's wall clock, with the part of a second.
struct LocalTime {
  int year = 2000;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
  double fraction = 0;  // 0 <= fraction < 1, part of the second
};

// The C library's fields of a local time, its part of a second left out and daylight saving unknown.
inline std::tm tm_of(const LocalTime& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  tm.tm_isdst = -1;
  return tm;
}
