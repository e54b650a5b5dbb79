#include "menu/alarm_dialog.h"

#include <optional>
#include <string>

#include "dialogue/colour_roles.h"
#include "dialogue/message_box.h"
#include "platform/text.h"
#include "screen/alarm.h"
#include "state/data_files.h"

namespace {
constexpr std::string_view time_prompt = "Enter Alarm Time in this format, hh:mm, (Use 24-hour format): ";
constexpr std::string_view date_prompt = "Enter Alarm Date as (MM-DD-YYYY), or ENTER for today: ";

void show_stored_alarm(AlarmRecord& alarm, Console& console) {
  if (alarm.alarm_time.empty()) alarm.alarm_time = "none";
  // alrm.dat may hold longer lines than the dialogue writes: each is cut at the screen's edge, the
  // message at its field's 60 characters.
  constexpr std::size_t row_field = screen_columns - 4;
  console.print_line_at(8, 5, text_part("Current alarm date: " + alarm.alarm_date, 1, row_field));
  console.print_line_at(9, 5, text_part("Current alarm time: " + alarm.alarm_time, 1, row_field));
  console.print_line_at(10, 5, text_part(alarm.alarm_message, 1, message_limit));
}

// On a cleared screen; the reason the last answer was refused, if any, stands one line under it.
std::string ask(Console& console, std::string_view prompt, std::string_view refused_because = {}) {
  console.clear();
  console.print_at(12, 5, refused_because);
  console.locate(10, 5);
  return console.input_text(prompt);
}

// An answer quoted in a reason, kept to one line.
std::string quoted(std::string_view answer) {
  constexpr std::size_t longest = 24;
  if (answer.size() <= longest) return std::string(answer);
  return std::string(answer.substr(0, longest - 3)) + "...";
}

// The alarm rings at second 35 of its minute; h:mm is padded so that it can equal a clock time.
std::string alarm_time_text(std::string typed) {
  if (typed.size() == 4 && typed[1] == ':') typed.insert(0, "0");
  return typed + ":35";
}

// The alarm's date, asked again with the reason under the question while it is no date or a day that
// has passed. None when this time has passed already on that day: `refused_because` then says so, and
// the time is asked again. When an alarm rings is the clock's own rule.
std::optional<std::string> ask_alarm_date(const ProgramState& state, Platform& platform, std::string_view alarm_time,
                                          std::string& refused_because) {
  std::string date_refused;
  for (;;) {
    std::string date = ask(platform.console, date_prompt, date_refused);
    if (date.empty()) date = state.today.text();
    if (const auto read = read_date(date); (!read || !is_real_date(*read)) && date != state.today.text()) {
      date_refused = quoted(date) + " is not a date written MM-DD-YYYY.";
      continue;
    }
    if (alarm_can_ring(state, platform.clock, date, alarm_time)) return date;
    if (alarm_date_rings(state, date, platform.clock.date_text())) {
      refused_because = std::string(alarm_time.substr(0, 5)) + " has already passed today.";
      return std::nullopt;
    }
    date_refused = quoted(date) + " has passed.";
  }
}
}  // namespace

// The answers go into a copy, so that the alarm in memory stays the one in alrm.dat until the new
// one is written.
Stage set_alarm(ProgramState& state, Platform& platform) {
  Console& console = platform.console;
  use_colours(console, dialogue_colours);
  console.clear();
  show_stored_alarm(state.alarm, console);
  AlarmRecord alarm = state.alarm;
  console.locate(12, 5);
  const std::string answer = console.input_line("Enter new alarm information?");
  if (answer.empty() || (answer[0] != 'Y' && answer[0] != 'y')) return Stage::redraw_clock_screen;
  // A time that could never ring is asked again, like a message too long for the box, with the reason
  // under the question; an empty time leaves.
  std::string refused_because;
  for (;;) {
    const std::string time = ask(console, time_prompt, refused_because);
    if (time.empty()) return Stage::redraw_clock_screen;
    if (time == "D" || time == "d") return disable_alarm(state, platform, alarm);
    alarm.alarm_time = alarm_time_text(time);
    if (read_alarm_time(alarm.alarm_time) < 0) {
      refused_because = quoted(time) + " is not a time of day.";
      continue;
    }
    const std::optional<std::string> date = ask_alarm_date(state, platform, alarm.alarm_time, refused_because);
    if (!date) continue;
    alarm.alarm_date = *date;
    alarm.alarm_state = AlarmState::enabled;
    enter_message_in_box(console, alarm.alarm_message);
    if (alarm.alarm_message.size() <= message_limit) break;
    refused_because = message_too_long;
  }
  return store_alarm(state, platform, alarm);
}
