/*
 * Turns the parsed command line into a request for a printed report, and expands a first day into
 * the list of days to print. report_request checks the options in a fixed order and stops at the
 * first conflict; a fault carries the finished refusal text. Dates are settled here into the one
 * form that report_dates takes.
 */
#include "app/report_request.h"

#include <charconv>
#include <string_view>

#include "platform/clock.h"
#include "platform/text.h"
#include "platform/time_text.h"

namespace {
ReportRequest fault(const std::string& reason) {
  return {ReportRequest::Kind::fault, false, {}, 1, refusal_of_command_line(reason)};
}

// A whole number from 1 to most_report_days, written in digits alone; 0 for anything else.
int day_count(std::string_view typed) {
  int count = 0;
  // Parsing stops at the first character that is no digit, so `end` has to reach the end of the
  // text: "12x" stops after 12 and gives 0. A minus sign is parsed, and the range check refuses
  // the result.
  const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), count);
  const bool whole = error == std::errc() && end == typed.data() + typed.size() && !typed.starts_with('+');
  return whole && count >= 1 && count <= most_report_days ? count : 0;
}
}  // namespace

std::string command_line_date(std::string_view typed) {
  // "2024-02-29" is joined from "02-29" and "2024" into "02-29-2024".
  std::string date(typed);
  // YYYY-MM-DD, turned round; a text of any other length is left to the check below.
  if (typed.size() == 10 && typed[4] == '-' && typed[7] == '-')
    date = std::string(typed.substr(5, 5)) + "-" + std::string(typed.substr(0, 4));
  return is_calendar_date(date) ? date : std::string();
}

std::vector<std::string> report_dates(const std::string& first, int days) {
  std::vector<std::string> dates;
  // `first` must be a date read_date accepts, as the result is used without a check.
  const double start = to_serial(*read_date(first));
  for (int i = 0; i < days; ++i) {
    const LocalTime day = from_serial(start + i * seconds_per_day);
    // The list can be shorter than `days`: three days from 12-31-9999 give one date.
    if (day.year > 9999) break;  // the last year a date text can hold
    dates.push_back(date_text_of(day));
  }
  return dates;
}

ReportRequest report_request(const CommandLine& line) {
  if (!line.today && !line.one_line && line.dates.empty() && line.day_counts.empty()) return {};
  if (!line.tail.empty()) {
    const std::string word = line.tail.substr(0, line.tail.find(' '));
    return fault("\"" + excerpt(word) + "\" does not go with --today, --date, --days and --line");
  }
  if (line.dates.size() > 1) return fault("--date given twice");
  if (line.day_counts.size() > 1) return fault("--days given twice");
  ReportRequest request{ReportRequest::Kind::report, line.one_line, {}, 1, {}};
  if (!line.dates.empty()) {
    request.date = command_line_date(line.dates.front());
    if (request.date.empty())
      return fault("not a date: \"" + excerpt(line.dates.front()) + "\" (MM-DD-YYYY or YYYY-MM-DD, as 02-29-2024)");
    if (line.today) return fault("--today and --date name two days; give one");
  }
  if (!line.day_counts.empty()) {
    request.days = day_count(line.day_counts.front());
    if (request.days == 0)
      return fault("--days takes a number from 1 to " + std::to_string(most_report_days) + ", not \"" +
                   excerpt(line.day_counts.front()) + "\"");
  }
  return request;
}
