#include "history_import/calendar_dates.h"

#include <algorithm>
#include <array>
#include <string>

#include "history_import/import_words.h"
#include "state/tables.h"

namespace {

constexpr std::array<std::string_view, 12> english_months{"january",   "february", "march",    "april",
                                                          "may",       "june",     "july",     "august",
                                                          "september", "october",  "november", "december"};
// In weekday_number order: 1 Sunday ... 7 Saturday.
constexpr std::array<std::string_view, 7> english_weekdays{"sunday",   "monday", "tuesday", "wednesday",
                                                           "thursday", "friday", "saturday"};
constexpr std::array<std::string_view, 5> ordinal_words{"first", "second", "third", "fourth", "fifth"};

int month_days_of(int month) { return month == 2 ? 29 : month_days[static_cast<std::size_t>(month)]; }

// A number 1-12 or an English month name of at least three letters ("Jan", "June", "dec").
std::optional<int> month_of(std::string_view token, bool* by_name = nullptr) {
  if (all_digits(token)) {
    const int m = token.size() <= 2 ? number(token) : 0;
    if (m < 1 || m > 12) return std::nullopt;
    return m;
  }
  const std::string word = lower(token);
  if (word.size() < 3) return std::nullopt;
  for (std::size_t i = 0; i < english_months.size(); ++i) {
    if (english_months[i].starts_with(word)) {
      if (by_name) *by_name = true;
      return static_cast<int>(i) + 1;
    }
  }
  return std::nullopt;
}

// nth > 0 counts from the start of the month, nth < 0 from its end.
struct FloatingDay {
  int weekday = 0;  // 1 Sunday ... 7 Saturday
  int nth = 0;
};

// "ThuFourth", "MonLast", "Thu+4", "Mon-1", "SundayFirst". An ordinal with an offset as well
// ("SatSecond-2", two days before the second Saturday) is not a day this format can hold.
std::optional<FloatingDay> floating_day(std::string_view token) {
  std::size_t letters = 0;
  while (letters < token.size() && std::isalpha(static_cast<unsigned char>(token[letters]))) ++letters;
  const std::string word = lower(token.substr(0, letters));
  const std::string_view offset = token.substr(letters);
  FloatingDay result;
  std::string_view ordinal;
  for (std::size_t i = 0; i < english_weekdays.size() && result.weekday == 0; ++i) {
    const std::string_view name = english_weekdays[i];
    for (const std::string_view prefix : {name, name.substr(0, 3)}) {
      if (word.starts_with(prefix)) {
        result.weekday = static_cast<int>(i) + 1;
        ordinal = std::string_view(word).substr(prefix.size());
        break;
      }
    }
  }
  if (result.weekday == 0) return std::nullopt;
  if (!ordinal.empty()) {
    if (!offset.empty()) return std::nullopt;
    if (ordinal == "last") {
      result.nth = -1;
      return result;
    }
    const auto found = std::find(ordinal_words.begin(), ordinal_words.end(), ordinal);
    if (found == ordinal_words.end()) return std::nullopt;
    result.nth = static_cast<int>(found - ordinal_words.begin()) + 1;
    return result;
  }
  if (offset.size() < 2 || (offset[0] != '+' && offset[0] != '-') || !all_digits(offset.substr(1))) return std::nullopt;
  const int n = offset.size() == 2 ? offset[1] - '0' : 0;
  if (n < 1 || n > 5) return std::nullopt;
  result.nth = offset[0] == '+' ? n : -n;
  return result;
}

std::optional<Placement> place_floating(int month, FloatingDay floating) {
  int first = 0;
  int last = 0;
  if (floating.nth > 0) {
    first = 7 * (floating.nth - 1) + 1;
    last = std::min(first + 6, month_days_of(month));
  } else {
    // Which days are the last week of February depends on the leap year, and one weekday digit
    // cannot say that.
    if (month == 2) return std::nullopt;
    last = month_days_of(month) + 7 * (floating.nth + 1);
    first = last - 6;
  }
  if (first < 1 || first > last) return std::nullopt;
  Placement placement{month, {}};
  for (int day = first; day <= last; ++day) placement.days.push_back({day, static_cast<char>('0' + floating.weekday)});
  return placement;
}

std::optional<Placement> place_day(int month, std::string_view token) {
  if (all_digits(token)) {
    const int day = token.size() <= 2 ? number(token) : 0;
    if (day < 1 || day > month_days_of(month)) return std::nullopt;
    return Placement{month, {{day, ' '}}};
  }
  const auto floating = floating_day(token);
  if (!floating) return std::nullopt;
  return place_floating(month, *floating);
}

// The month and the day part, split at "/" or blanks; a trailing "*" (a date that varies a little
// from year to year, such as an equinox) is dropped.
std::vector<std::string_view> date_parts(std::string_view field) {
  field = trimmed(field);
  while (field.ends_with('*')) field.remove_suffix(1);
  std::vector<std::string_view> parts;
  const std::size_t slash = field.find('/');
  if (slash != std::string_view::npos) {
    parts = {trimmed(field.substr(0, slash)), trimmed(field.substr(slash + 1))};
  } else {
    while (!field.empty()) {
      std::size_t end = 0;
      while (end < field.size() && !is_blank(field[end])) ++end;
      parts.push_back(field.substr(0, end));
      field = trimmed(field.substr(end));
    }
  }
  return parts;
}

}  // namespace

std::optional<Placement> place_date(std::string_view date_field) {
  const auto parts = date_parts(date_field);
  if (parts.size() != 2) return std::nullopt;
  bool second_by_name = false;
  if (const auto month = month_of(parts[0])) {
    if (auto placed = place_day(*month, parts[1])) return placed;
  }
  // "15 Jan", "SunThird Sep": the month named second.
  if (const auto month = month_of(parts[1], &second_by_name); month && second_by_name)
    return place_day(*month, parts[0]);
  return std::nullopt;
}
