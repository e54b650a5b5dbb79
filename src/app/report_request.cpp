#include "app/report_request.h"

#include <string_view>

#include "platform/time_text.h"

namespace {
ReportRequest fault(std::string text) { return {ReportRequest::Kind::fault, false, {}, "almanac: " + std::move(text)}; }
}  // namespace

ReportRequest report_request(const CommandLine& line) {
  if (!line.today && !line.one_line && line.dates.empty()) return {};
  if (!line.tail.empty()) {
    const std::string word = line.tail.substr(0, line.tail.find(' '));
    return fault("\"" + word + "\" does not go with --today, --date and --line (almanac --help)");
  }
  if (line.dates.size() > 1) return fault("--date given twice");
  ReportRequest request{ReportRequest::Kind::report, line.one_line, {}, {}};
  if (!line.dates.empty()) {
    const std::string& date = line.dates.front();
    if (!is_calendar_date(date)) return fault("not a date: \"" + date + "\" (MM-DD-YYYY, as 02-29-2024)");
    if (line.today) return fault("--today and --date name two days; give one");
    request.date = date;
  }
  return request;
}
