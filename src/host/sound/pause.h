#pragma once
#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/shutdown.h"

// Sounds take their time on the caller's side by the steady clock; a shutdown signal cuts that short,
// and the wait's chore (the terminal following a resize) runs meanwhile.
inline void pause_until(std::chrono::steady_clock::time_point at) {
  using steady = std::chrono::steady_clock;
  while (shutdown_signal() == 0 && steady::now() < at) {
    std::this_thread::sleep_until(std::min(at, steady::now() + shutdown_poll));
    run_wait_chore();
  }
}
