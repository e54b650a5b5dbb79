#include "screen/catch_up.h"

#include <string>
#include <utility>

#include "platform/text.h"
#include "screen/alarm.h"
#include "screen/chimes.h"

namespace {
// More than the minute path and a redraw take between two readings.
constexpr double clock_jump = 5;
}  // namespace

void note_loop_paused(ProgramState& state) { state.loop_paused = true; }

// Readings are local wall-clock seconds, so that an hour skipped in spring is a gap caught up and an
// hour repeated in autumn a clock gone back.
bool catch_up_with_clock(ProgramState& state, const LocalTime& reading) {
  const double now = to_serial(reading);
  const double last = std::exchange(state.loop_seen_at, now);
  const bool paused = std::exchange(state.loop_paused, false);
  if (last < 0 || now <= last || (!paused && now - last <= clock_jump)) return false;
  const double rang = missed_alarm_moment(state, last, now);
  const double first_midnight = day_start(last) + seconds_per_day;
  const double midnight = first_midnight <= now && !state.chimes_off ? first_midnight : -1;
  const std::string new_date = date_text_of(from_serial(day_start(now)));
  const std::string message = state.screen_message;
  const bool notice_first = midnight >= 0 && (rang < 0 || midnight < rang);
  if (notice_first) add_midnight_notice(state, new_date);
  if (rang >= 0) start_ringing(state);
  if (midnight >= 0 && !notice_first) add_midnight_notice(state, new_date);
  return rang >= 0 || state.screen_message != message;
}
