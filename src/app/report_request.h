#pragma once
#include <string>

#include "app/usage.h"

// `almanac --today`, `--date MM-DD-YYYY` and `--line`: the day's almanac on standard output, with no
// terminal. Any of them on the command line makes the whole line a request for the report.
struct ReportRequest {
  enum class Kind { none, report, fault } kind = Kind::none;
  bool one_line = false;
  std::string date;   // "MM-DD-YYYY"; empty for today
  std::string fault;  // one line for standard error (status 2) when the line asks for no real report
};

ReportRequest report_request(const CommandLine& line);
