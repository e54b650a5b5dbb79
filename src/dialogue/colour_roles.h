#pragma once
#include "platform/console.h"

// The fixed colours of the dialogues and utilities; the clock screen and the main menu draw in the
// alternating ColourScheme instead.
struct ColourRole {
  int fg;
  int bg;
};
inline constexpr ColourRole dialogue_colours{14, 1};     // the screens and prompts of dialogues
inline constexpr ColourRole box_colours{14, 4};          // the boxes the timer and calculator show figures in
inline constexpr ColourRole message_box_colours{0, 12};  // the box a message is typed in
inline constexpr ColourRole shadow_colours{0, 0};
inline constexpr ColourRole hidden_colours{1, 1};  // blue on blue: a dialogue's empty screen, a blanked answer
inline constexpr ColourRole plain_colours{15, 0};  // the shell's screen, and the terminal as the program leaves it

inline void use_colours(Console& console, ColourRole role) { console.colour(role.fg, role.bg); }
