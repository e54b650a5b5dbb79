#pragma once
#include <string>
#include <string_view>

#include "platform/console.h"

// The longest message the clock screen shows, and the width of the box it is typed in.
inline constexpr std::size_t message_limit = 60;

inline constexpr std::string_view message_too_long = "The message is longer than 60 characters.";

// The 60-column message box of the screen message and the alarm; the typed line is stored in target
// whatever its length. The reason the last message was refused, if any, stands under the box.
void enter_message_in_box(Console& console, std::string& target, std::string_view refused_because = {});
