/*
 * Checks how the words of a command line become a report request, and how a start date and a
 * number of days become a list of dates. Each table row sends its words through read_command_line
 * and then report_request, and every field of the result is compared with the row. The date list
 * is tested on its own through report_dates, with dates in the MM-DD-YYYY form that a request
 * holds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/report_request.h"

namespace {

// Runs both steps as one. A problem found while splitting the words is reported as a failure
// naming them, but the reading goes on, so the row's own checks still run.
ReportRequest parse(const std::vector<std::string>& words) {
  // The views borrow their characters from words, which therefore has to outlive line.
  const std::vector<std::string_view> views(words.begin(), words.end());
  const CommandLine line = read_command_line(views);
  EXPECT_EQ(line.problem, "") << testing::PrintToString(words);
  return report_request(line);
}

using Kind = ReportRequest::Kind;

TEST(ReportRequest, Readings) {
  // The tails that end the fault texts. The two below begin with the closing quote of the refused
  // value, so a row's text stops right after that value: "not a date: \"02-30-2024" plus
  // not_a_date closes the quote and adds the accepted forms.
  const std::string try_help = "\nTry 'almanac --help'.\n";
  const std::string not_a_date = "\" (MM-DD-YYYY or YYYY-MM-DD, as 02-29-2024)" + try_help;
  const std::string not_a_count = "\"" + try_help;
  struct {
    std::vector<std::string> words;
    // With none, no report was asked for: plain words such as NC NT, or no words at all. A plain
    // word beside a report option is a fault instead, in either order.
    Kind kind;
    // A fault leaves this field, the date and the days at their defaults, even when the words
    // before or after it were good: NC --line expects false here.
    bool one_line;
    // Held as MM-DD-YYYY whichever form was typed, so 2024-02-29 becomes 02-29-2024. Empty when no
    // --date was given, as with --today.
    const char* date;
    // From 1 to 366, and 1 when --days is absent.
    int days;
    // Empty unless kind is fault. A long value is cut in the message: of seventy digits, sixty are
    // shown and an ellipsis follows.
    std::string fault;
  } cases[] = {
      {{}, Kind::none, false, "", 1, ""},
      {{"NC", "NT"}, Kind::none, false, "", 1, ""},
      {{"ADD"}, Kind::none, false, "", 1, ""},
      {{"--today"}, Kind::report, false, "", 1, ""},
      {{"--line"}, Kind::report, true, "", 1, ""},
      {{"--today", "--line"}, Kind::report, true, "", 1, ""},
      {{"--date", "02-29-2024"}, Kind::report, false, "02-29-2024", 1, ""},
      {{"--date=12-25-1993", "--line"}, Kind::report, true, "12-25-1993", 1, ""},
      {{"--line", "--date", "07-04-2024"}, Kind::report, true, "07-04-2024", 1, ""},
      {{"--date=2024-02-29"}, Kind::report, false, "02-29-2024", 1, ""},
      {{"--date", "0001-01-01"}, Kind::report, false, "01-01-0001", 1, ""},
      {{"--today", "--days", "7"}, Kind::report, false, "", 7, ""},
      {{"--days=3"}, Kind::report, false, "", 3, ""},
      {{"--date", "2024-12-30", "--days", "366", "--line"}, Kind::report, true, "12-30-2024", 366, ""},
      {{"--date", "02-30-2024"}, Kind::fault, false, "", 1, "almanac: not a date: \"02-30-2024" + not_a_date},
      {{"--date", "2023-02-29"}, Kind::fault, false, "", 1, "almanac: not a date: \"2023-02-29" + not_a_date},
      {{"--date", "2024-2-29"}, Kind::fault, false, "", 1, "almanac: not a date: \"2024-2-29" + not_a_date},
      {{"--date", "2024/02/29"}, Kind::fault, false, "", 1, "almanac: not a date: \"2024/02/29" + not_a_date},
      {{"--date="}, Kind::fault, false, "", 1, "almanac: not a date: \"" + not_a_date},
      {{"--date", std::string(70, '1')},
       Kind::fault,
       false,
       "",
       1,
       "almanac: not a date: \"" + std::string(60, '1') + "\u2026" + not_a_date},
      {{"--days", "0"},
       Kind::fault,
       false,
       "",
       1,
       "almanac: --days takes a number from 1 to 366, not \"0" + not_a_count},
      {{"--days", "367"},
       Kind::fault,
       false,
       "",
       1,
       "almanac: --days takes a number from 1 to 366, not \"367" + not_a_count},
      {{"--days", "+3"},
       Kind::fault,
       false,
       "",
       1,
       "almanac: --days takes a number from 1 to 366, not \"+3" + not_a_count},
      {{"--days", "3x"},
       Kind::fault,
       false,
       "",
       1,
       "almanac: --days takes a number from 1 to 366, not \"3x" + not_a_count},
      {{"--days", "1", "--days", "2"}, Kind::fault, false, "", 1, "almanac: --days given twice" + try_help},
      {{"--date", "01-01-2000", "--date", "01-02-2000"},
       Kind::fault,
       false,
       "",
       1,
       "almanac: --date given twice" + try_help},
      {{"--today", "--date", "01-01-2000"},
       Kind::fault,
       false,
       "",
       1,
       "almanac: --today and --date name two days; give one" + try_help},
      {{"--today", "NC"},
       Kind::fault,
       false,
       "",
       1,
       "almanac: \"NC\" does not go with --today, --date, --days and --line" + try_help},
      {{"NC", "--line"},
       Kind::fault,
       false,
       "",
       1,
       "almanac: \"NC\" does not go with --today, --date, --days and --line" + try_help},
  };
  for (const auto& c : cases) {
    const ReportRequest r = parse(c.words);
    // The rows carry no title, so the words themselves tell which one failed.
    const std::string words = testing::PrintToString(c.words);
    EXPECT_EQ(r.kind, c.kind) << words;
    EXPECT_EQ(r.one_line, c.one_line) << words;
    EXPECT_EQ(r.date, c.date) << words;
    EXPECT_EQ(r.days, c.days) << words;
    EXPECT_EQ(r.fault, c.fault) << words;
  }
}

// The days run on across the ends of months and years, and through a leap day.
TEST(ReportRequest, TheDaysFromADate) {
  EXPECT_EQ(report_dates("02-27-2024", 4),
            (std::vector<std::string>{"02-27-2024", "02-28-2024", "02-29-2024", "03-01-2024"}));
  EXPECT_EQ(report_dates("12-31-2023", 2), (std::vector<std::string>{"12-31-2023", "01-01-2024"}));
  // 2023 has no leap day, so March follows the 28th directly.
  EXPECT_EQ(report_dates("02-28-2023", 2), (std::vector<std::string>{"02-28-2023", "03-01-2023"}));
  // Five days are asked for but two come back: the list ends at 12-31-9999, the last date a
  // four-digit year can write.
  EXPECT_EQ(report_dates("12-30-9999", 5), (std::vector<std::string>{"12-30-9999", "12-31-9999"}));
}

}  // namespace
