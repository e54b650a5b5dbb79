#include "host/time_source.h"

#include <time.h>

#include <chrono>

LocalTime HostTimeSource::now() {
  using namespace std::chrono;
  const auto moment = system_clock::now();
  const auto whole = floor<seconds>(moment);
  const time_t t = system_clock::to_time_t(whole);
  tm local{};
  ::localtime_r(&t, &local);
  LocalTime out;
  out.year = local.tm_year + 1900;
  out.month = local.tm_mon + 1;
  out.day = local.tm_mday;
  out.hour = local.tm_hour;
  out.minute = local.tm_min;
  out.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  out.fraction = duration<double>(moment - whole).count();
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
