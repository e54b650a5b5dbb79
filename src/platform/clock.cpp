#include "platform/clock.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/text.h"

double to_serial(const LocalTime& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  return static_cast<double>(timegm(&tm)) + t.fraction;
}

LocalTime from_serial(double serial) {
  const double whole_seconds = std::floor(serial);
  const std::time_t seconds = static_cast<std::time_t>(whole_seconds);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1,         tm.tm_mday, tm.tm_hour, tm.tm_min,
                   tm.tm_sec,         serial - whole_seconds};
}

namespace {

bool read_field(std::string_view& text, int& value, bool last) {
  std::size_t n = 0;
  value = 0;
  while (n < text.size() && n < 2 && text[n] >= '0' && text[n] <= '9') value = value * 10 + (text[n++] - '0');
  if (n == 0) return false;
  text.remove_prefix(n);
  if (text.empty()) return true;
  if (last || (text[0] != ':' && text[0] != '.')) return false;
  text.remove_prefix(1);
  return !text.empty();
}
}  // namespace

Clock::Clock(TimeSource& source, KeyWait& key_wait, bool set_system_clock)
    : source_(source), key_wait_(key_wait), set_system_clock_(set_system_clock) {}

double Clock::moment() { return source_.now() + offset_seconds_; }

LocalTime Clock::now() { return source_.local_time(moment()); }

LocalTime Clock::shown_time() {
  const double exact = moment();
  const LocalTime today = source_.local_time(exact);
  LocalTime shown = source_.local_time(std::floor(exact + 0.5));
  shown.fraction = 0;
  if (shown.day != today.day && shown.hour == 0) {
    shown.year = today.year;
    shown.month = today.month;
    shown.day = today.day;
    shown.hour = 24;
  }
  return shown;
}

std::string date_text_of(const LocalTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.month % 100, t.day % 100, t.year % 10000);
  return buf;
}

std::string time_text_of(const LocalTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
  return buf;
}

std::string Clock::date_text() { return date_text_of(now()); }

std::string Clock::time_text() { return time_text_of(shown_time()); }

double Clock::seconds_since_midnight() {
  const LocalTime t = now();
  return t.hour * 3600.0 + t.minute * 60.0 + t.second + t.fraction;
}

SetTimeOutcome Clock::set_time(std::string_view text) {
  const int target = parse_time_of_day(text);
  if (target < 0) return SetTimeOutcome::refused;
  if (set_system_clock_ && source_.set_system_time_of_day(target / 3600, target / 60 % 60, target % 60)) {
    offset_seconds_ = 0;
    return SetTimeOutcome::system_clock_set;
  }
  const LocalTime t = source_.local_time(source_.now());
  const double current = t.hour * 3600.0 + t.minute * 60.0 + t.second + t.fraction;
  offset_seconds_ = target - current;
  return SetTimeOutcome::program_clock_set;
}

void Clock::sleep_or_key(double seconds) { key_wait_.present_then_wait(seconds); }

void Clock::sleep(double seconds) { key_wait_.present_then_pause(seconds); }

int parse_time_of_day(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return -1;
  int fields[3] = {0, 0, 0};
  for (int i = 0; i < 3 && !text.empty(); ++i)
    if (!read_field(text, fields[i], i == 2)) return -1;
  if (!text.empty() || fields[0] > 23 || fields[1] > 59 || fields[2] > 59) return -1;
  return fields[0] * 3600 + fields[1] * 60 + fields[2];
}

int hour_of(std::string_view time_text) {
  const int hour = static_cast<int>(text_value(text_part(time_text, 1, 2)));
  return ((hour % 24) + 24) % 24;
}
