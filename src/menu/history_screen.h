#pragma once
#include "platform/platform.h"
#include "state/program_state.h"
#include "state/stage.h"

// The events of this day in history, one to a row, until ENTER.
Stage show_history(ProgramState& state, Platform& platform);
