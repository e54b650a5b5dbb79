#include "host/random_engine.h"

#include <bit>
#include <cstdint>

void HostRandom::seed(double x) {
  // Every bit of the seed counts, so seeds a fraction of a second apart give different runs.
  const auto bits = std::bit_cast<std::uint64_t>(x);
  std::seed_seq sequence{static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32)};
  engine_.seed(sequence);
}

double HostRandom::next() {
  // 53 random bits over 2^53: never 1, unlike some library distributions.
  const double high = static_cast<double>(engine_() >> 5);
  const double low = static_cast<double>(engine_() >> 6);
  return (high * 67108864.0 + low) / 9007199254740992.0;
}
