#pragma once
#include <string>

#include "app/usage.h"

// What `almanac --sync` runs with: read from the command line and the settings, by the clock's program
// before it hands the sync to the calendar program, so that a refusal is told the same by both.

struct SyncSettings {
  std::string url;
  std::string user;
  std::string password_command;  // a program and its arguments, split at blanks, run without a shell
  std::string password;          // from the settings file, where no command gives one
  std::string ca_file;
};

struct SyncSettingsRead {
  SyncSettings settings;
  std::string problem;  // for standard error, after "almanac: "; empty when the sync may run
  int status = 0;       // 2 for a command line or a missing URL, 1 for a setting that cannot be used
};

// The settings of the environment (the settings file is in it by now) for the command line's sync, with
// the password the settings file gave, which the caller has taken out of the environment.
SyncSettingsRead read_sync_settings(const CommandLine& line, const std::string& password = "");
