#pragma once
#include <string>
#include <string_view>

#include "platform/files.h"

// The one command the program gives, "command.com" (an interactive shell for the user), and the user's
// own alarm command, and the program itself for a calendar sync in the background. No command line is ever built from
// outside input.
class Shell {
 public:
  virtual ~Shell() = default;
  // Why the command is unknown or could not be carried out, or nothing when it was.
  virtual FileResult run(std::string_view command) = 0;
  // The alarm rings with this message (code page 437): the user's alarm command, if any, is started
  // with it and left to run on its own. Fails with the reason when it could not be started.
  virtual FileResult announce_alarm(std::string_view message) = 0;
  // Starts a calendar sync of the data directory as a process of its own, never waited for; none while
  // the last one still runs.
  virtual void start_sync() = 0;
  // Why the last sync to end failed, or could not be started, in code page 437 on one line; empty while
  // it runs, when it succeeded, and once told. Looks, never waits.
  virtual std::string sync_failure() = 0;
};
