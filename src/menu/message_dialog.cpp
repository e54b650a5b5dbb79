/*
 * Takes the screen message into the program state, asking again with the reason shown for as long
 * as it exceeds message_limit.
 */
#include "menu/message_dialog.h"

#include <string_view>

#include "dialogue/message_box.h"

Stage screen_message_command(ProgramState& state, Platform& platform) {
  std::string_view refused_because;
  do {
    enter_message_in_box(platform.console, state.screen_message, refused_because);
    state.alarm_ringing = false;
    refused_because = message_too_long;
  } while (state.screen_message.size() > message_limit);
  return Stage::redraw_clock_screen;
}
