#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The command line: options begin with "-", every other word belongs to the command tail (NC, NT,
// ADD, or the files of --export and --import), whose words never do; "-" alone is a word, the file of
// standard output.
struct CommandLine {
  bool help = false;
  bool version = false;
  bool today = false;                   // the day's almanac as text
  bool one_line = false;                // ... as one line
  std::vector<std::string> dates;       // ... of these days, each as given
  std::vector<std::string> day_counts;  // ... for this many days, each as given
  bool export_calendar = false;         // --export [FILE]
  bool import_calendars = false;        // --import FILE...
  bool sync = false;                    // the data directory and the calendar server brought into step
  bool force = false;                   // ... even where one side was emptied
  std::string tail;                     // the tail's words, one blank between them
  std::vector<std::string> words;       // ... each as given: the files of --export and --import
  std::string problem;                  // why the command line is not understood; empty when it is
};

// One option: its short and long names, the name of the value it takes (empty for none; the value
// follows as the next word or after "="), what it means for the usage, and how it is taken.
struct OptionRule {
  std::string_view short_name;  // "-h", or empty
  std::string_view long_name;   // "--help"
  std::string_view value_name;  // "MM-DD-YYYY", or empty
  std::string_view meaning;
  void (*take)(CommandLine& line, std::string_view value);
};

std::span<const OptionRule> option_rules();

// The usage that --help prints, with these options. Every line fits an 80-column terminal with its
// last column free, so that no terminal wraps it.
constexpr std::size_t usage_width = 79;
std::string usage_text(std::span<const OptionRule> rules = option_rules());

// The words after the program's name, read with the program's options or the ones given.
CommandLine read_command_line(std::span<const std::string_view> words,
                              std::span<const OptionRule> rules = option_rules());

// What standard error gets for a command line that is not understood: the reason on one line, then
// where the usage is.
std::string refusal_of_command_line(std::string_view reason);

// Answers --help and --version on standard output, and a command line that is not understood with
// its refusal on standard error, before anything else is touched. Returns the exit status then, -1
// when the clock is to run.
int answer_command_line(const CommandLine& line);
