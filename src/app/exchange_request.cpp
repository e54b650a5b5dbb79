/*
 * Turns the parsed command line into one request, or into a fault whose text is ready to print.
 * The checks run from conflicting options to the file words, and the first that fails decides the
 * message.
 */
#include "app/exchange_request.h"

#include "platform/text.h"

namespace {
ExchangeRequest fault(const std::string& reason) {
  return {ExchangeRequest::Kind::fault, {}, {}, refusal_of_command_line(reason)};
}
}  // namespace

ExchangeRequest exchange_request(const CommandLine& line) {
  // The default kind is none, which leaves the command line to the caller's other commands.
  if (!line.export_calendar && !line.import_calendars) return {};
  if (line.export_calendar && line.import_calendars) return fault("--export and --import go one at a time");
  if (line.today || line.one_line || !line.dates.empty() || !line.day_counts.empty())
    return fault(std::string(line.export_calendar ? "--export" : "--import") +
                 " does not go with --today, --date, --days and --line");
  if (line.export_calendar) {
    if (line.words.size() > 1) return fault("--export writes one file, not \"" + excerpt(line.words[1]) + "\" too");
    // No word means standard output, "-"; a single word is the file.
    return {ExchangeRequest::Kind::export_calendar, line.words.empty() ? "-" : line.words.front(), {}, {}};
  }
  if (line.words.empty()) return fault("--import needs FILE: an .ics or .vcf file");
  return {ExchangeRequest::Kind::import_files, {}, line.words, {}};
}
