#include "menu/notepad_dialog.h"

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogue/colour_roles.h"
#include "platform/time_text.h"
#include "screen/failure_report.h"
#include "screen/frame.h"
#include "startup/data_watch.h"
#include "state/data_files.h"

namespace {
constexpr std::size_t note_line_limit = 31;
constexpr std::size_t notes_per_addition = 6;
constexpr int first_note_row = 7;
constexpr int date_reason_row = 5;   // between the date question and the box
constexpr int line_reason_row = 16;  // under the box's shadow
constexpr double left_out_notice_seconds = 5;

void show_note_entry_screen(ProgramState& state, Console& console) {
  const ColourScheme& scheme = state.scheme;
  // The flag is up only while the left pane is drawn here; left set, it would still be up for
  // later draws.
  state.note_box_mode = true;
  use_colours(console, hidden_colours);
  console.clear();
  draw_left_pane(state, console);
  state.note_box_mode = false;
  console.colour(scheme.scheme_fg, scheme.screen_bg);
  print_lines_at(console,
                 {{18, 23, "Press ENTER at end of each line."}, {19, 21, "Type * on a blank line when finished."}});
}

// Why the answer above is asked again, on a row of its own that is otherwise empty; nothing clears it.
void show_reason(const ColourScheme& scheme, Console& console, int row, std::string_view reason) {
  use_colours(console, hidden_colours);
  console.print_at(row, 1, std::string(screen_columns, ' '));
  console.colour(scheme.scheme_fg, scheme.screen_bg);
  console.print_at(row, 22, reason);
}

// Why a typed date is asked again, or nothing. A date is kept as typed, so a note shows while `today`
// holds that same text; what the date question of the menu would never make `today` (a word, a
// date written YYYY-MM-DD, a two-digit year, which it writes 19yy) would keep the note from ever
// showing. "*" as a date line would end a block instead of starting one.
std::optional<std::string> why_no_note_date(std::string_view date, const DateText& today) {
  if (date == "*") return "* cannot be a date: it ends a block of notes.";
  if (date.empty() || date == today.text()) return std::nullopt;
  if (is_proper_date_entry(date) && date.size() != 8) return std::nullopt;
  constexpr std::size_t longest = 20;
  const std::string shown =
      date.size() <= longest ? std::string(date) : std::string(date.substr(0, longest - 3)) + "...";
  return shown + " is not a date MM-DD-YYYY.";
}

// Blanks around a date are dropped: the menu's date question drops them too, so a date line that kept
// them would never equal `today`, and its notes would be stored and never shown.
std::string typed_note_date(Console& console) {
  constexpr std::string_view prompt = "Enter date as MM-DD-YYYY: ";
  console.locate(4, 22);
  std::string date = console.input_line(prompt);
  date.erase(0, date.find_first_not_of(' '));
  date.erase(date.find_last_not_of(' ') + 1);
  return date;
}

std::string ask_note_date(const ProgramState& state, Console& console) {
  std::string date = typed_note_date(console);
  while (const auto refused = why_no_note_date(date, state.today)) {
    console.erase_entry();
    show_reason(state.scheme, console, date_reason_row, *refused);
    date = typed_note_date(console);
  }
  show_reason(state.scheme, console, date_reason_row, "");
  return date;
}

struct NoteLines {
  std::vector<std::string> lines;
  bool cancelled = false;    // an empty first line
  std::size_t left_out = 0;  // pasted lines after the block's end
};

// The next line: one still waiting from a paste, shown on its row as if typed, or one entered. A line
// too long, pasted or typed, comes back in the field to be shortened, before any pasted after it.
std::string next_note_line(std::string& too_long, std::deque<std::string>& pasted, Console& console) {
  if (too_long.empty() && !pasted.empty()) {
    std::string line = std::move(pasted.front());
    pasted.pop_front();
    if (line.size() <= note_line_limit) console.print_line(">" + line);
    return line;
  }
  std::vector<std::string> more;
  std::string line = console.input_line(">", std::exchange(too_long, {}), more);
  // A line too long is typed again in its field, which starts empty on the screen.
  if (line.size() > note_line_limit) console.erase_entry();
  pasted.insert(pasted.begin(), more.begin(), more.end());
  return line;
}

NoteLines take_note_lines(const ColourScheme& scheme, Console& console) {
  NoteLines taken;
  std::deque<std::string> pasted;
  std::string too_long;  // a line asked for again, kept in the field to be shortened
  while (taken.lines.size() < notes_per_addition) {
    console.colour(scheme.scheme_fg, scheme.box_bg);
    console.locate(first_note_row + static_cast<int>(taken.lines.size()), 24);
    std::string line = next_note_line(too_long, pasted, console);
    if (line.size() > note_line_limit) {
      too_long = std::move(line);
      show_reason(scheme, console, line_reason_row, "The line is longer than 31 characters.");
      continue;
    }
    show_reason(scheme, console, line_reason_row, "");
    if (line.empty() && taken.lines.empty()) {
      taken.cancelled = true;
      return taken;
    }
    if (line == "*") break;
    taken.lines.push_back(std::move(line));
  }
  taken.left_out = pasted.size();
  return taken;
}

// Pasted lines that the block could not take are named before the clock comes back.
void say_left_out(const ColourScheme& scheme, Platform& platform, std::size_t left_out) {
  const std::string count = left_out == 1 ? "1 pasted line was" : std::to_string(left_out) + " pasted lines were";
  show_reason(scheme, platform.console, line_reason_row, count + " left out: a block ends at 6 lines or *.");
  platform.clock.sleep_or_key(left_out_notice_seconds);
  platform.console.poll_key();
}

// The lines are gathered apart from today's notes in memory, so an abandoned addition leaves the
// notepad pane as it was.
Stage add_notes(ProgramState& state, Platform& platform) {
  Console& console = platform.console;
  state.notepad_shown = LeftPane::notepad;
  show_note_entry_screen(state, console);
  console.print_line_at(3, 17, "Enter date note should appear, or ENTER for today.");
  std::string note_date = ask_note_date(state, console);
  if (note_date.empty()) note_date = state.today.text();
  const NoteLines taken = take_note_lines(state.scheme, console);
  if (taken.cancelled) return Stage::reload_from_alarm;
  if (taken.left_out > 0) say_left_out(state.scheme, platform, taken.left_out);
  if (const FileResult added = append_notepad_block(platform.files, note_date, taken.lines); !added)
    return report_failure(platform, file_failure_text(notepad_file, added));
  return Stage::reload_all;
}

Stage delete_today_notes(ProgramState& state, Platform& platform) {
  if (const FileResult marked = mark_today_notes_deleted(state, platform.clock.date_text(), platform.files); !marked)
    return report_failure(platform, file_failure_text(notepad_file, marked, "changed", "nothing deleted"));
  return Stage::reload_from_alarm;
}

Stage delete_notepad(ProgramState& state, Platform& platform) {
  Console& console = platform.console;
  console.clear();
  console.print_at(11, 26, "ARE YOU SURE? (Y/N)");
  console.locate(11, 46);
  const std::string answer = console.input_line("");
  // Whatever the answer and whether the file went, the menu comes back: this choice has no fallback.
  if (answer == "Y" || answer == "y")
    if (const FileResult deleted = delete_notepad_file(platform.files); !deleted)
      report_failure(platform, file_failure_text(notepad_file, deleted, "deleted", "nothing was deleted"));
  // The notes read stay on the clock until a reload: the clock's look for changed files leaves our own.
  note_data_files(state, platform.files);
  return Stage::main_menu;
}
}  // namespace

Stage notepad_maintenance(ProgramState& state, Platform& platform) {
  Console& console = platform.console;
  console.colour(state.scheme.scheme_fg, state.scheme.box_bg);
  console.clear();
  print_lines_at(console, {{10, 25, "1  Add text to the notepad."},
                           {11, 25, "2  Delete today's notepad information."},
                           {12, 25, "3  Delete entire notepad data file."}});
  console.locate(14, 25);
  const std::string choice = console.input_line("Type number of choice: ");
  if (choice == "1") return add_notes(state, platform);
  if (choice == "2") return delete_today_notes(state, platform);
  if (choice == "3") return delete_notepad(state, platform);
  return Stage::main_menu;
}
