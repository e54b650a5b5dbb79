// The command line: options, the command tail, and what is not understood.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/usage.h"

namespace {

// Checks how words become a CommandLine and how the usage text is laid out. Each Case pairs the
// words with the help and version flags, the tail and the problem they must give, and expect_read
// compares all four under a given set of option rules. The tests use the program's own rules and
// rules made up here, so that options with values and with long names are tried too. The usage
// text is measured line by line in columns, then compared by its words alone.
struct Case {
  std::vector<std::string_view> words;
  bool help;
  bool version;
  std::string tail;
  std::string problem;
};

void expect_read(const Case& c, std::span<const OptionRule> rules) {
  std::string shown;
  for (std::string_view w : c.words) shown += std::string(w) + " ";
  const CommandLine line = read_command_line(c.words, rules);
  EXPECT_EQ(line.help, c.help) << shown;
  EXPECT_EQ(line.version, c.version) << shown;
  EXPECT_EQ(line.tail, c.tail) << shown;
  EXPECT_EQ(line.problem, c.problem) << shown;
}

// Reading stops at the first problem and keeps the tail gathered so far: NC -x NT leaves NC, and
// NT is not taken in. A help option does not empty the tail either, so NC --help gives both.
TEST(CommandLine, OptionsAndTheTail) {
  const std::vector<Case> cases = {
      {{}, false, false, "", ""},
      {{"NC", "nt"}, false, false, "NC nt", ""},
      {{"ADD"}, false, false, "ADD", ""},
      {{"add", "nc"}, false, false, "add nc", ""},
      {{"-h"}, true, false, "", ""},
      {{"--help"}, true, false, "", ""},
      {{"-V"}, false, true, "", ""},
      {{"--version"}, false, true, "", ""},
      {{"NC", "--help"}, true, false, "NC", ""},
      {{"-v"}, false, false, "", "unknown option -v"},
      {{"--bogus"}, false, false, "", "unknown option --bogus"},
      {{"NC", "-x", "NT"}, false, false, "NC", "unknown option -x"},
      {{"-"}, false, false, "-", ""},  // a word: the file of standard output
      {{"--"}, false, false, "", "unknown option --"},
      {{"-help"}, false, false, "", "unknown option -help"},
      {{"--help=yes"}, false, false, "", "--help takes no value"},
      {{"--HELP"}, false, false, "", "unknown option --HELP"},
      {{"--lines"}, false, false, "", "unknown option --lines"},
      {{"--date"}, false, false, "", "--date needs DATE"},
      {{"--days"}, false, false, "", "--days needs N"},
      {{"--today=yes"}, false, false, "", "--today takes no value"},
  };
  for (const Case& c : cases) expect_read(c, option_rules());
}

std::string repeated(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// A word of any length is quoted in its first 60 bytes, never half a UTF-8 character.
TEST(CommandLine, AHugeUnknownOptionIsQuotedInPart) {
  // Two dashes and 58 letters make the 60 bytes that are quoted; the ellipsis comes on top of
  // them.
  const std::string huge = "--" + std::string(100'000, 'x');
  // This is 81 bytes: the dash and 40 letters of two bytes each. The limit of 60 falls inside the
  // 30th letter, so 29 whole ones are quoted, 59 bytes with the dash.
  const std::string accented = "-" + repeated("\u00e9", 40);
  // Exactly 60 bytes, the longest word that is quoted whole and without an ellipsis.
  const std::string sixty = "--" + std::string(58, 'y');
  const std::vector<Case> cases = {
      {{huge}, false, false, "", "unknown option --" + std::string(58, 'x') + "\u2026"},
      {{accented}, false, false, "", "unknown option -" + repeated("\u00e9", 29) + "\u2026"},
      {{sixty}, false, false, "", "unknown option " + sixty},
  };
  for (const Case& c : cases) expect_read(c, option_rules());
}

TEST(CommandLine, ARefusalIsOneLineAndWhereTheUsageIs) {
  EXPECT_EQ(refusal_of_command_line("unknown option --bogus"),
            "almanac: unknown option --bogus\nTry 'almanac --help'.\n");
}

// An option that takes a value, as the test sees it: the value goes into the tail in brackets.
constexpr OptionRule valued_rules[] = {
    {"-d", "--date", "MM-DD-YYYY", "the date",
     [](CommandLine& line, std::string_view value) { line.tail += "[" + std::string(value) + "]"; }},
};

// The word after an option that needs a value is taken whatever it looks like, so -h becomes a
// date here and asks for no help. An empty value after the equals sign counts as given. The short
// name takes no equals sign: -d=03-01-2024 is an unknown option.
TEST(CommandLine, AValueFollowsAsTheNextWordOrAfterEquals) {
  const std::vector<Case> cases = {
      {{"--date", "03-01-2024", "NC"}, false, false, "[03-01-2024]NC", ""},
      {{"-d", "03-01-2024"}, false, false, "[03-01-2024]", ""},
      {{"--date=03-01-2024"}, false, false, "[03-01-2024]", ""},
      {{"--date="}, false, false, "[]", ""},
      {{"--date", "-h"}, false, false, "[-h]", ""},
      {{"--date"}, false, false, "", "--date needs MM-DD-YYYY"},
      {{"NC", "-d"}, false, false, "NC", "-d needs MM-DD-YYYY"},
      {{"-d=03-01-2024"}, false, false, "", "unknown option -d=03-01-2024"},
  };
  for (const Case& c : cases) expect_read(c, valued_rules);
}

// Long names and meanings, as options still to come may have them.
constexpr OptionRule long_rules[] = {
    {"-e", "--export-calendar", "FILE-OR-DIRECTORY", "short", [](CommandLine&, std::string_view) {}},
    {"", "--sync", "",
     "sends every note and the alarm to the calendar server named in the settings file and "
     "takes back what changed there since the last time, twice as long as any line may be",
     [](CommandLine&, std::string_view) {}},
    {"", "--x", "", "averyveryveryveryveryveryveryveryveryveryveryveryveryveryverylongwordthatcannotbebroken",
     [](CommandLine&, std::string_view) {}},
};

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), so each character is
// one column: an ellipsis has three bytes and counts once.
std::size_t columns_of(std::string_view line) {
  std::size_t columns = 0;
  for (const unsigned char c : line) columns += (c & 0xC0) != 0x80;
  return columns;
}

// Turns each run of blanks and line ends into one blank and drops those at the start. "a\n   b"
// becomes "a b", so a meaning that was wrapped and indented can be found as it was written.
std::string words_of(std::string_view text) {
  std::string words;
  for (const char c : text)
    if (c != ' ' && c != '\n') words += c;
    else if (!words.empty() && words.back() != ' ') words += ' ';
  return words;
}

TEST(Usage, EveryLineFitsAnEightyColumnTerminal) {
  const std::vector<std::span<const OptionRule>> rule_sets = {option_rules(), long_rules};
  for (const auto rules : rule_sets) {
    const std::string text = usage_text(rules);
    ASSERT_TRUE(text.starts_with("usage: almanac")) << text;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string_view line = std::string_view(text).substr(start, end - start);
      // A word wider than its column cannot be wrapped, so its line is let off the width.
      if (line.find("verylongwordthatcannotbebroken") != std::string_view::npos) continue;
      EXPECT_LE(columns_of(line), usage_width) << line;
    }
    // The loop leaves start just after the last line end, which is the size of the text when
    // nothing follows it.
    EXPECT_EQ(start, text.size()) << "the usage ends in a line end";
    const std::string words = words_of(text);
    for (const OptionRule& option : rules) {
      EXPECT_NE(words.find(words_of(option.long_name)), std::string::npos) << option.long_name;
      EXPECT_NE(words.find(words_of(option.meaning)), std::string::npos) << option.meaning;
    }
  }
}

}  // namespace
