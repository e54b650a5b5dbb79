#pragma once
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/sound.h"

inline constexpr int sample_rate_hz = 48000;
// Edges of every sound are shaped over this many samples so that notes start and stop without a click.
inline constexpr std::int64_t ramp_samples = sample_rate_hz / 1000;
inline constexpr double bell_hz = 800;
inline constexpr double bell_seconds = 0.1;

// A stretch of output in samples: a square wave for the first `sounding` samples, then silence up to
// `length`. A frequency of 0 (or one that cannot be sounded) is silence throughout.
struct Segment {
  double frequency_hz = 0;
  std::int64_t sounding = 0;
  std::int64_t length = 0;
};

// Each note sounds 7/8 of its length. Note boundaries are rounded from the running time, so a long
// tune does not drift from its notated length.
std::vector<Segment> tune_segments(const Tune& tune);
// A tone sounds its whole length.
Segment tone_segment(double frequency_hz, double seconds);

// Samples [offset, offset + out.size()) of the segment; past its length they are silent.
void render_segment(const Segment& segment, std::int64_t offset, std::span<std::int16_t> out);
std::vector<std::int16_t> render_segments(std::span<const Segment> segments);

// Samples at the output's rate and the steady clock's time, one into the other.
inline std::int64_t samples_in(std::chrono::steady_clock::duration d) {
  return std::chrono::duration_cast<std::chrono::microseconds>(d).count() * sample_rate_hz / 1'000'000;
}

inline std::chrono::steady_clock::duration duration_of(std::int64_t samples) {
  return std::chrono::microseconds(samples * 1'000'000 / sample_rate_hz);
}

// A length in seconds as a steady duration; a negative one is none.
inline std::chrono::steady_clock::duration seconds_of(double seconds) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(std::max(seconds, 0.0)));
}
