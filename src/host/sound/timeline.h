#pragma once
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "host/sound/synth.h"

// Sounds placed at sample positions of one stream, mixed on demand: a back end that writes far ahead
// of what is heard renders any stretch again when a sound lands in it.
class Timeline {
 public:
  struct Span {
    std::int64_t from = 0;
    std::int64_t to = 0;  // one past the last sample
  };
  // The least span that holds both; an empty one adds nothing.
  static Span joined(Span a, Span b) {
    if (a.from >= a.to) return b;
    if (b.from >= b.to) return a;
    return {std::min(a.from, b.from), std::max(a.to, b.to)};
  }

  // Places the segments one after another from `start`; a due tone is `withdrawable`.
  Span place(std::int64_t start, std::span<const Segment> segments, bool withdrawable);
  // Takes out the withdrawable sounds that start at or after `from`; returns the stretch that changed
  // (empty when none did).
  Span withdraw(std::int64_t from);
  // Mixes every sound over [from, from + out.size()) into out; silence where there is none.
  void render(std::int64_t from, std::span<std::int16_t> out) const;
  void forget_before(std::int64_t position);
  void clear() { sounds_.clear(); }
  // Where the last sound ends, or 0.
  std::int64_t end() const;

 private:
  struct Placed {
    std::int64_t start;
    Segment segment;
    bool withdrawable;
  };
  std::vector<Placed> sounds_;
  // The mix's working space, kept from one render to the next: a write is rendered in blocks of one
  // size, so these never grow past it.
  mutable std::vector<std::int32_t> sum_;
  mutable std::vector<std::int16_t> part_;
};
