#include "host/system_shell.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

#include "host/background_command.h"
#include "platform/cp437.h"
#include "platform/shutdown.h"
#include "platform/text.h"

namespace {

// Like system(): while the shell runs, Ctrl-C and Ctrl-\ belong to it, not to this program.
class InterruptsIgnored {
 public:
  InterruptsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &old_int_);
    ::sigaction(SIGQUIT, &ignore, &old_quit_);
  }
  ~InterruptsIgnored() {
    ::sigaction(SIGINT, &old_int_, nullptr);
    ::sigaction(SIGQUIT, &old_quit_, nullptr);
  }
  InterruptsIgnored(const InterruptsIgnored&) = delete;
  InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;

 private:
  struct sigaction old_int_ {};
  struct sigaction old_quit_ {};
};

[[noreturn]] void exec_shell(int report_fd) {
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGQUIT, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  const char* shell = std::getenv("SHELL");
  if (shell && *shell) {
    char* const argv[] = {const_cast<char*>(shell), nullptr};
    ::execvp(shell, argv);
  }
  char* const argv[] = {const_cast<char*>("/bin/sh"), nullptr};
  ::execv("/bin/sh", argv);
  const int error = errno;
  [[maybe_unused]] const ssize_t n = ::write(report_fd, &error, sizeof error);
  ::_exit(127);
}

// SIGTERM or SIGHUP for the program while the shell runs is passed on to the shell, which is given
// a moment to end; an interactive shell that ignores SIGTERM is hung up as a closed terminal would.
constexpr auto shell_grace = std::chrono::milliseconds(150);

// Waits up to `limit` for the child to end; false when it has not.
bool reaped(pid_t child, int pidfd, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{pidfd, POLLIN, 0};
    ::poll(&p, pidfd < 0 ? 0 : 1, static_cast<int>(std::min(left, shutdown_poll).count()));
  }
}

// Until the shell ends, or a shutdown signal has been passed on to it.
void wait_for_shell(pid_t child) {
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  while (!reaped(child, pidfd, shutdown_poll)) {
    const int signal = shutdown_signal();
    if (signal == 0) continue;
    ::kill(child, signal);
    if (!reaped(child, pidfd, shell_grace) && signal != SIGHUP) {
      ::kill(child, SIGHUP);
      reaped(child, pidfd, shell_grace);
    }
    break;
  }
  if (pidfd >= 0) ::close(pidfd);
}

// A shell with job control may leave its own process group in charge of the terminal.
void take_back_terminal() {
  if (!::isatty(STDIN_FILENO)) return;
  struct sigaction ignore {};
  struct sigaction old {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGTTOU, &ignore, &old);
  ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
  ::sigaction(SIGTTOU, &old, nullptr);
}

}  // namespace

FileResult HostShell::run(std::string_view command) {
  if (same_letters(command, "command.com")) return run_interactive_shell();
  return FileResult::failed(ENOENT);
}

FileResult HostShell::run_interactive_shell() {
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return FileResult::failed(errno);
  display_.suspend();
  int error = 0;
  {
    InterruptsIgnored ignored;
    const pid_t child = ::fork();
    if (child == 0) exec_shell(report[1]);
    if (child < 0) error = errno;
    ::close(report[1]);
    if (child > 0) {
      ssize_t n;
      while ((n = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {}
      if (n != 0 && error == 0) error = EIO;
      wait_for_shell(child);
    }
    ::close(report[0]);
  }
  take_back_terminal();
  end_if_shutdown_requested();
  display_.resume();
  return error ? FileResult::failed(error) : FileResult{};
}

FileResult HostShell::announce_alarm(std::string_view message) {
  if (alarm_command_.empty()) return {};
  if (const int error = start_in_background(alarm_command_, cp437_to_utf8(message))) return FileResult::failed(error);
  return {};
}
