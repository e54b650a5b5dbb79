#pragma once
#include "platform/console.h"
#include "startup/program_state.h"

void advance_colour_scheme(ProgramState& state);
// One drawing routine with three entries; each runs on to the end of the routine.
void draw_clock_screen(ProgramState& state, Console& console);
void draw_right_box(ProgramState& state, Console& console);
void draw_left_pane(ProgramState& state, Console& console);
