#pragma once
#include <string_view>

// Every tune the clock plays, in the music strings of platform/music. The clock plays them all along
// with its seconds, whatever mode a string sets.
inline constexpr std::string_view quarter_past_tune = "MBl3o3bagdn0";
inline constexpr std::string_view half_past_tune = "MFl3o3gbadn0dabgn0";
inline constexpr std::string_view quarter_to_tune = "MFl3o3bgadn0dabgn0bagdn0";
inline constexpr std::string_view hour_tune = "MFl3o3gbadn0dabgn0bgadn0dabgn0";
inline constexpr std::string_view strike_tune = "MFl32o3cl3<cn0";  // once for each hour struck
// The alarm, and the countdown timer's end.
inline constexpr std::string_view alarm_tune = "MFl8o4ce>g<ce>g<ce>g<ce>g";

struct Tone {
  double hz;
  double ticks;  // 18.2 to the second
};
// The clock's tick every second, and the timer's every counted second.
inline constexpr Tone tick_tone{130, 0.1};
// At the turn of every minute that no chime marks.
inline constexpr Tone minute_beep{1010, 0.5};
