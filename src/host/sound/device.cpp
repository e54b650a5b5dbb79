/*
 * Waits on the steady clock through poll(2), so that one call ends at a moment or when a
 * descriptor becomes ready. give() makes the eventfd readable, wait() notices that through the
 * clock's poll, and take() resets it.
 */
#include "host/sound/device.h"

#include <algorithm>
#include <climits>

#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/shutdown.h"

namespace {
using steady = std::chrono::steady_clock;

class SteadySoundClock : public SoundClock {
 public:
  steady::time_point now() override { return steady::now(); }
  int poll(std::span<pollfd> fds, steady::time_point until) override {
    int timeout = -1;
    if (until != steady::time_point::max()) {
      // Rounded up, so that a wait never ends just before its moment and spins.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - steady::now()).count();
      // A moment already past gives 0, which looks at the descriptors without waiting; 1.2 ms left
      // gives 2.
      timeout = static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
    }
    return ::poll(fds.data(), fds.size(), timeout);
  }
};
}  // namespace

SoundClock& steady_sound_clock() {
  static SteadySoundClock clock;
  return clock;
}

void pause_until(SoundClock& clock, steady::time_point at) {
  while (shutdown_signal() == 0 && clock.now() < at) {
    // Slices of at most shutdown_poll let the signal and the chore have their turn however far off
    // `at` is.
    clock.poll({}, std::min(at, clock.now() + shutdown_poll));
    run_wait_chore();
  }
}

Wakeup::Wakeup() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

Wakeup::~Wakeup() {
  if (fd_ >= 0) ::close(fd_);
}

void Wakeup::give() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto written = ::write(fd_, &one, sizeof one);
}

// One read empties the whole counter, so several wake-ups given before it end a single wait.
void Wakeup::take() {
  std::uint64_t count = 0;
  [[maybe_unused]] const auto got = ::read(fd_, &count, sizeof count);
}

void Wakeup::wait(SoundClock& clock, steady::time_point until) {
  pollfd fd{fd_, POLLIN, 0};
  if (clock.poll(std::span(&fd, 1), until) > 0) take();
}
