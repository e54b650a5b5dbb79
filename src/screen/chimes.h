#pragma once
#include <string_view>

#include "platform/platform.h"
#include "state/program_state.h"
#include "state/stage.h"

// The clock's sounds: the tick, the minute beep, the quarter chimes, the hour's tune and strikes.
void sound_tick(const ProgramState& state, Platform& platform);
// Ends in redraw_clock_screen or, after the hour, reload_from_alarm.
Stage minute_sound_step(ProgramState& state, Platform& platform);
// "-New Date; re-boot-" on the screen message, once for each date of the clock.
void add_midnight_notice(ProgramState& state, std::string_view clock_date);
