#include "screen/clock_loop.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "almanac/calendar.h"
#include "dialogue/message_box.h"
#include "platform/text.h"
#include "screen/alarm.h"
#include "screen/background_sync.h"
#include "screen/catch_up.h"
#include "screen/chimes.h"
#include "screen/frame.h"
#include "screen/notepad_pane.h"
#include "startup/data_watch.h"
#include "state/tables.h"

namespace {
// How long after the turn of the displayed second a cycle's wait ends, so that the next reading
// is sure to show the new second.
constexpr double turn_margin = 0.02;
constexpr int blinking_yellow = 14 + 16;

std::string time_line(int hour, std::string_view minute, std::string_view second) {
  std::string line(strike_counts[hour]);
  line.append(":").append(minute).append(":").append(second);
  return line + (hour <= 11 ? " am" : " pm");
}

// Blanked to the width of the longest line, so that a shorter hour leaves no letter of the last one.
void print_time_line(Console& console, int hour, std::string_view minute, std::string_view second) {
  constexpr std::size_t longest = std::string_view("12:00:00 pm").size();
  std::string line = time_line(hour, minute, second);
  line.resize(std::max(line.size(), longest), ' ');
  console.print_line_at(3, 5, line);
}

// The cycle's wait ends just after the displayed second that follows the one shown has begun.
// The time text rounds, so that second begins half a second after the shown one's whole second.
// A fixed second's wait would now and then step over a second, and an alarm with it. Counted within
// the minute, which a change of the zone's offset leaves alone.
double wait_for_next_second(std::string_view shown, Clock& clock) {
  const LocalTime t = clock.now();
  double wait = text_value(second_text_of(shown)) + 0.5 + turn_margin - (t.second + t.fraction);
  if (wait < -30) wait += 60;
  if (wait > 30) wait -= 60;
  return std::clamp(wait, 0.0, 1 + turn_margin);
}

// The callers centre the text themselves; one too long for that starts at the screen's left edge.
void print_line_kept_on_screen(Console& console, int row, int col, std::string_view text) {
  console.print_line_at(row, std::max(col, 1), text);
}

void draw_message_or_quotation(const ProgramState& state, Console& console) {
  const ColourScheme& s = state.scheme;
  draw_box(BoxName::message, s, console);
  if (!state.screen_message.empty() || state.alarm_ringing) {
    if (state.alarm_ringing) console.colour(blinking_yellow, s.box_bg);
    // A message from alrm.dat may be longer than the box takes: it shows as its field holds it.
    const std::string_view shown = text_part(state.screen_message, 1, message_limit);
    const auto half = static_cast<double>(shown.size()) * 0.5;
    print_line_kept_on_screen(console, 20, static_cast<int>(std::floor(35 - half)), "MESSAGE: " + std::string(shown));
    return;
  }
  const int index = state.quote_index >= 1 && state.quote_index < quote_lines ? state.quote_index : 1;
  for (int line = 0; line < 2; ++line) {
    const std::string_view text = quotes[index + line];
    print_line_kept_on_screen(console, 20 + line, 40 - static_cast<int>(std::floor(text.size() * 0.5)), text);
  }
}

void draw_clock_face(const ProgramState& state, Console& console) {
  const ColourScheme& s = state.scheme;
  draw_clock_screen(state, console);
  if (state.notepad_shown == LeftPane::notepad) draw_notepad_lines(state, console);
  draw_message_or_quotation(state, console);
  draw_box(BoxName::time, s, console);
  draw_box(BoxName::date, s, console);
  console.colour(s.scheme_fg, s.screen_bg);
  console.print_line_at(23, 10, "Any key for MENU.");
  console.print_line_at(23, 59, "Esc to quit.");
  console.colour(s.scheme_fg, s.time_bg);
}
}  // namespace

Stage redraw_clock_screen(ProgramState& state, Platform& platform) {
  advance_colour_scheme(state);
  settle_pane_label(state);
  if (state.notepad_shown == LeftPane::notepad) limit_notes_to_pane(state);
  platform.serial.close();
  draw_clock_face(state, platform.console);
  return state.alarm_ringing ? Stage::ring_alarm : Stage::clock_cycle;
}

Stage clock_cycle(ProgramState& state, Platform& platform) {
  Console& console = platform.console;
  // One reading serves the alarm, the time line and the pacing, so all three see the same second.
  const LocalTime reading = platform.clock.shown_time();
  const std::string now = time_text_of(reading);
  if (alarm_tune_ended(state, platform.clock)) return alarm_has_rung(state, platform);
  const bool caught_up = catch_up_with_clock(state, reading);
  if (check_alarm(state, reading) || caught_up) return Stage::redraw_clock_screen;
  if (const std::optional<Stage> told = tell_sync_failure(state, platform, reading)) return *told;
  state.clock_hour = hour_of(now);
  state.cycle_minute = minute_text_of(now);
  state.cycle_second = second_text_of(now);
  print_time_line(console, state.clock_hour, state.cycle_minute, state.cycle_second);
  console.print_line_at(3, 64, date_line(state.today, state.facts.day));
  if (state.cycle_second == "58" || state.cycle_second == "59") return Stage::minute_path;
  const double wait = wait_for_next_second(now, platform.clock);
  sound_tick(state, platform, wait);
  platform.clock.sleep_or_key(wait);
  state.clock_key = console.poll_key();
  return Stage::open_main_menu;
}

// Keys do not cut the path's waits short: a key must not cost the minute's sound, least of all the
// hour's. It stays in the buffer for the first cycle after the redraw.
// The tick and the minute beep are handed over a second ahead, due as each wait ends, when the new second
// is drawn: what is heard goes with what is seen.
Stage minute_path(ProgramState& state, Platform& platform) {
  Console& console = platform.console;
  sound_tick(state, platform, 1);
  platform.clock.sleep(1);
  print_time_line(console, state.clock_hour, state.cycle_minute, "59");
  sound_minute_beep(state, platform, 1);
  platform.clock.sleep(1);
  std::string now = platform.clock.time_text();
  // The sound belongs to the minute that has ended, so the path waits for the turn if it is early.
  while (minute_text_of(now) == state.cycle_minute) {
    platform.clock.sleep(wait_for_next_second(now, platform.clock));
    now = platform.clock.time_text();
  }
  state.clock_hour = hour_of(now);
  state.cycle_second = second_text_of(now);
  print_time_line(console, state.clock_hour, minute_text_of(now), state.cycle_second);
  start_sync_when_due(state, platform.shell, minute_text_of(now));
  const Stage next = minute_sound_step(state, platform);
  const std::optional<Stage> planned = next == Stage::reload_from_alarm ? std::optional<Stage>(next) : std::nullopt;
  return reload_for_changed_files(state, platform.files, planned).value_or(next);
}

// The cycle handed the tick of the turn over before its wait; a key that cut the wait short takes it back.
// A tune plays on to its end.
Stage open_main_menu(ProgramState& state, Platform& platform) {
  if (state.clock_key.empty()) return Stage::clock_cycle;
  platform.sound.withdraw_due_tones();
  if (const std::optional<Stage> failed = alarm_stopped_by_key(state, platform)) return *failed;
  if (state.clock_key == keys::escape) return Stage::exit_screen;
  note_loop_paused(state);
  return Stage::main_menu;
}
