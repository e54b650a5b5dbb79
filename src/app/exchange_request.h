#pragma once
#include <string>
#include <vector>

#include "app/usage.h"

// `almanac --export [FILE]` and `almanac --import FILE...`: iCalendar and vCard in and out, with no
// terminal.
struct ExchangeRequest {
  enum class Kind { none, export_calendar, import_files, fault } kind = Kind::none;
  std::string export_file;                // "-" for standard output
  std::vector<std::string> import_files;  // as given
  std::string fault;                      // for standard error (status 2)
};

ExchangeRequest exchange_request(const CommandLine& line);
