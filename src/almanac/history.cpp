#include "almanac/history.h"

#include <cmath>

#include "almanac/calendar.h"
#include "platform/text.h"
#include "state/tables.h"

namespace {
bool holds_on(const HistoryRecord& record, int weekday) {
  const char k = record.condition;
  return k == ' ' || k == 'C' || text_value(std::string_view(&k, 1)) == weekday;
}
}  // namespace

std::optional<HistoryRecord> parse_history_line(std::string_view line) {
  if (line.size() < 10) return std::nullopt;
  return HistoryRecord{
      line[0] == 'B', std::string(line.substr(1, 2)), std::string(line.substr(3, 2)), std::string(line.substr(5, 4)),
      line[9],        std::string(line.substr(10))};
}

std::string format_history_line(const HistoryRecord& record) {
  return (record.born ? "B" : "E") + record.month + record.day + record.year + record.condition + record.text;
}

std::string month_file_name(float month) {
  const double m = std::floor(month);
  if (!(m >= 1 && m < static_cast<double>(month_names.size()))) return {};
  return std::string(month_names[static_cast<std::size_t>(m)]) + ".dat";
}

void read_history(ProgramState& state, FileSystem& files) {
  AlmanacFacts& facts = state.facts;
  facts.history.clear();
  const int weekday = weekday_number(facts.day_number);
  const std::string name = month_file_name(facts.month);
  if (name.empty()) return;
  const std::string_view today_month = state.today.month_field();
  const std::string_view today_day = state.today.day_field();
  files.for_each_line(name, [&](std::string_view line) {
    const auto record = parse_history_line(line);
    if (!record || record->month != today_month || record->day != today_day) return true;
    if (!holds_on(*record, weekday)) return true;
    const bool without_year = record->condition == 'C';
    facts.history.push_back({record->text, without_year ? std::string(history_no_year) : record->year, record->born});
    return static_cast<int>(facts.history.size()) < history_limit;
  });
}

std::string history_entry_line(const HistoryEntry& entry) {
  const std::string_view prefix = entry.born ? "Born " : entry.year != history_no_year ? "  In " : "     ";
  return std::string(prefix) + entry.year + " " + entry.text;
}
