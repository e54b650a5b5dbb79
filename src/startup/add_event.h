#pragma once
#include "platform/platform.h"
#include "state/program_state.h"
#include "state/stage.h"

// Takes one event line and appends it to almanac.dat; ends the program.
Stage run_add_event_mode(ProgramState& state, Platform& platform);
