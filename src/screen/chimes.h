#pragma once
#include <string_view>

#include "platform/platform.h"
#include "state/program_state.h"
#include "state/stage.h"

// The tick due `in_seconds` from now, unless the tick is off.
void sound_tick(const ProgramState& state, Platform& platform, double in_seconds);
// The minute beep at the turn of the minute that ends `cycle_minute`: none at the quarters, the hour,
// or with the tick off.
void sound_minute_beep(const ProgramState& state, Platform& platform, double in_seconds);
// The chimes, the hour's tune and strikes. Ends in redraw_clock_screen or, after the hour,
// reload_from_alarm.
Stage minute_sound_step(ProgramState& state, Platform& platform);
// True when the alarm time has come: alarm_ringing and screen_message are then set. Compares the
// time text the cycle read, so that the second the alarm sees is the second the cycle paces from.
bool check_alarm(ProgramState& state, std::string_view time_text);
// The second of the day an alarm time "hh:mm:ss" stands for (hours 00-23, minutes and seconds
// 00-59), or -1 for a text the clock can never read.
int alarm_second_of_day(std::string_view alarm_time);
// The loop stops while the menu or a command is on the screen; an alarm that falls due meanwhile
// rings as soon as it resumes. An alarm that fell due before the program started does not.
void note_loop_paused(ProgramState& state, Clock& clock);
// As check_alarm, for an alarm dated today whose time passed since the loop paused. Once only.
bool check_missed_alarm(ProgramState& state, Clock& clock);
Stage ring_alarm(ProgramState& state, Platform& platform);
// Writes `alarm` to alrm.dat and makes it the alarm in memory, going on at reload_from_alarm. When
// the file cannot be written, says why and falls back; the alarm in memory stays the one on disk.
Stage store_alarm(ProgramState& state, Platform& platform, const AlarmRecord& alarm);
// Stores `alarm` disabled at the current hour and minute, dated today, its message kept: after the
// alarm rang, or when the user asks.
Stage disable_alarm(ProgramState& state, Platform& platform, AlarmRecord alarm);
Stage disable_alarm(ProgramState& state, Platform& platform);
