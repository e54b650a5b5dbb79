#pragma once
// almanac --import: notes and events from calendar programs' .ics files and address books' .vcf files.
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

struct FileImport {
  std::string summary;                   // one line for standard output
  std::vector<std::string> skipped;      // for standard error: each item left out, with why
  std::vector<std::string> passed_over;  // for standard error too, but no fault: the almanac's own alarm
  bool clean = false;                    // every item was added or already there
};

// One file's text, named `file` in the report. Nothing of a file that is neither iCalendar nor vCard,
// or that is cut off, is added.
FileImport import_calendar_file(FileSystem& files, std::string_view file, std::string_view text);
// A file that could not be read at all.
FileImport unreadable_import(std::string_view file, std::string_view reason);
