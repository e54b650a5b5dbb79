#pragma once
#include "platform/platform.h"
#include "state/program_state.h"
#include "state/stage.h"

// Takes one event line and appends it to almanac.dat; ends the program. An empty line adds nothing; a
// line that does not begin with a day of the year written MM-DD is refused with its reason and status 1,
// since the clock could never show it.
Stage run_add_event_mode(ProgramState& state, Platform& platform);
