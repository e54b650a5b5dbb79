#include "menu/history_screen.h"

#include <string>
#include <string_view>

#include "almanac/history.h"
#include "platform/text.h"

namespace {
// From column 2 to the right edge: a longer entry would run on over the rows below.
constexpr std::size_t entry_field = screen_columns - 1;
constexpr std::string_view no_month_files =
    "There are no month files (Jan.dat to Dec.dat): almanac-history makes them.";

bool any_month_file(FileSystem& files) {
  for (int month = 1; month <= 12; ++month)
    if (files.exists(month_file_name(month))) return true;
  return false;
}
}  // namespace

// The screen asks for ENTER alone, so what is typed is not shown.
Stage show_history(ProgramState& state, Platform& platform) {
  Console& console = platform.console;
  console.colour(state.scheme.scheme_fg, state.scheme.screen_bg);
  console.clear();
  console.print_line_at(2, 2, "Events occuring on " + std::string(state.today.month_and_day()) + " in history...");
  if (!any_month_file(platform.files)) console.print_line_at(3, 2, no_month_files);
  const auto& history = state.facts.history;
  for (std::size_t i = 0; i < history.size() && i < static_cast<std::size_t>(history_limit); ++i) {
    console.print_line_at(static_cast<int>(i) + 5, 2, text_part(history_entry_line(history[i]), 1, entry_field));
  }
  console.print_at(21, 30, "Press ENTER to continue.");
  while (console.wait_for_key() != keys::enter) {}
  return Stage::redraw_clock_screen;
}
