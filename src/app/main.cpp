// Builds the host platform and runs the stages until the program ends.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "almanac/almanac.h"
#include "app/dispatcher.h"
#include "app/report_request.h"
#include "app/usage.h"
#include "host/directory_files.h"
#include "host/random.h"
#include "host/serial_port.h"
#include "host/shell.h"
#include "host/sound/output.h"
#include "host/terminal/terminal.h"
#include "host/time_source.h"
#include "platform/cp437.h"
#include "platform/platform.h"
#include "platform/shutdown.h"
#include "startup/today_report.h"

namespace {
std::string setting(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

std::string command_tail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}
// The report reads the clock but never waits on it, so no keyboard stands behind the waits.
class NoKeyWait : public KeyWait {
 public:
  void present_then_wait(double) override {}
  void present_then_pause(double) override {}
};

// No terminal and no sound: the report works in a pipe, in cron and over ssh.
int print_today_report(const ReportRequest& request, MoonModel moon_model) {
  HostTimeSource time_source;
  NoKeyWait no_wait;
  Clock clock(time_source, no_wait);
  DirectoryFiles files(setting("ALMANAC_DIR", "."));
  ProgramState state;
  state.moon_model = moon_model;
  state.today = request.date.empty() ? clock.date_text() : request.date;
  for (const std::string& fault : load_report_day(state, files, hour_of(clock.time_text()), clock.zone()))
    std::fprintf(stderr, "almanac: %s\n", fault.c_str());
  const std::vector<std::string> lines =
      request.one_line ? std::vector{compose_today_line(state)} : compose_today_report(state);
  for (const std::string& line : lines) {
    const std::string text = cp437_to_utf8(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "almanac: standard output: %s\n", std::generic_category().message(errno).c_str());
    return 1;
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (const int status = answer_help_or_version(argc, argv); status >= 0) return status;
  const std::optional<MoonModel> moon_model = moon_model_named(setting("ALMANAC_MOON", "classic"));
  if (!moon_model) {
    std::fprintf(stderr, "almanac: ALMANAC_MOON must be classic or sky\n");
    return 1;
  }
  if (const ReportRequest request = parse_report_request(argc, argv); request.kind != ReportRequest::Kind::none) {
    if (request.kind == ReportRequest::Kind::report) return print_today_report(request, *moon_model);
    std::fprintf(stderr, "%s\n", request.fault.c_str());
    return 2;
  }
  std::unique_ptr<Terminal> terminal;
  try {
    terminal = std::make_unique<Terminal>(setting("ALMANAC_COLOURS", ""));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "almanac: %s\n", e.what());
    return 1;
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

  HostTimeSource time_source;
  Console console(*terminal, *terminal);
  Clock clock(time_source, console, setting("ALMANAC_SET_SYSTEM_CLOCK", "") == "1");
  Sound sound(*sound_output);
  HostRandom random;
  DirectoryFiles files(".");
  files.remove_abandoned_temporaries();
  HostShell shell(*terminal, setting("ALMANAC_ALARM_COMMAND", ""));
  Platform platform{console, clock, sound, random, files, serial, shell};

  ProgramState state;
  state.command_tail = command_tail(argc, argv);
  state.moon_model = *moon_model;
  // Out of memory, say: the user gets the terminal back and one line of what failed. Nothing here
  // allocates, since memory may be what ran out.
  const auto stop = [&](const char* what) {
    sound_output.reset();
    terminal->restore();
    std::fprintf(stderr, "almanac: stopped by an error: %s\n", what);
    return 1;
  };
  try {
    run_stages(Stage::start, state, platform);
  } catch (const std::exception& e) {
    return stop(e.what());
  } catch (...) {
    return stop("unknown error");
  }
  console.present();
  sound_output.reset();
  // The exit screen, or add-event mode's confirmation, stays for the user to read.
  terminal->restore_leaving_text();
  return state.exit_status;
}
