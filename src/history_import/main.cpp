// almanac-history: fills a directory with the clock's month history files from calendar files.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "history_import/history_import.h"
#include "host/directory_files.h"
#include "platform/error_stop.h"
#include "platform/text.h"
#include "state/month_file.h"
#include "state/program_state.h"
#include "version.h"

namespace {

constexpr std::string_view usage =
    "usage: almanac-history [--force] DIR [FILE...]\n"
    "Writes Jan.dat ... Dec.dat into DIR from calendar files (by default the system's\n"
    "history, birthday and holiday files). --force replaces month files that exist.\n";

// The first plain argument is the directory, and those after it are calendar files. With no files
// named, run falls back to the system's.
struct Options {
  bool force = false;
  std::string directory;
  std::vector<std::string> files;
  std::string problem;  // why the command line is not understood; empty when it is
};

// Stops at the first unknown option, so the fields may be only partly filled when problem is set.
Options parse_options(int argc, char** argv) {
  Options options;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!options_done && arg == "--force") {
      options.force = true;
    } else if (!options_done && arg == "--") {
      // From here on a name may begin with "-", as in "almanac-history -- -old".
      options_done = true;
    } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
      // A lone "-" is too short to be an option and is taken as a name.
      options.problem = "unknown option " + excerpt(arg);
      return options;
    } else if (options.directory.empty()) {
      options.directory = arg;
    } else {
      options.files.emplace_back(arg);
    }
  }
  if (options.directory.empty()) options.problem = "no directory given to write the month files into";
  return options;
}

// A floating date adds a line for each day it can fall on, so a fourth Thursday alone counts as
// seven lines, for days 22 to 28. The line counts can therefore exceed the number of entries read.
void report_months(const MonthFiles& months) {
  for (int month = 1; month <= 12; ++month) {
    // Months are numbered from 1 and the lists from 0.
    const auto& lines = months.lines[static_cast<std::size_t>(month - 1)];
    std::cout << month_file_name(month) << ": " << lines.size() << " lines";
    const auto crowded = crowded_days(lines);
    if (!crowded.empty()) {
      std::cout << "; more than " << history_limit << " entries, the rest not shown, on day";
      for (const CrowdedDay& day : crowded) std::cout << ' ' << day.day << " (" << day.entries << ')';
    }
    std::cout << '\n';
  }
  std::cout << months.skipped << " entries skipped: no fixed place in the year or no text\n";
}

// Returns 0 when the month files are written and 1 for any failure it reports. All input is read
// before the directory is made, so an unreadable file leaves nothing behind on disk.
int run(const Options& options) {
  std::vector<std::string> files = options.files;
  if (files.empty()) {
    files = default_calendar_files(system_calendar_directory);
    // Reached only when the user named no files and none of the default ones exist.
    if (files.empty()) {
      std::cerr << "almanac-history: no calendar files in " << system_calendar_directory
                << "; install the package calendar or name the files\n";
      return 1;
    }
  }
  const CalendarInput input = read_calendar_files(files, {std::string(system_calendar_directory)});
  // A missing include is only a warning, and the import goes on with the entries that were found.
  // A named file that cannot be read ends the run, after every such file has been listed.
  for (const std::string& name : input.missing_includes)
    std::cerr << "almanac-history: included file not found: " << name << '\n';
  if (!input.unreadable.empty()) {
    for (const std::string& name : input.unreadable) std::cerr << "almanac-history: cannot read " << name << '\n';
    return 1;
  }
  if (const auto problem = make_directory(options.directory)) {
    std::cerr << "almanac-history: cannot create " << options.directory << ": " << *problem << '\n';
    return 1;
  }
  const MonthFiles months = build_month_files(input.entries);
  DirectoryFiles directory(options.directory);
  const WriteResult written = write_month_files(directory, months, options.force);
  if (written.outcome == WriteOutcome::refused) {
    // Here names holds every month file that is in the way, so the user sees them all at once.
    std::cerr << "almanac-history: " << options.directory << " already holds";
    for (const std::string& name : written.names) std::cerr << ' ' << name;
    std::cerr << "; nothing written (--force replaces them)\n";
    return 1;
  }
  if (written.outcome == WriteOutcome::failed) {
    // Here names holds just the one file that failed. Months before it in the year have already
    // been replaced and stay so.
    std::cerr << "almanac-history: cannot write " << options.directory << '/' << written.names.front() << ": "
              << written.reason << '\n';
    return 1;
  }
  report_months(months);
  return 0;
}

// Help and version are answered only when they are the sole argument. Beside others, "--help" goes
// to parse_options and is an unknown option. Status 2 marks a command line that is not understood,
// and 1 a run that failed.
int answer(int argc, char** argv) {
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::cout << usage;
    return 0;
  }
  if (argc == 2 && (std::string_view(argv[1]) == "--version" || std::string_view(argv[1]) == "-V")) {
    std::cout << "almanac-history " << almanac_version << '\n';
    return 0;
  }
  const Options options = parse_options(argc, argv);
  if (!options.problem.empty()) {
    std::cerr << "almanac-history: " << options.problem << "\nTry 'almanac-history --help'.\n";
    return 2;
  }
  return run(options);
}
}  // namespace

int main(int argc, char** argv) {
  // Under a file size limit a write that goes past it fails and is taken back, instead of the
  // signal killing the program with a temporary file left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  // The status is held back until standard output has been flushed, since a failed report must
  // still be able to turn 0 into 1.
  const int status = run_stopping_on_error("almanac-history", [&] { return answer(argc, argv); });
  // The month files are written by now, but a report that did not reach its reader is no success.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::cerr << "almanac-history: standard output: " << std::generic_category().message(errno) << '\n';
    // An earlier failure keeps its own status; only a success is changed.
    return status == 0 ? 1 : status;
  }
  return status;
}
