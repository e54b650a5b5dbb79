#include "menu/message_dialog.h"

#include <string>

#include "screen/frame.h"

namespace {
constexpr ShadowedBox message_box{10, 10, static_cast<int>(message_limit), 3, message_box_colours};
}  // namespace

void enter_message_in_box(Console& console, std::string& target, std::string_view refused_because) {
  use_colours(console, dialogue_colours);
  console.clear();
  console.print_line_at(9, 10, "Type Message in box:");
  console.print_at(15, 10, refused_because);
  draw_shadowed_box(message_box, console);
  console.locate(11, 10);
  target = console.input_line("");
  use_colours(console, dialogue_colours);
}

Stage screen_message_command(ProgramState& state, Platform& platform) {
  std::string_view refused_because;
  do {
    enter_message_in_box(platform.console, state.screen_message, refused_because);
    state.alarm_ringing = false;
    refused_because = message_too_long;
  } while (state.screen_message.size() > message_limit);
  return Stage::redraw_clock_screen;
}
