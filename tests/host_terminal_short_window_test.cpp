#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/terminal/short_window.h"
#include "support/test_platform.h"

namespace {
ScreenGrid grid_with(std::initializer_list<std::pair<int, std::string>> texts, int border_row = 0) {
  ScreenGrid grid;
  for (int row = 1; row <= screen_rows; ++row)
    for (int col = 1; col <= screen_columns; ++col) grid.at(row, col) = {'x', 7, 1, false};
  for (const auto& [row, text] : texts)
    for (int col = 1; col <= screen_columns; ++col)
      grid.at(row, col) = {static_cast<unsigned char>(col <= static_cast<int>(text.size()) ? text[col - 1] : ' '), 7, 1,
                           false};
  if (border_row > 0)
    for (int col = 1; col <= screen_columns; ++col)
      grid.at(border_row, col) = {' ', 7, static_cast<std::uint8_t>(col < 40 ? 1 : 4), false};
  return grid;
}
}  // namespace

// Rows of blanks only can go; one background is preferred over a border; the cursor's row stays; rows 24
// and 25 are not in question, since they are not shown.
TEST(ShortWindow, TheRowLeftOutCarriesNothing) {
  const struct {
    const char* what;
    ScreenGrid grid;
    int cursor_row;
    bool cursor_visible;
    int left_out;
  } cases[] = {
      {"a blank row", grid_with({{5, ""}}), 0, false, 5},
      {"the first of two", grid_with({{9, ""}, {3, ""}}), 0, false, 3},
      {"one background before a border", grid_with({{12, ""}}, 4), 0, false, 12},
      {"a border when nothing else", grid_with({}, 4), 0, false, 4},
      {"not the cursor's row", grid_with({{5, ""}, {8, ""}}), 5, true, 8},
      {"a hidden cursor's row", grid_with({{5, ""}}), 5, false, 5},
      {"text in a row", grid_with({{5, "  hello"}}), 0, false, 0},
      {"only below row 23", grid_with({{24, ""}, {25, ""}}), 0, false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(row_to_leave_out(c.grid, c.cursor_row, c.cursor_visible), c.left_out) << c.what;
  }
  ScreenGrid grid = grid_with({{5, ""}});
  grid.at(6, 1).ch = 'A';
  grid.at(23, 1).ch = 'Z';
  const ScreenGrid folded = without_row(grid, 5);
  EXPECT_EQ(folded.at(5, 1).ch, 'A');
  EXPECT_EQ(folded.at(22, 1).ch, 'Z');
  EXPECT_EQ(folded.row_text(4), grid.row_text(4));
}

// Every screen of the program, the clock's, the menu's and each dialogue's, has a row to leave out, so
// all of them show whole in a window of 23 lines.
TEST(ShortWindow, EveryScreenShowsWholeInTwentyThreeLines) {
  TestPlatform t;
  t.time.set(2024, 3, 1, 10, 20, 5);
  ProgramState state;
  state.today = "03-01-2024";
  std::set<std::string> seen;
  const char* markers[] = {"Any key for MENU.",      "MAIN MENU",
                           "Enter new date",         "Enter new alarm information?",
                           "Type number of choice:", "Press ENTER at end of each line.",
                           "Type Message in box",    "in history...",
                           "Select one...",          "Press any key to cancel timer.",
                           "Thank you for using"};
  t.display.on_present = [&](const ScreenGrid& grid, int cursor_row, bool cursor_visible) {
    std::string all;
    for (int row = 1; row <= screen_rows; ++row) all += grid.row_text(row) + "\n";
    for (const char* marker : markers)
      if (all.find(marker) != std::string::npos) seen.insert(marker);
    EXPECT_GT(row_to_leave_out(grid, cursor_row, cursor_visible), 0) << all;
  };
  // The clock, then items 3, 4, 5 (a note added), 6, 7 and 9 with the timer cancelled, then ESC.
  const char* steps[] = {"m", "3\r\r", "m", "4\r",      "m",   "51\r\rTea\r*\r", "m", "6\r",
                         "m", "7\r",   "m", "91\r1\rx", "\x1b"};
  double at = 2;
  for (const char* step : steps) t.keys.type_after(at += 3, step);
  t.keys.stop_after(at + 5);
  run_until_script_ends(Stage::reload_all, state, t);
  EXPECT_EQ(seen, std::set<std::string>(std::begin(markers), std::end(markers)));
}
