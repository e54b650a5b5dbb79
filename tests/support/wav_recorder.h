#pragma once
#include <functional>
#include <span>
#include <string>

#include "host/sound/synth.h"
#include "host/sound/wav.h"
#include "platform/sound.h"

// Writes sounds straight to a WAV file without waiting for them to pass: for tests and rendering.
class WavRecorder : public SoundOutput {
 public:
  explicit WavRecorder(const std::string& path, std::function<void()> terminal_bell = {});
  bool is_open() const { return file_.is_open(); }
  void tone(double frequency_hz, double seconds) override;
  // Nothing waits here, so a tone due later is recorded now, and nothing is taken back.
  void tone_due(double frequency_hz, double seconds, double) override { tone(frequency_hz, seconds); }
  void withdraw_due_tones() override {}
  void tune(const Tune& tune) override;
  void bell() override;

 private:
  void record(std::span<const Segment> segments);
  WavFile file_;
  std::function<void()> terminal_bell_;
};
