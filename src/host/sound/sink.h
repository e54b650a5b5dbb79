#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

// Samples are handed to a sink in blocks of up to 10 ms: how far the audio thread works ahead of it.
inline constexpr std::size_t block_samples = 480;

// Where the audio thread's samples go: a sound device, a WAV file, or nowhere at the pace of a clock.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // Returns once the samples have been taken, at their real pace (a device may take them up to its
  // latency before they are heard).
  virtual void write(std::span<const std::int16_t> samples) = 0;
  // Called while nothing waits to be played. Returns after how many seconds it wants to be called
  // again if nothing is written meanwhile (0: at once), or a negative number once it is at rest.
  virtual double rest() = 0;
};
