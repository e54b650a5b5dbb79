#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <poll.h>

// The time the sound layer keeps: the steady clock, and waits on it that a file descriptor cuts short.
// The unit tests pass a fake one, so that they run on their own time exactly.
class SoundClock {
 public:
  using steady = std::chrono::steady_clock;
  virtual ~SoundClock() = default;
  virtual steady::time_point now() = 0;
  // As poll(2), until `until` (time_point::max(): for as long as it takes).
  virtual int poll(std::span<pollfd> fds, steady::time_point until) = 0;
};

// The machine's steady clock.
SoundClock& steady_sound_clock();

// Sounds take their time on the caller's side; a shutdown signal cuts that short, and the wait's chore
// (the terminal following a resize) runs meanwhile.
void pause_until(SoundClock& clock, SoundClock::steady::time_point at);

// A wake-up that any thread may give and a device's wait listens for (an eventfd).
class Wakeup {
 public:
  Wakeup();
  ~Wakeup();
  Wakeup(const Wakeup&) = delete;
  Wakeup& operator=(const Wakeup&) = delete;
  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void give();
  // Clears a wake-up given; after a wait.
  void take();
  // Waits on the clock until `until` or a wake-up.
  void wait(SoundClock& clock, SoundClock::steady::time_point until);

 private:
  int fd_;
};

// A stream to a sound server, a device or a file that the player keeps fed from its own thread. Samples
// are counted from the stream's start; the device tells which of them is heard at a given moment, so
// that a sound written at that position sounds at that moment however long the buffers are.
class StreamDevice {
 public:
  using steady = std::chrono::steady_clock;
  virtual ~StreamDevice() = default;
  // Waits for the device until `until`, or until wake(); false once the device has failed.
  virtual bool wait(steady::time_point until) = 0;
  // Cuts a wait() short; may be called from any thread while the device exists.
  virtual void wake() = 0;
  // The position heard at `at`, from the device's latest timing; none while it has no timing yet.
  virtual std::optional<std::int64_t> position_at(steady::time_point at) = 0;
  // Whether a sound due at a moment lands on it: false while the timing is not yet known well enough
  // to place a tick (a server that settles its latency first).
  virtual bool timing_known() { return true; }
  // The first position that a write can still change: what is heard soon, or what the device has
  // taken already where it cannot take back.
  virtual std::int64_t first_writable() = 0;
  // How many samples past `written` (the end of what was written) the device wants now.
  virtual std::int64_t wanted(std::int64_t written) = 0;
  // Writes samples from `position`, at or before `written`. Returns where what the device took ends
  // (short of the samples' end when it is full), or none once it has failed.
  virtual std::optional<std::int64_t> write(std::int64_t position, std::span<const std::int16_t> samples) = 0;
  // The stretches to write when [changed.from, changed.to) has changed in what was written up to
  // `written`: a device's buffer is rewound, so everything from there on; a server's queue takes the
  // changed stretch, in pieces it can replace whole.
  struct Stretch {
    std::int64_t from;
    std::int64_t to;
  };
  virtual std::vector<Stretch> rewrites(Stretch changed, std::int64_t written) = 0;
  // A sound was placed over this stretch (a due tone if `withdrawable`): a recording keeps the music
  // and what sounds, and leaves out the silence between.
  virtual void placed(Stretch, bool /*withdrawable*/) {}
};
