#pragma once
#include "platform/platform.h"
#include "startup/program_state.h"
#include "startup/stage.h"

void sound_tick(const ProgramState& state, Platform& platform);
// Ends in redraw_clock_screen or, after the hour, reload_from_alarm.
Stage minute_sound_step(ProgramState& state, Platform& platform);
// True when the alarm time has come: alarm_ringing and screen_message are then set.
bool check_alarm(ProgramState& state, Platform& platform);
Stage ring_alarm(ProgramState& state, Platform& platform);
