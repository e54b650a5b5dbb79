#pragma once
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/screen_grid.h"

// The text console: a cursor and current colours over the screen grid, the output operations,
// the keyboard and line and item entry. The grid is the truth; the display shows it whenever the
// program is about to wait.
class Console : public KeyWait {
 public:
  Console(Display& display, Keyboard& keyboard);

  void clear();
  void locate(int row, int col);
  // A foreground of 16 or more blinks (colour + 16). The border colour has no place on a terminal.
  void colour(int fg, int bg);
  void colour(int fg, int bg, int border);
  void print(std::string_view text);
  void print_line(std::string_view text = {});
  void print_number(double x);
  void print_number_line(double x);
  void print_using_2d(int n);
  void print_at(int row, int col, std::string_view text) {
    locate(row, col);
    print(text);
  }
  void print_line_at(int row, int col, std::string_view text) {
    locate(row, col);
    print_line(text);
  }
  void tab(int col);
  int column() const { return col_; }
  int row() const { return row_; }
  int foreground() const { return fg_; }
  int background() const { return bg_; }

  std::string poll_key();
  // Blocks until a key is pressed and returns it.
  std::string wait_for_key();
  // Line and item entry edit the line with the keys of LineEditor, within the text typed.
  std::string input_line(std::string_view prompt);
  // The same, the field starting with `text` to edit.
  std::string input_line(std::string_view prompt, std::string_view text);
  // The same for a series of lines: a paste of several ends the entry with its first line, as ENTER
  // would, and its other lines are put in `more`, as they were pasted (a character outside code page 437
  // as "?"); elsewhere only a paste's first line is typed.
  std::string input_line(std::string_view prompt, std::string_view text, std::vector<std::string>& more);
  std::string input_text(std::string_view prompt);
  double input_number(std::string_view prompt);
  // Puts back what the last entry's text covered and the cursor where that text began, so that a
  // question asked again on the same row starts from an empty field.
  void erase_entry();
  // How entry rings the bell for a key it refuses; the display's bell until set.
  void set_bell(std::function<void()> ring) { bell_ = std::move(ring); }

  const ScreenGrid& grid() const { return grid_; }
  // Shows the grid now; the waits call it themselves.
  void present();
  void present_then_wait(double seconds) override;
  void present_then_pause(double seconds) override;
  Display& display() { return display_; }
  Keyboard& keyboard() { return keyboard_; }

 private:
  // Where the text of the current (or last) entry stands, and the cells it covers.
  struct EntryField {
    int offset = 0;  // of its first cell, counting the screen's cells from 0
    std::vector<Cell> under;
    std::size_t shown = 0;  // characters of text on the screen
  };

  void put(unsigned char ch);
  void new_line();
  void place_cursor(int offset);
  void show_entry(const std::string& text, std::size_t cursor);
  std::string next_line_key();
  std::string edit_line(std::string_view text = {});
  std::string input_item(std::string_view prompt, bool number);

  Display& display_;
  Keyboard& keyboard_;
  ScreenGrid grid_;
  int row_ = 1;
  int col_ = 1;
  int fg_ = 7;
  int bg_ = 0;
  bool blink_ = false;
  bool just_wrapped_ = false;
  EntryField entry_;
  std::function<void()> bell_;
  std::deque<std::string> pasted_keys_;             // the characters of a paste, still to be typed
  std::vector<std::string>* paste_rest_ = nullptr;  // where the entry puts a paste's other lines
};

// A fixed text of a screen at its place; each is printed as a whole line.
struct PlacedText {
  int row;
  int col;
  std::string_view text;
};
void print_lines_at(Console& console, std::initializer_list<PlacedText> texts);
