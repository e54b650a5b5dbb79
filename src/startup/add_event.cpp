#include "startup/add_event.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "dialogue/colour_roles.h"
#include "platform/time_text.h"
#include "state/data_files.h"

namespace {
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Why the clock could never show the line as an event: its first five characters must be a day of
// the calendar written MM-DD, 02-29 among them. Nothing when they are one.
std::optional<std::string> event_line_refusal(std::string_view line) {
  const std::string_view date = line.substr(0, 5);
  if (date.size() < 5 || !is_digit(date[0]) || !is_digit(date[1]) || date[2] != '-' || !is_digit(date[3]) ||
      !is_digit(date[4]))
    return "The line does not begin with a date written MM-DD; nothing was added.";
  const LocalTime day{
      .year = 2024, .month = (date[0] - '0') * 10 + date[1] - '0', .day = (date[3] - '0') * 10 + date[4] - '0'};
  if (day.month < 1 || day.month > 12 || day.day < 1 || !is_real_date(day))
    return std::string(date) + " is not a day of the year (MM-DD); nothing was added.";
  return std::nullopt;
}

// On row 15, moved left as far as the text needs to keep it on the row.
void print_outcome(Console& console, std::string_view text) {
  console.locate(15, std::clamp(screen_columns + 1 - static_cast<int>(text.size()), 1, 10));
  console.print_line(text);
}
}  // namespace

Stage run_add_event_mode(ProgramState& state, Platform& platform) {
  Console& console = platform.console;
  // A few lines: any window that holds them will do.
  console.display().set_extent(ScreenExtent::text);
  use_colours(console, dialogue_colours);
  console.clear();
  print_lines_at(console, {{10, 10, "Add date and event in this format:"}, {12, 10, "MM-DD(Birthday or event)"}});
  console.locate(13, 10);
  const std::string new_event_line = console.input_line("");
  if (new_event_line.empty()) {
    print_outcome(console, "Nothing was typed; nothing was added to ALMANAC.DAT.");
  } else if (const std::optional<std::string> refusal = event_line_refusal(new_event_line)) {
    print_outcome(console, *refusal);
    state.exit_status = 1;
  } else if (const FileResult added = append_almanac_line(platform.files, new_event_line)) {
    console.locate(15, 10);
    console.print_line("Event, " + new_event_line + " has been added to ALMANAC.DAT.");
  } else {
    print_outcome(console, file_failure_text(almanac_file, added, "written", "nothing was added"));
    state.exit_status = 1;
  }
  console.present();
  return Stage::exit;
}
