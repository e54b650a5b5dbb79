// Placeholder until the main menu lands.
#include "menu/alarm_dialog.h"
#include "menu/date_time_dialog.h"
#include "menu/main_menu.h"
#include "menu/message_dialog.h"
#include "menu/notepad_dialog.h"
#include "menu/utilities_menu.h"
#include "startup/add_event.h"

// Goes straight back to the clock screen without reading a key or touching the state, as most of
// the stages below do.
Stage open_main_menu(ProgramState&, Platform&) { return Stage::redraw_clock_screen; }
Stage main_menu(ProgramState&, Platform&) { return Stage::redraw_clock_screen; }
// Ends the program's stages at once, showing nothing and leaving exit_status as it was.
Stage exit_screen(ProgramState&, Platform&) { return Stage::exit; }
Stage command_shell(ProgramState&, Platform&) { return Stage::redraw_clock_screen; }
Stage toggle_pane(ProgramState&, Platform&) { return Stage::redraw_clock_screen; }
Stage set_date_time(ProgramState&, Platform&) { return Stage::redraw_clock_screen; }
Stage set_alarm(ProgramState&, Platform&) { return Stage::redraw_clock_screen; }
Stage notepad_maintenance(ProgramState&, Platform&) { return Stage::redraw_clock_screen; }
// Leaves the target unchanged, so a caller finds its old text there.
void enter_message_in_box(Console&, std::string&) {}
Stage screen_message_command(ProgramState&, Platform&) { return Stage::redraw_clock_screen; }
Stage utilities_menu(ProgramState&, Platform&) { return Stage::redraw_clock_screen; }
// Prints a notice and sets exit_status to 1 before returning the exit stage, so the run does not
// end looking like a success.
Stage run_add_event_mode(ProgramState& state, Platform& p) {
  p.console.print_line("Add-event mode is not available yet.");
  state.exit_status = 1;
  return Stage::exit;
}
