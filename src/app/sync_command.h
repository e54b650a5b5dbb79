#pragma once
#include <string>
#include <string_view>

#include "app/usage.h"
#include "exchange/calendar_sync.h"
#include "platform/state_store.h"

// `almanac --sync [--force]`: one sync of the data directory with the collection of the settings, told
// in one line.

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

// Runs the sync from the state's text: the report on standard output, or the one line of what went
// wrong on standard error. `progress` shows a long sync's progress on standard error (a terminal).
// Returns the exit status: 0, or 1 on a failure.
int run_sync_command(CalendarCollection& server, LocalCalendar& local, StateStore& store, std::string_view state_text,
                     const std::string& directory, bool force, bool progress);
