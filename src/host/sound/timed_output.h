#pragma once
#include <chrono>
#include <functional>

#include "host/sound/stream_player.h"
#include "platform/sound.h"

// Sounds through a device stream, timed by the steady clock: the caller never waits on the device. A
// foreground sound holds the caller for its own length, a background tune not at all, and a later
// foreground tune waits for the music before it. An alert tune rings the terminal bell at every note
// that the device does not sound (no server answers, or it went away).
class TimedSoundOutput : public SoundOutput {
 public:
  TimedSoundOutput(StreamPlayer::Opener open_device, std::function<void()> terminal_bell,
                   StreamPlayer::Timing timing = {});
  void tone(double frequency_hz, double seconds) override;
  void tone_due(double frequency_hz, double seconds, double in_seconds) override;
  void withdraw_due_tones() override;
  void tune(const Tune& tune) override;
  void bell() override;

 private:
  void ring_unheard_notes(const Tune& tune, std::uint64_t number, std::chrono::steady_clock::time_point start);

  std::function<void()> terminal_bell_;
  StreamPlayer player_;
  std::chrono::steady_clock::time_point music_end_{};
};
