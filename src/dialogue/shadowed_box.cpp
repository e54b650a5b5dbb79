/*
 * Lays boxes as rows of blanks in the current colours, the shadow first so that the box covers it
 * where they overlap.
 */
#include "dialogue/shadowed_box.h"

#include <string>

void fill_blank_rows(const BlankRows& rows, Console& console) {
  const std::string blanks(static_cast<std::size_t>(rows.width), ' ');
  for (int row = rows.first_row; row <= rows.last_row && rows.width > 0; ++row) {
    console.print_line_at(row, rows.col, blanks);
  }
}

void draw_shadowed_box(const ShadowedBox& box, Console& console) {
  use_colours(console, shadow_colours);
  // For entry_box (row 14, column 15, height 3) the shadow takes rows 15 to 17 from column 17.
  fill_blank_rows({box.top_row + 1, box.top_row + box.height, box.left_col + 2, box.width}, console);
  use_colours(console, box.colours);
  fill_blank_rows({box.top_row, box.top_row + box.height - 1, box.left_col, box.width}, console);
}

void draw_dialogue_box(const ShadowedBox& box, Console& console) {
  use_colours(console, dialogue_colours);
  console.clear();
  draw_shadowed_box(box, console);
}
