#include "screen/chimes.h"

#include <cmath>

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

Stage hour_sequence(ProgramState& state, Platform& platform) {
  if (state.chimes_off) return Stage::reload_from_alarm;
  platform.sound.play(hour_tune);
  const int strikes = static_cast<int>(text_value(strike_counts[((state.clock_hour % 24) + 24) % 24]));
  for (int i = 0; i < strikes; ++i) platform.sound.play(strike_tune);
  if (state.clock_hour == 0 && state.screen_message.size() < notice_limit) state.screen_message += midnight_notice;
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

bool check_alarm(ProgramState& state, std::string_view time_text) {
  if (time_text != state.alarm.alarm_time || state.alarm.alarm_date != state.today) return false;
  state.alarm_ringing = true;
  state.screen_message = state.alarm.alarm_message;
  return true;
}

namespace {
// Rounded as the time text is, so that both see the same second.
double local_seconds(Clock& clock) { return std::floor(to_serial(clock.now()) + 0.5); }
}  // namespace

int alarm_second_of_day(std::string_view alarm_time) {
  if (alarm_time.size() != 8 || alarm_time[2] != ':' || alarm_time[5] != ':') return -1;
  for (std::size_t i : {0, 1, 3, 4, 6, 7})
    if (alarm_time[i] < '0' || alarm_time[i] > '9') return -1;
  const auto field = [&](std::size_t at) { return (alarm_time[at] - '0') * 10 + (alarm_time[at + 1] - '0'); };
  if (field(0) > 23 || field(3) > 59 || field(6) > 59) return -1;
  return field(0) * 3600 + field(3) * 60 + field(6);
}

// The last second the loop compared with the alarm time is this one or the one before.
void note_loop_paused(ProgramState& state, Clock& clock) { state.loop_paused_at = local_seconds(clock) - 1; }

bool check_missed_alarm(ProgramState& state, Clock& clock) {
  const double paused_at = state.loop_paused_at;
  if (paused_at < 0) return false;
  state.loop_paused_at = -1;
  const int due = alarm_second_of_day(state.alarm.alarm_time);
  if (due < 0 || state.alarm.alarm_date != state.today) return false;
  // The first time after the pause that the clock read the alarm's time; a clock set back saw none.
  double moment = std::floor(paused_at / seconds_per_day) * seconds_per_day + due;
  if (moment <= paused_at) moment += seconds_per_day;
  if (moment > local_seconds(clock)) return false;
  state.alarm_ringing = true;
  state.screen_message = state.alarm.alarm_message;
  return true;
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
