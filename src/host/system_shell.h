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
  explicit HostShell(Display& display, std::string alarm_command = "")
      : display_(display), alarm_command_(std::move(alarm_command)) {}
  FileResult run(std::string_view command) override;
  FileResult announce_alarm(std::string_view message) override;

 private:
  FileResult run_interactive_shell();

  Display& display_;
  std::string alarm_command_;
};
