/*
 * Takes the program from its start to the choice of a quotation. A plain start seeds the random
 * numbers, beeps and goes on to the full reload. Both reloads share one day load, differ in
 * whether the notepad is read again, and hand on to choose_quotation, which leads to the clock
 * screen. The stages share ProgramState, whose date must be set before a load.
 */
#include "startup/startup.h"

#include <cmath>

#include "platform/text.h"
#include "startup/data_watch.h"
#include "startup/load_day.h"
#include "state/tables.h"

std::string normalise_command_tail(std::string_view raw) {
  while (!raw.empty() && raw.front() == ' ') raw.remove_prefix(1);
  return upper_case(raw);
}

void scan_switches(ProgramState& state) {
  const std::string& tail = state.command_tail;
  // Pairs overlap, so "XNC" matches at its second letter. Writing the bound as i + 1 keeps an
  // empty tail out, where size() - 1 would wrap.
  for (std::size_t i = 0; i + 1 < tail.size(); ++i) {
    const std::string_view pair(tail.data() + i, 2);
    if (pair == "NC") state.chimes_off = true;
    if (pair == "NT") state.tick_off = true;
  }
}

Stage run_start(ProgramState& state, Platform& platform) {
  state.today = platform.clock.date_text();
  state.command_tail = normalise_command_tail(state.command_tail);
  // The tail must be in capitals by now: "nc" would not match.
  scan_switches(state);
  if (state.command_tail == "ADD") return Stage::add_event_mode;
  platform.random.seed(platform.clock.seconds_since_midnight());
  platform.sound.beep();
  return Stage::reload_all;
}

namespace {
void report_invalid_port(Console& console) {
  console.print_line("Invalid COM PORT entered in ALMANAC.DAT.");
  console.locate(23, 33);
  console.input_text("Press ENTER to continue.");
}

// Nothing is shown while almanac.dat is read, so each invalid port line is reported once reading ends.
Stage load_day_and_report_ports(ProgramState& state, Platform& platform, bool with_notepad) {
  const DayLoad load = load_day(state, platform.files, hour_of(platform.clock.time_text()), platform.clock.zone(),
                                {.notepad = with_notepad});
  note_data_files(state, platform.files);
  for (int i = load.invalid_ports; i > 0; --i) report_invalid_port(platform.console);
  return Stage::choose_quotation;
}
}  // namespace

Stage reload_all(ProgramState& state, Platform& platform) {
  Console& console = platform.console;
  console.clear();
  console.print_line_at(11, 36, "Wait...");
  console.present();
  return load_day_and_report_ports(state, platform, true);
}

Stage reload_from_alarm(ProgramState& state, Platform& platform) {
  return load_day_and_report_ports(state, platform, false);
}

Stage choose_quotation(ProgramState& state, Platform& platform) {
  int index = static_cast<int>(std::floor(platform.random.next() * quote_lines));
  if (index < 0 || index >= quote_lines) index = 0;
  // An even draw moves up to the odd number after it: 6 becomes 7, and 7 stays. The fallback 0
  // thus ends as 1.
  if (index % 2 == 0) ++index;
  state.quote_index = index;
  return Stage::redraw_clock_screen;
}
