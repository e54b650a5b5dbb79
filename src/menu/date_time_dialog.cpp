/*
 * Asks for a date, then a time, and stores the new date only when neither is refused. An empty
 * date keeps the current one, and an empty time leaves the clock alone. A refused entry shows a
 * notice and leads back to the main menu; success asks for a full reload.
 */
#include "menu/date_time_dialog.h"

#include <string>
#include <string_view>

#include "platform/text.h"

namespace {
Stage improper_entry(Platform& platform) {
  Console& console = platform.console;
  console.clear();
  console.locate(10, 20);
  console.print_line("Improper entry of time or date; please re-try.");
  platform.clock.sleep_or_key(3);
  return Stage::main_menu;
}

void note_time_changed(Platform& platform, SetTimeOutcome outcome) {
  platform.console.locate(12, 24);
  platform.sound.beep();
  platform.console.print_line(outcome == SetTimeOutcome::system_clock_set ? "NOTE:  DOS time in CMOS has been changed."
                                                                          : "NOTE:  Almanac time has been changed.");
  platform.clock.sleep_or_key(2);
}
}  // namespace

Stage set_date_time(ProgramState& state, Platform& platform) {
  Console& console = platform.console;
  console.colour(state.scheme.scheme_fg, state.scheme.box_bg);
  console.clear();
  console.locate(10, 25);
  std::string new_today = console.input_text("Enter new date (mm-dd-yyyy): ");
  if (new_today.empty()) {
    new_today = state.today.text();
  } else {
    if (upper_case(new_today) == "TODAY") {
      // TODAY, in upper or lower case, takes the clock's date and skips the time question.
      state.today = platform.clock.date_text();
      return Stage::reload_all;
    }
    // Checked before the year is widened, while an eight-character date such as 03-05-94 still has
    // its typed form; it then becomes 03-05-1994.
    if (!is_proper_date_entry(new_today)) return improper_entry(platform);
    // A two-digit year is read as 19yy.
    if (new_today.size() == 8) new_today = new_today.substr(0, 6) + "19" + new_today.substr(6);
  }
  // The new date is taken only once the time is, so that a refused entry changes nothing.
  console.locate(11, 25);
  const std::string time_answer = console.input_text("Enter new time (hh:mm:ss): ");
  if (!time_answer.empty()) {
    const SetTimeOutcome outcome = platform.clock.set_time(time_answer);
    // state.today is still untouched here, so leaving now keeps the old date.
    if (outcome == SetTimeOutcome::refused) return improper_entry(platform);
    note_time_changed(platform, outcome);
  }
  state.today = new_today;
  return Stage::reload_all;
}
