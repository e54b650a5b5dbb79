/*
 * Draws single months on a test console and compares text, colours and cursor with a layout worked
 * out here by plain arithmetic. A Month supplies the expected weekday and length, while state_for
 * passes on just the date, so the drawing code has to find the weekday and the number of days
 * itself. The first test goes through whole months, the second pins a few cells and the final
 * cursor position by hand.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "screen/calendar_pane.h"
#include "screen/frame.h"
#include "support/test_platform.h"

namespace {
struct Month {
  int month, year;
  const char* heading;
  int first_column;  // 0 Sunday ... 6 Saturday
  int days;
};

// Only month and year are taken from m; its heading, first_column and days are ignored, which is
// why the spot checks can leave them empty. The day is 17 throughout.
ProgramState state_for(const Month& m) {
  ProgramState state;
  advance_colour_scheme(state);
  advance_colour_scheme(state);
  char today[16];
  std::snprintf(today, sizeof today, "%02d-17-%04d", m.month, m.year);
  state.today = today;
  state.facts.month = static_cast<float>(m.month);
  state.facts.day = 17;
  state.facts.year = static_cast<float>(m.year);
  return state;
}

// Each day takes five columns with its units digit in the fourth, so a week fills 35.
std::string cell_text(int d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "  %2d ", d);
  return buf;
}
}  // namespace

TEST(MonthCalendar, LaysOutEachMonth) {
  const Month months[] = {
      {3, 2024, "Mar 2024", 5, 31},  {2, 2024, "Feb 2024", 4, 29},
      {2, 2023, "Feb 2023", 3, 28},  {2, 2100, "Feb 2100", 1, 29},  // every fourth year has 29 days, 2100 too
      {9, 2024, "Sep 2024", 0, 30},                                 // begins on a Sunday
      {11, 2024, "Nov 2024", 5, 30},                                // ends on a Saturday
  };
  for (const Month& m : months) {
    SCOPED_TRACE(m.heading);
    TestPlatform t;
    const ProgramState state = state_for(m);
    const ColourScheme& s = state.scheme;
    t.console.colour(7, 0);
    t.console.clear();
    draw_month_calendar(state, t.console);

    EXPECT_EQ(t.row(7, 15, 24), std::string(" ") + m.heading + " ");
    EXPECT_EQ(t.row(8, 1, 35), "   S    M    T    W    T    F    S ");
    EXPECT_EQ(t.row(9, 1, 35), "  " + std::string(32, '\xCD') + " ");
    std::string expected[6];
    for (auto& line : expected) line = std::string(37, ' ');
    for (int d = 1; d <= m.days; ++d) {
      const int place = m.first_column + d - 1;
      expected[place / 7].replace(5 * (place % 7), 5, cell_text(d));
    }
    for (int week = 0; week < 6; ++week) EXPECT_EQ(t.row(10 + week, 1, 37), expected[week]) << "week " << week;
    for (int row = 7; row <= 15; ++row) {
      for (int col = 1; col <= 37; ++col) {
        // Colours are compared only where a character shows.
        if (t.cell(row, col).ch == ' ') continue;
        ASSERT_EQ(t.cell(row, col).fg, s.scheme_fg) << row << "," << col;
        ASSERT_EQ(t.cell(row, col).bg, s.screen_bg) << row << "," << col;
      }
    }
    // The pen is left with the box background and not with the screen's, in which the calendar
    // itself was drawn.
    EXPECT_EQ(t.console.foreground(), s.scheme_fg);
    EXPECT_EQ(t.console.background(), s.box_bg);
  }
}

TEST(MonthCalendar, SpotChecks) {
  TestPlatform t;
  draw_month_calendar(state_for({3, 2024, "", 0, 0}), t.console);
  EXPECT_EQ(t.row(10, 26, 35), "   1    2 ");
  EXPECT_EQ(t.row(11, 1, 5), "   3 ");
  EXPECT_EQ(t.row(15, 1, 5), "  31 ");
  EXPECT_EQ(t.row(15, 3, 4), "31") << "units digit under the initial";

  TestPlatform feb;
  draw_month_calendar(state_for({2, 2100, "", 0, 0}), feb.console);
  EXPECT_EQ(feb.row(10, 6, 10), "   1 ");

  // Ending on a Saturday, the wrap leaves the cursor at the start of the row below the last week.
  TestPlatform nov;
  draw_month_calendar(state_for({11, 2024, "", 0, 0}), nov.console);
  // November's day 30 is place 34, the last of the fifth week, in row 14.
  EXPECT_EQ(std::make_pair(nov.console.row(), nov.console.column()), std::make_pair(15, 1));
}
