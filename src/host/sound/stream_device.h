#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// A stream to a sound server or device that the player keeps fed from its own thread. Samples are
// counted from the stream's start; the device tells which of them is heard at a given moment, so that a
// sound written at that position sounds at that moment however long the buffers are.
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
  // The first position that a write can still change: what is heard soon, or what the device has
  // taken already where it cannot take back.
  virtual std::int64_t first_writable() = 0;
  // How many samples past `written` (the end of what was written) the device wants now.
  virtual std::int64_t wanted(std::int64_t written) = 0;
  // Writes samples from `position`, at or before `written`.
  virtual bool write(std::int64_t position, std::span<const std::int16_t> samples) = 0;
  // The stretches to write when [changed.from, changed.to) has changed in what was written up to
  // `written`: a device's buffer is rewound, so everything from there on; a server's queue takes the
  // changed stretch, in pieces it can replace whole.
  struct Stretch {
    std::int64_t from;
    std::int64_t to;
  };
  virtual std::vector<Stretch> rewrites(Stretch changed, std::int64_t written) = 0;
};
