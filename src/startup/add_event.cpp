#include "startup/add_event.h"

#include <string>

#include "startup/colour_roles.h"
#include "state/data_files.h"

Stage run_add_event_mode(ProgramState& state, Platform& platform) {
  Console& console = platform.console;
  use_colours(console, dialogue_colours);
  console.clear();
  print_lines_at(console, {{10, 10, "Add date and event in this format:"}, {12, 10, "MM-DD(Birthday or event)"}});
  console.locate(13, 10);
  const std::string new_event_line = console.input_line("");
  console.locate(15, 10);
  if (append_almanac_line(platform.files, new_event_line)) {
    console.print_line("Event, " + new_event_line + " has been added to ALMANAC.DAT.");
  } else {
    console.print_line("ALMANAC.DAT could not be written; nothing was added.");
    state.exit_status = 1;
  }
  console.present();
  return Stage::exit;
}
