#include "menu/alarm_dialog.h"

#include <string>

#include "menu/message_dialog.h"
#include "state/data_files.h"

namespace {
constexpr std::size_t message_limit = 60;

void show_stored_alarm(AlarmRecord& alarm, Console& console) {
  if (alarm.alarm_time.empty()) alarm.alarm_time = "none";
  console.print_line_at(8, 5, "Current alarm date: " + alarm.alarm_date);
  console.print_line_at(9, 5, "Current alarm time: " + alarm.alarm_time);
  console.print_line_at(10, 5, alarm.alarm_message);
}

std::string ask(Console& console, std::string_view prompt) {
  console.clear();
  console.locate(10, 5);
  return console.input_text(prompt);
}

// The alarm rings at second 35 of its minute; h:mm is padded so that it can equal a clock time.
std::string alarm_time_text(std::string typed) {
  if (typed.size() == 4 && typed[1] == ':') typed.insert(0, "0");
  return typed + ":35";
}
}  // namespace

Stage set_alarm(ProgramState& state, Platform& platform) {
  Console& console = platform.console;
  AlarmRecord& alarm = state.alarm;
  console.colour(14, 1);
  console.clear();
  show_stored_alarm(alarm, console);
  console.locate(12, 5);
  const std::string answer = console.input_line("Enter new alarm information?");
  if (answer.empty() || (answer[0] != 'Y' && answer[0] != 'y')) return Stage::redraw_clock_screen;
  do {
    alarm.alarm_time = ask(console, "Enter Alarm Time in this format, hh:mm, (Use 24-hour format): ");
    if (alarm.alarm_time == "D" || alarm.alarm_time == "d") return disable_alarm(state, platform);
    alarm.alarm_date = ask(console, "Enter Alarm Date as (MM-DD-YYYY), or ENTER for today: ");
    if (alarm.alarm_date.empty()) alarm.alarm_date = state.today;
    alarm.alarm_state = "E";
    alarm.alarm_time = alarm_time_text(alarm.alarm_time);
    enter_message_in_box(console, alarm.alarm_message);
  } while (alarm.alarm_message.size() > message_limit);
  if (!write_alarm_record(alarm, platform.files)) return Stage::choose_quotation;
  return Stage::reload_from_alarm;
}
