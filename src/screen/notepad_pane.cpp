#include "screen/notepad_pane.h"

namespace {
constexpr int first_row = 9;
constexpr int last_shown_index = 6;  // lines 0 to 6 on rows 9 to 15
constexpr std::string_view end_marker = "*";
}  // namespace

void draw_notepad_lines(ProgramState& state, Console& console) {
  console.colour(state.scheme.scheme_fg, state.scheme.box_bg);
  if (state.notepad_count > last_shown_index) state.notepad_count = last_shown_index;
  for (int i = 0; i <= state.notepad_count && i < static_cast<int>(state.notepad_lines.size()); ++i) {
    console.locate(first_row + i, 5);
    if (state.notepad_lines[i] != end_marker) console.print_line(state.notepad_lines[i]);
  }
}
