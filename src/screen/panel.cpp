#include "screen/panel.h"

#include <string>

#include "almanac/calendar.h"
#include "almanac/moon.h"
#include "platform/text.h"

namespace {
// Centred by rounding ties to even; a text too long to centre starts at column 1, cut to the row.
void print_centred_event(Console& console, const std::string& event) {
  // An event of 5 letters gives 37.5, rounded to column 38. Up to 78 letters can be centred; 79
  // give 0.5, which rounds to 0 and takes the other branch.
  const int col = whole(40 - static_cast<double>(event.size()) * 0.5);
  if (col >= 1) {
    console.print_line_at(18, col, event);
  } else {
    console.print_line_at(18, 1, std::string_view(event).substr(0, screen_columns));
  }
}
}  // namespace

void draw_almanac_panel(const ProgramState& state, Console& console) {
  const AlmanacFacts& f = state.facts;
  console.print_line_at(9, 46, "Day of Week:  " + std::string(weekday_name(f.day_number)));
  console.print_at(10, 46, "Day of year: ");
  console.print_number_line(f.day_of_year);
  console.print_at(11, 46, "Days to go:  ");
  console.print_number_line(f.days_in_year - f.day_of_year);
  console.print_at(12, 46, "Moon's Age:  ");
  console.print_number(shown_moon_age(f.display_age));
  console.print_line("days");
  console.print_line_at(13, 46, "Moon's Place: " + std::string(zodiac_name(f.moon_sign)));
  // The course remark goes under the phase line but is printed before it.
  console.print_line_at(15, 59 - static_cast<int>(f.moon_event.size() / 2), f.moon_event);
  console.print_line_at(14, 46, "Phase: " + phase_text(f) + "  " + number_text(f.lit_percent) + "%");
  console.colour(state.scheme.scheme_fg, state.scheme.screen_bg);
  print_centred_event(console, state.today_event);
  console.colour(0, state.scheme.screen_bg);
  console.print_line_at(23, 36, "ver. 5.9");
}
