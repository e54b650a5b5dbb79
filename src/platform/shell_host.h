#pragma once
#include "platform/display.h"
#include "platform/files.h"
#include "platform/shell.h"

// "command.com" gives the user an interactive $SHELL (or /bin/sh) in the restored terminal;
// "del notepad.dat" removes the file directly. Nothing else runs.
class HostShell : public Shell {
 public:
  HostShell(Display& display, FileSystem& files) : display_(display), files_(files) {}
  bool run(std::string_view command) override;

 private:
  bool run_interactive_shell();

  Display& display_;
  FileSystem& files_;
};
