#include "startup/add_event.h"

#include <algorithm>
#include <string>

#include "dialogue/colour_roles.h"
#include "state/data_files.h"

Stage run_add_event_mode(ProgramState& state, Platform& platform) {
  Console& console = platform.console;
  // A few lines: any window that holds them will do.
  console.display().set_extent(ScreenExtent::text);
  use_colours(console, dialogue_colours);
  console.clear();
  print_lines_at(console, {{10, 10, "Add date and event in this format:"}, {12, 10, "MM-DD(Birthday or event)"}});
  console.locate(13, 10);
  const std::string new_event_line = console.input_line("");
  console.locate(15, 10);
  if (const FileResult added = append_almanac_line(platform.files, new_event_line)) {
    console.print_line("Event, " + new_event_line + " has been added to ALMANAC.DAT.");
  } else {
    // Moved left as far as the reason needs, to keep it on the row.
    const std::string refusal = file_failure_text(almanac_file, added, "written", "nothing was added");
    console.locate(15, std::clamp(screen_columns + 1 - static_cast<int>(refusal.size()), 1, 10));
    console.print_line(refusal);
    state.exit_status = 1;
  }
  console.present();
  return Stage::exit;
}
