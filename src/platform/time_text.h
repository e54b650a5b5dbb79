#pragma once
// Every reading and writing of the program's date and time texts: "mm-dd-yyyy" and "hh:mm:ss", as the
// clock shows them and the data files keep them, and the two rules for a time the user types.
#include <optional>
#include <string>
#include <string_view>

#include "platform/local_time.h"

// "mm-dd-yyyy" and "hh:mm:ss" of a local time.
std::string date_text_of(const LocalTime& t);
std::string time_text_of(const LocalTime& t);

// The date of a text written exactly "mm-dd-yyyy" in digits, whether or not the calendar has that day
// (a date entered at the menu need not be real); nothing for any other text.
std::optional<LocalTime> read_date(std::string_view date);
// Whether the calendar has the day: 02-29 only in a leap year, no day 31 in a month of 30.
bool is_real_date(const LocalTime& date);
// Whether a text is a date of the calendar in the form "MM-DD-YYYY", years 0001 to 9999.
bool is_calendar_date(std::string_view text);
// The menu's rule for a new date: a month of 1 to 12 and a day of 1 to 31, read as numbers from
// "mm-dd-yyyy".
bool is_proper_date_entry(std::string_view answer);

// The strict rule, the alarm's: exactly "hh:mm:ss" with hours 00-23, minutes and seconds 00-59, as the
// second of the day; -1 for a text the clock can never show.
int read_alarm_time(std::string_view alarm_time);
// The lenient rule, setting the time: "h", "h:m" or "h:m:s", one or two digits each, ":" or "." between,
// blanks around; the second of the day, or -1.
int read_time_of_day(std::string_view text);

// The fields of a "hh:mm:ss" text: the hour 0-23 (the 24:00:00 of the day's last half second is hour
// 0), and the minute and second as their two characters.
int hour_of(std::string_view time_text);
std::string_view minute_text_of(std::string_view time_text);
std::string_view second_text_of(std::string_view time_text);
