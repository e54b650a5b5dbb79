#pragma once
#include <string_view>

// The sounds that more than one stage makes.
// The alarm, and the countdown timer's end.
inline constexpr std::string_view alarm_tune = "MFl8o4ce>g<ce>g<ce>g<ce>g";

struct Tone {
  double hz;
  double ticks;  // 18.2 to the second
};
// The clock's tick every second, and the timer's every counted second.
inline constexpr Tone tick_tone{130, 0.1};
