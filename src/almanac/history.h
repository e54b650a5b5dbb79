#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "state/month_file.h"
#include "state/program_state.h"

// The year shown for an entry whose condition is "C".
inline constexpr std::string_view history_no_year = "    ";

// The entries of the day from today's lines of the month file: those that hold on the weekday (1
// Sunday ... 7 Saturday), the first history_limit of them in file order.
std::vector<HistoryEntry> history_of_day(const std::vector<HistoryRecord>& todays_records, int weekday);

// An entry as the history screen lists it: "Born " or "  In " and the year, or ten blanks for an
// entry without a year, then a blank and the text.
std::string history_entry_line(const HistoryEntry& entry);
