#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/sound.h"
#include "platform/synthesiser.h"

// ALMANAC_SOUND: "auto" (or empty) plays through the default sound device and passes in silence, at the
// same pace, when there is none, ringing terminal_bell once per note of an alert tune; "none" is silent
// and returns at once; "wav:FILE" writes every sample that sounds, in the order played and at its real
// pace, to a WAV file. The terminal bell is rung through terminal_bell, except with "none".
std::unique_ptr<SoundOutput> make_host_sound_output(std::string_view setting, std::function<void()> terminal_bell);

// A 16-bit mono WAV file whose header is brought up to date on request, so that it is a valid file
// after every sound even if the program is killed later.
class WavFile {
 public:
  explicit WavFile(const std::string& path);
  ~WavFile();
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  bool is_open() const { return file_ != nullptr; }
  void append(std::span<const std::int16_t> samples);
  void update_header();

 private:
  std::FILE* file_ = nullptr;
  std::uint32_t data_bytes_ = 0;
};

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

// Where the audio thread's samples go: a sound device, a WAV file, or nowhere at the pace of a clock.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // Returns once the samples have been taken, at their real pace (a device may take them up to its
  // latency before they are heard).
  virtual void write(std::span<const std::int16_t> samples) = 0;
  // Called while nothing waits to be played. Returns after how many seconds it wants to be called
  // again if nothing is written meanwhile (0: at once), or a negative number once it is at rest.
  virtual double rest() = 0;
};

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

// Takes samples at the pace of the steady clock, at most `lead` ahead of it, and hands them to a
// recorder, if any.
class PacedSink : public AudioSink {
 public:
  using Recorder = std::function<void(std::span<const std::int16_t>)>;
  explicit PacedSink(Recorder record = {}, std::function<void()> on_finish = {}, std::chrono::microseconds lead = {});
  void write(std::span<const std::int16_t> samples) override;
  double rest() override;

 private:
  Recorder record_;
  std::function<void()> on_finish_;
  std::chrono::microseconds lead_;
  bool running_ = false;
  std::chrono::steady_clock::time_point start_;
  std::int64_t samples_ = 0;
};
