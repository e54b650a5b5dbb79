#pragma once
#include <string>

#include "platform/platform.h"
#include "state/program_state.h"
#include "state/stage.h"

Stage redraw_clock_screen(ProgramState& state, Platform& platform);
Stage clock_cycle(ProgramState& state, Platform& platform);
Stage minute_path(ProgramState& state, Platform& platform);
