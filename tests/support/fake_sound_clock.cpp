/*
 * Keeps a time of its own behind one mutex, so that a test can step it in time with another thread
 * waiting in poll. Advancing or settling raises the epoch and wakes the waiter, which looks again
 * and records the epoch it rests in. A test therefore advances first and then settles.
 */
#include "support/fake_sound_clock.h"

#include <chrono>

using steady = std::chrono::steady_clock;
using namespace std::chrono_literals;

steady::time_point FakeSoundClock::now() {
  std::lock_guard lock(mutex_);
  return now_;
}

int FakeSoundClock::poll(std::span<pollfd> fds, steady::time_point until) {
  std::unique_lock lock(mutex_);
  if (fds.empty()) {
    if (until != steady::time_point::max() && until > now_) now_ = until;
    ++epoch_;
    changed_.notify_all();
    return 0;
  }
  for (bool rested = false;; rested = true) {
    lock.unlock();
    const int ready = ::poll(fds.data(), fds.size(), 0);
    lock.lock();
    if (ready != 0 || now_ >= until) {
      // Zero lies below any epoch settle can ask for, so a finished wait never passes for one at
      // rest.
      resting_in_ = 0;
      if (rested) ++wakeups_;
      return ready;
    }
    const std::uint64_t seen = epoch_;
    resting_in_ = seen;
    changed_.notify_all();
    // The files are looked at again every millisecond of real time.
    changed_.wait_for(lock, 1ms, [&] { return epoch_ != seen; });
  }
}

void FakeSoundClock::advance(steady::duration by) {
  std::lock_guard lock(mutex_);
  now_ += by;
  ++epoch_;
  changed_.notify_all();
}

void FakeSoundClock::advance_to(steady::time_point at) {
  std::lock_guard lock(mutex_);
  if (at > now_) now_ = at;
  ++epoch_;
  changed_.notify_all();
}

bool FakeSoundClock::settle() {
  std::unique_lock lock(mutex_);
  const std::uint64_t asked = ++epoch_;
  changed_.notify_all();
  return changed_.wait_for(lock, 5s, [&] { return resting_in_ >= asked; });
}

std::int64_t FakeSoundClock::wakeups() {
  std::lock_guard lock(mutex_);
  return wakeups_;
}

bool FakeSoundClock::run_for(steady::duration span) {
  // A span is rounded up to whole steps: 25 ms takes three and moves the clock 30 ms.
  for (auto left = span; left > steady::duration::zero(); left -= 10ms) {
    advance(10ms);
    if (!settle()) return false;
  }
  return true;
}
