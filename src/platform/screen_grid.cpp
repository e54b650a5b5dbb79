/*
 * Copies a row's code page 437 bytes unconverted; a reversed range gives "".
 */
#include "platform/screen_grid.h"

std::string ScreenGrid::row_text(int row, int first_col, int last_col) const {
  std::string text;
  for (int col = first_col; col <= last_col; ++col) text.push_back(static_cast<char>(at(row, col).ch));
  return text;
}
