#pragma once
#include "platform/console.h"
#include "startup/program_state.h"

void draw_almanac_panel(const ProgramState& state, Console& console);
