/*
 * Finds a row that a 23-line window can do without and closes the grid up over it.
 */
#include "host/terminal/short_window.h"

#include <algorithm>

namespace {
bool all_blank(const ScreenGrid& grid, int row) {
  for (int col = 1; col <= screen_columns; ++col)
    if (grid.at(row, col).ch != ' ') return false;
  return true;
}

bool one_background(const ScreenGrid& grid, int row) {
  for (int col = 2; col <= screen_columns; ++col)
    if (grid.at(row, col).bg != grid.at(row, 1).bg) return false;
  return true;
}
}  // namespace

int row_to_leave_out(const ScreenGrid& grid, int cursor_row, bool cursor_visible) {
  int bordered = 0;
  for (int row = 1; row <= short_window_lines; ++row) {
    if ((cursor_visible && row == cursor_row) || !all_blank(grid, row)) continue;
    if (one_background(grid, row)) return row;
    // 0 also means none found yet, since rows count from 1; a later row of one background still
    // wins over this one.
    if (bordered == 0) bordered = row;
  }
  return bordered;
}

ScreenGrid without_row(const ScreenGrid& grid, int row) {
  ScreenGrid folded = grid;
  // Reads from the untouched grid: leaving out row 5 puts row 6 in 5.
  for (int r = row; r < screen_rows; ++r)
    std::copy(&grid.at(r + 1, 1), &grid.at(r + 1, 1) + screen_columns, &folded.at(r, 1));
  return folded;
}
