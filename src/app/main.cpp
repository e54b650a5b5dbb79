// Builds the host platform and runs the stages until the program ends.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/dispatcher.h"
#include "app/settings.h"
#include "app/usage.h"
#include "host/directory_files.h"
#include "host/random.h"
#include "host/serial_port.h"
#include "host/shell.h"
#include "host/sound/output.h"
#include "host/terminal/terminal.h"
#include "host/terminal/terminal_colours.h"
#include "host/time_source.h"
#include "platform/platform.h"
#include "platform/shutdown.h"

namespace {
bool zero_or_one(std::string_view value) { return value.empty() || value == "0" || value == "1"; }

constexpr SettingRule setting_rules[] = {
    {"ALMANAC_SOUND", is_sound_setting, "auto, none or wav:FILE"},
    {"ALMANAC_COLOURS", is_colours_setting, "cga or terminal"},
    {"ALMANAC_SET_SYSTEM_CLOCK", zero_or_one, "0 or 1"},
};

int refuse(const std::string& problem) {
  std::fprintf(stderr, "almanac: %s\n", problem.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  const CommandLine command_line = read_command_line(words);
  if (const int status = answer_command_line(command_line); status >= 0) return status;
  // Everything the user can have got wrong is told before the terminal is touched.
  if (const auto problem = load_settings_file(settings_file_path())) return refuse(*problem);
  if (const auto problem = check_settings(setting_rules)) return refuse(*problem);
  const std::string data_directory = setting("ALMANAC_DIR", ".");
  if (const auto problem = make_directory(data_directory))
    return refuse("data directory " + data_directory + ": " + *problem);
  std::unique_ptr<Terminal> terminal;
  try {
    terminal = std::make_unique<Terminal>(setting("ALMANAC_COLOURS", ""));
  } catch (const std::exception& e) {
    return refuse(e.what());
  }
  std::unique_ptr<SoundOutput> sound_output =
      make_host_sound_output(setting("ALMANAC_SOUND", "auto"), [&terminal] { terminal->bell(); });
  set_shutdown_action([&](int signal) {
    terminal->restore();
    // Pending notes are cut off; nothing else needs saving, since no file is ever left open.
    sound_output.reset();
    std::_Exit(128 + signal);
  });

  HostTimeSource time_source;
  Console console(*terminal, *terminal);
  Clock clock(time_source, console, setting("ALMANAC_SET_SYSTEM_CLOCK", "") == "1");
  Sound sound(*sound_output);
  console.set_bell([&sound] { sound.beep(); });
  HostRandom random;
  DirectoryFiles files(data_directory);
  HostSerialPort serial;
  HostShell shell(*terminal, files, setting("ALMANAC_ALARM_COMMAND", ""));
  Platform platform{console, clock, sound, random, files, serial, shell};

  ProgramState state;
  state.command_tail = command_line.tail;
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
