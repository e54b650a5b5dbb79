#pragma once
#include "platform/console.h"
#include "startup/colour_roles.h"
#include "state/program_state.h"

void advance_colour_scheme(ProgramState& state);
// A right box read from no label is titled "Almanac" from the first redraw on.
void settle_pane_label(ProgramState& state);
// One drawing routine with three entries; each runs on to the end of the routine. The note entry
// box (note_box_mode) is the caller's to clear.
void draw_clock_screen(const ProgramState& state, Console& console);
void draw_right_box(const ProgramState& state, Console& console);
void draw_left_pane(const ProgramState& state, Console& console);

// Every box of the clock screen, drawn from one table: shadow, frame (where it has one), interior.
enum class BoxName { title, right, menu, notepad, note_entry, message, time, date };
void draw_box(BoxName box, const ColourScheme& scheme, Console& console);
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
