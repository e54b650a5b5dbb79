// Thirty days of the clock loop on the fake clock, as a desk clock runs for months: every chime,
// strike and hourly reload, an alarm every day, and neither the stack nor the heap growing.
#include <malloc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/dispatcher.h"
#include "screen/tunes.h"
#include "support/test_platform.h"
#include "support/tune_names.h"

#if defined(__SANITIZE_ADDRESS__)
// From the address sanitizer's runtime, whose allocator malloc's own statistics do not see.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr int days = 30;
constexpr double day_seconds = 86400;

// Bytes the program holds on the heap now.
std::size_t heap_in_use() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// The alarm of day d (from 0): its hour and minute move through the day and meet minute 59. The
// test arms it just after midnight, so it is set from 6 am on: the hourly reloads have read it.
int alarm_hour(int d) { return 6 + (5 * d) % 18; }
int alarm_minute(int d) { return (17 * d + 3) % 60; }

std::string alarm_file(int d) {
  char line[32];
  std::snprintf(line, sizeof line, "E%02d:%02d:35Day %d", alarm_hour(d), alarm_minute(d), d + 1);
  return "03-01-2024\r\n" + std::string(line) + "\r\n";
}

// What the recording sound output heard, by the tune or tone it was.
struct Heard {
  std::map<std::string, int> tunes;
  std::map<double, int> tones;
  int strikes = 0;
  std::vector<double> alarms_at;  // fake-clock serials
};

// Takes in what was recorded so far and empties the record, which would otherwise hold every tick
// of the month.
void take_heard(RecordingSound& sound, Heard& heard) {
  for (const SoundEvent& e : sound.events) {
    if (e.kind == SoundEvent::Kind::tone) {
      ++heard.tones[e.frequency_hz];
      continue;
    }
    if (e.kind != SoundEvent::Kind::tune) continue;
    const std::string name = tune_name(e.tune);
    ++heard.tunes[name];
    if (name == "alarm") heard.alarms_at.push_back(e.at);
  }
  sound.events.clear();
}

TEST(Soak, ThirtyDaysOfTheClockLoop) {
  TestPlatform t;
  t.time.set(2024, 3, 1, 5, 0, 0, 0.3);
  const double midnight = t.time.serial() - 5 * 3600 - 0.3;
  t.dir.write("notepad.dat", "03-01-2024\r\nWater the plants\r\nCall Ann\r\n*\r\n");
  t.dir.write("almanac.dat", "LDesk clock\r\nPORT=COM1:\r\n03-01(Spring meeting)\r\n");
  t.dir.write("Mar.dat", "E03011815 A bridge opened\r\nB03011910 A painter born\r\nE0301    CFeast day\r\n");
  t.dir.write("alrm.dat", alarm_file(0));
  for (int i = 0; i < 1000; ++i) t.random.values.push_back((i % 181) / 181.0);

  ProgramState state;
  state.today = "03-01-2024";
  ASSERT_EQ(run_stages(Stage::reload_all, state, t.platform, Stage::choose_quotation), Stage::redraw_clock_screen);
  ASSERT_EQ(state.alarm.alarm_state, AlarmState::enabled);

  Heard heard;
  int armed = 1;  // alarm files written
  // Stack: the deepest frame seen while the program reads the clock, on the first day and after.
  std::uintptr_t deepest_first_day = UINTPTR_MAX, deepest_later = UINTPTR_MAX;
  std::size_t heap_after_first_day = 0, heap_peak_later = 0;
  double next_hour = t.time.serial() + 3600;
  long readings = 0;

  t.time.work = [&]() -> double {
    ++readings;
    const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    const bool warm_up = t.time.serial() < midnight + 2 * day_seconds;
    std::uintptr_t& deepest = warm_up ? deepest_first_day : deepest_later;
    deepest = std::min(deepest, frame);
    if (t.time.serial() >= next_hour) {
      next_hour += 3600;
      take_heard(t.sound_output, heard);
      t.keys.wait_lengths.clear();
      if (warm_up) heap_after_first_day = heap_in_use();
      else heap_peak_later = std::max(heap_peak_later, heap_in_use());
      // Yesterday's alarm has rung and was stored disabled: arm today's, for an hourly reload to read.
      const int day = static_cast<int>((t.time.serial() - midnight) / day_seconds);
      if (day == armed && armed < days && state.alarm.alarm_state == AlarmState::disabled)
        t.dir.write("alrm.dat", alarm_file(armed++));
    }
    return 0.001;  // the work between two readings of the clock
  };
  t.keys.stop_after(days * day_seconds);
  const Stage last = run_until_script_ends(Stage::redraw_clock_screen, state, t);
  t.time.work = nullptr;
  take_heard(t.sound_output, heard);

  EXPECT_NE(last, Stage::exit);
  EXPECT_GT(readings, 30L * 86400);

  // Every hour of the month: its tune, strikes and reload; every quarter its chime.
  const int hours = days * 24;
  EXPECT_EQ(heard.tunes["hour"], hours);
  EXPECT_EQ(heard.tunes["strike"], days * 2 * (12 * 13 / 2));
  EXPECT_EQ(heard.tunes["quarter past"], hours);
  EXPECT_EQ(heard.tunes["half past"], hours);
  EXPECT_EQ(heard.tunes["quarter to"], hours);
  EXPECT_EQ(heard.tunes["?"], 0);
  EXPECT_EQ(heard.tones[minute_beep.hz], days * 24 * 56);  // where no chime sounds
  // Hourly reloads, the reload after each alarm and the reload within a minute of each alrm.dat written
  // here, as another program would, each chose a quotation.
  EXPECT_EQ(1000 - static_cast<int>(t.random.values.size()), 1 + hours + days + (armed - 1));

  // No alarm missed, none rung twice, each at second 35 of its minute.
  ASSERT_EQ(heard.alarms_at.size(), static_cast<std::size_t>(days));
  for (int d = 0; d < days; ++d) {
    const double due = midnight + d * day_seconds + alarm_hour(d) * 3600 + alarm_minute(d) * 60 + 35;
    EXPECT_NEAR(heard.alarms_at[d], due, 1.0) << "day " << d + 1;
  }
  EXPECT_EQ(armed, days);

  // The dispatcher returns every stage: no path of the later days runs deeper than the first day's.
  ASSERT_NE(deepest_first_day, UINTPTR_MAX);
  ASSERT_NE(deepest_later, UINTPTR_MAX);
  EXPECT_GE(deepest_later + 256, deepest_first_day);
  // Memory: what the program holds after four weeks is what it held after the first day.
  ASSERT_GT(heap_after_first_day, 0u);
  EXPECT_LT(heap_peak_later, heap_after_first_day + (1u << 20));
}

}  // namespace
