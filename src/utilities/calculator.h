#pragma once
#include <string>

#include "platform/platform.h"
#include "state/program_state.h"
#include "state/stage.h"

Stage run_calculator(ProgramState& state, Platform& platform);
// Screen cleared in 14 on 1, the red box at rows 14-16, colours left at 14 on 4.
void draw_calculator_box(Console& console);
std::string wait_for_key(Console& console);
