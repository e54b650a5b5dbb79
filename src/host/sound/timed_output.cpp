/*
 * Hands segments to the stream player with a start time, then holds the caller by the steady
 * clock. Tunes share music_end_: each starts at the later of now and that time and moves it on, so
 * tunes follow one another, while a plain tone starts at once and leaves it alone.
 */
#include "host/sound/timed_output.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "host/sound/pause.h"
#include "host/sound/sample_time.h"
#include "host/sound/synthesiser.h"

namespace {
using steady = std::chrono::steady_clock;

steady::duration length_of(const std::vector<Segment>& segments) {
  std::int64_t samples = 0;
  for (const Segment& s : segments) samples += s.length;
  return duration_of(samples);
}

// How long the first note of an alert waits to learn whether a device sounds it: a server that is
// there answers well within this, one that is not refuses at once.
constexpr std::chrono::milliseconds first_answer{150};
}  // namespace

TimedSoundOutput::TimedSoundOutput(StreamPlayer::Opener open_device, std::function<void()> terminal_bell,
                                   StreamPlayer::Timing timing)
    : terminal_bell_(std::move(terminal_bell)), player_(std::move(open_device), timing) {}

void TimedSoundOutput::tone(double frequency_hz, double seconds) {
  const auto now = steady::now();
  std::vector<Segment> segments{tone_segment(frequency_hz, seconds)};
  // Measured before the segments are moved into the player.
  const auto end = now + length_of(segments);
  player_.play(std::move(segments), now, false, false);
  pause_until(end);
}

void TimedSoundOutput::tone_due(double frequency_hz, double seconds, double in_seconds) {
  player_.play({tone_segment(frequency_hz, seconds)}, steady::now() + seconds_of(in_seconds), false, true);
}

void TimedSoundOutput::withdraw_due_tones() { player_.withdraw_due(); }

void TimedSoundOutput::tune(const Tune& tune) {
  // If a background tune of 3 s began one second ago, this one starts two seconds from now.
  const auto start = std::max(steady::now(), music_end_);
  std::vector<Segment> segments = tune_segments(tune);
  music_end_ = start + length_of(segments);
  const std::uint64_t number = player_.play(std::move(segments), start, true, false);
  // A background tune returns here even if it is an alert, so the bell is not rung for its notes.
  if (tune.background) return;
  if (tune.alert) ring_unheard_notes(tune, number, start);
  pause_until(music_end_);
}

void TimedSoundOutput::ring_unheard_notes(const Tune& tune, std::uint64_t number, steady::time_point start) {
  auto at = start;
  bool first = true;
  for (const Note& note : tune.notes) {
    pause_until(at);
    if (shutdown_signal() != 0) return;
    // Moved on before the rest is skipped, so that a rest still takes its time before the next
    // note.
    at += seconds_of(note.seconds);
    if (note.frequency_hz <= 0) continue;
    // Only the first note that is not a rest may wait for an answer; a wait at later ones would
    // put the bell behind the notes.
    const auto patience = first ? first_answer : std::chrono::milliseconds(0);
    first = false;
    if (player_.fate(number, patience) != StreamPlayer::Fate::heard && terminal_bell_) terminal_bell_();
  }
}

// The terminal's bell is the bell; the device plays nothing for it.
void TimedSoundOutput::bell() {
  if (terminal_bell_) terminal_bell_();
}
