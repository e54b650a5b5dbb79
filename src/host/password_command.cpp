#include "host/password_command.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sstream>
#include <vector>

extern char** environ;

namespace {
using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds wait_slice{100};

std::vector<std::string> words_of(const std::string& command) {
  std::vector<std::string> words;
  std::istringstream in(command);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP};
volatile std::sig_atomic_t ending_signal = 0;
void record_signal(int signal) { ending_signal = signal; }

// While the command runs, the signals that end the sync are only recorded, so that the command's
// group, which a signal sent to the sync alone does not reach, is killed before the sync ends of it.
class SignalsRecorded {
 public:
  SignalsRecorded() {
    ending_signal = 0;
    struct sigaction record {};
    record.sa_handler = record_signal;
    sigemptyset(&record.sa_mask);
    for (std::size_t i = 0; i < std::size(ending_signals); ++i) ::sigaction(ending_signals[i], &record, &old_[i]);
  }
  ~SignalsRecorded() {
    for (std::size_t i = 0; i < std::size(ending_signals); ++i) ::sigaction(ending_signals[i], &old_[i], nullptr);
    if (ending_signal != 0) ::raise(ending_signal);
  }
  SignalsRecorded(const SignalsRecorded&) = delete;
  SignalsRecorded& operator=(const SignalsRecorded&) = delete;

 private:
  struct sigaction old_[std::size(ending_signals)]{};
};

// A command that asks on the terminal (an askpass script) is given it while it runs, as a shell gives
// its foreground job: from a group of its own in the background, its read of /dev/tty would stop it, and
// a shell's read stopped so fails when it goes on. The command is given the terminal before it starts;
// the terminal is ours to lend only while our group has it.
class TerminalLent {
 public:
  TerminalLent() {
    terminal_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal_ >= 0 && ::tcgetpgrp(terminal_) != ::getpgrp()) {
      ::close(terminal_);
      terminal_ = -1;
    }
  }
  // Before the command starts, in the child itself, where every signal is held until it does.
  void lend_at_start(posix_spawn_file_actions_t& actions) const {
    if (terminal_ >= 0) posix_spawn_file_actions_addtcsetpgrp_np(&actions, terminal_);
  }
  ~TerminalLent() {
    if (terminal_ < 0) return;
    hand_to(::getpgrp());
    ::close(terminal_);
  }
  TerminalLent(const TerminalLent&) = delete;
  TerminalLent& operator=(const TerminalLent&) = delete;

 private:
  // Taken back from the background, the terminal would stop us with SIGTTOU unless it is blocked.
  bool hand_to(pid_t group) const {
    sigset_t ttou, old;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    ::pthread_sigmask(SIG_BLOCK, &ttou, &old);
    const bool handed = ::tcsetpgrp(terminal_, group) == 0;
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return handed;
  }
  int terminal_ = -1;
};

// Ctrl-C typed while the command has the terminal reaches only the command; the sync ends of it too.
void pass_on_ending_signal(int status) {
  if (!WIFSIGNALED(status)) return;
  for (const int signal : ending_signals)
    if (WTERMSIG(status) == signal) ending_signal = signal;
}

milliseconds left_until(steady_clock::time_point deadline) {
  return std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now()));
}

// Reads the command's output until it closes it; false when the deadline or a signal came first.
bool read_until_closed(int fd, std::string& text, steady_clock::time_point deadline) {
  char buffer[4096];
  while (ending_signal == 0) {
    const milliseconds left = left_until(deadline);
    if (left.count() == 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(std::min(left, wait_slice).count())) <= 0) continue;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
    else if (n == 0 || errno != EINTR) return true;
  }
  return false;
}

// Waits for the command's end; false when the deadline or a signal came first.
bool reaped(pid_t child, int& status, steady_clock::time_point deadline) {
  while (ending_signal == 0) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) return true;
    const milliseconds left = left_until(deadline);
    if (left.count() == 0) return false;
    ::poll(nullptr, 0, static_cast<int>(std::min(left, milliseconds(10)).count()));
  }
  return false;
}

std::string seconds_text(milliseconds limit) {
  if (limit.count() % 1000 == 0) {
    const long long seconds = limit.count() / 1000;
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f seconds", static_cast<double>(limit.count()) / 1000);
  return text;
}
}  // namespace

PasswordAnswer run_password_command(const std::string& command, milliseconds limit) {
  const std::vector<std::string> words = words_of(command);
  if (words.empty()) return {"", "the password command is empty"};
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return {"", "the password command could not be started"};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const SignalsRecorded signals_recorded;  // ends the sync only once the terminal is given back
  const TerminalLent lent;
  lent.lend_at_start(actions);
  const steady_clock::time_point deadline = steady_clock::now() + limit;
  pid_t child = 0;
  const int spawned = ::posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  if (spawned != 0) {
    ::close(pipe_ends[0]);
    return {"", "the password command " + words[0] + " could not be started"};
  }
  // Found and started, it is named without its folder, so that the one line fits 80 columns.
  const std::string ran = words[0].substr(words[0].rfind('/') + 1);
  std::string output;
  int status = 0;
  const bool ended = read_until_closed(pipe_ends[0], output, deadline) && reaped(child, status, deadline);
  if (!ended) {
    ::kill(-child, SIGKILL);
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  }
  ::close(pipe_ends[0]);
  if (!ended) return {"", "the password command " + ran + " did not end within " + seconds_text(limit)};
  pass_on_ending_signal(status);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {"", "the password command " + ran + " failed"};
  output = output.substr(0, output.find('\n'));
  if (!output.empty() && output.back() == '\r') output.pop_back();
  if (output.empty()) return {"", "the password command " + ran + " printed no password"};
  return {output, ""};
}
