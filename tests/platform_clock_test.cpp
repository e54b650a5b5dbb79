/*
 * Runs the clock against a TestPlatform whose time, keys and permission to set the system clock
 * are scripted, so that sleeps can be measured to a microsecond. Tests act through the clock and
 * compare what it shows. The time text rounds to whole seconds; the date and the seconds since
 * midnight do not.
 */
#include <gtest/gtest.h>

#include <utility>

#include "support/test_platform.h"

TEST(Clock, TimeTextRoundsToTheNearestSecond) {
  const struct {
    int h, m, s;
    double fraction;
    const char* text;
  } cases[] = {
      {10, 0, 0, 0.0, "10:00:00"},   {10, 0, 0, 0.49, "10:00:00"},  {10, 0, 0, 0.5, "10:00:01"},
      {10, 59, 59, 0.7, "11:00:00"}, {23, 59, 59, 0.5, "24:00:00"}, {0, 0, 0, 0.0, "00:00:00"},
  };
  for (const auto& c : cases) {
    TestPlatform t;
    t.time.set(2024, 3, 1, c.h, c.m, c.s, c.fraction);
    EXPECT_EQ(t.clock.time_text(), c.text);
    EXPECT_EQ(t.clock.date_text(), "03-01-2024") << "the date never rounds";
  }
}

TEST(Clock, SecondsSinceMidnight) {
  TestPlatform t;
  t.time.set(1993, 12, 5, 1, 2, 3, 0.25);
  EXPECT_DOUBLE_EQ(t.clock.seconds_since_midnight(), 3723.25);
  EXPECT_EQ(t.clock.date_text(), "12-05-1993");
}

// The clock loop and the almanac's reload both take the hour this way; 24:00:00 is the day's last half second.
TEST(Clock, HourOfATimeText) {
  const std::pair<const char*, int> cases[] = {
      {"00:00:00", 0}, {"09:59:59", 9}, {"12:00:00", 12}, {"23:59:59", 23}, {"24:00:00", 0}};
  for (const auto& [text, hour] : cases) EXPECT_EQ(hour_of(text), hour) << text;
  TestPlatform t;
  t.time.set(1993, 12, 5, 23, 59, 59, 0.6);
  EXPECT_EQ(t.clock.time_text(), "24:00:00");
  EXPECT_EQ(hour_of(t.clock.time_text()), 0);
}

TEST(Clock, SetTimeFormsAndRefusals) {
  // One to three fields parted by colons or points pass, and blanks around them are ignored.
  // Midnight is 0, so a refusal has to be -1.
  for (const char* good : {"7", "07:30", "7:30:15", "23.59.59", "0", " 12:00 "})
    EXPECT_GE(read_time_of_day(good), 0) << good;
  for (const char* bad : {"25:00", "12:60", "12:00:60", "", "  ", "7:", "ab", "1:2:3:4", "123", "12-30", "-1"})
    EXPECT_EQ(read_time_of_day(bad), -1) << bad;
  EXPECT_EQ(read_time_of_day("7:30:15"), 7 * 3600 + 30 * 60 + 15);
  EXPECT_EQ(read_time_of_day("23.59"), 23 * 3600 + 59 * 60);
}

TEST(Clock, SettingTheTimeShiftsTheProgramClockOnly) {
  TestPlatform t;
  // From 23:00 to 01:00 the date stays 03-01-2024: the new time is taken within the same day, not
  // as two hours on.
  t.time.set(2024, 3, 1, 23, 0, 0);
  EXPECT_EQ(t.clock.set_time("01:00"), SetTimeOutcome::program_clock_set);
  EXPECT_EQ(t.clock.time_text(), "01:00:00");
  EXPECT_EQ(t.clock.date_text(), "03-01-2024");
  EXPECT_EQ(t.time.system_sets, 0);
  // The setting is a shift, not a frozen time: 90 seconds later the clock shows 01:01:30, and the
  // refused 25:00 leaves that shift alone.
  t.time.advance(90);
  EXPECT_EQ(t.clock.time_text(), "01:01:30");
  EXPECT_EQ(t.clock.set_time("25:00"), SetTimeOutcome::refused);
  EXPECT_EQ(t.clock.time_text(), "01:01:30");
}

TEST(Clock, SystemClockWhenAskedAndAllowed) {
  TestPlatform t;
  Clock system_clock(t.time, t.console, true);
  EXPECT_EQ(system_clock.set_time("08:15"), SetTimeOutcome::program_clock_set) << "not permitted: own clock";
  EXPECT_EQ(system_clock.time_text(), "08:15:00");
  t.time.allow_system_set = true;
  // The system clock now holds the time itself, so the shift left by 08:15 must go; kept, it would
  // be added to 09:00:05.
  EXPECT_EQ(system_clock.set_time("09:00:05"), SetTimeOutcome::system_clock_set);
  EXPECT_EQ(t.time.system_sets, 1);
  EXPECT_EQ(system_clock.time_text(), "09:00:05");
}

TEST(Clock, SleepOrKeyEndsAtAKeyAndLeavesIt) {
  TestPlatform t;
  t.keys.press_after(0.3, "x");
  const double before = t.time.serial();
  t.clock.sleep_or_key(1);
  EXPECT_NEAR(t.time.serial() - before, 0.3, 1e-6);
  // Taking the key matters: left waiting, it would end the next sleep at once instead of at 0.3 +
  // 1 = 1.3.
  EXPECT_EQ(t.console.poll_key(), "x");
  t.clock.sleep_or_key(1);
  EXPECT_NEAR(t.time.serial() - before, 1.3, 1e-6);
  EXPECT_EQ(t.console.poll_key(), "");
}
