#pragma once
#include "platform/screen_grid.h"

// How much of the grid a display must hold to show it: the whole screen, or, for a screen of a few
// lines at its top left (add-event mode), only the rows and columns its text and cursor take.
enum class ScreenExtent { whole_screen, text };

// Shows the screen grid to the user. The host display is a terminal; the test display keeps nothing.
class Display {
 public:
  virtual ~Display() = default;
  // Brings the visible screen up to date with the grid; only changed cells need to be sent.
  virtual void present(const ScreenGrid& grid, int cursor_row, int cursor_col, bool cursor_visible) = 0;
  virtual void bell() = 0;
  // The whole screen until a stage says otherwise.
  virtual void set_extent(ScreenExtent) {}
  // The terminal is handed to another program (the command shell) and taken back afterwards.
  virtual void suspend() = 0;
  virtual void resume() = 0;
};
