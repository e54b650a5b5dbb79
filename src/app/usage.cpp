/*
 * Reads the command line's words into a CommandLine, prints the usage and the version, and words
 * the refusals. One table of OptionRule entries drives both reading and help: read_command_line
 * calls the matching entry's function on the line being built, and usage_text prints the same
 * entries between a fixed head and tail. Reading gathers what was typed and stops at the first
 * problem. answer_command_line has to come before the line is acted on, since it reports that
 * problem; its -1 tells the caller that nothing was answered.
 */
#include "app/usage.h"

#include <cstdio>

#include "app/standard_output.h"
#include "platform/text.h"
#include "version.h"

namespace {
// The usage lists the entries in this order. An entry with a value name takes its value from after
// "=" or from the next word; one without refuses a value. Dates and day counts are appended
// unchecked, so that report_request can see and refuse a second one.
constexpr OptionRule options[] = {
    {"-h", "--help", "", "prints this usage and ends", [](CommandLine& line, std::string_view) { line.help = true; }},
    {"-V", "--version", "", "prints the version and ends",
     [](CommandLine& line, std::string_view) { line.version = true; }},
    {"", "--today", "", "prints today's almanac as text and ends (no terminal)",
     [](CommandLine& line, std::string_view) { line.today = true; }},
    {"", "--date", "DATE", "the same for another day: MM-DD-YYYY or YYYY-MM-DD",
     [](CommandLine& line, std::string_view date) { line.dates.emplace_back(date); }},
    {"", "--days", "N", "with --today or --date: N days from that one",
     [](CommandLine& line, std::string_view count) { line.day_counts.emplace_back(count); }},
    {"", "--line", "", "one line for a status bar (with --date: that day's)",
     [](CommandLine& line, std::string_view) { line.one_line = true; }},
    // Their files are words of the tail: --import takes any number of them, --export one or none.
    {"", "--export", "",
     "writes the notes, events and alarm as iCalendar to FILE, or to standard output "
     "when FILE is - or missing, and ends",
     [](CommandLine& line, std::string_view) { line.export_calendar = true; }},
    {"", "--import", "", "adds the notes and events of the .ics and .vcf FILEs and ends",
     [](CommandLine& line, std::string_view) { line.import_calendars = true; }},
    {"", "--sync", "", "brings the notes and events into step with the CalDAV calendar and ends",
     [](CommandLine& line, std::string_view) { line.sync = true; }},
    {"", "--force", "", "with --sync: also when one side was emptied since the last sync",
     [](CommandLine& line, std::string_view) { line.force = true; }},
};

constexpr std::string_view usage_head =
    "usage: almanac [NC] [NT]\n"
    "       almanac ADD\n"
    "       almanac --today | --line | --date DATE [--line] [--days N]\n"
    "       almanac --export [FILE] | --import FILE...\n"
    "       almanac --sync [--force]\n"
    "       almanac -h | --help | -V | --version\n"
    "\n"
    "A desk clock and almanac for a terminal of 80 x 23 or more.\n"
    "  NC    no chimes, hour strikes or midnight notice\n"
    "  NT    no tick each second and no beep each minute\n"
    "  ADD   asks for one event line (MM-DD followed at once by the text:\n"
    "        07-04Independence Day), appends it to almanac.dat and ends\n"
    "\n";

// Nothing ties this list to setting_names in settings.cpp, so a new setting has to be added in
// both.
constexpr std::string_view usage_tail =
    "\n"
    "Settings (environment, or NAME=value lines in ~/.config/almanac/settings):\n"
    "  ALMANAC_DIR=DIRECTORY             the data directory (the current one)\n"
    "  ALMANAC_SOUND=auto|none|wav:FILE  where sound goes (auto)\n"
    "  ALMANAC_COLOURS=cga|terminal      the CGA colours, or the terminal's own 16\n"
    "                                    (cga where the terminal has 256 colours)\n"
    "  ALMANAC_MOON=classic|sky          the almanac's own moon count, or the moon\n"
    "                                    as it stands in the sky (classic)\n"
    "  ALMANAC_ALARM_COMMAND=PROGRAM     also runs PROGRAM with the alarm message\n"
    "  ALMANAC_COM1, ALMANAC_COM2        the serial devices of COM1: and COM2:\n"
    "                                    (/dev/ttyS0, /dev/ttyS1)\n"
    "  ALMANAC_SET_SYSTEM_CLOCK=0|1      1: a time set sets the system clock (0)\n"
    "  ALMANAC_CALDAV_URL=URL            the calendar collection of --sync\n"
    "  ALMANAC_CALDAV_USER=NAME          the user on the calendar server\n"
    "  ALMANAC_CALDAV_PASSWORD_COMMAND=PROGRAM ARGUMENTS...\n"
    "                                    prints the password (no shell runs it);\n"
    "                                    without it, ~/.netrc is read\n"
    "  ALMANAC_CALDAV_CA=FILE            a CA certificate the server's may chain to\n"
    "  ALMANAC_CALDAV_SYNC_MINUTES=N     the running clock syncs every N minutes\n"
    "\n"
    "Data files: notepad.dat, alrm.dat, almanac.dat, Jan.dat ... Dec.dat.\n"
    "The manual: man almanac (and man almanac-history).\n";

constexpr std::size_t meaning_column = 22;

// A meaning too long for its line goes on under itself, broken at a blank.
void append_meaning(std::string& text, std::string_view meaning) {
  // The caller has already brought the text to this column.
  std::size_t column = meaning_column;
  bool first = true;
  while (!meaning.empty()) {
    const std::size_t blank = meaning.find(' ');
    const std::string_view word = meaning.substr(0, blank);
    // A word at the start of a line is put down whatever its length, as a break before it would
    // only leave an empty line. The 1 counts the blank that goes before the word.
    if (!first && column + 1 + word.size() > usage_width) {
      text += "\n" + std::string(meaning_column, ' ');
      column = meaning_column;
      first = true;
    }
    if (!first) text += ' ', ++column;
    text += word;
    column += word.size();
    first = false;
    meaning = blank == std::string_view::npos ? std::string_view{} : meaning.substr(blank + 1);
  }
  text += '\n';
}
}  // namespace

