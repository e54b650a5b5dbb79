#pragma once
#include <string_view>

#include "platform/platform.h"
#include "state/program_state.h"
#include "state/stage.h"

void sound_tick(const ProgramState& state, Platform& platform);
// Ends in redraw_clock_screen or, after the hour, reload_from_alarm.
Stage minute_sound_step(ProgramState& state, Platform& platform);
// True when the alarm time has come: alarm_ringing and screen_message are then set. Compares the
// time text the cycle read, so that the second the alarm sees is the second the cycle paces from.
bool check_alarm(ProgramState& state, std::string_view time_text);
Stage ring_alarm(ProgramState& state, Platform& platform);
