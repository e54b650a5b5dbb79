#include "screen/calendar_pane.h"

#include <string>

#include "almanac/calendar.h"
#include "state/tables.h"

namespace {
constexpr std::string_view weekday_header = "   S    M    T    W    T    F    S";
constexpr int cell_width = 5;
constexpr int last_cell_column = 34;
}  // namespace

void draw_month_calendar(const ProgramState& state, Console& console) {
  const ColourScheme& s = state.scheme;
  const float year = state.facts.year;
  const int month = static_cast<int>(state.facts.month);
  if (month < 1 || month > 12) return;
  const int first_column = weekday_number(day_number(year, static_cast<float>(month), 1)) - 1;

  console.colour(s.scheme_fg, s.screen_bg);
  console.print_line_at(7, 16, std::string(month_names[month]) + " " + std::string(state.today.year_field()));
  console.print_line_at(8, 1, weekday_header);
  console.print_line_at(9, 1, "  " + std::string(32, '\xCD'));
  console.tab(cell_width * first_column + 1);
  console.print("");

  // Every fourth year has a leap day here, 2100 included, as the day counts of the almanac do.
  const int days_shown = month == 2 && is_leap_year(year) ? 29 : month_days[month];
  for (int d = 1; d <= days_shown; ++d) {
    console.print_using_2d(d);
    if (console.column() > last_cell_column) console.print_line("  ");
  }
  console.colour(s.scheme_fg, s.box_bg);
}
