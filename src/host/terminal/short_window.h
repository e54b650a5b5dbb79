#pragma once
// The usual 80 x 24 window less a status line (tmux's) is 80 x 23, one line short of what the screen
// uses. A screen with a row in rows 1-23 that carries nothing (blanks only, and no cursor) shows whole in
// 23 lines with that row left out: the first row of one background from the top, or else the first of
// blanks in several (a border, a shadow), so the layout of each screen decides.
#include "platform/screen_grid.h"

inline constexpr int short_window_lines = 23;

// The row to leave out; 0 when every row of 1-23 carries something.
int row_to_leave_out(const ScreenGrid& grid, int cursor_row, bool cursor_visible);
// The grid without that row: those below move up one, and the last stays as it was.
ScreenGrid without_row(const ScreenGrid& grid, int row);
