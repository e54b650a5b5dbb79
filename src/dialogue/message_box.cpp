/*
 * Clears the screen, shows the prompt, any refusal and the box, then reads one line into the
 * caller's string.
 */
#include "dialogue/message_box.h"

#include "dialogue/shadowed_box.h"

namespace {
constexpr ShadowedBox message_box{10, 10, static_cast<int>(message_limit), 3, message_box_colours};
}  // namespace

void enter_message_in_box(Console& console, std::string& target, std::string_view refused_because) {
  use_colours(console, dialogue_colours);
  console.clear();
  console.print_line_at(9, 10, "Type Message in box:");
  console.print_at(15, 10, refused_because);
  draw_shadowed_box(message_box, console);
  // The middle of the box's rows 10 to 12, typed in the colours the box left set.
  console.locate(11, 10);
  target = console.input_line("");
  use_colours(console, dialogue_colours);
}
