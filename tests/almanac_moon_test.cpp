/*
 * Checks the classic moon reckoning against worked figures, exact window bounds and sweeps over
 * many dates. Some tests go from a date text through moon_for, while others fill only the
 * AlmanacFacts fields they need and call one step, such as phase_text or compute_moon_place. The
 * computing calls write their results into the struct that holds their inputs, so the date fields
 * must be set first. The last two tests take the longer way, from a ProgramState through
 * recompute_almanac or reload_from_alarm to state.facts, and one of them also runs the sky model.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "almanac/almanac.h"
#include "almanac/calendar.h"
#include "almanac/moon.h"
#include "startup/startup.h"
#include "state/program_state.h"
#include "state/tables.h"
#include "support/test_platform.h"

namespace {

// Fills the calendar fields before compute_moon, which works in place on f. The month has to be
// set before days_before_month is looked up from it: 03-01-2024 gives month 3, day 1 and 59 days
// before.
AlmanacFacts moon_for(const std::string& today, int hour) {
  AlmanacFacts f;
  const DateText date(today);
  f.month = static_cast<float>(date.month_value());
  f.day = static_cast<float>(date.day_value());
  f.year = static_cast<float>(date.year_value());
  f.days_before_month = days_before_month(f.month);
  compute_moon(f, hour);
  return f;
}

// The figures as the almanac has always printed them, four decimals.
std::string four(float x) {
  // snprintf writes at most 31 characters and the terminator, ample for a figure like -2394.5874.
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", x);
  return text;
}

// A null text or a -1 skips that check. The day count is held as text because it can be negative
// itself (-2394.5874 in 1985), so no number could mark it as absent.
struct MoonCase {
  const char* today;
  int hour;
  const char* moon_day_count;  // nullptr where the example gives none
  const char* moon_age;
  const char* display_age;
  int phase_index;
  const char* phase;
  int lit_percent;
  int sidereal_day;  // -1 where the example gives none
  const char* sign;
  const char* event;
};

// The first row shows how the figures hang together: display age is moon age less half a day,
// 25.3626 - 0.5 = 24.8626, while the percentage comes from the moon age itself, (30 - 25.3626) /
// 15 = 30.9 percent, cut to 30.
TEST(MoonTest, KnownDates) {
  const MoonCase cases[] = {
      {"01-01-2000", 0, "2918.4126", "25.3626", "24.8626", 3, "Waning Crescent", 30, 3, "SCORPIO", "Moon Runs Low"},
      // The age passes 29.5 + 0.5, so the display age drops to 0; 30 - age is negative, the percentage 0.
      {"02-08-2024", 12, nullptr, "30.2173", "0.0000", 4, "New", 0, 17, "TAURUS", "Moon Rides High"},
      {"09-15-1997", 20, nullptr, "14.3025", "13.8025", 6, "Full Harvest", 95, -1, "PISCES", ""},
      {"06-15-1985", 0, "-2394.5874", "26.8626", "26.3626", 3, "Waning Crescent", 20, -1, "PISCES", ""},
      {"01-01-1992", 0, "-3.1875", nullptr, nullptr, -1, nullptr, -1, -1, nullptr, nullptr},
  };
  for (const MoonCase& c : cases) {
    SCOPED_TRACE(std::string(c.today) + " hour " + std::to_string(c.hour));
    const AlmanacFacts f = moon_for(c.today, c.hour);
    if (c.moon_day_count) {
      EXPECT_EQ(four(f.moon_day_count), c.moon_day_count);
    }
    if (c.moon_age) {
      EXPECT_EQ(four(f.moon_age), c.moon_age);
    }
    if (c.display_age) {
      EXPECT_EQ(four(f.display_age), c.display_age);
    }
    if (c.phase_index >= 0) {
      EXPECT_EQ(f.phase_index, c.phase_index);
    }
    if (c.phase) {
      EXPECT_EQ(phase_text(f), c.phase);
    }
    if (c.lit_percent >= 0) {
      EXPECT_EQ(f.lit_percent, c.lit_percent);
    }
    if (c.sidereal_day >= 0) {
      EXPECT_EQ(f.sidereal_day, c.sidereal_day);
    }
    if (c.sign) {
      EXPECT_EQ(zodiac_names[f.moon_sign], c.sign);
    }
    if (c.event) {
      EXPECT_EQ(f.moon_event, c.event);
    }
  }
}

// The percentage rises in a straight line to 100 at age 15 and falls back to 0 at 30, with the
// fraction dropped: 0.4 / 15 is 2.67 percent, giving 2, and (30 - 16) / 15 is 93.3, giving 93.
// Past 30 the result is held at 0 instead of going negative.
TEST(MoonTest, IlluminatedPercentPeaksAtAgeFifteen) {
  const struct {
    float age;
    int percent;
  } cases[] = {{0.4f, 2}, {7.5f, 50}, {15, 100}, {16, 93}, {30, 0}, {30.9f, 0}};
  for (const auto& c : cases) EXPECT_EQ(illuminated_percent(c.age), c.percent) << c.age;
}

// Phases 4 to 7 replace the estimate only strictly inside their windows: below 2 or above 29 gives
// 4, 6.5 to 8.5 gives 5, 13.7 to 15.7 gives 6 and 21.5 to 23.5 gives 7. Changing a < to <= would
// turn the row for 6.5 from 0 into 5.
TEST(MoonTest, QuarterWindowsAreStrict) {
  const struct {
    float display_age;
    int estimate;
    int phase;
  } cases[] = {
      // Exactly on a bound: outside every window, the estimate stands.
      {2.0f, 0, 0},
      {6.5f, 0, 0},
      {8.5f, 1, 1},
      {13.7f, 1, 1},
      {15.7f, 2, 2},
      {21.5f, 2, 2},
      {23.5f, 3, 3},
      {29.0f, 3, 3},
      // Just inside.
      {1.99f, 0, 4},
      {0.0f, 0, 4},
      {29.01f, 3, 4},
      {6.51f, 0, 5},
      {8.49f, 1, 5},
      {13.71f, 1, 6},
      {15.69f, 2, 6},
      {21.51f, 2, 7},
      {23.49f, 3, 7},
  };
  for (const auto& c : cases) EXPECT_EQ(quarter_window_phase(c.display_age, c.estimate), c.phase) << c.display_age;
}

// The harvest name needs both phase 6 and a date in the range, bounds included. No moon is
// computed, so a row may pair a date with a phase it never had.
TEST(MoonTest, FullHarvestFromSeptemberTenthToOctoberSeventh) {
  const struct {
    float month, day;
    int phase_index;
    const char* text;
  } cases[] = {
      {9, 9, 6, "Full"},  {9, 10, 6, "Full Harvest"}, {9, 30, 6, "Full Harvest"},  {10, 7, 6, "Full Harvest"},
      {10, 8, 6, "Full"}, {8, 20, 6, "Full"},         {9, 20, 5, "First Quarter"}, {10, 1, 0, "Waxing Crescent"},
  };
  for (const auto& c : cases) {
    AlmanacFacts f;
    f.month = c.month;
    f.day = c.day;
    f.phase_index = c.phase_index;
    EXPECT_EQ(phase_text(f), c.text) << c.month << "/" << c.day;
  }
}

// The month table counts February as 28 days, so the leap day and March 1 share the moon.
TEST(MoonTest, LeapDayAndMarchFirstShareTheMoon) {
  // Both dates come to day 60 of the year, 31 + 29 and 59 + 1, so even the floats must match
  // exactly. The second hour shows that the hour does not part them.
  for (int hour : {0, 13}) {
    const AlmanacFacts leap = moon_for("02-29-2024", hour);
    const AlmanacFacts march = moon_for("03-01-2024", hour);
    EXPECT_EQ(leap.moon_day_count, march.moon_day_count);
    EXPECT_EQ(leap.moon_age, march.moon_age);
    EXPECT_EQ(leap.phase_index, march.phase_index);
    EXPECT_EQ(leap.lit_percent, march.lit_percent);
    EXPECT_EQ(leap.sidereal_day, march.sidereal_day);
    EXPECT_EQ(leap.moon_event, march.moon_event);
  }
}

// Over a year the age moves 0.042 days an hour while the place stays with the date.
TEST(MoonTest, HourMovesTheAgeButNotThePlace) {
  for (float day_of_year = 1; day_of_year <= 365; ++day_of_year) {
    AlmanacFacts early;
    early.year = 2023;
    early.month = 1;
    early.day = day_of_year;  // days past January run on through the formulas
    // Copied before either computation, so the two differ in nothing but the hour; 23 hours at
    // 0.042 make the 0.966 expected below.
    AlmanacFacts late = early;
    compute_moon(early, 0);
    compute_moon(late, 23);
    ASSERT_NEAR(late.moon_age - early.moon_age, 0.966, 1e-4) << day_of_year;
    ASSERT_EQ(late.sidereal_day, early.sidereal_day);
    ASSERT_EQ(late.moon_sign, early.moon_sign);
    ASSERT_EQ(late.moon_event, early.moon_event);
  }
}

// Each day of the sidereal cycle has its sign, and four of them a remark.
TEST(MoonTest, SiderealDaysMapToSignsAndRemarks) {
  // The row number is the sidereal day. The two equator remarks differ only in the capital of
  // "On", so the comparison must stay case-sensitive to tell day 9 from day 24.
  const struct {
    const char* sign;
    const char* event;
  } expected[28] = {
      {"LIBRA", ""},
      {"LIBRA", ""},
      {"SCORPIO", ""},
      {"SCORPIO", "Moon Runs Low"},
      {"SAGITTARIUS", ""},
      {"SAGITTARIUS", ""},
      {"SAGITTARIUS", ""},
      {"CAPRICORN", ""},
      {"CAPRICORN", ""},
      {"AQUARIUS", "Moon On Equator"},
      {"PISCES", ""},
      {"PISCES", ""},
      {"PISCES", ""},
      {"PISCES", ""},
      {"ARIES", ""},
      {"ARIES", ""},
      {"TAURUS", ""},
      {"TAURUS", "Moon Rides High"},
      {"GEMINI", ""},
      {"GEMINI", ""},
      {"CANCER", ""},
      {"LEO", ""},
      {"LEO", ""},
      {"LEO", ""},
      {"VIRGO", "Moon on Equator"},
      {"VIRGO", ""},
      {"VIRGO", ""},
      {"LIBRA", ""},
  };
  bool seen[28] = {};
  for (float year = 1990; year <= 2030; ++year) {
    for (float day = 1; day <= 365; ++day) {
      AlmanacFacts f;
      f.year = year;
      f.month = 1;
      f.day = day;
      compute_moon_place(f);
      // These bounds must be asserted before the day is used as an index: a failure ends the test
      // here instead of reading or writing outside the 28 entries.
      ASSERT_GE(f.sidereal_day, 0);
      ASSERT_LE(f.sidereal_day, 27);
      seen[f.sidereal_day] = true;
      ASSERT_EQ(zodiac_names[f.moon_sign], expected[f.sidereal_day].sign) << f.sidereal_day;
      ASSERT_EQ(f.moon_event, expected[f.sidereal_day].event) << f.sidereal_day;
    }
  }
  // Without this a row that no date reaches would pass unchecked.
  for (int day = 0; day < 28; ++day) EXPECT_TRUE(seen[day]) << day;
}

// Whatever the date entry leaves in today, either model's figures stay inside their tables.
TEST(MoonModels, OddDatesStayInRange) {
  FakeTime utc;
  utc.utc_offset = 0;
  for (const MoonModel model : {MoonModel::classic, MoonModel::sky}) {
    for (const char* today : {"1-15-1995", "1-5-191995", "02-30-1995", "12-00-1995", "00-00-0000", "13-40-1995",
                              "01-01-9E99", "01-01--9E99", "12-31-9999", ""}) {
      for (int hour : {0, 23}) {
        SCOPED_TRACE(std::string(model == MoonModel::sky ? "sky " : "classic ") + today + " hour " +
                     std::to_string(hour));
        // A new state for each combination keeps one date's facts from hiding what the next one
        // leaves unset.
        ProgramState state;
        state.moon_model = model;
        state.today = today;
        recompute_almanac(state, hour, utc);
        const AlmanacFacts& f = state.facts;
        EXPECT_GE(f.phase_index, 0);
        EXPECT_LE(f.phase_index, 7);
        EXPECT_GE(f.lit_percent, 0);
        EXPECT_LE(f.lit_percent, 100);
        EXPECT_GE(f.sidereal_day, 0);
        EXPECT_LE(f.sidereal_day, 27);
        // Signs count from 1, unlike the phase and the sidereal day, which start at 0.
        EXPECT_GE(f.moon_sign, 1);
        EXPECT_LE(f.moon_sign, 12);
        EXPECT_GE(f.display_age, 0);
        EXPECT_LT(f.display_age, 30);
        EXPECT_FALSE(phase_text(f).empty());
      }
    }
  }
}

// The reload takes the hour from the clock; the last half second of the day rounds to 24.
TEST(MoonTest, RecomputationTakesTheHourFromTheClock) {
  // The clock is rounded to the nearest second before the hour is taken, so 9:59:59.6 counts as
  // hour 10 and 9:59:59.2 as hour 9. At 23:59:59.7 the hour wraps to 0 while the date stays
  // 01-01-2000, so the age is that of the day's start.
  const struct {
    int hour, minute, second;
    double fraction;
    int moon_hour;
  } cases[] = {{0, 0, 0, 0, 0}, {9, 59, 59, 0.2, 9}, {9, 59, 59, 0.6, 10}, {23, 59, 59, 0.2, 23}, {23, 59, 59, 0.7, 0}};
  for (const auto& c : cases) {
    TestPlatform t;
    t.time.set(2000, 1, 1, c.hour, c.minute, c.second, c.fraction);
    // The model is left at its default, so comparing with moon_for relies on that default being
    // the classic one.
    ProgramState state;
    state.today = "01-01-2000";
    reload_from_alarm(state, t.platform);
    EXPECT_EQ(state.facts.moon_age, moon_for("01-01-2000", c.moon_hour).moon_age) << t.clock.time_text();
  }
}

}  // namespace
