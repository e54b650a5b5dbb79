#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "host/sound/sink.h"
#include "platform/sound.h"

// Two queues of sounds, mixed on an audio thread that sleeps while both are empty: the music (tunes, in
// order) and the tones. Foreground sounds return once the sink has taken their last sample, background
// tunes at once. A device sink is opened on the audio thread, so a slow device never delays the caller:
// until it is open, and for good when it cannot be opened or hangs, sounds pass in silence at their
// real pace on the caller's side, and alert tunes ring the terminal bell once per note. A sink that
// hangs holds one foreground sound for no more than a few seconds beyond its length, and does not hold
// the program's exit.
class QueuedSoundOutput : public SoundOutput {
 public:
  using SinkOpener = std::function<std::unique_ptr<AudioSink>()>;
  enum class Opening { at_once, in_background };
  QueuedSoundOutput(SinkOpener open_sink, std::function<void()> terminal_bell, bool bell_tone,
                    std::chrono::milliseconds hung_sink_grace = std::chrono::seconds(3),
                    Opening opening = Opening::at_once);
  // Cuts off what is still queued with a short fade.
  ~QueuedSoundOutput() override;
  QueuedSoundOutput(const QueuedSoundOutput&) = delete;
  QueuedSoundOutput& operator=(const QueuedSoundOutput&) = delete;

  void tone(double frequency_hz, double seconds) override;
  void tune(const Tune& tune) override;
  void bell() override;

  struct Channel;  // shared with the audio thread

 private:
  void pass_in_silence(const Tune& tune);
  std::chrono::steady_clock::time_point silent_music_end_{};
  std::function<void()> terminal_bell_;
  bool bell_tone_;
  std::shared_ptr<Channel> channel_;
  std::thread thread_;
};
