#pragma once
// almanac --export: the data directory as one iCalendar file.
#include <ctime>
#include <string>
#include <vector>

#include "platform/files.h"

struct CalendarExport {
  std::string calendar;             // empty when a data file could not be read whole
  std::vector<std::string> faults;  // for standard error: what was left out, and why
};

// The live notes, the yearly events and the enabled alarm; `now` is every component's DTSTAMP.
CalendarExport export_calendar(FileSystem& files, std::time_t now);
