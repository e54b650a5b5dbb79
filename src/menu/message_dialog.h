#pragma once
#include <string>

#include "platform/platform.h"
#include "state/program_state.h"
#include "state/stage.h"

// The 60-column message box; the typed line is stored in target whatever its length.
void enter_message_in_box(Console& console, std::string& target);
Stage screen_message_command(ProgramState& state, Platform& platform);
