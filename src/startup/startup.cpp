#include "startup/startup.h"

#include <cmath>

#include "almanac/almanac.h"
#include "almanac/history.h"
#include "platform/text.h"
#include "state/data_files.h"
#include "state/tables.h"

std::string normalise_command_tail(std::string_view raw) {
  while (!raw.empty() && raw.front() == ' ') raw.remove_prefix(1);
  return upper_case(raw);
}

void scan_switches(ProgramState& state) {
  const std::string& tail = state.command_tail;
  for (std::size_t i = 0; i + 1 < tail.size(); ++i) {
    const std::string_view pair(tail.data() + i, 2);
    if (pair == "NC") state.chimes_off = true;
    if (pair == "NT") state.tick_off = true;
  }
}

Stage run_start(ProgramState& state, Platform& platform) {
  state.today = platform.clock.date_text();
  state.command_tail = normalise_command_tail(state.command_tail);
  scan_switches(state);
  if (state.command_tail == "ADD") return Stage::add_event_mode;
  platform.random.seed(platform.clock.seconds_since_midnight());
  platform.sound.beep();
  return Stage::reload_all;
}

Stage reload_all(ProgramState& state, Platform& platform) {
  Console& console = platform.console;
  console.clear();
  console.print_line_at(11, 36, "Wait...");
  console.present();
  load_notepad(state, platform.files);
  return Stage::reload_from_alarm;
}

namespace {
void report_invalid_port(Console& console) {
  console.print_line("Invalid COM PORT entered in ALMANAC.DAT.");
  console.locate(23, 33);
  console.input_text("Press ENTER to continue.");
}

}  // namespace

// Nothing is shown while almanac.dat is read, so each invalid port line is reported once reading ends.
Stage reload_from_alarm(ProgramState& state, Platform& platform) {
  const int invalid_ports =
      load_from_alarm_file(state, platform.files, hour_of(platform.clock.time_text()), platform.clock.zone());
  for (int i = invalid_ports; i > 0; --i) report_invalid_port(platform.console);
  return Stage::choose_quotation;
}

int load_from_alarm_file(ProgramState& state, FileSystem& files, int hour, const TimeZone& zone) {
  load_alarm(state, files);
  const int invalid_ports = load_almanac(state, files);
  recompute_almanac(state, hour, zone);
  read_history(state, files);
  apply_leap_day_correction(state.facts);
  return invalid_ports;
}

Stage choose_quotation(ProgramState& state, Platform& platform) {
  int index = static_cast<int>(std::floor(platform.random.next() * quote_lines));
  if (index < 0 || index >= quote_lines) index = 0;
  if (index % 2 == 0) ++index;
  state.quote_index = index;
  return Stage::redraw_clock_screen;
}
