#pragma once
#include <array>
#include <string>
#include <vector>

#include "history_import/calendar_files.h"
#include "platform/files.h"

struct MonthFiles {
  std::array<std::vector<std::string>, 12> lines;  // Jan.dat ... Dec.dat, in day order
  int skipped = 0;                                 // entries with no place or no text
};
MonthFiles build_month_files(const std::vector<CalendarEntry>& entries);

// Days of one month file on which more lines can match than the clock shows: the fixed lines plus
// the floating lines of the busiest weekday.
struct CrowdedDay {
  int day = 0;
  int entries = 0;
};
std::vector<CrowdedDay> crowded_days(const std::vector<std::string>& month_lines);

enum class WriteOutcome { written, refused, failed };
struct WriteResult {
  WriteOutcome outcome = WriteOutcome::written;
  std::vector<std::string> names;  // the files that exist (refused) or the one that failed
  std::string reason;              // why the one that failed could not be written
};
// Writes all twelve files, empty ones included so that a new import leaves nothing stale. Without
// force it writes none of them when any of them exists, in whatever case its name is written.
WriteResult write_month_files(FileSystem& directory, const MonthFiles& files, bool force);
