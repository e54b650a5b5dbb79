/*
 * Lists the table's entries, reads one number and returns the stage it picks; the table's order
 * gives each entry its number, so the digits in the texts must follow it.
 */
#include "menu/utilities_menu.h"

#include <array>
#include <string_view>

#include "dialogue/colour_roles.h"

namespace {
struct Utility {
  std::string_view text;
  Stage stage;
};

constexpr std::array<Utility, 3> utilities{{
    {"1  Countdown Timer", Stage::countdown_timer},
    {"2  Calculator", Stage::calculator},
    {"3  Phone Dialer", Stage::phone_dialer},
}};
}  // namespace

Stage utilities_menu(ProgramState&, Platform& platform) {
  Console& console = platform.console;
  use_colours(console, dialogue_colours);
  console.clear();
  console.print_line_at(10, 20, "Select one...");
  for (int i = 0; i < static_cast<int>(utilities.size()); ++i) {
    console.print_line_at(11 + i, 25, utilities[i].text);
  }
  console.locate(14, 25);
  const double answer = console.input_number("");
  // Exact comparison: 2 returns the calculator, while 0 or 2.5 falls through to the clock screen.
  for (int i = 0; i < static_cast<int>(utilities.size()); ++i)
    if (answer == i + 1) return utilities[i].stage;
  return Stage::redraw_clock_screen;
}
