#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

// The 25 x 80 text screen that every stage draws into. Rows and columns count from 1.
// Characters are code page 437 bytes; colours are the 16 CGA colours.
inline constexpr int screen_rows = 25;
inline constexpr int screen_columns = 80;

struct Cell {
  unsigned char ch = ' ';
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  bool blink = false;
  bool operator==(const Cell&) const = default;
};

static_assert(sizeof(Cell) == 4, "a row of cells compares as plain bytes");

class ScreenGrid {
 public:
  Cell& at(int row, int col) { return cells_[index(row, col)]; }
  const Cell& at(int row, int col) const { return cells_[index(row, col)]; }
  // The characters of one row (or of a column range of it), for tests and the display.
  std::string row_text(int row, int first_col = 1, int last_col = screen_columns) const;
  void fill(const Cell& cell) { cells_.fill(cell); }
  bool same_row(const ScreenGrid& other, int row) const {
    return std::memcmp(&at(row, 1), &other.at(row, 1), sizeof(Cell) * screen_columns) == 0;
  }

 private:
  static int index(int row, int col) { return (row - 1) * screen_columns + (col - 1); }
  std::array<Cell, static_cast<std::size_t>(screen_rows) * screen_columns> cells_{};
};
