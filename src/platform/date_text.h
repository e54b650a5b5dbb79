#pragma once
#include <string>
#include <string_view>

// A date as the program keeps it: the text "mm-dd-yyyy" exactly as the clock gave it or the user typed
// it, with the fields every room reads from it. A typed date need not have two digits a field nor name
// a real day, so the fields are taken from fixed places, whatever stands there: the month from
// characters 1-2, the day from 4-5, the year from the last four. Dates compare as whole texts, so
// 1-5-1994 is never 01-05-1994.
class DateText {
 public:
  DateText() = default;
  DateText(std::string text) : text_(std::move(text)) {}
  DateText(std::string_view text) : text_(text) {}
  DateText(const char* text) : text_(text) {}

  const std::string& text() const { return text_; }
  std::string_view month_field() const;
  std::string_view day_field() const;
  // "mm-dd", what the events of almanac.dat and the history heading go by.
  std::string_view month_and_day() const;
  // The last four characters, or the whole text when it is shorter.
  std::string_view year_field() const;
  // The fields' numbers as text_value reads them: 0 where a field holds none.
  double month_value() const;
  double day_value() const;
  double year_value() const;

  bool operator==(const DateText&) const = default;

 private:
  std::string text_;
};
