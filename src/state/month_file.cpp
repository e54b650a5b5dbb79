/*
 * Turns fixed-column history lines into records and back, and collects today's records. The date
 * gives the file's name, then each line is parsed and kept if its month and day match.
 */
#include "state/month_file.h"

#include <cmath>

#include "state/tables.h"

std::optional<HistoryRecord> parse_history_line(std::string_view line) {
  // Ten characters are enough: the text then starts at the line's end and is empty.
  if (line.size() < 10) return std::nullopt;
  return HistoryRecord{
      line[0] == 'B', std::string(line.substr(1, 2)), std::string(line.substr(3, 2)), std::string(line.substr(5, 4)),
      line[9],        std::string(line.substr(10))};
}

std::string format_history_line(const HistoryRecord& record) {
  return (record.born ? "B" : "E") + record.month + record.day + record.year + record.condition + record.text;
}

std::string month_file_name(double month) {
  const double m = std::floor(month);
  // The negated test also turns away NaN, and index 0 is refused as no month. A month of 3.7 has
  // become 3 by now.
  if (!(m >= 1 && m < static_cast<double>(month_names.size()))) return {};
  return std::string(month_names[static_cast<std::size_t>(m)]) + ".dat";
}

MonthFileRead read_month_file(FileSystem& files, const DateText& today) {
  MonthFileRead read;
  const std::string name = month_file_name(today.month_value());
  if (name.empty()) return read;
  read.result = files.for_each_line(name, [&](std::string_view line) {
    auto record = parse_history_line(line);
    if (record && record->month == today.month_field() && record->day == today.day_field())
      read.records.push_back(std::move(*record));
    return true;
  });
  return read;
}
