#include "host/sound/output.h"

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/sound/alsa.h"
#include "host/sound/pulse.h"
#include "host/sound/wav.h"
#include "platform/shutdown.h"
#include "platform/text.h"

namespace {
using steady = std::chrono::steady_clock;

constexpr std::string_view wav_prefix = "wav:";

// How long the first note of an alert waits to learn whether a device sounds it: a server that is
// there answers well within this, one that is not refuses at once.
constexpr std::chrono::milliseconds first_answer{150};

bool names_wav_file(std::string_view setting) {
  return setting.size() > wav_prefix.size() && same_letters(setting.substr(0, wav_prefix.size()), wav_prefix);
}

steady::duration length_of(const std::vector<Segment>& segments) {
  std::int64_t samples = 0;
  for (const Segment& s : segments) samples += s.length;
  return duration_of(samples);
}

class SilentSoundOutput : public SoundOutput {
 public:
  void tone(double, double) override {}
  void tone_due(double, double, double) override {}
  void withdraw_due_tones() override {}
  void tune(const Tune&) override {}
  void bell() override {}
};
}  // namespace

bool is_sound_setting(std::string_view setting) {
  return setting.empty() || same_letters(setting, "auto") || same_letters(setting, "none") || names_wav_file(setting);
}

// Anything that is neither "none" nor "wav:FILE" means the sound device. The WAV file is made at once,
// so that it is there, empty, before anything sounds; every stream the player opens plays into it.
std::unique_ptr<SoundOutput> make_host_sound_output(std::string_view setting, std::function<void()> terminal_bell) {
  if (same_letters(setting, "none")) return std::make_unique<SilentSoundOutput>();
  SoundClock& clock = steady_sound_clock();
  if (names_wav_file(setting)) {
    auto file = std::make_shared<WavFile>(std::string(setting.substr(wav_prefix.size())));
    auto open_wav = [file, &clock](const std::atomic<bool>&) { return open_wav_device(file, clock); };
    return std::make_unique<TimedSoundOutput>(open_wav, std::move(terminal_bell), clock, StreamPlayer::Timing{},
                                              TimedSoundOutput::Bell::recorded_too);
  }
  // libpulse reports on stderr, which is the terminal: its messages go to the system log instead.
  setenv("PULSE_LOG_SYSLOG", "1", 0);
  auto open_device = [&clock](const std::atomic<bool>& cancel) -> std::unique_ptr<StreamDevice> {
    if (auto stream = open_pulse_stream(cancel, clock)) return stream;
    return open_alsa_stream(cancel, clock);
  };
  return std::make_unique<TimedSoundOutput>(open_device, std::move(terminal_bell), clock);
}

TimedSoundOutput::TimedSoundOutput(StreamPlayer::Opener open_device, std::function<void()> terminal_bell,
                                   SoundClock& clock, StreamPlayer::Timing timing, Bell bell)
    : terminal_bell_(std::move(terminal_bell)),
      clock_(clock),
      bell_(bell),
      player_(std::move(open_device), clock, timing) {}

void TimedSoundOutput::tone(double frequency_hz, double seconds) {
  const auto now = clock_.now();
  std::vector<Segment> segments{tone_segment(frequency_hz, seconds)};
  const auto end = now + length_of(segments);
  player_.play(std::move(segments), now, false, false);
  pause_until(clock_, end);
}

void TimedSoundOutput::tone_due(double frequency_hz, double seconds, double in_seconds) {
  player_.play({tone_segment(frequency_hz, seconds)}, clock_.now() + seconds_of(in_seconds), false, true);
}

void TimedSoundOutput::withdraw_due_tones() { player_.withdraw_due(); }

std::pair<std::uint64_t, steady::time_point> TimedSoundOutput::play_music(std::vector<Segment> segments) {
  const auto start = std::max(clock_.now(), music_end_);
  music_end_ = start + length_of(segments);
  return {player_.play(std::move(segments), start, true, false), start};
}

void TimedSoundOutput::tune(const Tune& tune) {
  const auto [number, start] = play_music(tune_segments(tune));
  if (tune.background) {
    if (tune.alert) ring_unheard_notes_along(tune, number, start);
    return;
  }
  if (tune.alert)
    ring_unheard_notes(tune, number, start, [this](steady::time_point at) {
      pause_until(clock_, at);
      return shutdown_signal() == 0;
    });
  pause_until(clock_, music_end_);
}

TimedSoundOutput::~TimedSoundOutput() { stop_bells_along(); }

void TimedSoundOutput::stop_bells_along() {
  if (!bells_along_.joinable()) return;
  stop_bells_.give();
  bells_along_.join();
  stop_bells_.take();
}

// An earlier alert's bells still to ring give way to the new alert's.
void TimedSoundOutput::ring_unheard_notes_along(const Tune& tune, std::uint64_t number, steady::time_point start) {
  stop_bells_along();
  bells_along_ = std::thread([this, tune, number, start] {
    ring_unheard_notes(tune, number, start, [this](steady::time_point at) {
      pollfd stop{stop_bells_.fd(), POLLIN, 0};
      while (clock_.now() < at)
        if (clock_.poll(std::span(&stop, 1), at) > 0) return false;
      return true;
    });
  });
}

void TimedSoundOutput::ring_unheard_notes(const Tune& tune, std::uint64_t number, steady::time_point start,
                                          const Waiter& wait) {
  auto at = start;
  bool first = true;
  for (const Note& note : tune.notes) {
    if (!wait(at)) return;
    at += seconds_of(note.seconds);
    if (note.frequency_hz <= 0) continue;
    const auto patience = first ? first_answer : std::chrono::milliseconds(0);
    first = false;
    if (player_.fate(number, patience) != StreamPlayer::Fate::heard && terminal_bell_) terminal_bell_();
  }
}

// The terminal's bell is the bell; a device that only plays does nothing for it, and one that records
// keeps it with the music, without holding the caller, as the terminal bell does not.
void TimedSoundOutput::bell() {
  if (terminal_bell_) terminal_bell_();
  if (bell_ == Bell::recorded_too) play_music({tone_segment(bell_hz, bell_seconds)});
}
