/*
 * Turns notes and tones into square-wave samples. Seconds and frequencies are first cleaned and
 * rounded into segments counted in samples, so that rendering meets only a frequency of 0 or one
 * below half the sample rate. Each sample is computed from its index in the segment alone, so a
 * stretch rendered by itself matches the same stretch of a whole rendering.
 */
#include "host/sound/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double amplitude = 8000;        // a square wave is loud: a quarter of full scale
constexpr double longest_seconds = 3600;  // bounds what a single tone or note can hold
constexpr double highest_hz = sample_rate_hz / 2.0;

std::int64_t samples_at(double seconds) { return std::llround(seconds * sample_rate_hz); }

double clamp_seconds(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return 0;
  return std::min(seconds, longest_seconds);
}

double soundable(double frequency_hz) {
  if (!std::isfinite(frequency_hz) || frequency_hz <= 0 || frequency_hz >= highest_hz) return 0;
  return frequency_hz;
}

// Band-limited step correction, so that high notes do not alias into audible whistles.
double poly_blep(double t, double dt) {
  // Just after a jump; the second case is just before one. With dt below 0.5 the two windows never
  // overlap.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

// The wave jumps up at phase 0 and down at 0.5, so the second correction is taken half a cycle on
// and subtracted. At phase 0 the sum is 1 - 1 = 0, midway through the jump.
double square(double phase, double dt) {
  double value = phase < 0.5 ? 1.0 : -1.0;
  return value + poly_blep(phase, dt) - poly_blep(std::fmod(phase + 0.5, 1.0), dt);
}

// Half the sound at most, so that rise and fall do not overlap: 60 sounding samples get a ramp of
// 30, not 48.
std::int64_t ramp_of(const Segment& segment) { return std::min(ramp_samples, segment.sounding / 2); }

double envelope(std::int64_t i, std::int64_t sounding, std::int64_t ramp) {
  std::int64_t from_edge = std::min(i, sounding - 1 - i);
  // Also catches a ramp of 0 (a sound of one sample) before the division below.
  if (from_edge >= ramp) return 1;
  return 0.5 - 0.5 * std::cos(std::numbers::pi * (from_edge + 0.5) / ramp);
}

}  // namespace

std::vector<Segment> tune_segments(const Tune& tune) {
  std::vector<Segment> segments;
  segments.reserve(tune.notes.size());
  double time = 0;
  for (const Note& note : tune.notes) {
    double seconds = clamp_seconds(note.seconds);
    std::int64_t start = samples_at(time);
    // A first note of 0.5 s has length 24000 and sounds for 21000.
    std::int64_t sounding = samples_at(time + seconds * 7 / 8) - start;
    time += seconds;
    segments.push_back({soundable(note.frequency_hz), sounding, samples_at(time) - start});
  }
  return segments;
}

Segment tone_segment(double frequency_hz, double seconds) {
  std::int64_t length = samples_at(clamp_seconds(seconds));
  return {soundable(frequency_hz), length, length};
}

void render_segment(const Segment& segment, std::int64_t offset, std::span<std::int16_t> out) {
  std::fill(out.begin(), out.end(), std::int16_t{0});
  if (segment.frequency_hz <= 0) return;
  double dt = segment.frequency_hz / sample_rate_hz;
  std::int64_t ramp = ramp_of(segment);
  // Negative when the offset lies past the sounding part; the loop then does not run and the
  // silence filled in above stays.
  std::int64_t end = std::min<std::int64_t>(segment.sounding - offset, static_cast<std::int64_t>(out.size()));
  for (std::int64_t k = 0; k < end; ++k) {
    std::int64_t i = offset + k;
    double phase = std::fmod(static_cast<double>(i) * dt, 1.0);
    out[k] =
        static_cast<std::int16_t>(std::lround(amplitude * envelope(i, segment.sounding, ramp) * square(phase, dt)));
  }
}

std::vector<std::int16_t> render_segments(std::span<const Segment> segments) {
  std::int64_t total = 0;
  for (const Segment& s : segments) total += s.length;
  std::vector<std::int16_t> samples(static_cast<std::size_t>(total));
  std::int64_t at = 0;
  for (const Segment& s : segments) {
    render_segment(s, 0, std::span(samples).subspan(at, s.length));
    at += s.length;
  }
  return samples;
}
