/*
 * Draws the almanac panel from facts set by hand and checks its text, colours and final cursor
 * position. Each test starts from new_years_day_2000, changes at most a few fields and calls draw,
 * which sets the console colours before the panel prints. The values are not computed here, so a
 * test may combine facts that no real date would have.
 */
#include <gtest/gtest.h>

#include <functional>

#include "screen/frame.h"
#include "screen/panel.h"
#include "support/test_platform.h"

namespace {
// 01-01-2000 at hour 0, with the facts set as the recomputation leaves them.
ProgramState new_years_day_2000() {
  ProgramState state;
  advance_colour_scheme(state);
  state.today = "01-01-2000";
  AlmanacFacts& f = state.facts;
  f.month = 1, f.day = 1, f.year = 2000;
  f.day_number = 7;  // weekday_index 0: Saturday
  // Days to go is days_in_year less this: 366 - 1 = 365.
  f.day_of_year = 1;
  f.days_in_year = 366;
  // Shown with one decimal, as 24.9.
  f.display_age = 24.94f;
  f.moon_sign = 2;
  f.phase_index = 3;
  f.lit_percent = 30;
  f.moon_event = "Moon Runs Low";
  return state;
}

// Sets the box colours first, as these are the ones the panel's lines are expected to appear in.
void draw(const ProgramState& state, TestPlatform& t) {
  t.console.colour(state.scheme.scheme_fg, state.scheme.box_bg);
  draw_almanac_panel(state, t.console);
}
}  // namespace

TEST(AlmanacPanel, NewYearsDay2000) {
  TestPlatform t;
  const ProgramState state = new_years_day_2000();
  draw(state, t);
  const struct {
    int row, col;
    std::string text;
  } lines[] = {
      {9, 46, "Day of Week:  Saturday"},   {10, 46, "Day of year:  1 "},      {11, 46, "Days to go:   365 "},
      {12, 46, "Moon's Age:   24.9 days"}, {13, 46, "Moon's Place: SCORPIO"}, {14, 46, "Phase: Waning Crescent   30%"},
      {15, 53, "Moon Runs Low"},
  };
  for (const auto& l : lines) {
    // Covers the blank before the text and everything from its end to column 80, so stray
    // characters on the row fail as well.
    EXPECT_EQ(t.row(l.row, l.col - 1, 80), " " + l.text + std::string(80 - l.col - l.text.size() + 1, ' '));
    EXPECT_EQ(t.cell(l.row, l.col).fg, state.scheme.scheme_fg);
    EXPECT_EQ(t.cell(l.row, l.col).bg, state.scheme.box_bg);
  }
  EXPECT_EQ(t.row(23, 36, 43), "ver. 5.9");
  EXPECT_EQ(t.cell(23, 36).fg, 0);
  EXPECT_EQ(t.cell(23, 36).bg, state.scheme.screen_bg);
  // The panel leaves the cursor at the start of row 24 with black on the screen colour.
  EXPECT_EQ(std::make_pair(t.console.row(), t.console.column()), std::make_pair(24, 1));
  EXPECT_EQ(std::make_pair(t.console.foreground(), t.console.background()), std::make_pair(0, state.scheme.screen_bg));
}

// Each case alters the base state and checks one stretch of one row. A whole age drops its
// decimal, and 3.25 becomes 3.3, not the even 3.2. Remarks are centred: 13 letters start at column
// 53, 15 at 52. An event starts at 40 less half its length, halves going to the even number: 5
// letters give 37.5 and so 38, 7 give 36.5 and so 36, and 90 start at column 1.
TEST(AlmanacPanel, EdgeCases) {
  const struct {
    const char* what;
    // Runs on a fresh state for each case, so changes do not carry over to the next.
    std::function<void(ProgramState&)> set;
    int row, col;
    std::string text;
  } cases[] = {
      {"whole age", [](ProgramState& s) { s.facts.display_age = 12; }, 12, 46, "Moon's Age:   12 days "},
      {"zero age", [](ProgramState& s) { s.facts.display_age = 0; }, 12, 46, "Moon's Age:   0 days "},
      {"half a tenth rounds up", [](ProgramState& s) { s.facts.display_age = 3.25f; }, 12, 46,
       "Moon's Age:   3.3 days "},
      {"December 31", [](ProgramState& s) { s.facts.day_of_year = 366; }, 11, 46, "Days to go:   0   "},
      {"harvest moon",
       [](ProgramState& s) { s.facts.month = 9, s.facts.day = 20, s.facts.phase_index = 6, s.facts.lit_percent = 98; },
       14, 46, "Phase: Full Harvest   98% "},
      {"full", [](ProgramState& s) { s.facts.phase_index = 6, s.facts.lit_percent = 100; }, 14, 46,
       "Phase: Full   100% "},
      {"no remark", [](ProgramState& s) { s.facts.moon_event.clear(); }, 15, 44, std::string(33, ' ')},
      {"remark of 15", [](ProgramState& s) { s.facts.moon_event = "Moon Rides High"; }, 15, 51, " Moon Rides High "},
      {"Sunday", [](ProgramState& s) { s.facts.day_number = 8; }, 9, 46, "Day of Week:  Sunday "},
      {"no event", [](ProgramState& s) { s.today_event.clear(); }, 18, 1, std::string(80, ' ')},
      {"event of 5", [](ProgramState& s) { s.today_event = "Party"; }, 18, 37, " Party "},
      {"event of 7", [](ProgramState& s) { s.today_event = "Holiday"; }, 18, 35, " Holiday "},
      {"event of 78", [](ProgramState& s) { s.today_event = std::string(78, 'e'); }, 18, 1,
       std::string(78, 'e') + "  "},
      {"event of 90 cut to the row", [](ProgramState& s) { s.today_event = std::string(90, 'e'); }, 18, 1,
       std::string(80, 'e')},
  };
  for (const auto& c : cases) {
    TestPlatform t;
    ProgramState state = new_years_day_2000();
    c.set(state);
    draw(state, t);
    EXPECT_EQ(t.row(c.row, c.col, c.col + static_cast<int>(c.text.size()) - 1), c.text) << c.what;
    if (c.row == 18) {
      // An event longer than 80 characters must be cut, not wrapped on to the next row.
      EXPECT_EQ(t.row(19), std::string(80, ' ')) << c.what;
      // Only cells holding an e or a P are checked for colour, which passes over the blanks around
      // the event.
      for (int col = 1; col <= 80; ++col)
        if (t.cell(18, col).ch == 'e' || t.cell(18, col).ch == 'P') {
          EXPECT_EQ(t.cell(18, col).fg, state.scheme.scheme_fg) << c.what;
          EXPECT_EQ(t.cell(18, col).bg, state.scheme.screen_bg) << c.what;
        }
    }
  }
}
