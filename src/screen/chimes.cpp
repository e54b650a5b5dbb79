#include "screen/chimes.h"

#include <string>

#include "platform/text.h"
#include "screen/tunes.h"
#include "state/tables.h"

namespace {
struct QuarterChime {
  std::string_view ended_minute;
  std::string_view music;
};
constexpr QuarterChime quarter_chimes[] = {
    {"14", quarter_past_tune},
    {"29", half_past_tune},
    {"44", quarter_to_tune},
};

constexpr std::string_view midnight_notice = "-New Date; re-boot-";
constexpr std::size_t notice_limit = 41;

Stage hour_sequence(ProgramState& state, Platform& platform) {
  if (state.chimes_off) return Stage::reload_from_alarm;
  platform.sound.play_along(hour_tune);
  const int strikes = static_cast<int>(text_value(strike_counts[((state.clock_hour % 24) + 24) % 24]));
  for (int i = 0; i < strikes; ++i) platform.sound.play_along(strike_tune);
  if (state.clock_hour == 0) add_midnight_notice(state, platform.clock.date_text());
  return Stage::reload_from_alarm;
}
}  // namespace

// Once a day: the loop's catch-up must not repeat the notice of a midnight the hour already told.
void add_midnight_notice(ProgramState& state, std::string_view clock_date) {
  if (state.midnight_noticed_on == clock_date) return;
  state.midnight_noticed_on = clock_date;
  if (state.screen_message.size() < notice_limit) state.screen_message += midnight_notice;
}

void sound_tick(const ProgramState& state, Platform& platform, double in_seconds) {
  if (!state.tick_off) platform.sound.tone_due(tick_tone.hz, tick_tone.ticks, in_seconds);
}

namespace {
// The chime of a quarter that ends with this minute, if one does.
const QuarterChime* chime_ending(std::string_view minute) {
  for (const QuarterChime& chime : quarter_chimes)
    if (minute == chime.ended_minute) return &chime;
  return nullptr;
}

bool minute_beeps(const ProgramState& state) {
  return !state.tick_off && state.cycle_minute != "59" && !chime_ending(state.cycle_minute);
}
}  // namespace

void sound_minute_beep(const ProgramState& state, Platform& platform, double in_seconds) {
  if (minute_beeps(state)) platform.sound.tone_due(minute_beep.hz, minute_beep.ticks, in_seconds);
}

// The minute beep, if any, was handed over ahead of the turn. The tunes sound while the clock shows
// the seconds, which a clock must never hold back; the hour's reload comes at once, beside its strikes.
Stage minute_sound_step(ProgramState& state, Platform& platform) {
  if (state.cycle_minute == "59") return hour_sequence(state, platform);
  if (const QuarterChime* chime = chime_ending(state.cycle_minute); chime && !state.chimes_off)
    platform.sound.play_along(chime->music);
  return Stage::redraw_clock_screen;
}
