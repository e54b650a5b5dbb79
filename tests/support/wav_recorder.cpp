/*
 * Turns tones, tunes and the bell into synth segments, renders them and appends the result to a
 * WAV file.
 */
#include "support/wav_recorder.h"

#include <utility>

WavRecorder::WavRecorder(const std::string& path, std::function<void()> terminal_bell)
    : file_(path), terminal_bell_(std::move(terminal_bell)) {}

void WavRecorder::tone(double frequency_hz, double seconds) {
  Segment segment = tone_segment(frequency_hz, seconds);
  record(std::span(&segment, 1));
}

void WavRecorder::tune(const Tune& tune) { record(tune_segments(tune)); }

void WavRecorder::bell() {
  // Calling an empty std::function would throw, so the callback is optional.
  if (terminal_bell_) terminal_bell_();
  tone(bell_hz, bell_seconds);
}

void WavRecorder::record(std::span<const Segment> segments) {
  file_.append(render_segments(segments));
  file_.update_header();
}
