#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "state/program_state.h"

// One line of a month history file, in fixed columns: column 1 "B" for a birth (anything else is
// an event), columns 2-3 the month and 4-5 the day as two digits, 6-9 the year, 10 the condition
// (blank every year, "C" every year and shown without its year, a digit 1-7 on that weekday only,
// 1 Sunday), the text from column 11. The importer writes what the clock reads, through these two.
struct HistoryRecord {
  bool born = false;
  std::string month;  // the two columns as written, compared as text with today's
  std::string day;
  std::string year;
  char condition = ' ';
  std::string text;
};
// Nothing for a line too short to hold a condition.
std::optional<HistoryRecord> parse_history_line(std::string_view line);
std::string format_history_line(const HistoryRecord& record);

// "Jan.dat" for 1 ... "Dec.dat" for 12; empty for any other month.
std::string month_file_name(float month);

// The year shown for an entry whose condition is "C".
inline constexpr std::string_view history_no_year = "    ";

// An entry as the history screen lists it: "Born " or "  In " and the year, or ten blanks for an
// entry without a year, then a blank and the text.
std::string history_entry_line(const HistoryEntry& entry);

// Fills state.facts.history from the month file of today.
void read_history(ProgramState& state, FileSystem& files);