std::string usage_text(std::span<const OptionRule> rules) {
  std::string text(usage_head);
  text += "Options:\n";
  for (const OptionRule& option : rules) {
    std::string names = "  ";
    if (!option.short_name.empty()) names += std::string(option.short_name) + ", ";
    names += option.long_name;
    if (!option.value_name.empty()) names += " " + std::string(option.value_name);
    // At least two blanks part a name from its meaning. "  --date DATE" is 13 long and gets 9
    // blanks to reach column 22; a name of 20 still fits, and one of 21 has its meaning put below
    // it.
    text += names;
    // A name too long for its column has its meaning on the next line.
    if (names.size() + 2 > meaning_column) text += "\n" + std::string(meaning_column, ' ');
    else text += std::string(meaning_column - names.size(), ' ');
    append_meaning(text, option.meaning);
  }
  return text + std::string(usage_tail);
}

namespace {
// The name must not be empty, or it would match the first entry without a short name.
// read_command_line keeps to this, as it looks up only words that start with "-".
const OptionRule* find_option(std::span<const OptionRule> rules, std::string_view name) {
  for (const OptionRule& option : rules)
    if (name == option.short_name || name == option.long_name) return &option;
  return nullptr;
}
}  // namespace

std::span<const OptionRule> option_rules() { return options; }

std::string refusal_of_command_line(std::string_view reason) {
  return "almanac: " + std::string(reason) + "\nTry 'almanac --help'.\n";
}

CommandLine read_command_line(std::span<const std::string_view> words, std::span<const OptionRule> rules) {
  CommandLine line;
  std::size_t tail_words = 0;
  for (std::size_t i = 0; i < words.size() && line.problem.empty(); ++i) {
    const std::string_view word = words[i];
    if (!word.starts_with('-') || word == "-") {
      // Counting the words, rather than testing the tail for emptiness, keeps the blank after an
      // empty first word.
      if (tail_words++ > 0) line.tail += ' ';
      line.tail += word;
      line.words.emplace_back(word);
      continue;
    }
    // Only long options are split at "=": "--date=02-29-2024" is looked up as "--date", while
    // "-h=1" is looked up whole and is unknown.
    const std::size_t equals = word.starts_with("--") ? word.find('=') : std::string_view::npos;
    const OptionRule* option = find_option(rules, word.substr(0, equals));
    if (!option) {
      line.problem = "unknown option " + excerpt(word);
    } else if (option->value_name.empty()) {
      if (equals != std::string_view::npos) line.problem = std::string(option->long_name) + " takes no value";
      else option->take(line, {});
    } else if (equals != std::string_view::npos) {
      option->take(line, word.substr(equals + 1));
    } else if (i + 1 < words.size()) {
      // The next word is the value even when it starts with "-", and moving `i` on keeps it from
      // being read again as an option.
      option->take(line, words[++i]);
    } else {
      line.problem = std::string(word) + " needs " + std::string(option->value_name);
    }
  }
  return line;
}

// A problem goes before help, and help before version, so "--help --nope" prints only the refusal
// and gives 2.
int answer_command_line(const CommandLine& line) {
  if (!line.problem.empty()) {
    std::fputs(refusal_of_command_line(line.problem).c_str(), stderr);
    return 2;
  }
  if (line.help) {
    std::fputs(usage_text().c_str(), stdout);
  } else if (line.version) {
    std::printf("almanac %s\n", almanac_version);
  } else {
    return -1;
  }
  return standard_output_flushed() ? 0 : 1;
}
