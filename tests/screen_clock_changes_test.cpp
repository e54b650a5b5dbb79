// The clock loop when the clock does not simply run on: daylight saving changes, a clock that jumps
// forward or back while the program runs, and a run that crosses midnight towards an alarm.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/dispatcher.h"
#include "host/time_source.h"
#include "screen/alarm.h"
#include "support/test_platform.h"
#include "support/tune_names.h"

namespace {
bool is(const SoundEvent& e, std::string_view tune) {
  return e.kind == SoundEvent::Kind::tune && tune_name(e.tune) == tune;
}

// "hh:mm:ss" of a moment on the fake clock, rounded as the clock shows it.
std::string local_text(TestPlatform& t, double moment) {
  return time_text_of(t.time.local_time(std::floor(moment + 0.5)));
}

// Each hour tune with the local "hh:mm" it began at and the strikes that followed it.
std::vector<std::pair<std::string, int>> hours_struck(TestPlatform& t) {
  std::vector<std::pair<std::string, int>> hours;
  for (const SoundEvent& e : t.sound_output.events) {
    if (is(e, "hour")) hours.emplace_back(local_text(t, e.at).substr(0, 5), 0);
    if (is(e, "strike") && !hours.empty()) ++hours.back().second;
  }
  return hours;
}

// The local "hh:mm:ss" at which each alarm tune began.
std::vector<std::string> alarm_rings(TestPlatform& t) {
  std::vector<std::string> rings;
  for (const SoundEvent& e : t.sound_output.events)
    if (is(e, "alarm")) rings.push_back(local_text(t, e.at));
  return rings;
}

ProgramState clock_state(bool chimes_off = false) {
  ProgramState state;
  state.today = "03-01-2024";
  state.chimes_off = chimes_off;
  state.tick_off = true;
  return state;
}

void write_alarm(const TestPlatform& t, std::string_view date, std::string_view time) {
  t.dir.write("alrm.dat", std::string(date) + "\r\nE" + std::string(time) + "Wake up\r\n");
}

// Runs the loop from its reload for `seconds` of the fake clock, with the time lines it showed.
std::vector<std::string> run_loop(TestPlatform& t, ProgramState& state, double seconds) {
  std::vector<std::string> shown;
  t.keys.stop_after(seconds);
  run_until_script_ends(Stage::reload_from_alarm, state, t, [&](Stage ran) {
    if (ran != Stage::clock_cycle && ran != Stage::minute_path) return;
    // A second drawn again by the cycle that follows a redraw within it is shown once.
    if (shown.empty() || shown.back() != t.row(3, 5, 15)) shown.push_back(t.row(3, 5, 15));
  });
  return shown;
}

int count(const std::vector<std::string>& lines, const std::string& line) {
  int n = 0;
  for (const std::string& l : lines) n += l == line;
  return n;
}
}  // namespace

