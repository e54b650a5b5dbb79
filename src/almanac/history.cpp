#include "almanac/history.h"

#include <cmath>
#include <string>
#include <string_view>

#include "almanac/calendar.h"
#include "platform/console.h"
#include "state/tables.h"

namespace {
constexpr std::string_view no_year = "    ";

std::string month_file_name(float month) {
  const double m = std::floor(month);
  if (!(m >= 1 && m < static_cast<double>(month_names.size()))) return {};
  return std::string(month_names[static_cast<std::size_t>(m)]) + ".dat";
}

// Column 10: blank every year, "C" every year without the year, a digit 1-7 on that weekday only.
bool condition_holds(std::string_view line, int weekday) {
  if (line.size() < 10) return false;
  const char k = line[9];
  return k == ' ' || k == 'C' || text_value(std::string_view(&k, 1)) == weekday;
}
}  // namespace

void read_history(ProgramState& state, FileSystem& files) {
  AlmanacFacts& facts = state.facts;
  facts.history.clear();
  const int weekday = weekday_number(facts.day_number);
  const std::string name = month_file_name(facts.month);
  if (name.empty()) return;
  const std::string_view today_month = text_part(state.today, 1, 2);
  const std::string_view today_day = text_part(state.today, 4, 2);
  files.for_each_line(name, [&](std::string_view line) {
    if (text_part(line, 2, 2) != today_month || text_part(line, 4, 2) != today_day) return true;
    if (!condition_holds(line, weekday)) return true;
    const bool without_year = line[9] == 'C';
    facts.history.push_back({std::string(line.substr(10)),
                             std::string(without_year ? no_year : line.substr(5, 4)),
                             line[0] == 'B'});
    return static_cast<int>(facts.history.size()) < history_limit;
  });
}

Stage show_history(ProgramState& state, Platform& platform) {
  Console& console = platform.console;
  console.colour(state.scheme.scheme_fg, state.scheme.screen_bg);
  console.clear();
  console.print_line_at(2, 2, "Events occuring on " + state.today.substr(0, 5) + " in history...");
  const auto& history = state.facts.history;
  for (std::size_t i = 0; i < history.size() && i < static_cast<std::size_t>(history_limit); ++i) {
    const HistoryEntry& entry = history[i];
    const std::string_view prefix = entry.born ? "Born " : entry.year != no_year ? "  In " : "     ";
    console.print_line_at(static_cast<int>(i) + 5, 2, std::string(prefix) + entry.year + " " + entry.text);
  }
  console.locate(21, 30);
  console.input_line("Press ENTER to continue.");
  return Stage::redraw_clock_screen;
}
