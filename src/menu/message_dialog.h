#pragma once
#include <string>

#include "platform/platform.h"
#include "state/program_state.h"
#include "state/stage.h"

// The longest message the clock screen shows, and the width of the box it is typed in.
inline constexpr std::size_t message_limit = 60;

// The 60-column message box; the typed line is stored in target whatever its length.
void enter_message_in_box(Console& console, std::string& target);
Stage screen_message_command(ProgramState& state, Platform& platform);