// The moment is rounded before it is read in the zone: the last half second before a change shows the
// zone's next second, never an hour that does not exist or one an hour early.
TEST(DaylightSaving, TheShownSecondIsTheZonesNext) {
  const struct {
    const char* zone;
    int year, month, day, hour;  // an unambiguous local hour before the change
    double seconds_on;           // to the half second before the change
    const char* before;
    const char* shown;
  } cases[] = {
      {"Europe/Berlin", 2024, 3, 31, 1, 3599.5, "01:59:59", "03:00:00"},
      {"Europe/Berlin", 2024, 10, 27, 1, 3600 + 3599.5, "02:59:59", "02:00:00"},
      {"America/New_York", 2024, 3, 10, 1, 3599.5, "01:59:59", "03:00:00"},
      {"America/New_York", 2024, 11, 3, 0, 3600 + 3599.5, "01:59:59", "01:00:00"},
      {"Europe/Berlin", 2024, 3, 30, 23, 3599.5, "23:59:59", "24:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.shown);
    ScopedTimeZone zone(c.zone);
    TestPlatform t;
    t.time.zoned = true;
    t.time.set(c.year, c.month, c.day, c.hour, 0, 0);
    t.time.advance(c.seconds_on - 0.01);
    EXPECT_EQ(t.clock.time_text(), c.before);
    t.time.advance(0.01);
    EXPECT_EQ(t.clock.time_text(), c.shown);
  }
}

TEST(DaylightSaving, TheHostReadsAMomentInItsZone) {
  const struct {
    const char* zone;
    double moment;
    const char* local;
  } cases[] = {
      {"Europe/Berlin", 1711846799, "01:59:59"},  // 2024-03-31 00:59:59 UTC
      {"Europe/Berlin", 1711846800, "03:00:00"},
      {"America/New_York", 1730613600, "01:00:00"},  // 2024-11-03 06:00:00 UTC, EST again
      {"UTC", 1730613600, "06:00:00"},
  };
  for (const auto& c : cases) {
    ScopedTimeZone zone(c.zone);
    HostTimeSource host;
    EXPECT_EQ(time_text_of(host.local_time(c.moment)), c.local) << c.zone;
  }
}

// The hour struck is the hour the zone's clock begins: spring skips one, autumn strikes one twice.
TEST(DaylightSaving, TheStrikesFollowTheZone) {
  const struct {
    const char* zone;
    int year, month, day;
    double hours;  // run from 00:59:00 local
    std::vector<std::pair<std::string, int>> struck;
    const char* shown_twice;  // a time line the repeated hour shows twice; "" for none
    const char* never_shown;  // a time line of the skipped hour; "" for none
    const char* shown_once;   // the turn to the hour after the change
  } cases[] = {
      {"Europe/Berlin", 2024, 3, 31, 2.1, {{"01:00", 1}, {"03:00", 3}, {"04:00", 4}}, "", "2:30:00 am ", "3:00:00 am "},
      {"Europe/Berlin",
       2024,
       10,
       27,
       3.1,
       {{"01:00", 1}, {"02:00", 2}, {"02:00", 2}, {"03:00", 3}},
       "2:30:00 am ",
       "",
       "3:00:00 am "},
      {"America/New_York",
       2024,
       3,
       10,
       2.1,
       {{"01:00", 1}, {"03:00", 3}, {"04:00", 4}},
       "",
       "2:30:00 am ",
       "3:00:00 am "},
      {"America/New_York",
       2024,
       11,
       3,
       2.1,
       {{"01:00", 1}, {"01:00", 1}, {"02:00", 2}},
       "1:30:00 am ",
       "",
       "2:00:00 am "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.month));
    ScopedTimeZone zone(c.zone);
    TestPlatform t;
    t.time.zoned = true;
    t.time.set(c.year, c.month, c.day, 0, 59, 0, 0.3);
    ProgramState state = clock_state();
    const std::vector<std::string> shown = run_loop(t, state, c.hours * 3600);
    EXPECT_EQ(hours_struck(t), c.struck);
    if (*c.shown_twice) {
      EXPECT_EQ(count(shown, c.shown_twice), 2);
    }
    if (*c.never_shown) {
      EXPECT_EQ(count(shown, c.never_shown), 0);
    }
    EXPECT_EQ(count(shown, c.shown_once), 1);
  }
}

