// almanac-calendar: --export, --import and --sync, run by the clock's program once it has read the
// command line and the settings file into the environment and found nothing to refuse.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/command_support.h"
#include "app/exchange_request.h"
#include "app/settings.h"
#include "app/standard_output.h"
#include "app/sync_command.h"
#include "app/usage.h"
#include "exchange/calendar_export.h"
#include "exchange/calendar_import.h"
#include "exchange/data_directory_calendar.h"
#include "host/directory_files.h"
#include "host/http_client.h"
#include "host/password_command.h"
#include "host/sync_state_file.h"
#include "host/time_source.h"
#include "host/whole_file.h"
#include "platform/clock.h"
#include "platform/error_stop.h"

namespace {
int export_calendar_file(const std::string& file, const std::string& data_directory) {
  DirectoryFiles files(data_directory);
  const CalendarExport exported = export_calendar(files, std::time(nullptr));
  for (const std::string& fault : exported.faults) tell(fault);
  if (exported.calendar.empty()) {
    tell("nothing exported");
    return 1;
  }
  if (file == "-") {
    std::fwrite(exported.calendar.data(), 1, exported.calendar.size(), stdout);
    if (!standard_output_flushed()) return 1;
  } else if (const FileResult written = write_whole_file(file, exported.calendar); !written) {
    tell(file + ": " + written.reason() + "; nothing exported");
    return 1;
  }
  return exported.faults.empty() ? 0 : 1;
}

int import_calendar_files(const std::vector<std::string>& names, const std::string& data_directory) {
  DirectoryFiles files(data_directory);
  bool clean = true;
  for (const std::string& name : names) {
    const WholeFile read = read_whole_file(name);
    const std::string shown = name == "-" ? "standard input" : name;
    const FileImport imported =
        read.result ? import_calendar_file(files, shown, read.bytes) : unreadable_import(shown, read.result.reason());
    for (const std::string& reason : imported.skipped) tell(reason);
    for (const std::string& reason : imported.passed_over) tell(reason);
    std::printf("%s\n", imported.summary.c_str());
    clean = clean && imported.clean;
  }
  return standard_output_flushed() && clean ? 0 : 1;
}

int exchange_calendars(const ExchangeRequest& request, const std::string& data_directory) {
  // An export from a mistyped directory is refused rather than made from a new, empty one.
  struct stat status {};
  if (request.kind == ExchangeRequest::Kind::export_calendar && ::stat(data_directory.c_str(), &status) != 0)
    return refuse_about("no data directory (" + std::generic_category().message(errno) + "); nothing exported",
                        data_directory);
  if (!data_directory_ready(data_directory)) return 1;
  if (request.kind == ExchangeRequest::Kind::export_calendar)
    return export_calendar_file(request.export_file, data_directory);
  return import_calendar_files(request.import_files, data_directory);
}

// No terminal: cron, a timer or a shell runs it. The password is read only when everything else holds.
int sync_with_server(const SyncSettings& settings, const std::string& data_directory, bool force) {
  if (!data_directory_ready(data_directory)) return 1;
  OpenedSyncState opened = open_sync_state(settings.url, data_directory);
  if (!opened.problem.empty()) return refuse("sync: " + opened.problem);
  std::string password = settings.password;
  if (!settings.password_command.empty() && !settings.user.empty()) {
    const PasswordAnswer answer = run_password_command(settings.password_command);
    if (!answer.problem.empty()) return refuse("sync: " + answer.problem);
    password = answer.password;
  }
  CurlHttp http({settings.user, password, settings.ca_file});
  CalendarCollection collection(http, settings.url);
  HostTimeSource time_source;
  NoKeyWait no_wait;
  Clock clock(time_source, no_wait);
  DirectoryFiles files(data_directory);
  DataDirectoryCalendar local(files, clock.date_text(), std::time(nullptr));
  return run_sync_command(collection, local, *opened.file, opened.text, opened.directory, force,
                          ::isatty(STDERR_FILENO) == 1);
}

int run_calendar_command(std::span<const std::string_view> words) {
  const CommandLine command_line = read_command_line(words);
  if (const int status = answer_command_line(command_line); status >= 0) return status;
  const std::string data_directory = setting("ALMANAC_DIR", ".");
  // Taken out of the environment, so that the password command never inherits it.
  const std::string caldav_password = setting("ALMANAC_CALDAV_PASSWORD", "");
  ::unsetenv("ALMANAC_CALDAV_PASSWORD");
  if (command_line.sync || command_line.force) {
    const SyncSettingsRead read = read_sync_settings(command_line, caldav_password);
    if (!read.problem.empty()) {
      tell(read.problem);
      return read.status;
    }
    return sync_with_server(read.settings, data_directory, command_line.force);
  }
  const ExchangeRequest request = exchange_request(command_line);
  if (request.kind == ExchangeRequest::Kind::none) {
    tell("almanac-calendar runs --export, --import and --sync; the clock is almanac");
    return 2;
  }
  if (request.kind == ExchangeRequest::Kind::fault) {
    std::fputs(request.fault.c_str(), stderr);
    return 2;
  }
  return exchange_calendars(request, data_directory);
}
}  // namespace

int main(int argc, char** argv) {
  // Under a file size limit a write that goes past it fails and is taken back, instead of the
  // signal killing the program in the middle of it.
  std::signal(SIGXFSZ, SIG_IGN);
  return run_stopping_on_error("almanac", [&] {
    const std::vector<std::string_view> words(argv + 1, argv + argc);
    return run_calendar_command(words);
  });
}
