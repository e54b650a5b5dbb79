/*
 * Caps the notepad's count at the pane's last row and prints the notes, one to a row.
 */
#include "screen/notepad_pane.h"

#include <algorithm>

#include "platform/text.h"

namespace {
constexpr int first_row = 9;
constexpr std::string_view end_marker = "*";
constexpr std::size_t note_field = 31;  // from column 5 to the pane's right edge
}  // namespace

void limit_notes_to_pane(ProgramState& state) {
  if (state.notepad_count > last_shown_note) state.notepad_count = last_shown_note;
}

void draw_notepad_lines(const ProgramState& state, Console& console) {
  console.colour(state.scheme.scheme_fg, state.scheme.box_bg);
  // notepad_count is the index of the last note, not how many there are: 6 fills rows 9 to 15.
  const int last = std::min(state.notepad_count, last_shown_note);
  for (int i = 0; i <= last && i < static_cast<int>(state.notepad_lines.size()); ++i) {
    console.locate(first_row + i, 5);
    // An end marker leaves its row blank.
    if (state.notepad_lines[i] != end_marker) console.print_line(text_part(state.notepad_lines[i], 1, note_field));
  }
}
