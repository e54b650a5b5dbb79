#include "host/time_source.h"

#include <time.h>

#include <chrono>
#include <cmath>

double HostTimeSource::now() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

LocalTime HostTimeSource::local_time(double moment) {
  const double whole = std::floor(moment);
  const auto t = static_cast<time_t>(whole);
  tm local{};
  ::localtime_r(&t, &local);
  LocalTime out;
  out.year = local.tm_year + 1900;
  out.month = local.tm_mon + 1;
  out.day = local.tm_mday;
  out.hour = local.tm_hour;
  out.minute = local.tm_min;
  out.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  out.fraction = moment - whole;
  return out;
}

bool HostTimeSource::set_system_time_of_day(int hour, int minute, int second) {
  timespec current{};
  if (::clock_gettime(CLOCK_REALTIME, &current) != 0) return false;
  tm local{};
  ::localtime_r(&current.tv_sec, &local);
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  const time_t wanted = ::mktime(&local);
  if (wanted == static_cast<time_t>(-1)) return false;
  const timespec target{wanted, 0};
  return ::clock_settime(CLOCK_REALTIME, &target) == 0;
}

// A local time that the zone skips (the hour lost in spring) is taken as the C library moves it, so
// that local time less the offset is the moment the library chose.
double HostTimeSource::utc_offset_seconds(const LocalTime& local) const {
  tm fields = tm_of(local);
  tm as_utc = fields;
  const time_t moment = ::mktime(&fields);
  if (moment == static_cast<time_t>(-1)) return 0;
  return static_cast<double>(::timegm(&as_utc) - moment);
}
