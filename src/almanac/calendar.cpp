#include "almanac/calendar.h"

#include <cmath>

#include "platform/text.h"
#include "state/tables.h"

float days_before_month(float month) {
  float sum = 0;
  for (std::size_t m = 1; m < month_days.size() && static_cast<float>(m) < month; ++m)
    sum += static_cast<float>(month_days[m]);
  return sum;
}

bool is_leap_year(float year) {
  const double quarter = static_cast<double>(year) / 4;
  return std::floor(quarter) == quarter;
}

float days_in_year(float year) { return is_leap_year(year) ? 366.0f : 365.0f; }

// Days since a fixed origin: 365 a year and 31 a month, less the days the months after February
// fall short of 31 (floor(month / 2.5 + 2.3)), plus the Gregorian leap days before the date (every
// fourth year less three in four centuries); January and February count as the year before.
float day_number(float year, float month, float day) {
  double n = 31.0 * month - 31 + day + 365.0 * year;
  double y = year;
  if (month > 2) n -= std::floor(month / 2.5 + 2.3);
  else y = year - 1.0;
  n = std::floor(y / 4) - std::floor(std::floor(y / 100) * 0.75 + 0.75) + n;
  return static_cast<float>(n);
}

int weekday_index(float n) {
  const double index = n - 7 * std::floor(static_cast<double>(n) / 7);
  // Out-of-range only for values no date can produce (infinite or not a number).
  if (!(index >= 0 && index < 7)) return 0;
  return static_cast<int>(index);
}

int weekday_number(float n) {
  const int index = weekday_index(n);
  return index == 0 ? 7 : index;
}

std::string_view weekday_name(float day_number) { return weekday_names[weekday_index(day_number)]; }

std::string date_line(const DateText& today, float day) {
  const int month = static_cast<int>(today.month_value());
  std::string line(month >= 1 && month <= 12 ? month_names[month] : "");
  line += number_text(day) + " ";
  return line.append(today.year_field());
}
