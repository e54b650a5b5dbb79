#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/report_request.h"

namespace {

ReportRequest parse(const std::vector<std::string>& words) {
  const std::vector<std::string_view> views(words.begin(), words.end());
  const CommandLine line = read_command_line(views);
  EXPECT_EQ(line.problem, "") << testing::PrintToString(words);
  return report_request(line);
}

using Kind = ReportRequest::Kind;

TEST(ReportRequest, Readings) {
  struct {
    std::vector<std::string> words;
    Kind kind;
    bool one_line;
    const char* date;
    const char* fault;
  } cases[] = {
      {{}, Kind::none, false, "", ""},
      {{"NC", "NT"}, Kind::none, false, "", ""},
      {{"ADD"}, Kind::none, false, "", ""},
      {{"--today"}, Kind::report, false, "", ""},
      {{"--line"}, Kind::report, true, "", ""},
      {{"--today", "--line"}, Kind::report, true, "", ""},
      {{"--date", "02-29-2024"}, Kind::report, false, "02-29-2024", ""},
      {{"--date=12-25-1993", "--line"}, Kind::report, true, "12-25-1993", ""},
      {{"--line", "--date", "07-04-2024"}, Kind::report, true, "07-04-2024", ""},
      {{"--date", "02-30-2024"},
       Kind::fault,
       false,
       "",
       "almanac: not a date: \"02-30-2024\" (MM-DD-YYYY, as 02-29-2024)"},
      {{"--date=2024-02-29"},
       Kind::fault,
       false,
       "",
       "almanac: not a date: \"2024-02-29\" (MM-DD-YYYY, as 02-29-2024)"},
      {{"--date="}, Kind::fault, false, "", "almanac: not a date: \"\" (MM-DD-YYYY, as 02-29-2024)"},
      {{"--date", "01-01-2000", "--date", "01-02-2000"}, Kind::fault, false, "", "almanac: --date given twice"},
      {{"--today", "--date", "01-01-2000"},
       Kind::fault,
       false,
       "",
       "almanac: --today and --date name two days; give one"},
      {{"--today", "NC"},
       Kind::fault,
       false,
       "",
       "almanac: \"NC\" does not go with --today, --date and --line (almanac --help)"},
      {{"NC", "--line"},
       Kind::fault,
       false,
       "",
       "almanac: \"NC\" does not go with --today, --date and --line (almanac --help)"},
  };
  for (const auto& c : cases) {
    const ReportRequest r = parse(c.words);
    const std::string words = testing::PrintToString(c.words);
    EXPECT_EQ(r.kind, c.kind) << words;
    EXPECT_EQ(r.one_line, c.one_line) << words;
    EXPECT_EQ(r.date, c.date) << words;
    EXPECT_EQ(r.fault, c.fault) << words;
  }
}

}  // namespace
