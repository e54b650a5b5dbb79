// Builds the host platform and runs the stages until the program ends.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/dispatcher.h"
#include "app/usage.h"
#include "host/directory_files.h"
#include "host/random.h"
#include "host/serial_port.h"
#include "host/shell.h"
#include "host/sound/output.h"
#include "host/terminal/terminal.h"
#include "host/time_source.h"
#include "platform/platform.h"
#include "platform/shutdown.h"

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
}  // namespace

int main(int argc, char** argv) {
  if (const int status = answer_help_or_version(argc, argv); status >= 0) return status;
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

  HostTimeSource time_source;
  Console console(*terminal, *terminal);
  Clock clock(time_source, console, setting("ALMANAC_SET_SYSTEM_CLOCK", "") == "1");
  Sound sound(*sound_output);
  HostRandom random;
  DirectoryFiles files(".");
  HostShell shell(*terminal, files, setting("ALMANAC_ALARM_COMMAND", ""));
  Platform platform{console, clock, sound, random, files, serial, shell};

  ProgramState state;
  state.command_tail = command_tail(argc, argv);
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
