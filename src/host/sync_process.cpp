#include "host/sync_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>
#include <utility>

#include "host/background_command.h"
#include "platform/cp437.h"

namespace {
// More than any reason of the sync's; the rest of a longer line is dropped as it comes.
constexpr std::size_t line_limit = 500;

// The sync's line starts with the program's name and its command's, which the clock's report has no
// need of.
std::string reason_of(std::string_view line) {
  for (const std::string_view prefix : {"almanac: ", "sync: "})
    if (line.starts_with(prefix)) line.remove_prefix(prefix.size());
  if (line.ends_with('\r')) line.remove_suffix(1);
  return utf8_to_cp437_line(line).text;
}
}  // namespace

SyncProcess::~SyncProcess() { close_errors(); }

void SyncProcess::start() {
  collect();
  if (pid_ >= 0 && !stopped_ && std::chrono::steady_clock::now() - started_ >= longest_) {
    // In a session of its own, so its process group holds what it started.
    ::kill(-pid_, SIGKILL);
    stopped_ = true;
  }
  if (pid_ >= 0 || program_.empty()) return;
  const WatchedProgram started = start_watched(program_, "--sync", environment_);
  if (started.error != 0) {
    failure_ = "The calendar sync could not be started (" + std::generic_category().message(started.error) + ").";
    return;
  }
  pid_ = started.pid;
  errors_ = started.errors;
  started_ = std::chrono::steady_clock::now();
  stopped_ = false;
  first_line_.clear();
  line_ended_ = false;
}

std::string SyncProcess::failure() {
  collect();
  return std::exchange(failure_, {});
}

void SyncProcess::collect() {
  if (pid_ < 0) return;
  read_errors();
  int status = 0;
  pid_t done;
  while ((done = ::waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {}
  if (done == 0) return;
  pid_ = -1;
  // What it wrote just before its end is in the pipe still; a program it left behind may hold the pipe.
  read_errors();
  close_errors();
  if (stopped_) {
    failure_ = "The calendar sync was stopped: it had run for " +
               std::to_string(std::chrono::duration_cast<std::chrono::minutes>(longest_).count()) +
               " minutes without an end.";
    return;
  }
  if (done < 0 || !WIFEXITED(status)) return;
  const int code = WEXITSTATUS(status);
  if (code == 0) {
    failure_.clear();
  } else if (code == 1 || code == 2) {
    const std::string reason = reason_of(first_line_);
    failure_ = reason.empty() ? "The calendar sync failed (status " + std::to_string(code) + ")."
                              : "The calendar sync failed: " + reason;
  }
}

void SyncProcess::read_errors() {
  char buffer[4096];
  while (errors_ >= 0) {
    const ssize_t got = ::read(errors_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) close_errors();
    if (got <= 0) return;
    for (ssize_t i = 0; i < got && !line_ended_; ++i) {
      if (buffer[i] == '\n') line_ended_ = true;
      else if (first_line_.size() < line_limit) first_line_ += buffer[i];
    }
  }
}

void SyncProcess::close_errors() {
  if (errors_ >= 0) ::close(errors_);
  errors_ = -1;
}
