/*
 * Picks the day's entries from the month file's records by their condition and lays out an entry
 * as a screen line.
 */
#include "almanac/history.h"

#include "platform/text.h"

namespace {
bool holds_on(const HistoryRecord& record, int weekday) {
  const char k = record.condition;
  // A blank or C holds on any weekday; a digit only on its own, so 5 needs a Thursday.
  return k == ' ' || k == 'C' || text_value(std::string_view(&k, 1)) == weekday;
}
}  // namespace

std::vector<HistoryEntry> history_of_day(const std::vector<HistoryRecord>& todays_records, int weekday) {
  std::vector<HistoryEntry> history;
  for (const HistoryRecord& record : todays_records) {
    if (static_cast<int>(history.size()) == history_limit) break;
    if (!holds_on(record, weekday)) continue;
    const bool without_year = record.condition == 'C';
    history.push_back({record.text, without_year ? std::string(history_no_year) : record.year, record.born});
  }
  return history;
}

std::string history_entry_line(const HistoryEntry& entry) {
  // Each prefix is five wide and a missing year is four blanks, so the texts line up in one
  // column.
  const std::string_view prefix = entry.born ? "Born " : entry.year != history_no_year ? "  In " : "     ";
  return std::string(prefix) + entry.year + " " + entry.text;
}
