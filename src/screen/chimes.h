#pragma once
#include <string_view>

#include "platform/platform.h"
#include "state/program_state.h"
#include "state/stage.h"

// The clock's sounds: the tick, the minute beep, the quarter chimes, the hour's tune and strikes.
// The tick due `in_seconds` from now, unless the tick is off.
void sound_tick(const ProgramState& state, Platform& platform, double in_seconds);
// The minute beep at the turn of the minute that ends `cycle_minute`: none at the quarters, the hour,
// or with the tick off.
void sound_minute_beep(const ProgramState& state, Platform& platform, double in_seconds);
// The chimes, the hour's tune and strikes. Ends in redraw_clock_screen or, after the hour,
// reload_from_alarm.
Stage minute_sound_step(ProgramState& state, Platform& platform);
// "-New Date; re-boot-" on the screen message, once for each date of the clock.
void add_midnight_notice(ProgramState& state, std::string_view clock_date);
