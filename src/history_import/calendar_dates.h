#pragma once
#include <optional>
#include <string_view>
#include <vector>

// The days an entry can fall on: one day with a blank condition for a fixed date, or every day a
// floating date ("fourth Thursday") can fall on, each with its weekday digit, 1 Sunday ... 7 Saturday.
struct PlacedDay {
  int day = 0;
  char condition = ' ';
};
struct Placement {
  int month = 0;
  std::vector<PlacedDay> days;
};
// Nothing for a date that has no fixed place in the Gregorian year (Easter-relative, other
// calendars, every month, a day offset from a floating date, an impossible day).
std::optional<Placement> place_date(std::string_view date_field);
