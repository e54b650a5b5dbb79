#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>

#include "host/sound/player.h"
#include "platform/sound.h"

// ALMANAC_SOUND: "auto" (or empty) plays through the desktop's sound server, or the ALSA default device
// where none answers, and passes in silence, at the same pace, where neither does, ringing terminal_bell
// once per note of an alert tune; "none" is silent and returns at once; "wav:FILE" plays into a WAV
// file, which holds every sound that sounded, the bell's too, in the order heard. The terminal bell is
// rung through terminal_bell, except with "none".
std::unique_ptr<SoundOutput> make_host_sound_output(std::string_view setting, std::function<void()> terminal_bell);
// Whether `setting` is one of those.
bool is_sound_setting(std::string_view setting);

// Sounds through a device stream, timed by the sound clock: the caller never waits on the device. A
// foreground sound holds the caller for its own length, a background tune not at all, and a later
// foreground tune waits for the music before it. An alert tune rings the terminal bell at every note
// that the device does not sound (no server answers, or it went away); a background alert's bells ring
// from a thread of their own, so the terminal bell must be safe to ring from any thread. A device that
// records (a WAV file) is given the bell too, in its turn with the music.
class TimedSoundOutput : public SoundOutput {
 public:
  enum class Bell { terminal_only, recorded_too };
  TimedSoundOutput(StreamPlayer::Opener open_device, std::function<void()> terminal_bell, SoundClock& clock,
                   StreamPlayer::Timing timing = {}, Bell bell = Bell::terminal_only);
  ~TimedSoundOutput() override;
  TimedSoundOutput(const TimedSoundOutput&) = delete;
  TimedSoundOutput& operator=(const TimedSoundOutput&) = delete;
  void tone(double frequency_hz, double seconds) override;
  void tone_due(double frequency_hz, double seconds, double in_seconds) override;
  void withdraw_due_tones() override;
  void tune(const Tune& tune) override;
  void bell() override;

 private:
  // Music placed after what is playing; returns its number and its start.
  std::pair<std::uint64_t, std::chrono::steady_clock::time_point> play_music(std::vector<Segment> segments);
  // Waits until `at`; false when the bells are to stop first.
  using Waiter = std::function<bool(std::chrono::steady_clock::time_point at)>;
  void ring_unheard_notes(const Tune& tune, std::uint64_t number, std::chrono::steady_clock::time_point start,
                          const Waiter& wait);
  void ring_unheard_notes_along(const Tune& tune, std::uint64_t number, std::chrono::steady_clock::time_point start);
  void stop_bells_along();

  std::function<void()> terminal_bell_;
  SoundClock& clock_;
  Bell bell_;
  StreamPlayer player_;
  std::chrono::steady_clock::time_point music_end_{};
  Wakeup stop_bells_;
  std::thread bells_along_;  // declared last: it uses the player and the bell
};
