#pragma once
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "state/program_state.h"
#include "state/stage.h"

// The longest message the clock screen shows, and the width of the box it is typed in.
inline constexpr std::size_t message_limit = 60;

inline constexpr std::string_view message_too_long = "The message is longer than 60 characters.";

// The 60-column message box; the typed line is stored in target whatever its length. The reason the
// last message was refused, if any, stands under the box.
void enter_message_in_box(Console& console, std::string& target, std::string_view refused_because = {});
Stage screen_message_command(ProgramState& state, Platform& platform);
