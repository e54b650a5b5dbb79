#pragma once
#include <string>
#include <string_view>

// Calendar arithmetic on single-precision reals holding whole numbers.
struct ParsedDate {
  float month;
  float day;
  float year;
};
ParsedDate parse_today(std::string_view today);
// The year of a date text: its last four characters, or the whole text when it is shorter.
std::string_view year_of(std::string_view today);
float days_before_month(float month);
// Divisible by 4, no century exception.
bool is_leap_year(float year);
float days_in_year(float year);
// Serial day number; weekday_index of it is the Gregorian weekday, 0 = Saturday.
float day_number(float year, float month, float day);
int weekday_index(float n);
int weekday_number(float n);  // 1 Sunday ... 7 Saturday
std::string_view weekday_name(float day_number);
// The date as the clock's date box shows it: "Dec 24 1993", "Dec 5 1993".
std::string date_line(std::string_view today, float day);
