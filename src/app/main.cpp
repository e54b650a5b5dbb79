// Builds the host platform and runs the stages until the program ends.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "almanac/almanac.h"
#include "app/command_support.h"
#include "app/dispatcher.h"
#include "app/exchange_request.h"
#include "app/report_request.h"
#include "app/settings.h"
#include "app/standard_output.h"
#include "app/sync_settings.h"
#include "app/usage.h"
#include "host/background_command.h"
#include "host/calendar_program.h"
#include "host/directory_files.h"
#include "host/random_engine.h"
#include "host/serial_device.h"
#include "host/sound/output.h"
#include "host/system_shell.h"
#include "host/terminal/terminal.h"
#include "host/terminal/terminal_colours.h"
#include "host/time_source.h"
#include "platform/cp437.h"
#include "platform/error_stop.h"
#include "platform/platform.h"
#include "platform/shutdown.h"
#include "startup/load_day.h"
#include "startup/today_report.h"
#include "state/data_files.h"

namespace {
bool zero_or_one(std::string_view value) { return value.empty() || value == "0" || value == "1"; }
bool names_a_moon_model(std::string_view value) { return value.empty() || moon_model_named(value).has_value(); }
bool names_a_program(std::string_view value) { return value.empty() || !find_program(std::string(value)).empty(); }

// Minutes between the clock's syncs: 1 to a day's 1440.
bool names_sync_minutes(std::string_view value) {
  if (value.empty()) return true;
  if (value.size() > 4 || value.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const int minutes = std::stoi(std::string(value));
  return minutes >= 1 && minutes <= 1440;
}

constexpr SettingRule setting_rules[] = {
    {"ALMANAC_CALDAV_SYNC_MINUTES", names_sync_minutes, "minutes from 1 to 1440"},
    {"ALMANAC_SOUND", is_sound_setting, "auto, none or wav:FILE"},
    {"ALMANAC_COLOURS", is_colours_setting, "cga or terminal"},
    {"ALMANAC_SET_SYSTEM_CLOCK", zero_or_one, "0 or 1"},
    {"ALMANAC_MOON", names_a_moon_model, "classic or sky"},
    {"ALMANAC_ALARM_COMMAND", names_a_program, "an executable, on PATH or by path"},
};

// The clock skips a file it cannot read without a word; a planted link is worth one before it starts.
void tell_of_refused_links(const std::string& data_directory) {
  DirectoryFiles files(data_directory);
  for (const std::string_view name : {notepad_file, alarm_file, almanac_file}) {
    const FileResult read = files.for_each_line(name, [](std::string_view) { return false; });
    if (read.error == FileFault::link_of_another_user)
      std::fprintf(stderr, "almanac: %s: %s; it is neither read nor written.\n", std::string(name).c_str(),
                   read.reason().c_str());
  }
}

void print_lines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    const std::string text = cp437_to_utf8(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
}

// A report of no data at all is said to be one, though the almanac itself was printed.
void warn_of_missing_data(const std::string& data_directory, FileSystem& files) {
  struct stat status {};
  if (::stat(data_directory.c_str(), &status) != 0)
    tell_about("no data directory (" + std::generic_category().message(errno) + ")", data_directory);
  else if (!S_ISDIR(status.st_mode)) tell_about("no data directory (not a directory)", data_directory);
  else if (const auto none = no_data_files(files)) tell_about(*none, data_directory, " in ");
}

// No terminal and no sound: the report works in a pipe, in cron and over ssh.
int print_today_report(const ReportRequest& request, const std::string& data_directory, MoonModel moon_model) {
  HostTimeSource time_source;
  NoKeyWait no_wait;
  Clock clock(time_source, no_wait);
  const std::string first = request.date.empty() ? clock.date_text() : request.date;
  const int hour = hour_of(clock.time_text());
  const std::vector<std::string> dates = report_dates(first, request.days);
  if (static_cast<int>(dates.size()) < request.days) {
    std::fputs(refusal_of_command_line("--days " + std::to_string(request.days) + " from " + first +
                                       " goes past 12-31-9999, the almanac's last day")
                   .c_str(),
               stderr);
    return 2;
  }
  tell_if_shared(data_directory);
  DirectoryFiles files(data_directory);
  warn_of_missing_data(data_directory, files);
  bool first_day = true;
  for (const std::string& date : dates) {
    ProgramState state;
    state.moon_model = moon_model;
    state.today = date;
    const ReportDay day = load_report_day(state, files, hour, clock.zone());
    for (const std::string& fault : day.faults) std::fprintf(stderr, "almanac: %s\n", fault.c_str());
    if (request.one_line) {
      print_lines({compose_today_line(state)});
    } else {
      if (!first_day) print_lines({""});
      print_lines(compose_today_report(state, day.notes_left_out));
    }
    first_day = false;
  }
  return standard_output_flushed() ? 0 : 1;
}

// The calendar commands run in a program of their own, with the same words, once nothing in them is to
// be refused. Returns only when that program cannot run (status 1), on a refusal, or with -1 when the
// command line is no calendar command.
int hand_over_calendar_command(const CommandLine& line, char* const argv[]) {
  if (line.sync || line.force) {
    if (const SyncSettingsRead read = read_sync_settings(line); !read.problem.empty()) {
      tell(read.problem);
      return read.status;
    }
  } else if (const ExchangeRequest request = exchange_request(line); request.kind == ExchangeRequest::Kind::fault) {
    std::fputs(request.fault.c_str(), stderr);
    return 2;
  } else if (request.kind == ExchangeRequest::Kind::none) {
    return -1;
  }
  return refuse(run_calendar_program(argv));
}

// `argv` as main has it, for the calendar program; `words` are the words after the program's name.
int run_almanac(char* const argv[], std::span<const std::string_view> words) {
  const CommandLine command_line = read_command_line(words);
  if (const int status = answer_command_line(command_line); status >= 0) return status;
  // Everything the user can have got wrong is told before the terminal is touched.
  if (const auto problem = load_settings_file(settings_file_path())) return refuse(*problem);
  if (const auto problem = check_settings(setting_rules)) return refuse(*problem);
  if (!setting("ALMANAC_CALDAV_SYNC_MINUTES", "").empty() && setting("ALMANAC_CALDAV_URL", "").empty())
    return refuse("ALMANAC_CALDAV_SYNC_MINUTES needs ALMANAC_CALDAV_URL to sync with");
  if (const int status = hand_over_calendar_command(command_line, argv); status >= 0) return status;
  const std::string data_directory = setting("ALMANAC_DIR", ".");
  const MoonModel moon_model = *moon_model_named(setting("ALMANAC_MOON", "classic"));
  // Taken out of the environment, so that no program the clock starts inherits it.
  const std::string caldav_password = setting("ALMANAC_CALDAV_PASSWORD", "");
  ::unsetenv("ALMANAC_CALDAV_PASSWORD");
  if (const ReportRequest request = report_request(command_line); request.kind != ReportRequest::Kind::none) {
    if (request.kind == ReportRequest::Kind::report) return print_today_report(request, data_directory, moon_model);
    std::fputs(request.fault.c_str(), stderr);
    return 2;
  }
  if (!data_directory_ready(data_directory)) return 1;
  tell_of_refused_links(data_directory);
  std::unique_ptr<Terminal> terminal;
  try {
    terminal = std::make_unique<Terminal>(setting("ALMANAC_COLOURS", ""));
  } catch (const std::exception& e) {
    return refuse(e.what());
  }
  std::unique_ptr<SoundOutput> sound_output =
      make_host_sound_output(setting("ALMANAC_SOUND", "auto"), [&terminal] { terminal->bell(); });
  HostSerialPort serial;
  set_shutdown_action([&](int signal) {
    terminal->restore();
    // Pending notes are cut off; nothing else needs saving, since no file is ever left open.
    sound_output.reset();
    serial.hang_up();
    std::_Exit(128 + signal);
  });
  set_wait_chore([&terminal] { terminal->follow_pending_resize(); });
  // An error that unwinds this function takes the terminal and the port with it; a signal after that
  // simply ends the program.
  struct TerminalActionsGone {
    ~TerminalActionsGone() {
      set_shutdown_action(nullptr);
      set_wait_chore(nullptr);
    }
  } terminal_actions_gone;

  HostTimeSource time_source;
  Console console(*terminal, *terminal);
  Clock clock(time_source, console, setting("ALMANAC_SET_SYSTEM_CLOCK", "") == "1");
  Sound sound(*sound_output);
  console.set_bell([&sound] { sound.beep(); });
  HostRandom random;
  DirectoryFiles files(data_directory);
  files.remove_abandoned_temporaries();
  const int sync_minutes = std::stoi(setting("ALMANAC_CALDAV_SYNC_MINUTES", "0"));
  // The password left the environment, so that the alarm command and the shell never see it; the
  // clock's own syncs need it back.
  std::vector<std::string> sync_environment;
  if (!caldav_password.empty()) sync_environment.push_back("ALMANAC_CALDAV_PASSWORD=" + caldav_password);
  HostShell shell(*terminal, setting("ALMANAC_ALARM_COMMAND", ""), sync_minutes > 0 ? own_program_file() : "",
                  std::move(sync_environment));
  Platform platform{console, clock, sound, random, files, serial, shell};

  ProgramState state;
  state.command_tail = command_line.tail;
  state.moon_model = moon_model;
  state.sync_minutes = sync_minutes;
  run_stages(Stage::start, state, platform);
  console.present();
  sound_output.reset();
  // The exit screen, or add-event mode's confirmation, stays for the user to read.
  terminal->restore_leaving_text();
  return state.exit_status;
}
}  // namespace

int main(int argc, char** argv) {
  // Under a file size limit a write that goes past it fails and is taken back, instead of the
  // signal killing the program in the middle of it.
  std::signal(SIGXFSZ, SIG_IGN);
  return run_stopping_on_error("almanac", [&] {
    const std::vector<std::string_view> words(argv + 1, argv + argc);
    return run_almanac(argv, words);
  });
}
