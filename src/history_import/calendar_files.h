#pragma once
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view system_calendar_directory = "/usr/share/calendar";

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
