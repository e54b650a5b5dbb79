#pragma once
#include "platform/console.h"
#include "state/program_state.h"

void advance_colour_scheme(ProgramState& state);
// One drawing routine with three entries; each runs on to the end of the routine.
void draw_clock_screen(ProgramState& state, Console& console);
void draw_right_box(ProgramState& state, Console& console);
void draw_left_pane(ProgramState& state, Console& console);

// Every box of the clock screen, drawn from one table: shadow, frame (where it has one), interior.
enum class BoxName { title, right, menu, notepad, note_entry, message, time, date };
void draw_box(BoxName box, const ColourScheme& scheme, Console& console);
// A box of blank rows in fixed colours over its black shadow, one row lower and two columns to the
// right: the boxes of the dialogues and utilities.
void draw_shadowed_box(Console& console, int top_row, int left_col, int width, int height, int fg, int bg);
