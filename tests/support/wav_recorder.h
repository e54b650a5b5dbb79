#pragma once
#include <functional>
#include <span>
#include <string>

#include "host/sound/synthesiser.h"
#include "host/sound/wav_file.h"
#include "platform/sound.h"

// Writes sounds straight to a WAV file without waiting for them to pass: for tests and rendering.
class WavRecorder : public SoundOutput {
 public:
  explicit WavRecorder(const std::string& path, std::function<void()> terminal_bell = {});
  bool is_open() const { return file_.is_open(); }
  void tone(double frequency_hz, double seconds) override;
  void tune(const Tune& tune) override;
  void bell() override;

 private:
  void record(std::span<const Segment> segments);
  WavFile file_;
  std::function<void()> terminal_bell_;
};
