#include <gtest/gtest.h>

#include "platform/date_text.h"

// Every way a date can be held, from empty to longer than a date, as the clock gives it and as the date
// entry lets it through: each field comes from its fixed place, whatever stands there, and the year is
// the last four characters for the almanac, the calendar heading and the date line alike.
TEST(DateText, FieldsComeFromFixedPlacesWhateverStandsThere) {
  const struct {
    const char *text, *month, *day, *month_and_day, *year;
    double month_value, day_value, year_value;
  } cases[] = {
      {"12-24-1993", "12", "24", "12-24", "1993", 12, 24, 1993},
      {"02-29-2024", "02", "29", "02-29", "2024", 2, 29, 2024},
      {"1-15-1995", "1-", "5-", "1-15-", "1995", 1, 5, 1995},
      {"1-5-191995", "1-", "-1", "1-5-1", "1995", 1, -1, 1995},
      {"03-01-24", "03", "01", "03-01", "1-24", 3, 1, 1},
      {"01-01-&HFF", "01", "01", "01-01", "&HFF", 1, 1, 255},
      {"51995", "51", "95", "51995", "1995", 51, 95, 1995},
      {"995", "99", "", "995", "995", 99, 0, 995},
      {"", "", "", "", "", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const DateText date(c.text);
    EXPECT_EQ(date.text(), c.text);
    EXPECT_EQ(date.month_field(), c.month);
    EXPECT_EQ(date.day_field(), c.day);
    EXPECT_EQ(date.month_and_day(), c.month_and_day);
    EXPECT_EQ(date.year_field(), c.year);
    EXPECT_EQ(date.month_value(), c.month_value);
    EXPECT_EQ(date.day_value(), c.day_value);
    EXPECT_EQ(date.year_value(), c.year_value);
  }
}

// Dates compare as whole texts: the notepad, the alarm and the events find a date only as it was written.
TEST(DateText, DatesAreEqualOnlyAsTheSameText) {
  EXPECT_EQ(DateText("01-05-1994"), DateText(std::string("01-05-1994")));
  EXPECT_NE(DateText("1-5-1994"), DateText("01-05-1994"));
  EXPECT_NE(DateText("01-05-1994 "), DateText("01-05-1994"));
}
