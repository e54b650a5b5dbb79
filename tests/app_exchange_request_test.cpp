/*
 * Runs command words through read_command_line and then exchange_request, and checks which
 * calendar export or import they ask for, with which files, or which fault message results.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/exchange_request.h"

namespace {
using Kind = ExchangeRequest::Kind;

TEST(ExchangeRequest, Readings) {
  // A std::string rather than a literal, so that the rows can append it to their messages with +.
  const std::string try_help = "\nTry 'almanac --help'.\n";
  // Each row states all four results, so a fault must also leave both file fields empty. An export
  // without a file name gets "-", and a name may stand before the option as well as after it.
  // Import keeps its files in the order given, "-" among them.
  struct {
    std::vector<std::string> words;
    Kind kind;
    std::string export_file;
    std::vector<std::string> import_files;
    std::string fault;
  } cases[] = {
      {{}, Kind::none, "", {}, ""},
      {{"NC", "NT"}, Kind::none, "", {}, ""},
      {{"--export"}, Kind::export_calendar, "-", {}, ""},
      {{"--export", "-"}, Kind::export_calendar, "-", {}, ""},
      {{"--export", "my notes.ics"}, Kind::export_calendar, "my notes.ics", {}, ""},
      {{"out.ics", "--export"}, Kind::export_calendar, "out.ics", {}, ""},
      {{"--import", "phone.ics", "-", "contacts.vcf"}, Kind::import_files, "", {"phone.ics", "-", "contacts.vcf"}, ""},
      {{"--export", "a.ics", "b.ics"},
       Kind::fault,
       "",
       {},
       "almanac: --export writes one file, not \"b.ics\" too" + try_help},
      {{"--import"}, Kind::fault, "", {}, "almanac: --import needs FILE: an .ics or .vcf file" + try_help},
      {{"--import", "a.ics", "--export"},
       Kind::fault,
       "",
       {},
       "almanac: --export and --import go one at a time" + try_help},
      {{"--export", "--today"},
       Kind::fault,
       "",
       {},
       "almanac: --export does not go with --today, --date, --days and --line" + try_help},
      {{"--import", "a.ics", "--date", "01-02-2027"},
       Kind::fault,
       "",
       {},
       "almanac: --import does not go with --today, --date, --days and --line" + try_help},
  };
  for (const auto& c : cases) {
    // The views point into c.words, which outlives both the parsed line and the request.
    const std::vector<std::string_view> views(c.words.begin(), c.words.end());
    const CommandLine line = read_command_line(views);
    // The parser has to accept every row, even the faulty ones: the faults expected here are those
    // exchange_request finds in a line that parsed well.
    ASSERT_EQ(line.problem, "") << testing::PrintToString(c.words);
    const ExchangeRequest request = exchange_request(line);
    EXPECT_EQ(request.kind, c.kind) << testing::PrintToString(c.words);
    EXPECT_EQ(request.export_file, c.export_file) << testing::PrintToString(c.words);
    EXPECT_EQ(request.import_files, c.import_files) << testing::PrintToString(c.words);
    EXPECT_EQ(request.fault, c.fault) << testing::PrintToString(c.words);
  }
}

}  // namespace
