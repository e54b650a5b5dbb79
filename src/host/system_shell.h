#pragma once
#include <string>
#include <vector>

#include "host/sync_process.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/shell.h"

// "command.com" gives the user an interactive $SHELL (or /bin/sh) in the restored terminal. The alarm command
// (ALMANAC_ALARM_COMMAND; "" for none) is a program, started in the background with the message in UTF-8 as its one
// argument. Nothing else runs.
class HostShell : public Shell {
 public:
  // `sync_program`: the program's own file, for start_sync; empty for none. `sync_environment`: what
  // the syncs get in their environment besides the program's ("NAME=value").
  explicit HostShell(Display& display, std::string alarm_command = "", std::string sync_program = "",
                     std::vector<std::string> sync_environment = {})
      : display_(display),
        alarm_command_(std::move(alarm_command)),
        sync_(std::move(sync_program), std::move(sync_environment)) {}
  FileResult run(std::string_view command) override;
  FileResult announce_alarm(std::string_view message) override;
  // Its report goes to /dev/null and its standard error to sync_failure, never over the clock screen.
  void start_sync() override { sync_.start(); }
  std::string sync_failure() override { return sync_.failure(); }

 private:
  FileResult run_interactive_shell();

  Display& display_;
  std::string alarm_command_;
  SyncProcess sync_;
};
