#pragma once
#include <algorithm>
#include <chrono>
#include <cstdint>

#include "host/sound/synthesiser.h"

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
