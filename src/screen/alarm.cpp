#include "screen/alarm.h"

#include <optional>
#include <string>
#include <utility>

#include "dialogue/message_box.h"
#include "platform/text.h"
#include "screen/failure_report.h"
#include "screen/tunes.h"
#include "startup/data_watch.h"
#include "state/data_files.h"

namespace {
bool is_later(std::string_view date, std::string_view than) {
  const std::optional<LocalTime> a = read_date(date), b = read_date(than);
  return a && b && to_serial(*a) > to_serial(*b);
}
}  // namespace

void start_ringing(ProgramState& state) {
  state.alarm_ringing = true;
  state.alarm_tune_ends = -1;
  state.screen_message = state.alarm.alarm_message;
}

// Only the first day after `from` and the alarm's own date can hold it.
double missed_alarm_moment(const ProgramState& state, double from, double to) {
  const int due = read_alarm_time(state.alarm.alarm_time);
  if (due < 0) return -1;
  double next = day_start(from) + due;
  if (next <= from) next += seconds_per_day;
  double candidates[] = {next, -1};
  if (const std::optional<LocalTime> own = read_date(state.alarm.alarm_date)) candidates[1] = to_serial(*own) + due;
  double found = -1;
  for (const double moment : candidates) {
    if (moment <= from || moment > to || (found >= 0 && moment >= found)) continue;
    if (alarm_date_rings(state, state.alarm.alarm_date, date_text_of(from_serial(moment)))) found = moment;
  }
  return found;
}

bool alarm_date_rings(const ProgramState& state, std::string_view alarm_date, std::string_view clock_date) {
  return alarm_date == state.today.text() || alarm_date == clock_date;
}

bool alarm_can_ring(const ProgramState& state, Clock& clock, std::string_view alarm_date, std::string_view alarm_time) {
  const int due = read_alarm_time(alarm_time);
  if (due < 0) return false;
  const LocalTime shown = clock.shown_time();
  const std::string clock_date = date_text_of(shown);
  const int second_now = shown.hour * 3600 + shown.minute * 60 + shown.second;
  if (alarm_date_rings(state, alarm_date, clock_date) && due > second_now) return true;
  // `today` may stand behind the clock after a midnight: only the clock's date moves on.
  return is_later(alarm_date, clock_date);
}

// The cycles that follow the ringing one within its second read the same time.
bool check_alarm(ProgramState& state, const LocalTime& reading) {
  if (state.alarm_ringing || time_text_of(reading) != state.alarm.alarm_time ||
      !alarm_date_rings(state, state.alarm.alarm_date, date_text_of(reading)))
    return false;
  start_ringing(state);
  return true;
}

// The alarm sounds whatever the switches say, while the clock goes on. A redraw during the tune
// (the turn of a minute) leaves it playing. The alarm command hears the message as the alarm's field
// shows it; one that could not start is told once the alarm has rung and been stored.
Stage ring_alarm(ProgramState& state, Platform& platform) {
  if (state.alarm_tune_ends >= 0) return Stage::clock_cycle;
  if (const FileResult announced =
          platform.shell.announce_alarm(text_part(state.alarm.alarm_message, 1, message_limit));
      !announced)
    state.alarm_command_fault = "The alarm command could not be started (" + announced.reason() + ").";
  const double length = platform.sound.alert_along(alarm_tune);
  state.alarm_tune_ends = to_serial(platform.clock.now()) + length;
  return Stage::clock_cycle;
}

namespace {
// A cycle begins a little after the turn of its second; the tune that ends about then has ended for it.
constexpr double cycle_lead = 0.25;

void end_ringing(ProgramState& state) {
  state.alarm_ringing = false;
  state.alarm_tune_ends = -1;
}

// Said after the alarm is stored, so that its fault stops nothing.
Stage tell_alarm_command_fault(ProgramState& state, Platform& platform, Stage next) {
  if (state.alarm_command_fault.empty()) return next;
  const std::string fault = std::exchange(state.alarm_command_fault, {});
  report_failure(platform, fault);
  return next;
}

AlarmRecord disabled_now(const ProgramState& state, Platform& platform, AlarmRecord alarm) {
  alarm.alarm_state = AlarmState::disabled;
  alarm.alarm_time = "Disabled " + platform.clock.time_text().substr(0, 5);
  alarm.alarm_date = state.today.text();
  return alarm;
}
}  // namespace

bool alarm_tune_ended(const ProgramState& state, Clock& clock) {
  return state.alarm_ringing && state.alarm_tune_ends >= 0 &&
         to_serial(clock.now()) >= state.alarm_tune_ends - cycle_lead;
}

Stage alarm_has_rung(ProgramState& state, Platform& platform) {
  end_ringing(state);
  const Stage next = disable_alarm(state, platform);
  if (next != Stage::reload_from_alarm) state.alarm_command_fault.clear();
  return tell_alarm_command_fault(state, platform, next);
}

std::optional<Stage> alarm_stopped_by_key(ProgramState& state, Platform& platform) {
  if (!state.alarm_ringing) return std::nullopt;
  end_ringing(state);
  const AlarmRecord alarm = disabled_now(state, platform, state.alarm);
  if (const FileResult stored = store_alarm_record(state, platform.files, alarm); !stored) {
    state.alarm_command_fault.clear();
    return report_failure(platform, file_failure_text(alarm_file, stored));
  }
  note_data_files(state, platform.files);  // read back already: it is in memory
  if (!state.alarm_command_fault.empty()) return tell_alarm_command_fault(state, platform, failure_fallback);
  return std::nullopt;
}

Stage store_alarm(ProgramState& state, Platform& platform, const AlarmRecord& alarm) {
  if (const FileResult stored = store_alarm_record(state, platform.files, alarm); !stored)
    return report_failure(platform, file_failure_text(alarm_file, stored));
  return Stage::reload_from_alarm;
}

Stage disable_alarm(ProgramState& state, Platform& platform, AlarmRecord alarm) {
  return store_alarm(state, platform, disabled_now(state, platform, std::move(alarm)));
}

Stage disable_alarm(ProgramState& state, Platform& platform) { return disable_alarm(state, platform, state.alarm); }
