/*
 * Checks the date arithmetic behind the almanac: a date string becomes month, day, year, day of
 * the year and a running day number, whose remainder by 7 gives the weekday. Some tests run a
 * whole date through facts_for, others call the calendar functions directly. Two leap-year rules
 * are in play: the length of the year counts each fourth year as a leap year, while the day number
 * follows the Gregorian calendar.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

#include "almanac/almanac.h"
#include "almanac/calendar.h"
#include "state/program_state.h"
#include "state/tables.h"
#include "support/test_platform.h"

namespace {

// The calendar facts as a start-up computes them: recomputation, then the leap-day correction.
AlmanacFacts facts_for(const std::string& today) {
  ProgramState state;
  state.today = today;
  recompute_almanac(state, 0, FakeTime());
  // Must run exactly once after the recomputation, which counts February as 28 days: 03-01-2024
  // comes out as 59 + 1 = 60 and becomes 61 here. A second call would add another day.
  apply_leap_day_correction(state.facts);
  return state.facts;
}

// The names start at Saturday, so index 0 belongs to a day number divisible by 7: 730485 is 7 *
// 104355, while 727563 leaves 4, a Wednesday.
std::string weekday_of(const AlmanacFacts& f) { return std::string(weekday_names[weekday_index(f.day_number)]); }

struct CalendarCase {
  const char* today;
  float day_number;  // 0 where the example gives none
  const char* weekday;
  float day_of_year;  // 0 where the example gives none
  float days_in_year;
  float days_to_go;  // -1 where the example gives none
};

TEST(CalendarTest, KnownDates) {
  const CalendarCase cases[] = {
      {"01-01-2000", 730485, "Saturday", 1, 366, 365},
      {"01-01-1992", 727563, "Wednesday", 1, 366, 365},
      {"12-31-2023", 0, "Sunday", 365, 365, 0},
      {"02-29-2024", 0, "Thursday", 60, 366, 306},
      {"03-01-2024", 0, "Friday", 61, 366, 305},
      {"01-01-2024", 0, "Monday", 1, 366, 365},
      // Divisible-by-4 years for the length of the year, the Gregorian calendar for the weekday.
      {"03-01-2100", 0, "Monday", 61, 366, 305},
      {"02-28-2100", 0, "Sunday", 59, 366, 307},
      {"03-01-1900", 0, "Thursday", 61, 366, 305},
      {"03-01-2000", 0, "Wednesday", 61, 366, 305},
      {"03-01-2023", 0, "Wednesday", 60, 365, 305},
  };
  for (const CalendarCase& c : cases) {
    SCOPED_TRACE(c.today);
    const AlmanacFacts f = facts_for(c.today);
    if (c.day_number != 0) {
      EXPECT_EQ(f.day_number, c.day_number);
    }
    EXPECT_EQ(weekday_of(f), c.weekday);
    EXPECT_EQ(f.day_of_year, c.day_of_year);
    EXPECT_EQ(f.days_in_year, c.days_in_year);
    EXPECT_EQ(f.days_in_year - f.day_of_year, c.days_to_go);
  }
}

TEST(CalendarTest, TakesTheDateFromTodayAndCountsTheMonthsBefore) {
  const AlmanacFacts f = facts_for("11-28-2024");
  EXPECT_EQ(f.month, 11);
  EXPECT_EQ(f.day, 28);
  EXPECT_EQ(f.year, 2024);
  EXPECT_EQ(days_before_month(1), 0);
  EXPECT_EQ(days_before_month(3), 59);
  EXPECT_EQ(days_before_month(12), 334);
}

// What the date entry lets through runs through the formulas as it comes.
TEST(CalendarTest, DatesAsTypedWithoutLeadingZeros) {
  // The parts are cut by position, not at the hyphens: characters 4 and 5 are "5-", read as 5, and
  // the year is the last four characters.
  const AlmanacFacts one_digit_month = facts_for("1-15-1995");
  EXPECT_EQ(one_digit_month.month, 1);
  EXPECT_EQ(one_digit_month.day, 5);
  EXPECT_EQ(one_digit_month.year, 1995);

  // Here characters 4 and 5 are "-1", and the negative day goes into day_of_year unclamped, as 0 +
  // -1.
  const AlmanacFacts negative_day = facts_for("1-5-191995");
  EXPECT_EQ(negative_day.day, -1);
  EXPECT_EQ(negative_day.year, 1995);
  EXPECT_EQ(negative_day.day_of_year, -1);
  // Day -1 of January is December 30 of the year before, a Friday.
  EXPECT_EQ(weekday_of(negative_day), "Friday");

  // February 30 counts on into March: the weekday of March 2.
  const AlmanacFacts february_30 = facts_for("02-30-1995");
  EXPECT_EQ(february_30.day_of_year, 61);
  EXPECT_EQ(february_30.day_number, day_number(1995, 3, 2));

  // No particular date is expected of these. The weekday must merely stay in range, as its index
  // picks from a table of seven names.
  for (const char* odd : {"", "1", "13-01-1995", "00-10-1995", "01-01-9E99", "01-01-&HFF"}) {
    SCOPED_TRACE(odd);
    const AlmanacFacts f = facts_for(odd);
    EXPECT_GE(weekday_number(f.day_number), 1);
    EXPECT_LE(weekday_number(f.day_number), 7);
  }
  EXPECT_EQ(days_before_month(13), 365);
  EXPECT_EQ(days_before_month(-3), 0);
}

TEST(CalendarTest, LeapYearsAreEveryFourthYearWithoutCenturyException) {
  // 1900 and 2100 are leap years by this rule though not in the Gregorian calendar that day_number
  // follows, so the two rules must not be merged.
  for (float year : {1900.0f, 1992.0f, 2000.0f, 2024.0f, 2100.0f}) EXPECT_TRUE(is_leap_year(year)) << year;
  for (float year : {1899.0f, 1995.0f, 2023.0f, 2101.0f}) EXPECT_FALSE(is_leap_year(year)) << year;
  EXPECT_EQ(days_in_year(1900), 366);
  EXPECT_EQ(days_in_year(2023), 365);
}

TEST(CalendarTest, LeapDayCorrectionOnlyAfterFebruaryOfLeapYears) {
  AlmanacFacts f;
  // February 29 is already 31 + 29 = 60, so February is left alone; from March on, a leap year
  // adds one.
  const struct {
    float month, year, before, after;
  } cases[] = {{2, 2024, 60, 60}, {3, 2024, 61, 62}, {3, 2023, 60, 60}, {12, 2100, 365, 366}};
  for (const auto& c : cases) {
    f.month = c.month;
    f.year = c.year;
    f.day_of_year = c.before;
    apply_leap_day_correction(f);
    EXPECT_EQ(f.day_of_year, c.after) << c.month << "/" << c.year;
  }
}

TEST(CalendarTest, WeekdayNumberIsSevenForSaturday) {
  EXPECT_EQ(weekday_index(730485), 0);
  EXPECT_EQ(weekday_number(730485), 7);
  EXPECT_EQ(weekday_number(0), 7);
  EXPECT_EQ(weekday_number(7), 7);
  EXPECT_EQ(weekday_number(1), 1);
  // Below zero the remainder has to wrap upwards: -1 gives 6 instead of -1, which would be no
  // valid index.
  EXPECT_EQ(weekday_index(-1), 6);
  EXPECT_EQ(weekday_number(-6), 1);
}

// Every day of five centuries against the standard library's Gregorian calendar.
TEST(CalendarTest, DayNumberGivesTheGregorianWeekday) {
  using namespace std::chrono;
  const sys_days first{year{1800} / January / 1};
  const sys_days last{year{2300} / December / 31};
  float previous = 0;
  for (sys_days d = first; d <= last; d += days{1}) {
    const year_month_day ymd{d};
    const float n = day_number(static_cast<float>(static_cast<int>(ymd.year())),
                               static_cast<float>(static_cast<unsigned>(ymd.month())),
                               static_cast<float>(static_cast<unsigned>(ymd.day())));
    // weekday_index counts from Saturday, the standard library from Sunday.
    const unsigned expected = (weekday{d}.c_encoding() + 1) % 7;
    ASSERT_EQ(static_cast<unsigned>(weekday_index(n)), expected)
        << static_cast<int>(ymd.year()) << "-" << static_cast<unsigned>(ymd.month()) << "-"
        << static_cast<unsigned>(ymd.day());
    // The weekday check sees the number only modulo 7 and would pass a jump of 8; a step of
    // exactly 1 rules that out. The first day has no predecessor to compare with.
    if (d > first) {
      ASSERT_EQ(n, previous + 1);
    }
    previous = n;
  }
}

}  // namespace
