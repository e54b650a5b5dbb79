#include "platform/time_text.h"

#include <chrono>
#include <cstdio>

#include "platform/date_text.h"
#include "platform/text.h"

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

bool digits_at(std::string_view text, std::initializer_list<std::size_t> positions) {
  for (std::size_t i : positions)
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  return true;
}

int two_digits(std::string_view text, std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }
}  // namespace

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

std::optional<LocalTime> read_date(std::string_view date) {
  if (date.size() != 10 || date[2] != '-' || date[5] != '-' || !digits_at(date, {0, 1, 3, 4, 6, 7, 8, 9}))
    return std::nullopt;
  return LocalTime{two_digits(date, 6) * 100 + two_digits(date, 8), two_digits(date, 0), two_digits(date, 3)};
}

bool is_real_date(const LocalTime& date) {
  const std::chrono::year_month_day ymd{std::chrono::year{date.year},
                                        std::chrono::month{static_cast<unsigned>(date.month)},
                                        std::chrono::day{static_cast<unsigned>(date.day)}};
  return ymd.ok();
}

bool is_calendar_date(std::string_view text) {
  const std::optional<LocalTime> date = read_date(text);
  return date && date->year >= 1 && is_real_date(*date);
}

// The month indexes the month tables, so only 1 to 12 will do; the day is only kept from 0 and
// from running past 31.
bool is_proper_date_entry(std::string_view answer) {
  const DateText date(answer);
  const double month = date.month_value();
  const double day = date.day_value();
  if (text_value(answer) == 0 || month > 12 || month < 1) return false;
  return !(day > 31 || day == 0);
}

int read_alarm_time(std::string_view alarm_time) {
  if (alarm_time.size() != 8 || alarm_time[2] != ':' || alarm_time[5] != ':' ||
      !digits_at(alarm_time, {0, 1, 3, 4, 6, 7}))
    return -1;
  const auto field = [&](std::size_t at) { return two_digits(alarm_time, at); };
  if (field(0) > 23 || field(3) > 59 || field(6) > 59) return -1;
  return field(0) * 3600 + field(3) * 60 + field(6);
}

int read_time_of_day(std::string_view text) {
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

std::string_view minute_text_of(std::string_view time_text) { return text_part(time_text, 4, 2); }

std::string_view second_text_of(std::string_view time_text) { return text_part(time_text, 7, 2); }
