#include "app/report_request.h"

#include <optional>
#include <string_view>

#include "startup/today_report.h"

namespace {
constexpr std::string_view date_option = "--date";

// The date of "--date=MM-DD-YYYY"; nothing for any other word.
std::optional<std::string_view> joined_date(std::string_view word) {
  if (!word.starts_with(date_option) || !word.substr(date_option.size()).starts_with('=')) return std::nullopt;
  return word.substr(date_option.size() + 1);
}

bool names_the_report(std::string_view word) {
  return word == "--today" || word == "--line" || word == date_option || joined_date(word);
}

ReportRequest fault(std::string text) { return {ReportRequest::Kind::fault, false, {}, "almanac: " + std::move(text)}; }

ReportRequest with_date(ReportRequest request, std::string_view date) {
  if (!request.date.empty()) return fault("--date given twice");
  if (!is_calendar_date(date)) return fault("not a date: \"" + std::string(date) + "\" (MM-DD-YYYY, as 02-29-2024)");
  request.date = date;
  return request;
}
}  // namespace

ReportRequest parse_report_request(int argc, char** argv) {
  bool asked = false;
  for (int i = 1; i < argc; ++i) asked = asked || names_the_report(argv[i]);
  if (!asked) return {};
  ReportRequest request;
  request.kind = ReportRequest::Kind::report;
  bool today = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--today") {
      today = true;
    } else if (word == "--line") {
      request.one_line = true;
    } else if (word == date_option) {
      if (i + 1 == argc) return fault("--date needs a date, MM-DD-YYYY");
      request = with_date(request, argv[++i]);
    } else if (const auto date = joined_date(word)) {
      request = with_date(request, *date);
    } else {
      return fault("\"" + std::string(word) + "\" does not go with --today, --date and --line (almanac --help)");
    }
    if (request.kind == ReportRequest::Kind::fault) return request;
  }
  if (today && !request.date.empty()) return fault("--today and --date name two days; give one");
  return request;
}
