/*
 * Keeps the program's time as the source's moment plus one offset, which moment() adds for the
 * readings below. Setting the time changes only that offset, or clears it once the system clock
 * itself has been set.
 */
#include "platform/clock.h"

#include <cmath>
#include <cstdio>
#include <ctime>

double to_serial(const LocalTime& t) {
  std::tm tm = tm_of(t);
  return static_cast<double>(timegm(&tm)) + t.fraction;
}

LocalTime from_serial(double serial) {
  // Floor, not truncation, keeps the fraction positive before 1970: -0.25 becomes second -1 and
  // fraction 0.75.
  const double whole_seconds = std::floor(serial);
  const std::time_t seconds = static_cast<std::time_t>(whole_seconds);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1,         tm.tm_mday, tm.tm_hour, tm.tm_min,
                   tm.tm_sec,         serial - whole_seconds};
}

Clock::Clock(TimeSource& source, KeyWait& key_wait, bool set_system_clock)
    : source_(source), key_wait_(key_wait), set_system_clock_(set_system_clock) {}

double Clock::moment() { return source_.now() + offset_seconds_; }

LocalTime Clock::now() { return source_.local_time(moment()); }

LocalTime Clock::shown_time() {
  const double exact = moment();
  LocalTime shown = source_.local_time(std::floor(exact + 0.5));
  shown.fraction = 0;
  if (shown.hour != 0) return shown;
  // Only the first half second of hour 0 can be the last half second of the day before.
  const LocalTime today = source_.local_time(exact);
  // At 23:59:59.6 rounding gives the next day's hour 0, so the unrounded date returns with hour
  // 24; at 00:00:00.2 the days agree and hour 0 stays.
  if (shown.day != today.day) {
    shown.year = today.year;
    shown.month = today.month;
    shown.day = today.day;
    shown.hour = 24;
  }
  return shown;
}

std::string Clock::date_text() { return date_text_of(now()); }

std::string Clock::time_text() { return time_text_of(shown_time()); }

double Clock::seconds_since_midnight() {
  const LocalTime t = now();
  return t.hour * 3600.0 + t.minute * 60.0 + t.second + t.fraction;
}

SetTimeOutcome Clock::set_time(std::string_view text) {
  const int target = read_time_of_day(text);
  if (target < 0) return SetTimeOutcome::refused;
  // A failed attempt on the system clock falls through to the program's offset.
  if (set_system_clock_ && source_.set_system_time_of_day(target / 3600, target / 60 % 60, target % 60)) {
    offset_seconds_ = 0;
    return SetTimeOutcome::system_clock_set;
  }
  // Measured from the source without the old offset, so repeated settings don't add up: 09:00 set
  // at source time 10:00 gives -3600.
  const LocalTime t = source_.local_time(source_.now());
  const double current = t.hour * 3600.0 + t.minute * 60.0 + t.second + t.fraction;
  offset_seconds_ = target - current;
  return SetTimeOutcome::program_clock_set;
}

void Clock::sleep_or_key(double seconds) { key_wait_.present_then_wait(seconds); }

void Clock::sleep(double seconds) { key_wait_.present_then_pause(seconds); }
