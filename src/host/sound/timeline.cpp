/*
 * Keeps a list of sounds at absolute sample positions and mixes whichever fall in the stretch
 * asked for. Rendering leaves the list as it is, so the same stretch can be mixed again after a
 * sound is added or withdrawn; the spans returned by those two changes tell which stretch that is.
 */
#include "host/sound/timeline.h"

#include <algorithm>

Timeline::Span Timeline::place(std::int64_t start, std::span<const Segment> segments, bool withdrawable) {
  std::int64_t at = start;
  for (const Segment& s : segments) {
    if (s.length <= 0) continue;
    // Silence is not stored but still moves the position: from 1000, a rest of 4800 puts the next
    // tone at 5800. The span returned counts rests too, so it may reach past end().
    if (s.frequency_hz > 0 && s.sounding > 0) sounds_.push_back({at, s, withdrawable});
    at += s.length;
  }
  return {start, at};
}

Timeline::Span Timeline::withdraw(std::int64_t from) {
  Span changed{0, 0};
  std::erase_if(sounds_, [&](const Placed& p) {
    // A sound that began before `from` stays whole, even if it is still going on.
    if (!p.withdrawable || p.start < from) return false;
    const std::int64_t to = p.start + p.segment.length;
    changed = joined(changed, {p.start, to});
    return true;
  });
  return changed;
}

// A square wave is a quarter of full scale, so a few sounds at once never clip; the clamp is for more.
// Only the stretch that the sounds cover is mixed: the rest of a long write is mostly silence.
void Timeline::render(std::int64_t from, std::span<std::int16_t> out) const {
  std::fill(out.begin(), out.end(), std::int16_t{0});
  const std::int64_t to = from + static_cast<std::int64_t>(out.size());
  // Low and high start crossed, so that with no sounds the test below finds nothing to mix.
  std::int64_t low = to;
  std::int64_t high = from;
  for (const Placed& p : sounds_) {
    low = std::min(low, std::max(from, p.start));
    high = std::max(high, std::min(to, p.start + p.segment.sounding));
  }
  if (low >= high) return;
  std::vector<std::int32_t>& sum = sum_;
  std::vector<std::int16_t>& part = part_;
  // Summed in 32 bits: five sounds at 8000 make 40000, more than 16 bits hold, and the clamp comes
  // only after the last is added.
  sum.assign(static_cast<std::size_t>(high - low), 0);
  for (const Placed& p : sounds_) {
    const std::int64_t begin = std::max(from, p.start);
    const std::int64_t end = std::min(to, p.start + p.segment.sounding);
    if (begin >= end) continue;
    part.resize(static_cast<std::size_t>(end - begin));
    render_segment(p.segment, begin - p.start, part);
    for (std::size_t i = 0; i < part.size(); ++i) sum[static_cast<std::size_t>(begin - low) + i] += part[i];
  }
  for (std::size_t i = 0; i < sum.size(); ++i)
    out[static_cast<std::size_t>(low - from) + i] = static_cast<std::int16_t>(std::clamp(sum[i], -32767, 32767));
}

void Timeline::forget_before(std::int64_t position) {
  // Ends are one past the last sample, so a sound ending exactly at `position` is over.
  std::erase_if(sounds_, [&](const Placed& p) { return p.start + p.segment.length <= position; });
}

std::int64_t Timeline::end() const {
  std::int64_t end = 0;
  for (const Placed& p : sounds_) end = std::max(end, p.start + p.segment.length);
  return end;
}
