// Texts of the data files longer than their fields: each screen cuts them to the field instead of
// letting them run on over the rows below.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dispatcher.h"
#include "support/test_platform.h"

namespace {

const std::string huge(65536, 'Q');

// Where the Q's of the huge text stand: the first and last cell, and how many there are.
struct Spread {
  int row = 0, first_col = 0, last_col = 0, cells = 0;
  bool operator==(const Spread&) const = default;
};

Spread spread_of_q(const TestPlatform& t) {
  Spread s;
  for (int row = 1; row <= screen_rows; ++row)
    for (int col = 1; col <= screen_columns; ++col) {
      if (t.cell(row, col).ch != 'Q') continue;
      if (s.cells == 0) s.row = row, s.first_col = col;
      if (row != s.row) return {-1, row, col, s.cells};  // on a second row: the text ran on
      s.last_col = col;
      ++s.cells;
    }
  return s;
}

TEST(LongTexts, EachScreenCutsATextToItsField) {
  struct {
    const char* what;
    const char* file;
    std::string bytes;
    Stage screen;  // the screen drawn after the clock screen, or the clock screen itself
    const char* typed;
    Spread expected;
  } cases[] = {
      {"the title", "almanac.dat", "L" + huge + "\r\n", Stage::redraw_clock_screen, "", {7, 42, 73, 32}},
      {"today's event", "almanac.dat", "03-01" + huge + "\r\n", Stage::redraw_clock_screen, "", {18, 1, 80, 80}},
      {"a note", "notepad.dat", "03-01-2024\r\n" + huge + "\r\n*\r\n", Stage::redraw_clock_screen, "", {9, 5, 35, 31}},
      {"a history entry", "Mar.dat", "E03011900 " + huge + "\r\n", Stage::show_history, "\r", {5, 12, 80, 69}},
      {"the stored alarm's message",
       "alrm.dat",
       "03-01-2024\r\nE23:30:35" + huge + "\r\n",
       Stage::set_alarm,
       "",
       {10, 5, 64, 60}},
  };
  for (const auto& c : cases) {
    TestPlatform t;
    t.time.set(2024, 3, 1, 10, 20, 0);
    t.dir.write(c.file, c.bytes);
    ProgramState state;
    run_stages(Stage::start, state, t.platform, Stage::redraw_clock_screen);
    if (c.screen != Stage::redraw_clock_screen) {
      t.keys.type(c.typed);
      try {
        run_stage(c.screen, state, t.platform);
      } catch (const ScriptEnded&) {
        // the screen waits for more keys: it is drawn
      }
    }
    EXPECT_EQ(spread_of_q(t), c.expected) << c.what;
    if (c.screen == Stage::show_history) {
      EXPECT_EQ(t.find("Press ENTER to continue."), std::make_pair(21, 30)) << c.what;
    }
  }
}

// The message box shows the message as the alarm's field holds it, also while the alarm rings.
TEST(LongTexts, TheMessageShowsItsFieldsSixtyCharacters) {
  for (const bool ringing : {false, true}) {
    TestPlatform t;
    t.time.set(2024, 3, 1, 10, 20, 0);
    ProgramState state;
    run_stages(Stage::start, state, t.platform, Stage::redraw_clock_screen);
    state.screen_message = huge;
    state.alarm_ringing = ringing;
    run_stage(Stage::redraw_clock_screen, state, t.platform);
    EXPECT_EQ(t.find("MESSAGE: QQQ"), std::make_pair(20, 5)) << ringing;
    EXPECT_EQ(spread_of_q(t), (Spread{20, 14, 73, 60})) << ringing;
  }
}

}  // namespace
