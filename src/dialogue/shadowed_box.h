#pragma once
// The dialogue layer: the boxes, colours and the message box that the dialogues, the utilities and
// add-event mode share, and the rows of blanks every box of the program is laid with. It may use
// almanac/, state/ and platform/, and knows nothing of the clock screen.
#include "dialogue/colour_roles.h"
#include "platform/console.h"

// Boxes are laid by filling rows with blanks: `width` blanks from column `col` on every row from
// first_row to last_row, in the current colours. A width of 0 lays nothing.
struct BlankRows {
  int first_row, last_row, col, width;
};
void fill_blank_rows(const BlankRows& rows, Console& console);

// A box of blank rows in fixed colours over its black shadow, one row lower and two columns to the
// right: the boxes of the dialogues and utilities.
struct ShadowedBox {
  int top_row, left_col, width, height;
  ColourRole colours;
};
// The box a number is typed in and worked on: the calculator's and the phone dialer's.
inline constexpr ShadowedBox entry_box{14, 15, 53, 3, box_colours};
void draw_shadowed_box(const ShadowedBox& box, Console& console);
// The screen cleared in the dialogue colours with the box on it; the box's colours are left set.
void draw_dialogue_box(const ShadowedBox& box, Console& console);
