#pragma once
#include <string>
#include <vector>

#include "app/usage.h"

// `almanac --today`, `--date DATE`, `--days N` and `--line`: the almanac of one day or of several on
// standard output, with no terminal. Any of them on the command line makes the whole line a request
// for the report.
struct ReportRequest {
  enum class Kind { none, report, fault } kind = Kind::none;
  bool one_line = false;
  std::string date;   // "MM-DD-YYYY"; empty for today
  int days = 1;       // that day and the days after it
  std::string fault;  // for standard error (status 2) when the line asks for no real report
};

ReportRequest report_request(const CommandLine& line);

inline constexpr int most_report_days = 366;

// A date typed on the command line, MM-DD-YYYY or YYYY-MM-DD, as "MM-DD-YYYY"; empty when it is
// neither or the calendar has no such day.
std::string command_line_date(std::string_view typed);

// The `days` dates from `first` ("MM-DD-YYYY") on, each as "MM-DD-YYYY".
std::vector<std::string> report_dates(const std::string& first, int days);
