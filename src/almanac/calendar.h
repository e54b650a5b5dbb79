#pragma once
#include <string>
#include <string_view>

#include "platform/date_text.h"

// Calendar arithmetic on single-precision reals holding whole numbers.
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
std::string date_line(const DateText& today, float day);
