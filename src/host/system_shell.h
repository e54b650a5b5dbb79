#pragma once
#include <string>

#include "platform/display.h"
#include "platform/files.h"
#include "platform/shell.h"

// "command.com" gives the user an interactive $SHELL (or /bin/sh) in the restored terminal. The alarm command
// (ALMANAC_ALARM_COMMAND; "" for none) is a program, started in the background with the message in UTF-8 as its one
// argument. Nothing else runs.
class HostShell : public Shell {
 public:
  // `sync_program`: the program's own file, for start_sync; empty for none.
  explicit HostShell(Display& display, std::string alarm_command = "", std::string sync_program = "")
      : display_(display), alarm_command_(std::move(alarm_command)), sync_program_(std::move(sync_program)) {}
  FileResult run(std::string_view command) override;
  FileResult announce_alarm(std::string_view message) override;
  // Its report and failures go to /dev/null, never over the clock screen; the next sync tells them again.
  void start_sync() override;

 private:
  FileResult run_interactive_shell();

  Display& display_;
  std::string alarm_command_;
  std::string sync_program_;
};
