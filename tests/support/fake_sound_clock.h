#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "host/sound/device.h"

// The sound layer's clock for the tests: it moves only when told, or, for a plain sleep (a wait on no
// file), by the sleep itself, as the test platform's clock moves when the program waits. A wait on files
// still sees them become readable (a wake-up) at once.
class FakeSoundClock : public SoundClock {
 public:
  steady::time_point now() override;
  int poll(std::span<pollfd> fds, steady::time_point until) override;

  void advance(steady::duration by);
  void advance_to(steady::time_point at);
  // Returns once the thread that waits on files has looked at them and at the time since this call, and
  // rests in a wait that neither has ended; false if none does so within a few real seconds.
  bool settle();
  // Lets the clock run on in steps of 10 ms, the waiting thread keeping up with each; false if it did
  // not.
  bool run_for(steady::duration span);
  // How many waits on files have ended after resting: the player's wake-ups.
  std::int64_t wakeups();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  steady::time_point now_ = steady::time_point{} + std::chrono::hours(1);
  std::uint64_t epoch_ = 0;
  std::uint64_t resting_in_ = 0;  // the epoch of the wait at rest, or 0
  std::int64_t wakeups_ = 0;
};
