#pragma once
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/terminal_colours.h"
#include "platform/display.h"
#include "platform/screen_grid.h"

struct WindowSize {
  int lines = 0, columns = 0;
  bool operator==(const WindowSize&) const = default;
};

// The rows and columns of the grid, from its top left, that a terminal must hold to show it. The whole
// screen needs 80 x 24: nothing is drawn below row 23, so a window of 24 lines leaves out only row 25.
WindowSize needed_size(const ScreenGrid& grid, ScreenExtent extent, int cursor_row, int cursor_col,
                       bool cursor_visible);

// The escape strings of one terminal (from terminfo on the host). Rows and columns count from 0.
struct TerminalStrings {
  std::function<std::string(int row, int col)> move;
  std::function<std::string(int colour)> foreground;
  std::function<std::string(int colour)> background;
  std::string reset;  // all attributes and colours back to the terminal's defaults
  std::string bold, blink, reverse;
  std::string clear;       // blank screen, cursor at the top left
  std::string erase_line;  // blank from the cursor to the end of its line
  std::string hide_cursor, show_cursor;
  // A character in the last column leaves the cursor there, and only the next one wraps (am and xenl).
  bool wraps_late = false;
  // A character in the bottom right cell scrolls the screen (am without xenl).
  bool corner_scrolls = false;
  // Erasing fills with the background colour set (bce); otherwise with the terminal's default.
  bool background_erase = false;
};

// Works out the bytes that bring a terminal from what it shows to the screen grid, centred in it. It
// writes only cells that look different (a blank's foreground never shows), paints the changed cells
// colour by colour so that each colour is set once, and leaves the colours set between updates, so
// that a second's update is a cursor move and the digits. A large update is written instead as an erase
// to the commonest blank and the cells that differ from it, when that is shorter. A terminal smaller than
// the grid shows its top left part (centred along the side where the terminal is larger).
class ScreenPainter {
 public:
  ScreenPainter(TerminalStrings strings, ColourMode mode);
  // The terminal's size. What it shows is unknown from now on (start, resize, return from the shell):
  // the next paint clears it and draws everything.
  void reset(int lines, int columns);
  WindowSize size() const { return {lines_, columns_}; }
  bool holds(WindowSize needed) const { return lines_ >= needed.lines && columns_ >= needed.columns; }
  // Rows and columns from 1, as the grid counts them.
  std::string paint(const ScreenGrid& grid, int cursor_row, int cursor_col, bool cursor_visible);
  // Default colours and a visible cursor, for handing the terminal back; what it shows is unknown after.
  std::string hand_back();
  // A cleared terminal with lines of text at its top left (the notice of a window that is too small), each
  // cut to the width.
  std::string notice(const std::vector<std::string>& lines);

 private:
  struct Key {
    Pen pen;
    bool any_fg;  // a blank: only the background shows
    bool operator==(const Key&) const = default;
  };
  struct Span {
    int row, first, end;  // grid row and columns [first, end), from 1
    Key key;
  };
  // What the terminal shows, as far as the painter knows.
  struct View {
    bool cleared = false;  // cleared since the last reset, so the surround is blank
    ScreenGrid cells;
    std::array<bool, static_cast<std::size_t>(screen_rows) * screen_columns> known{};
    Pen pen;
    bool pen_known = false;
    int cursor_row = -1, cursor_col = -1;  // -1: unknown; a column of columns_: after the last column
    int cursor_shown = -1;                 // -1 unknown, 0 hidden, 1 shown
  };
  const Key& key_of(const Cell& cell) const;
  bool looks_same(const Cell& shown, const Cell& wanted) const;
  void collect_spans(const ScreenGrid& grid, int row, std::vector<Span>& spans) const;
  void set_pen(const Key& key, std::string& out);
  void move_to(int row, int col, std::string& out);
  void write_cells(const ScreenGrid& grid, const Span& span, std::string& out);
  void set_cursor_visible(bool visible, std::string& out);
  void clear_all(std::string& out);
  void draw(const ScreenGrid& grid, int cursor_row, int cursor_col, bool cursor_visible, std::string& out);
  const Cell* commonest_erasable_blank(const ScreenGrid& grid) const;
  void erase_to(const Cell& blank, std::string& out);
  bool row_unchanged(const ScreenGrid& grid, int row) const;
  bool covers_terminal() const {
    return top_ == 0 && left_ == 0 && shown_rows_ == lines_ && shown_columns_ == columns_;
  }

  TerminalStrings strings_;
  ColourMode mode_;
  // The key of every cell look (foreground, background, blink, blank), worked out once.
  std::array<Key, std::size_t{16} * 16 * 2 * 2> keys_{};
  int lines_ = screen_rows, columns_ = screen_columns;
  int top_ = 0, left_ = 0;
  int shown_rows_ = screen_rows, shown_columns_ = screen_columns;  // of the grid, from its top left
  View view_;
};
