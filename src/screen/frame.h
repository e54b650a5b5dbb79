#pragma once
#include "platform/console.h"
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