// A clock that jumps while the loop runs: the fake clock is moved once the program reads `at`.
TEST(ClockJump, WhatFellDueComesOnceAndNothingTwice) {
  const struct {
    const char* what;
    int start_hour, start_minute;  // on 03-01-2024, at second 10
    const char* alarm_date;
    double at, to;  // seconds after the start: when the clock is moved, and where it is moved to
    double run;     // seconds after the start on the fake clock's line, jumps left out
    bool chimes_off;
    std::vector<std::string> rings;
    std::string message;  // the screen message at the end
  } cases[] = {
      {"forward over the alarm", 6, 50, "03-01-2024", 30, 20 * 60, 60, false, {"07:10:11"}, "Wake up"},
      {"forward to before the alarm", 6, 50, "03-01-2024", 30, 9 * 60, 150, false, {"07:00:35"}, "Wake up"},
      {"two seconds skipped over the alarm", 7, 0, "03-01-2024", 24, 26, 60, false, {}, ""},
      {"back after the alarm rang", 7, 0, "03-01-2024", 40, -60, 200, false, {"07:00:35"}, "Wake up"},
      {"forward over an alarm of another day", 6, 50, "03-02-2024", 30, 20 * 60, 60, false, {}, ""},
      {"forward over midnight", 23, 50, "", 30, 40 * 60, 120, false, {}, "-New Date; re-boot-"},
      {"forward over midnight, silent", 23, 50, "", 30, 40 * 60, 120, true, {}, ""},
      {"forward over midnight and the next day's alarm",
       23,
       50,
       "03-02-2024",
       30,
       8 * 3600,
       60,
       false,
       {"07:50:11"},
       "Wake up"},
      {"forward over days", 23, 50, "03-01-2024", 30, 3 * 86400, 60, false, {"23:50:11"}, "Wake up"},
      {"back over midnight after it was told", 23, 59, "", 120, -120, 420, false, {}, "-New Date; re-boot-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestPlatform t;
    t.time.set(2024, 3, 1, c.start_hour, c.start_minute, 10, 0.3);
    const double start = t.time.serial();
    if (*c.alarm_date) write_alarm(t, c.alarm_date, "07:00:35");
    bool moved = false;
    t.time.work = [&] {
      if (!moved && t.time.serial() >= start + c.at) {
        moved = true;
        t.time.jump_to(t.time.serial() - c.at + c.to);
      }
      return 0.0;
    };
    ProgramState state = clock_state(c.chimes_off);
    t.keys.stop_after(c.run + c.to - c.at);
    run_until_script_ends(Stage::reload_from_alarm, state, t, [](Stage) {});
    EXPECT_TRUE(moved);
    EXPECT_EQ(alarm_rings(t), c.rings);
    EXPECT_EQ(state.screen_message, c.message);
    if (!c.rings.empty()) {
      EXPECT_EQ(state.alarm.alarm_state, AlarmState::disabled);
    }
  }
}

// A loop held by the menu across midnight tells the new date once it runs again.
TEST(ClockJump, AMidnightPassedInTheMenuIsToldOnce) {
  TestPlatform t;
  t.time.set(2024, 3, 1, 23, 59, 40, 0.3);
  t.keys.press_after(5, "m");
  t.keys.press_after(90, "1");
  ProgramState state = clock_state();
  run_loop(t, state, 150);
  EXPECT_EQ(state.screen_message, "-New Date; re-boot-");
  EXPECT_TRUE(hours_struck(t).empty()) << "the hour passed in the menu";
}

// Set tonight for tomorrow morning, the alarm rings tomorrow morning, though today stays the date it was.
TEST(NextMorningAlarm, RingsOnceWhenTheClockReachesItsDate) {
  const struct {
    const char* alarm_date;
    std::vector<std::string> rings;
  } cases[] = {
      {"03-02-2024", {"07:00:35"}},
      {"03-03-2024", {}},
      {"02-29-2024", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alarm_date);
    TestPlatform t;
    t.time.set(2024, 3, 1, 23, 59, 0, 0.3);
    write_alarm(t, c.alarm_date, "07:00:35");
    ProgramState state = clock_state();
    run_loop(t, state, 7 * 3600 + 2 * 60);
    EXPECT_EQ(t.clock.date_text(), "03-02-2024");
    EXPECT_EQ(alarm_rings(t), c.rings);
    EXPECT_EQ(state.today.text(), "03-01-2024") << "today does not follow the clock";
    if (c.rings.empty()) continue;
    EXPECT_EQ(t.dir.read("alrm.dat"), "03-01-2024\r\nDDisabled 07:00Wake up\r\n");
    EXPECT_EQ(state.screen_message, "Wake up");
  }
}

// What the alarm dialogue asks before it takes a new alarm: today is 03-01-2024, and the program's
// clock has run on to the morning of 03-02-2024.
TEST(NextMorningAlarm, ADateCanRingWhenTheClockOrTodayCanReachIt) {
  const struct {
    const char* date;
    const char* time;
    bool can_ring;
  } cases[] = {
      {"03-02-2024", "09:00:35", true},  {"03-02-2024", "07:00:35", false}, {"03-01-2024", "09:00:35", true},
      {"03-01-2024", "07:00:35", false}, {"03-03-2024", "07:00:35", true},  {"12-31-2024", "00:00:35", true},
      {"02-29-2024", "09:00:35", false}, {"12-31-2023", "09:00:35", false}, {"3-3-2024", "09:00:35", false},
      {"03-02-2024", "24:00:35", false}, {"03-02-2024", "9:00:35", false},
  };
  TestPlatform t;
  t.time.set(2024, 3, 2, 8, 0, 0);
  ProgramState state = clock_state();
  for (const auto& c : cases)
    EXPECT_EQ(alarm_can_ring(state, t.clock, c.date, c.time), c.can_ring) << c.date << " " << c.time;
  state.today = "03-10-2024";
  EXPECT_TRUE(alarm_can_ring(state, t.clock, "03-05-2024", "07:00:35")) << "after the clock's date, before today";
  EXPECT_FALSE(alarm_can_ring(state, t.clock, "03-01-2024", "09:00:35")) << "before both";
}
