#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host/sound/device.h"
#include "host/sound/synth.h"

// Plays sounds at moments of the sound clock on a device stream, from a thread of its own that the
// caller never waits on. The device is opened when a sound comes (no more than once a second after a
// failure), written ahead of what is heard, rewritten where a new sound lands, and closed once nothing
// has sounded for a while; the thread ends with it.
class StreamPlayer {
 public:
  using steady = std::chrono::steady_clock;
  // Opens a device, giving up early once `cancel` is set; nothing when none answers.
  using Opener = std::function<std::unique_ptr<StreamDevice>(const std::atomic<bool>& cancel)>;
  struct Timing {
    std::chrono::milliseconds retry_after{1000};
    std::chrono::milliseconds close_after{10000};
    // A sound handed over ahead that comes to the device later than this after its moment is dropped.
    std::chrono::milliseconds stale_after{100};
    // A device that has not opened after this is stuck: sounds pass unheard until it is given up.
    std::chrono::milliseconds opening_limit{3000};
  };
  enum class Fate { pending, heard, unheard };

  StreamPlayer(Opener open_device, SoundClock& clock, Timing timing);
  StreamPlayer(Opener open_device, SoundClock& clock) : StreamPlayer(std::move(open_device), clock, Timing{}) {}
  ~StreamPlayer();
  StreamPlayer(const StreamPlayer&) = delete;
  StreamPlayer& operator=(const StreamPlayer&) = delete;

  // Hands sounds over to start at `at`, or as soon as the device can if that has passed. Music keeps
  // its order; a withdrawable sound (a due tone) mixes in where it falls. Returns the sound's number.
  std::uint64_t play(std::vector<Segment> segments, steady::time_point at, bool music, bool withdrawable);
  // Takes back the withdrawable sounds whose moment is still to come.
  void withdraw_due();
  // Whether a sound reached the device; waits up to `patience` while that is not known yet. A sound
  // that was heard turns unheard if the device fails before its end.
  Fate fate(std::uint64_t number, std::chrono::milliseconds patience);
  // A stream is open (for tests).
  bool is_open();

 private:
  struct Core;  // shared with the audio thread, which a device stuck while opening may outlive us in
  void start_thread(std::unique_lock<std::mutex>& lock);

  std::shared_ptr<Core> core_;
  std::thread thread_;
};
