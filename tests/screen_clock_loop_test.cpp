/*
 * Drives the clock's stages by hand on a test platform and reads the result back from its screen
 * cells, simulated time, recorded waits and sounds. A redraw paints the boxes and returns the
 * stage to run next; a clock cycle then writes the time and date lines and waits for the shown
 * second to turn or for a key. Since the shown time is rounded, a second turns at its half, and
 * the timing tests rest on that. The last tests let the dispatcher choose the stages and watch
 * each one after it has run.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "app/dispatcher.h"
#include "platform/text.h"
#include "screen/clock_loop.h"
#include "state/tables.h"
#include "support/test_platform.h"

namespace {
// Cuts the date by position, so it must be written as MM-DD-YYYY: "12-05-1993" gives month 12, day
// 5 and year 1993. The text and the three numbers have to agree, as the state carries the date in
// both forms.
ProgramState clock_state(std::string today = "03-01-2024") {
  ProgramState state;
  state.today = today;
  state.facts.month = static_cast<float>(text_value(today.substr(0, 2)));
  state.facts.day = static_cast<float>(text_value(today.substr(3, 2)));
  state.facts.year = static_cast<float>(text_value(today.substr(6)));
  state.quote_index = 1;
  return state;
}

// Takes the time from the fields the cycle leaves in the state, not from the clock, which has
// moved on by then. 9:58:20 gives 35900.
int shown_seconds(const ProgramState& s) {
  return s.clock_hour * 3600 + static_cast<int>(text_value(s.cycle_minute)) * 60 +
         static_cast<int>(text_value(s.cycle_second));
}
}  // namespace

TEST(ClockScreen, MessageOrQuotationWithTheirCentringRules) {
  const std::string sixty(60, 'm');
  const struct {
    std::string message;
    int quote_index;
    bool ringing;
  } cases[] = {{"Hello", 1, false}, {sixty, 1, false}, {"", 1, false}, {"", 7, false}, {"", 1, true}};
  // The expected message columns equal 40 less half of the line with a blank at each end,
  // fractions dropped: "MESSAGE: Hello" has 14 characters, so 40 - 16 / 2 = 32; the sixty-letter
  // message makes 71 / 2 = 35 and column 5; the bare heading makes 11 / 2 = 5 and column 35.
  for (const auto& c : cases) {
    TestPlatform t;
    ProgramState state = clock_state();
    state.screen_message = c.message;
    state.quote_index = c.quote_index;
    state.alarm_ringing = c.ringing;
    const Stage next = redraw_clock_screen(state, t.platform);
    const ColourScheme& s = state.scheme;
    // Row 19 is the top of the box, which ends at column 74 and has no shadow beside it. Row 22 is
    // the shadow below, shifted two columns right, so it starts at column 7 and still covers
    // column 76.
    for (int col = 5; col <= 76; ++col) {
      EXPECT_EQ(t.cell(19, col).bg, col <= 74 ? s.box_bg : s.screen_bg) << col;
      EXPECT_EQ(t.cell(22, col).bg, col >= 7 ? 0 : s.screen_bg) << col;
    }
    // A ringing alarm takes the message line even when its message is empty; the quotation needs
    // both an empty message and a silent alarm.
    if (!c.message.empty() || c.ringing) {
      const std::string line = "MESSAGE: " + c.message;
      const int col = c.message.size() == 5 ? 32 : c.message.size() == 60 ? 5 : 35;
      // The range takes in one column on each side, so a line drawn too early or running on fails
      // as well.
      EXPECT_EQ(t.row(20, col - 1, col + static_cast<int>(line.size())), " " + line + " ");
      EXPECT_EQ(t.cell(20, col).fg, c.ringing ? 14 : s.scheme_fg);
      EXPECT_EQ(t.cell(20, col).blink, c.ringing);
      EXPECT_EQ(t.cell(20, col).bg, s.box_bg);
      EXPECT_EQ(t.row(21, 5, 74), std::string(70, ' ')) << "no second line for a message";
    } else {
      // A quotation fills two rows from neighbouring table entries, so index 7 shows entries 7 and
      // 8. Each is centred by its own length: 21 characters would start at column 30.
      for (int line = 0; line < 2; ++line) {
        const std::string_view text = quotes[c.quote_index + line];
        const int col = 40 - static_cast<int>(text.size()) / 2;
        EXPECT_EQ(t.row(20 + line, col, col + static_cast<int>(text.size()) - 1), text);
        EXPECT_EQ(t.cell(20 + line, col - 1).ch, ' ');
      }
    }
    // The returned stage is what starts the ringing; drawing the message alone does not lead
    // there.
    EXPECT_EQ(next, c.ringing ? Stage::ring_alarm : Stage::clock_cycle);
    // The time and date boxes and the hints stand beside a ringing alarm's message as beside any other.
    EXPECT_EQ(t.cell(2, 4).bg, s.time_bg);
    EXPECT_EQ(t.find("Any key for MENU."), std::make_pair(23, 10));
  }
}

TEST(ClockScreen, TimeAndDateBoxesAndHints) {
  TestPlatform t;
  ProgramState state = clock_state();
  redraw_clock_screen(state, t.platform);
  redraw_clock_screen(state, t.platform);  // the second redraw is in scheme 2
  const ColourScheme& s = state.scheme;
  ASSERT_EQ(state.scheme_number, 2);
  // The left box covers columns 4 to 16. Its shadow is absent on the top row, takes columns 17 and
  // 18 beside the box, and columns 6 to 18 below it; column 19 proves that it ends there.
  for (int col = 4; col <= 19; ++col) {
    EXPECT_EQ(t.cell(2, col).bg, col <= 16 ? s.time_bg : s.screen_bg) << col;
    EXPECT_EQ(t.cell(4, col).bg, col <= 16 ? s.time_bg : col <= 18 ? 0 : s.screen_bg) << col;
    EXPECT_EQ(t.cell(5, col).bg, col >= 6 && col <= 18 ? 0 : s.screen_bg) << col;
  }
  for (int col = 63; col <= 78; ++col) {
    EXPECT_EQ(t.cell(3, col).bg, col <= 75 ? s.time_bg : col <= 77 ? 0 : s.screen_bg) << col;
    EXPECT_EQ(t.cell(5, col).bg, col >= 65 && col <= 77 ? 0 : s.screen_bg) << col;
  }
  EXPECT_EQ(t.find("Esc to quit."), std::make_pair(23, 59));
  EXPECT_EQ(t.cell(23, 59).fg, s.scheme_fg);
  EXPECT_EQ(t.cell(23, 59).bg, s.screen_bg);
  // The redraw leaves the console in the time boxes' colours, and the cycle that follows starts
  // from these.
  EXPECT_EQ(std::make_pair(t.console.foreground(), t.console.background()), std::make_pair(s.scheme_fg, s.time_bg));
}

TEST(ClockScreen, NotepadLinesAreDrawnWithTheFrameAndOpenFilesClosed) {
  TestPlatform t;
  ProgramState state = clock_state();
  state.notepad_shown = LeftPane::notepad;
  state.notepad_lines = {"Dentist", "*"};
  // The count leaves out the closing "*", so one note goes with two stored lines.
  state.notepad_count = 1;
  // The port has to be open beforehand, or finding it closed after the redraw would prove nothing.
  ASSERT_TRUE(t.serial.open("COM1:"));
  redraw_clock_screen(state, t.platform);
  EXPECT_EQ(t.find("Dentist"), std::make_pair(9, 5));
  EXPECT_EQ(t.find("Notepad"), std::make_pair(7, 17));
  EXPECT_FALSE(t.serial.is_open());
}

// The redraw settles what the drawing leaves alone: the label's default and the notes beyond the pane.
TEST(ClockScreen, RedrawTitlesTheRightBoxAndCutsTheNotepadToThePane) {
  const std::vector<std::string> nine{"1", "2", "3", "4", "5", "6", "7", "8", "9", "*"};
  for (const LeftPane pane : {LeftPane::notepad, LeftPane::calendar}) {
    TestPlatform t;
    ProgramState state = clock_state();
    state.notepad_shown = pane;
    state.notepad_lines = nine;
    state.notepad_count = 9;
    redraw_clock_screen(state, t.platform);
    EXPECT_EQ(state.pane_label, "Almanac");
    EXPECT_EQ(t.row(7, 53, 61), " Almanac ");
    // The notepad pane has room for six notes and the redraw lowers the count to that. With the
    // calendar shown no notes are drawn, and the count stays at nine.
    EXPECT_EQ(state.notepad_count, pane == LeftPane::notepad ? 6 : 9);
  }
  TestPlatform t;
  ProgramState labelled = clock_state();
  labelled.pane_label = "Lunch at noon";
  labelled.pane_label_length = 13;
  redraw_clock_screen(labelled, t.platform);
  EXPECT_EQ(labelled.pane_label, "Lunch at noon");
}

TEST(ClockCycle, TimeLineAndDateLine) {
  // The hours cover both twelves, where 0 must show as 12 am and 12 as 12 pm. At 23:59:59 the
  // cycle passes on to the minute path, but 0.7 s later the time rounds up to 24:00:00, which
  // shows as midnight and needs no minute path.
  const struct {
    int hour, minute, second;
    double fraction;
    const char* line;
    Stage next;
  } cases[] = {
      {0, 5, 9, 0, "12:05:09 am ", Stage::open_main_menu},      {0, 0, 0, 0, "12:00:00 am ", Stage::open_main_menu},
      {9, 30, 0, 0, "9:30:00 am ", Stage::open_main_menu},      {12, 0, 0, 0, "12:00:00 pm ", Stage::open_main_menu},
      {12, 59, 30, 0, "12:59:30 pm ", Stage::open_main_menu},   {13, 0, 0, 0, "1:00:00 pm ", Stage::open_main_menu},
      {23, 59, 57, 0, "11:59:57 pm ", Stage::open_main_menu},   {23, 59, 59, 0, "11:59:59 pm ", Stage::minute_path},
      {23, 59, 59, 0.7, "12:00:00 am ", Stage::open_main_menu},  // the clock reads 24:00:00
  };
  for (const auto& c : cases) {
    TestPlatform t;
    t.time.set(1993, 12, 5, c.hour, c.minute, c.second, c.fraction);
    ProgramState state = clock_state("12-05-1993");
    EXPECT_EQ(clock_cycle(state, t.platform), c.next) << c.line;
    EXPECT_EQ(t.row(3, 5, 4 + static_cast<int>(std::string_view(c.line).size())), c.line);
    // The date starts at column 64 with no leading zero for the day, and blanks fill the box's 13
    // columns. A two-digit day, checked below, starts at the same column.
    EXPECT_EQ(t.row(3, 63, 75), " Dec 5 1993  ");
  }
  TestPlatform t;
  ProgramState state = clock_state("12-24-1993");
  clock_cycle(state, t.platform);
  EXPECT_EQ(t.row(3, 64, 74), "Dec 24 1993");
}

// From 12:59 to 1:00 the line gets shorter; no letter of the longer one may stay behind it.
TEST(ClockCycle, AShorterTimeLineLeavesNothingOfTheLongerOne) {
  TestPlatform t;
  t.time.set(2024, 3, 1, 12, 59, 58);
  ProgramState state = clock_state();
  EXPECT_EQ(clock_cycle(state, t.platform), Stage::minute_path);
  EXPECT_EQ(t.row(3, 5, 15), "12:59:58 pm");
  minute_path(state, t.platform);
  // Twelve columns are read because the old line reached column 15, while the new one ends at
  // column 14.
  EXPECT_EQ(t.row(3, 5, 16), "1:00:00 pm  ");
  // The same shortening without the minute path: the clock is moved past the hour between two
  // cycles, so the cycle has to blank the rest itself.
  TestPlatform u;
  u.time.set(2024, 3, 1, 12, 59, 57);
  ProgramState other = clock_state();
  clock_cycle(other, u.platform);
  u.time.set(2024, 3, 1, 13, 0, 3);
  clock_cycle(other, u.platform);
  EXPECT_EQ(u.row(3, 5, 16), "1:00:03 pm  ");
}

TEST(ClockCycle, WaitEndsJustAfterTheDisplayedSecondTurns) {
  // From 10.3 the shown second is 10 and turns at 10.5, a wait of just over 0.2 s. From 10.9 it is
  // already 11 and turns at 11.5, about 0.6 s later. A wait can thus reach a full second plus a
  // small margin.
  for (double fraction : {0.0, 0.3, 0.49, 0.5, 0.9}) {
    TestPlatform t;
    t.time.set(2024, 3, 1, 10, 0, 10, fraction);
    ProgramState state;
    const std::string before = t.clock.time_text();
    clock_cycle(state, t.platform);
    // Exactly one wait is expected; a second one would make the first length say nothing about
    // when the cycle ended.
    ASSERT_EQ(t.keys.wait_lengths.size(), 1u);
    const double wait = t.keys.wait_lengths[0];
    EXPECT_GT(wait, 0) << fraction;
    EXPECT_LE(wait, 1.02) << fraction;
    EXPECT_NE(t.clock.time_text(), before) << fraction;
    const double turned = t.clock.now().fraction - 0.5;
    EXPECT_GT(turned, 0) << fraction;
    EXPECT_LT(turned, 0.05) << "waits no longer than needed, " << fraction;
  }
}

// The cycle hands the tick of the coming turn over before it waits, due when its wait ends and the new
// second is drawn (just after the turn, half a second after the shown second's whole second, since the
// shown time rounds), so that what is heard goes with what is seen. A key that cuts the wait short takes
// it back, even after the turn: that second is never drawn.
TEST(ClockCycle, TickIsDueWhenTheNewSecondIsDrawnAndAKeyBeforeItTakesItBack) {
  const struct {
    const char* what;
    bool tick_off;
    double key_after;  // seconds after the cycle began; none when negative
    int ticks;
  } cases[] = {{"no key", false, -1, 1},
               {"a key before the turn", false, 0.2, 0},
               {"a key after the turn, before the draw", false, 0.31, 0},
               {"the tick off", true, -1, 0}};
  for (const auto& c : cases) {
    TestPlatform t;
    t.time.set(2024, 3, 1, 10, 20, 30, 0.2);
    const double start = t.time.serial();
    // The cycle starts at 30.2 s and second 30 turns at 30.5. The key at 0.31 s falls between that
    // turn and the end of the wait.
    const double turn = start + 0.3;
    ProgramState state = clock_state();
    state.tick_off = c.tick_off;
    if (c.key_after >= 0) t.keys.press_after(c.key_after, "x");
    ASSERT_EQ(clock_cycle(state, t.platform), Stage::open_main_menu) << c.what;
    // Sounds are counted after the menu stage too, so the result holds whichever of the two stages
    // takes the tick back. Without a key this stage must leave the tick alone.
    open_main_menu(state, t.platform);
    EXPECT_EQ(t.sound_output.tones_at(130), c.ticks) << c.what;
    // Counting all events as well rules out a sound at some other pitch.
    EXPECT_EQ(t.sound_output.events.size(), static_cast<std::size_t>(c.ticks)) << c.what;
    if (c.ticks == 1) {
      // The recorded length gives the moment the wait was due to end, and the tick must fall
      // there, slightly after the turn itself.
      const double drawn = start + t.keys.wait_lengths.at(0);
      EXPECT_NEAR(t.sound_output.events[0].at, drawn, 1e-6) << c.what;
      EXPECT_GT(drawn, turn) << c.what;
      clock_cycle(state, t.platform);
      EXPECT_EQ(t.row(3, 5, 16), "10:20:31 am ") << "the next cycle draws the second the tick marks";
    }
  }
}

TEST(ClockCycle, KeyCutsTheWaitShortAndGoesToTheMenu) {
  TestPlatform t;
  ProgramState state;
  t.keys.press_after(0.1, "x");
  const double start = t.time.serial();
  EXPECT_EQ(clock_cycle(state, t.platform), Stage::open_main_menu);
  EXPECT_EQ(state.clock_key, "x");
  // Simulated time moves on by the key's delay alone, which shows that the rest of the wait was
  // dropped.
  EXPECT_NEAR(t.time.serial() - start, 0.1, 1e-6);

  // ESC ends the program at once through the exit screen.
  TestPlatform e;
  ProgramState s2 = clock_state();
  e.keys.press_after(3.2, keys::escape);
  const double e_start = e.time.serial();
  double key_taken_at = 0;
  std::vector<Stage> trace;
  run_until_script_ends(Stage::redraw_clock_screen, s2, e, [&](Stage ran) {
    trace.push_back(ran);
    // Keeps the end of the first cycle that holds a key; the test for zero stops later cycles from
    // overwriting it. At 3.2 s the key arrives after several cycles have run.
    if (ran == Stage::clock_cycle && !s2.clock_key.empty() && key_taken_at == 0) key_taken_at = e.time.serial();
  });
  EXPECT_EQ(trace.back(), Stage::exit_screen);
  EXPECT_NEAR(key_taken_at - e_start, 3.2, 1e-6);
}

// Work of varying length between the clock's readings must never make a cycle step over a second.
TEST(ClockCycle, EverySecondIsShownOnceUnderJitteryWork) {
  TestPlatform t;
  t.time.set(2024, 3, 1, 9, 58, 20, 0.37);
  // A fixed seed repeats the same delays on each run, so a failure can be reproduced.
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> work(0.0, 0.6);
  t.time.work = [&] { return work(rng); };
  // 7500 seconds from 9:58:20 reach about 12:03:20 and cross 125 minute turns, which leaves room
  // above the 120 minute paths and 7000 cycles expected below.
  t.keys.stop_after(2 * 3600 + 300);
  ProgramState state = clock_state();
  std::vector<int> shown;
  std::vector<bool> after_minute_path;
  bool minute_path_ran = false;
  run_until_script_ends(Stage::redraw_clock_screen, state, t, [&](Stage ran) {
    // The mark is set by a minute path and used up by the next cycle, so it belongs to the step
    // between two recorded cycles.
    if (ran == Stage::minute_path) minute_path_ran = true;
    if (ran != Stage::clock_cycle) return;
    shown.push_back(shown_seconds(state));
    after_minute_path.push_back(minute_path_ran);
    minute_path_ran = false;
  });
  ASSERT_GT(shown.size(), 7000u);
  int minute_paths = 0;
  for (std::size_t i = 1; i < shown.size(); ++i) {
    // Adding a day before the remainder keeps the step positive across midnight: 86399 to 0 gives
    // 1.
    const int step = (shown[i] - shown[i - 1] + 86400) % 86400;
    if (after_minute_path[i]) {
      ++minute_paths;
      EXPECT_EQ(shown[i - 1] % 60, 58) << i;
      // The minute path draws the turn of the minute itself, so after 58 the next recorded cycle
      // can show second 0 at the earliest, a step of two.
      EXPECT_GE(step, 2) << i;
    } else {
      ASSERT_EQ(step, 1) << "cycle " << i << " after " << shown[i - 1];
    }
  }
  EXPECT_GE(minute_paths, 120);
}
