/*
 * Shows the main menu and turns a key into the Stage to run next, and holds three of the short
 * stages: the farewell, the shell and the pane switch. The menu loop redraws its items before each
 * wait, so a moved marker shows at once. No stage here calls another; each returns a Stage and
 * leaves the caller to act on it.
 */
#include "menu/main_menu.h"

#include <array>
#include <string_view>

#include "dialogue/colour_roles.h"
#include "platform/text.h"
#include "screen/frame.h"

namespace {
struct MenuItem {
  std::string_view text;
  Stage stage;
};

// Position, printed digit and screen row go together: item 4 is index 3 and stands on row 6 + 3 =
// 9. Reordering the list means changing the digits in the texts, and alarm_item_row if Set Alarm
// moves.
constexpr std::array<MenuItem, 9> menu_items{{
    {" 1  Go back to clock display", Stage::redraw_clock_screen},
    {" 2  DOS Shell", Stage::command_shell},
    {" 3  Enter New Time/Date", Stage::set_date_time},
    {" 4  Set Alarm", Stage::set_alarm},
    {" 5  Notepad Maintenance", Stage::notepad_maintenance},
    {" 6  Leave a Screen Message", Stage::screen_message},
    {" 7  Events this day in History", Stage::show_history},
    {" 8  Toggle notepad/calendar", Stage::toggle_pane},
    {" 9  Utilities", Stage::utilities_menu},
}};

constexpr int item_column = 26;
constexpr int alarm_item_row = 9;
constexpr char marker = static_cast<char>(175);
constexpr char alarm_sign = static_cast<char>(224);

constexpr std::string_view menu_notice = "Desk clock, calendar and almanac for the text console.";
constexpr std::string_view exit_notice_1 = "Notes, alarm and events stay in the data directory.";
constexpr std::string_view exit_notice_2 = "Start it with ADD to put a new event in the almanac file.";

void draw_menu_items(const ProgramState& state, const MenuMarker& marker_at, Console& console) {
  const ColourScheme& scheme = state.scheme;
  // Each text starts with a blank in the marker's column, so printing the items again wipes the
  // old marker. The marker must therefore be printed after them.
  for (int i = 0; i < static_cast<int>(menu_items.size()); ++i) {
    console.print_line_at(first_item_row + i, item_column, menu_items[i].text);
  }
  if (state.alarm.alarm_state == AlarmState::enabled) {
    console.print_at(alarm_item_row, 40, std::string{' ', alarm_sign});
  }
  console.print_at(marker_at.menu_row, item_column, std::string(1, marker));
  console.colour(scheme.scheme_fg, scheme.screen_bg);
  print_lines_at(console, {{20, 14, "Press a number, or use up/down arrow and press ENTER."}, {23, 20, menu_notice}});
  // The lines below the box used the screen's colours; the box's are put back for the next pass of
  // the loop.
  console.colour(scheme.scheme_fg, scheme.box_bg);
}

// Arrows move the marker and wrap round both ends; the row follows the item.
void move_marker(MenuMarker& marker_at, int step) {
  const int count = static_cast<int>(menu_items.size());
  // Adding count keeps the left side of % from going negative. With 9 items, up from 1 gives (0 -
  // 1 + 9) % 9 + 1 = 9, and down from 9 gives (8 + 1 + 9) % 9 + 1 = 1.
  marker_at.menu_choice = (marker_at.menu_choice - 1 + step + count) % count + 1;
  marker_at.menu_row = marker_at.menu_choice + first_item_row - 1;
}
}  // namespace

Stage main_menu(ProgramState& state, Platform& platform) {
  MenuMarker marker_at;
  return main_menu(state, platform, marker_at);
}

Stage main_menu(ProgramState& state, Platform& platform, MenuMarker& marker_at) {
  Console& console = platform.console;
  const ColourScheme& scheme = state.scheme;
  console.colour(scheme.screen_bg, scheme.screen_bg);
  console.clear();
  // A marker left over from an earlier call is reset, so the caller's copy starts at item 1 too.
  marker_at = {};
  // Stays set while the box is drawn and until the first key arrives.
  state.menu_mode = true;
  draw_right_box(state, console);
  console.colour(scheme.scheme_fg, scheme.box_bg);
  for (;;) {
    draw_menu_items(state, marker_at, console);
    const std::string key = console.wait_for_key();
    state.menu_mode = false;
    if (key == keys::enter) return menu_items[marker_at.menu_choice - 1].stage;
    if (key == keys::up || key == keys::down) {
      move_marker(marker_at, key == keys::up ? -1 : 1);
      continue;
    }
    const int digit = whole(text_value(key));
    // Keys whose value falls outside the list are ignored, and the loop waits again.
    if (digit >= 1 && digit <= static_cast<int>(menu_items.size())) {
      // Recorded before returning, so a caller that passed its own marker can see which item was
      // picked.
      marker_at.menu_choice = digit;
      return menu_items[digit - 1].stage;
    }
    // Any other key leaves the marked item as it was.
  }
}

Stage exit_screen(ProgramState&, Platform& platform) {
  Console& console = platform.console;
  use_colours(console, dialogue_colours);
  console.clear();
  print_lines_at(
      console,
      {{10, 21, "Thank you for using the Corvane Almanac."}, {22, 18, exit_notice_1}, {23, 11, exit_notice_2}});
  platform.clock.sleep_or_key(1);
  use_colours(console, plain_colours);
  return Stage::exit;
}

Stage command_shell(ProgramState&, Platform& platform) {
  Console& console = platform.console;
  use_colours(console, plain_colours);
  console.clear();
  print_lines_at(console, {{2, 2, "Corvane Almanac DOS Shell."}, {3, 2, "Type EXIT to return to Almanac."}});
  // The two lines are presented before the shell is started.
  console.present();
  // A shell that cannot be started simply brings the clock back.
  platform.shell.run("command.com");
  return Stage::redraw_clock_screen;
}

Stage toggle_pane(ProgramState& state, Platform&) {
  state.notepad_shown = state.notepad_shown == LeftPane::notepad ? LeftPane::calendar : LeftPane::notepad;
  return Stage::redraw_clock_screen;
}
