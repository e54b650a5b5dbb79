#pragma once
#include "platform/platform.h"
#include "state/program_state.h"
#include "state/stage.h"

// Fills state.facts.history from the month file of today.
void read_history(ProgramState& state, FileSystem& files);
// Menu item 7.
Stage show_history(ProgramState& state, Platform& platform);
