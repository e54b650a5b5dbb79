#include "screen/chimes.h"

#include <cmath>
#include <string>
#include <utility>

#include "platform/text.h"
#include "screen/failure_report.h"
#include "screen/tunes.h"
#include "state/data_files.h"
#include "state/tables.h"

namespace {
constexpr Tone minute_beep{1010, 0.5};

struct QuarterChime {
  std::string_view ended_minute;
  std::string_view music;
};
constexpr QuarterChime quarter_chimes[] = {
    {"14", "MBl3o3bagdn0"},
    {"29", "MFl3o3gbadn0dabgn0"},
    {"44", "MFl3o3bgadn0dabgn0bagdn0"},
};
constexpr std::string_view hour_tune = "MFl3o3gbadn0dabgn0bgadn0dabgn0";
constexpr std::string_view strike_tune = "MFl32o3cl3<cn0";

constexpr std::string_view midnight_notice = "-New Date; re-boot-";
constexpr std::size_t notice_limit = 41;

// Once a day: the loop's catch-up must not repeat the notice of a midnight the hour already told.
void add_midnight_notice(ProgramState& state, std::string_view clock_date) {
  if (state.midnight_noticed_on == clock_date) return;
  state.midnight_noticed_on = clock_date;
  if (state.screen_message.size() < notice_limit) state.screen_message += midnight_notice;
}

Stage hour_sequence(ProgramState& state, Platform& platform) {
  if (state.chimes_off) return Stage::reload_from_alarm;
  platform.sound.play(hour_tune);
  const int strikes = static_cast<int>(text_value(strike_counts[((state.clock_hour % 24) + 24) % 24]));
  for (int i = 0; i < strikes; ++i) platform.sound.play(strike_tune);
  if (state.clock_hour == 0) add_midnight_notice(state, platform.clock.date_text());
  return Stage::reload_from_alarm;
}
}  // namespace

void sound_tick(const ProgramState& state, Platform& platform) {
  if (!state.tick_off) platform.sound.tone(tick_tone.hz, tick_tone.ticks);
}

Stage minute_sound_step(ProgramState& state, Platform& platform) {
  if (state.cycle_minute == "59") return hour_sequence(state, platform);
  for (const QuarterChime& chime : quarter_chimes) {
    if (state.cycle_minute != chime.ended_minute) continue;
    if (!state.chimes_off) platform.sound.play(chime.music);
    return Stage::redraw_clock_screen;
  }
  if (!state.tick_off) platform.sound.tone(minute_beep.hz, minute_beep.ticks);
  return Stage::redraw_clock_screen;
}

namespace {
// More than the minute path and a redraw take between two readings.
constexpr double clock_jump = 5;

// "yyyymmdd" of a date written "mm-dd-yyyy", so that dates compare in order; "" for any other text.
std::string date_order(std::string_view date) {
  if (date.size() != 10 || date[2] != '-' || date[5] != '-') return {};
  for (std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (date[i] < '0' || date[i] > '9') return {};
  std::string order(date.substr(6, 4));
  return order.append(date.substr(0, 2)).append(date.substr(3, 2));
}

bool is_later(std::string_view date, std::string_view than) {
  const std::string a = date_order(date), b = date_order(than);
  return !a.empty() && !b.empty() && a > b;
}

double day_start(double serial) { return std::floor(serial / seconds_per_day) * seconds_per_day; }

void start_ringing(ProgramState& state) {
  state.alarm_ringing = true;
  state.screen_message = state.alarm.alarm_message;
}

// The first moment in (from, to] at which the alarm fell due on a date it rings on; -1 for none.
// Only the first day after `from` and the alarm's own date can hold it.
double missed_alarm_moment(const ProgramState& state, double from, double to) {
  const int due = alarm_second_of_day(state.alarm.alarm_time);
  if (due < 0) return -1;
  double next = day_start(from) + due;
  if (next <= from) next += seconds_per_day;
  double candidates[] = {next, -1};
  const std::string own = date_order(state.alarm.alarm_date);
  if (!own.empty()) {
    const LocalTime day{std::stoi(own.substr(0, 4)), std::stoi(own.substr(4, 2)), std::stoi(own.substr(6, 2))};
    candidates[1] = to_serial(day) + due;
  }
  double found = -1;
  for (const double moment : candidates) {
    if (moment <= from || moment > to || (found >= 0 && moment >= found)) continue;
    if (alarm_date_rings(state, state.alarm.alarm_date, date_text_of(from_serial(moment)))) found = moment;
  }
  return found;
}
}  // namespace

bool alarm_date_rings(const ProgramState& state, std::string_view alarm_date, std::string_view clock_date) {
  return alarm_date == state.today || alarm_date == clock_date;
}

bool alarm_can_ring(const ProgramState& state, Clock& clock, std::string_view alarm_date, std::string_view alarm_time) {
  const int due = alarm_second_of_day(alarm_time);
  if (due < 0) return false;
  const LocalTime shown = clock.shown_time();
  const std::string clock_date = date_text_of(shown);
  const int second_now = shown.hour * 3600 + shown.minute * 60 + shown.second;
  if (alarm_date_rings(state, alarm_date, clock_date) && due > second_now) return true;
  // `today` may stand behind the clock after a midnight: only the clock's date moves on.
  return is_later(alarm_date, clock_date);
}

bool check_alarm(ProgramState& state, const LocalTime& reading) {
  if (time_text_of(reading) != state.alarm.alarm_time ||
      !alarm_date_rings(state, state.alarm.alarm_date, date_text_of(reading)))
    return false;
  start_ringing(state);
  return true;
}

int alarm_second_of_day(std::string_view alarm_time) {
  if (alarm_time.size() != 8 || alarm_time[2] != ':' || alarm_time[5] != ':') return -1;
  for (std::size_t i : {0, 1, 3, 4, 6, 7})
    if (alarm_time[i] < '0' || alarm_time[i] > '9') return -1;
  const auto field = [&](std::size_t at) { return (alarm_time[at] - '0') * 10 + (alarm_time[at + 1] - '0'); };
  if (field(0) > 23 || field(3) > 59 || field(6) > 59) return -1;
  return field(0) * 3600 + field(3) * 60 + field(6);
}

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

// The alarm sounds whatever the switches say. The screen is shown only while the program waits,
// so the blinking message is put up before the tune holds the program.
Stage ring_alarm(ProgramState& state, Platform& platform) {
  platform.console.present();
  platform.shell.announce_alarm(state.alarm.alarm_message);
  platform.sound.play_alert(alarm_tune);
  state.alarm_ringing = false;
  return disable_alarm(state, platform);
}

Stage store_alarm(ProgramState& state, Platform& platform, const AlarmRecord& alarm) {
  if (const FileResult written = write_alarm_record(alarm, platform.files); !written)
    return report_failure(platform, file_failure_text(alarm_file, written));
  state.alarm = alarm;
  return Stage::reload_from_alarm;
}

Stage disable_alarm(ProgramState& state, Platform& platform, AlarmRecord alarm) {
  alarm.alarm_state = AlarmState::disabled;
  alarm.alarm_time = "Disabled " + platform.clock.time_text().substr(0, 5);
  alarm.alarm_date = state.today;
  return store_alarm(state, platform, alarm);
}

Stage disable_alarm(ProgramState& state, Platform& platform) { return disable_alarm(state, platform, state.alarm); }
