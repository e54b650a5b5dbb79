#include "platform/shutdown.h"

#include <csignal>
#include <cstdlib>

namespace {
volatile std::sig_atomic_t recorded_signal = 0;

std::function<void(int)>& action() {
  static std::function<void(int)> a;
  return a;
}

std::function<void()>& chore() {
  static std::function<void()> c;
  return c;
}
}  // namespace

void note_shutdown_signal(int signal) noexcept { recorded_signal = signal; }

int shutdown_signal() noexcept { return recorded_signal; }

void set_shutdown_action(std::function<void(int)> a) { action() = std::move(a); }

// The action's own waits (the modem's hang-up) look for the signal too, and must not start it again.
void end_if_shutdown_requested() {
  static bool ending = false;
  const int signal = recorded_signal;
  if (signal == 0 || ending) return;
  ending = true;
  if (action()) action()(signal);
  std::exit(128 + signal);
}

void set_wait_chore(std::function<void()> c) { chore() = std::move(c); }

void run_wait_chore() {
  if (chore()) chore()();
}
