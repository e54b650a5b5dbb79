#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/time_text.h"

namespace {
std::string shown(const std::optional<LocalTime>& date) { return date ? date_text_of(*date) : std::string("none"); }
}  // namespace

// The shape is the rule of read_date; whether the calendar has the day is the caller's question, since
// a date entered at the menu may be one the calendar lacks.
TEST(TimeText, DatesAreReadByTheirShapeAndCheckedAgainstTheCalendarApart) {
  const struct {
    const char* text;
    const char* read;
    bool real;
  } cases[] = {
      {"02-29-2024", "02-29-2024", true},  {"02-29-2023", "02-29-2023", false},
      {"02-29-2000", "02-29-2000", true},  {"02-29-1900", "02-29-1900", false},
      {"04-31-2024", "04-31-2024", false}, {"12-31-9999", "12-31-9999", true},
      {"13-01-2024", "13-01-2024", false}, {"00-10-2024", "00-10-2024", false},
      {"2-29-2024", "none", false},        {"02/29/2024", "none", false},
      {"02-29-24", "none", false},         {"02-29-2024 ", "none", false},
      {"0a-01-2024", "none", false},       {"", "none", false},
  };
  for (const auto& c : cases) {
    const std::optional<LocalTime> date = read_date(c.text);
    EXPECT_EQ(shown(date), c.read) << c.text;
    EXPECT_EQ(date && is_real_date(*date), c.real) << c.text;
  }
}

// The menu's new date keeps only the month to 1-12 and the day to 1-31, read as numbers.
TEST(TimeText, AProperDateEntryHasAMonthAndADayInRange) {
  for (const char* good : {"03-01-2024", "12-31-1999", "02-31-2024", "1-5-2024", "07-04-76"})
    EXPECT_TRUE(is_proper_date_entry(good)) << good;
  for (const char* bad : {"13-01-2024", "00-10-2024", "03-00-2024", "03-32-2024", "", "today", "-3-01-2024"})
    EXPECT_FALSE(is_proper_date_entry(bad)) << bad;
}

TEST(TimeText, FieldsOfATimeText) {
  EXPECT_EQ(minute_text_of("07:45:35"), "45");
  EXPECT_EQ(second_text_of("07:45:35"), "35");
  EXPECT_EQ(hour_of("24:00:00"), 0);
}
