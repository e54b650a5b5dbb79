#pragma once
#include <optional>
#include <string_view>

#include "platform/platform.h"
#include "state/program_state.h"
#include "state/stage.h"

// The dates an alarm rings on: `today`, and the date of the program's clock, which follows midnight
// as `today` does not. The ring on time, the late ring and the alarm dialogue's test of a new alarm
// all go by it.
bool alarm_date_rings(const ProgramState& state, std::string_view alarm_date, std::string_view clock_date);
// Whether an alarm for this date and time ("hh:mm:ss") can still ring: on a date it rings on, with
// its time still to come, or on a date the clock has yet to reach.
bool alarm_can_ring(const ProgramState& state, Clock& clock, std::string_view alarm_date, std::string_view alarm_time);
// True when the alarm time has come: alarm_ringing and screen_message are then set. Compares the
// reading the cycle took, so that the second the alarm sees is the second the cycle paces from.
bool check_alarm(ProgramState& state, const LocalTime& reading);
// The first moment in (from, to], as serials, at which the alarm fell due on a date it rings on; -1 for none.
double missed_alarm_moment(const ProgramState& state, double from, double to);
// Sets alarm_ringing and puts the alarm's message on the screen.
void start_ringing(ProgramState& state);
// Starts the alarm tune, once for each ringing, and goes on with the clock: the message blinks while
// the seconds go on.
Stage ring_alarm(ProgramState& state, Platform& platform);
// The ringing alarm's tune is over by the cycle that asks.
bool alarm_tune_ended(const ProgramState& state, Clock& clock);
// The ringing is over: the alarm is stored disabled and the data reloaded.
Stage alarm_has_rung(ProgramState& state, Platform& platform);
// A key while the alarm rings ends the ringing, the alarm stored disabled; the key goes on to the menu
// or the exit, while the tune plays to its end. The failure fallback's stage when the file cannot be
// written; nothing when no alarm rings.
std::optional<Stage> alarm_stopped_by_key(ProgramState& state, Platform& platform);
// Stores `alarm` in alrm.dat and in memory, going on at reload_from_alarm. When the file cannot be
// written, says why and falls back; the alarm in memory stays the one on disk.
Stage store_alarm(ProgramState& state, Platform& platform, const AlarmRecord& alarm);
// Stores `alarm` disabled at the current hour and minute, dated today, its message kept: after the
// alarm rang, or when the user asks.
Stage disable_alarm(ProgramState& state, Platform& platform, AlarmRecord alarm);
Stage disable_alarm(ProgramState& state, Platform& platform);
