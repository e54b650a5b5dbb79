/*
 * Runs the countdown timer on simulated time and checks the values it shows, its pace, its ticks
 * and the closing tune. TimerRig gives the timer a console that draws to CountLog, which keeps the
 * count line each time the screen is presented outside line entry. That list is compared whole
 * with values_shown(), so a skipped or repeated second fails. Ticks and tunes are read back from
 * the recorded sound events, along with the time at which they happened.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/test_platform.h"
#include "support/tune_names.h"
#include "utilities/countdown_timer.h"

namespace {
// Keeps the count line (columns 36-43 of row 10) as it stood at every wait outside line entry,
// so that each value the timer showed for a second can be read back.
class CountLog : public Display {
 public:
  void present(const ScreenGrid& grid, int, int, bool editing) override {
    if (!editing) shown.push_back(grid.row_text(10, 36, 43));
  }
  void bell() override {}
  void suspend() override {}
  void resume() override {}
  std::vector<std::string> shown;
};

// Hours are padded with a blank, minutes and seconds with zeros: 3899 seconds give " 1:04:59".
std::string count_text(int total_seconds) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%2d:%02d:%02d", total_seconds / 3600, total_seconds / 60 % 60, total_seconds % 60);
  return buf;
}

// Every value, each for a second: the whole seconds still to go, down to 0:00:00 in the last one, which
// stands on while the tune plays.
std::vector<std::string> values_shown(int minutes) {
  std::vector<std::string> shown;
  // Starts one second below the full time, so one minute gives 60 values, from 59 down to 0.
  for (int s = minutes * 60 - 1; s >= 0; --s) shown.push_back(count_text(s));
  return shown;
}

struct TimerRig {
  TestPlatform t;
  CountLog log;
  // This console and clock stand in for those of the TestPlatform, so screen checks must go
  // through row() or console, not t.row(). Each member is built from earlier ones, so their order
  // matters.
  Console console{log, t.keys};
  Clock clock{t.time, console};
  Platform p{console, clock, t.sound, t.random, t.files, t.serial, t.shell};
  ProgramState state;

  Stage run(const std::string& answer) {
    t.keys.type(answer + "\r");
    return run_countdown_timer(state, p);
  }
  std::string row(int r, int first = 1, int last = screen_columns) const {
    return console.grid().row_text(r, first, last);
  }
};
}  // namespace

TEST(CountdownTimer, CountsDownEveryMinuteAndSecondThenPlaysTheTune) {
  // The last case goes past the limit: 500 minutes are cut to 120, so the count starts at 1:59:59.
  const struct {
    const char* answer;
    int minutes;
    const char* first;
  } cases[] = {
      {"1", 1, " 0:00:59"},
      {"60", 60, " 0:59:59"},
      {"61", 61, " 1:00:59"},
      {"500", 120, " 1:59:59"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    TimerRig f;
    const double start = f.t.time.serial();
    ASSERT_EQ(f.run(c.answer), Stage::redraw_clock_screen);
    ASSERT_FALSE(f.log.shown.empty());
    EXPECT_EQ(f.log.shown.front(), c.first);
    EXPECT_EQ(f.log.shown, values_shown(c.minutes));
    EXPECT_EQ(f.t.keys.waits, c.minutes * 60);
    EXPECT_EQ(f.t.keys.wait_lengths, std::vector<double>(c.minutes * 60, 1.0));
    EXPECT_EQ(f.t.sound_output.events.back().at - start, c.minutes * 60) << "the tune at the count's end";
    EXPECT_EQ(f.row(10, 36, 43), " 0:00:00");
    // One tick a second, so a one-minute count has 60 of them.
    EXPECT_EQ(f.t.sound_output.tones_at(130), c.minutes * 60);
    ASSERT_EQ(f.t.sound_output.count(SoundEvent::Kind::tune), 1);
    EXPECT_EQ(f.t.sound_output.events.back().kind, SoundEvent::Kind::tune);
    EXPECT_EQ(tune_name(f.t.sound_output.events.back().tune), "alarm");
  }
}

// The count is paced by the clock's seconds, not by its waits: drawing and ticking that take their time
// (a slow terminal, a sound that holds for its length) neither slow it down nor lose a value.
TEST(CountdownTimer, ATwoHourCountEndsOnTimeWhateverEachSecondCosts) {
  const struct {
    bool tick_off;
    double cost;  // of every reading of the clock, in seconds
  } cases[] = {{false, 0}, {true, 0}, {false, 0.0067}, {true, 0.0067}, {false, 0.3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "tick off " << c.tick_off << ", cost " << c.cost);
    TimerRig f;
    f.state.tick_off = c.tick_off;
    f.t.keys.type("120\r");
    const double start = f.t.time.serial();
    // Set after the start time is read, so that reading costs nothing and the whole delay falls
    // inside the count.
    f.t.time.work = [&] { return c.cost; };
    ASSERT_EQ(run_countdown_timer(f.state, f.p), Stage::redraw_clock_screen);
    const SoundEvent& tune = f.t.sound_output.events.back();
    ASSERT_EQ(tune.kind, SoundEvent::Kind::tune);
    // Delays must not add up. Losing just 0.0067 seconds in each of 7200 seconds would end the
    // count about 48 seconds late, far outside this half second.
    EXPECT_NEAR(tune.at - start, 7200, 0.5);
    EXPECT_EQ(f.log.shown, values_shown(120));
    EXPECT_EQ(f.t.sound_output.tones_at(130), c.tick_off ? 0 : 7200);
  }
}

TEST(CountdownTimer, DrawsTheRedBoxOverItsShadowWithTheCancelHint) {
  TimerRig f;
  f.t.keys.type("2\r");
  // Stops within the first second, while the first value is still on the screen.
  f.t.keys.stop_after(0.5);
  EXPECT_THROW(run_countdown_timer(f.state, f.p), ScriptEnded);
  EXPECT_EQ(f.row(10, 36, 43), " 0:01:59");
  EXPECT_EQ(f.row(23, 26, 55), "Press any key to cancel timer.");
  // The box covers rows 9-11 and columns 35-45, and its shadow lies one row down and two columns
  // right. Cells (9,46) and (12,36) lie just outside both and keep the screen's background 1.
  const struct {
    int row, col, fg, bg;
  } cells[] = {
      {9, 35, 14, 4}, {11, 45, 14, 4}, {10, 38, 14, 4}, {12, 37, 0, 0},  {12, 47, 0, 0},
      {10, 47, 0, 0}, {9, 46, 14, 1},  {12, 36, 14, 1}, {13, 37, 14, 1}, {23, 26, 14, 1},
  };
  for (const auto& c : cells) {
    const Cell& cell = f.console.grid().at(c.row, c.col);
    EXPECT_EQ(cell.fg, c.fg) << c.row << "," << c.col;
    EXPECT_EQ(cell.bg, c.bg) << c.row << "," << c.col;
  }
}

TEST(CountdownTimer, PadsSingleDigitsWithZeros) {
  TimerRig f;
  f.t.keys.type("65\r");
  f.t.keys.stop_after(50.5);  // 1:04:59 less fifty seconds
  EXPECT_THROW(run_countdown_timer(f.state, f.p), ScriptEnded);
  EXPECT_EQ(f.row(10, 36, 43), " 1:04:09");
}

TEST(CountdownTimer, NoTickWhenSwitchedOff) {
  TimerRig f;
  f.state.tick_off = true;
  EXPECT_EQ(f.run("1"), Stage::redraw_clock_screen);
  // Switching off the tick silences only the seconds; the tune at the end still plays.
  EXPECT_EQ(f.t.sound_output.count(SoundEvent::Kind::tone), 0);
  EXPECT_EQ(f.t.sound_output.count(SoundEvent::Kind::tune), 1);
}

TEST(CountdownTimer, AnyKeyCancelsAtOnceWithoutTheTune) {
  for (const std::string& key : {std::string("\r"), std::string("x"), keys::escape}) {
    TimerRig f;
    const double start = f.t.time.serial();
    f.t.keys.type("5\r");
    // Ten whole seconds have passed by then, so the count has gone from 4:59 to 4:49. The elapsed
    // time stays under 11 because the key ends the wait in the middle of a second.
    f.t.keys.press_after(10.5, key);
    EXPECT_EQ(run_countdown_timer(f.state, f.p), Stage::redraw_clock_screen);
    EXPECT_EQ(f.t.sound_output.count(SoundEvent::Kind::tune), 0);
    EXPECT_LT(f.t.time.serial() - start, 11);
    EXPECT_EQ(f.row(10, 36, 43), " 0:04:49");
    EXPECT_EQ(f.console.poll_key(), "") << "the cancelling key is used up";
  }
}

TEST(CountdownTimer, AnswersWithoutAWholePositiveCountGoBackAtOnce) {
  // 0.9 and -0.5 contain no whole minute, so they count as no answer, just like 0 or plain text.
  for (const char* answer : {"", "abc", "0", "0.9", "-5", "-0.5"}) {
    TimerRig f;
    EXPECT_EQ(f.run(answer), Stage::redraw_clock_screen) << answer;
    EXPECT_TRUE(f.t.sound_output.events.empty()) << answer;
    EXPECT_TRUE(f.t.keys.wait_lengths.empty()) << answer;
    const std::string asked = std::string("Enter number of minutes (1-120): ") + answer;
    // The question and the answer are still on the screen, since no count was started. The text
    // begins in column 20, so it ends in column 19 plus its length.
    EXPECT_EQ(f.row(10, 20, 19 + static_cast<int>(asked.size())), asked);
  }
}
