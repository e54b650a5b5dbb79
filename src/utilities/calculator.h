#pragma once
#include <string>

#include "platform/platform.h"
#include "startup/program_state.h"
#include "startup/stage.h"

Stage run_calculator(ProgramState& state, Platform& platform);
// Screen cleared in 14 on 1, the red box at rows 14-16, colours left at 14 on 4.
void draw_calculator_box(Console& console);
std::string wait_for_key(Console& console);
// A box of blanks in 14 on 4 over its shadow in 0 on 0, one row lower and two columns to the right;
// the current colours stay 14 on 4.
void draw_shadowed_box(Console& console, int top_row, int left_col, int width, int height);
