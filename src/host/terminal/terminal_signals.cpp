/*
 * Turns signals into flags and a wake-up for the code that polls. The handler only sets a flag or
 * notes a shutdown, then writes a byte to a pipe; the poller drains it and acts on the flags.
 * install_terminal_signals comes first, since it makes the pipe.
 */
#include "host/terminal/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/shutdown.h"

namespace {

constexpr int shutdown_signals[] = {SIGINT, SIGTERM, SIGHUP};

// Written by the handlers, read by the keyboard's wait.
int wake_pipe[2] = {-1, -1};
volatile sig_atomic_t pending[3] = {0, 0, 0};  // by TerminalSignal

volatile sig_atomic_t& flag(TerminalSignal signal) { return pending[static_cast<int>(signal)]; }

extern "C" void on_signal(int signal) {
  const int saved = errno;
  if (signal == SIGWINCH) {
    flag(TerminalSignal::resize) = 1;
  } else if (signal == SIGTSTP) {
    flag(TerminalSignal::stop) = 1;
  } else if (signal == SIGCONT) {
    flag(TerminalSignal::resume) = 1;
  } else {
    note_shutdown_signal(signal);
  }
  const char byte = 0;
  // The write does not block: with the pipe full this byte is lost, but those already there wake
  // the poll.
  [[maybe_unused]] const ssize_t n = ::write(wake_pipe[1], &byte, 1);
  errno = saved;
}

void handle(int signal) {
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

bool install_terminal_signals() {
  if (wake_pipe[0] < 0 && ::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  for (int signal : shutdown_signals) handle(signal);
  handle(SIGWINCH);
  handle(SIGCONT);
  struct sigaction tstp {};
  // A SIGTSTP ignored at the start stays ignored.
  if (::sigaction(SIGTSTP, nullptr, &tstp) == 0 && tstp.sa_handler == SIG_DFL) handle(SIGTSTP);
  return true;
}

int signal_wake_fd() { return wake_pipe[0]; }

void drain_signal_wakes() {
  char buffer[64];
  while (::read(wake_pipe[0], buffer, sizeof buffer) > 0) {}
}

bool signal_pending(TerminalSignal signal) { return flag(signal) != 0; }

void forget_signal(TerminalSignal signal) { flag(signal) = 0; }

// The default action must be back for SIGTSTP to stop the process; the handler is set again for
// the next Ctrl-Z.
void stop_job() {
  ::signal(SIGTSTP, SIG_DFL);
  ::kill(0, SIGTSTP);
  handle(SIGTSTP);
}
