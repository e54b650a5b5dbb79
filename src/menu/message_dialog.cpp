#include "menu/message_dialog.h"

#include <string>

namespace {
constexpr std::size_t message_limit = 60;

// Blank rows laid in one colour: first the shadow, then the box over it.
struct BlankRows {
  int fg, bg, first_row, last_row, column;
};

constexpr BlankRows message_box_layers[] = {
    {0, 0, 11, 13, 12},
    {0, 12, 10, 12, 10},
};

void lay_rows(Console& console, const BlankRows& rows) {
  console.colour(rows.fg, rows.bg);
  const std::string blanks(message_limit, ' ');
  for (int r = rows.first_row; r <= rows.last_row; ++r) {
    console.locate(r, rows.column);
    console.print_line(blanks);
  }
}
}  // namespace

void enter_message_in_box(Console& console, std::string& target) {
  console.colour(14, 1);
  console.clear();
  console.locate(9, 10);
  console.print_line("Type Message in box:");
  for (const BlankRows& layer : message_box_layers) lay_rows(console, layer);
  console.locate(11, 10);
  target = console.input_line("");
  console.colour(14, 1);
}

Stage screen_message_command(ProgramState& state, Platform& platform) {
  do {
    enter_message_in_box(platform.console, state.screen_message);
    state.alarm_ringing = false;
  } while (state.screen_message.size() > message_limit);
  return Stage::redraw_clock_screen;
}
