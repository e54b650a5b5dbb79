#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_files.h"

// Turns calendar files of "month/day<TAB>text" entries into the month history files Jan.dat to
// Dec.dat that the clock reads, one fixed-column line per day an entry can fall on.

inline constexpr std::string_view system_calendar_directory = "/usr/share/calendar";
// The history screen prints a text from column 12 of an 80-column row.
inline constexpr std::size_t history_text_width = 69;

// The days an entry can fall on: one day with a blank condition for a fixed date, or every day a
// floating date ("fourth Thursday") can fall on, each with its weekday digit, 1 Sunday ... 7 Saturday.
struct PlacedDay {
  int day = 0;
  char condition = ' ';
};
struct Placement {
  int month = 0;
  std::vector<PlacedDay> days;
};
// Nothing for a date that has no fixed place in the Gregorian year (Easter-relative, other
// calendars, every month, a day offset from a floating date, an impossible day).
std::optional<Placement> place_date(std::string_view date_field);

// A year set off by a comma (", 1959", followed by the end of the text, ",", ";", "." or " (")
// or a year in parentheses at the end ("(1966)") is taken out of the text; three-digit years are
// padded with a blank in front. Other numbers, uncertain years ("1757?") and years BC stay in the
// text, and the year is then four blanks.
struct YearAndText {
  std::string year;
  std::string text;
};
YearAndText split_year(std::string_view text);

// The word "born" or "birthday" marks a birth; the birthday file also holds deaths.
bool is_birth(std::string_view text);

// At most width bytes, cut after the last whole word that fits, and before a parenthesis that
// the cut leaves open.
std::string fit_text(std::string_view text, std::size_t width = history_text_width);

// UTF-8 to the code page 437 bytes the clock shows; characters it lacks become "?". Tabs and runs
// of blanks become one blank, and the ends are trimmed.
std::string to_code_page_437(std::string_view utf8);

struct CalendarEntry {
  std::string date;  // the date field as written
  std::string text;  // continuation lines joined with a blank
};
struct CalendarInput {
  std::vector<CalendarEntry> entries;
  std::vector<std::string> unreadable;        // files named by the caller that cannot be read
  std::vector<std::string> missing_includes;  // included names found nowhere
};
// Reads the files in order, each include where it stands: looked for beside the including file,
// then in the include directories. Each file is read once, however often it is named or included.
CalendarInput read_calendar_files(const std::vector<std::string>& paths,
                                  const std::vector<std::string>& include_directories);

// The system files read when none are named, those of them that exist.
std::vector<std::string> default_calendar_files(std::string_view directory);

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
};
// Writes all twelve files, empty ones included so that a new import leaves nothing stale. Without
// force it writes none of them when any of them exists, in whatever case its name is written.
WriteResult write_month_files(DirectoryFiles& directory, const MonthFiles& files, bool force);
