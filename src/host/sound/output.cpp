#include "host/sound/output.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <utility>

#include "host/sound/alsa_stream.h"
#include "host/sound/paced_sink.h"
#include "host/sound/pulse_stream.h"
#include "host/sound/queue.h"
#include "host/sound/timed_output.h"
#include "host/sound/wav_file.h"
#include "platform/text.h"

namespace {

constexpr std::string_view wav_prefix = "wav:";

bool names_wav_file(std::string_view setting) {
  return setting.size() > wav_prefix.size() && same_letters(setting.substr(0, wav_prefix.size()), wav_prefix);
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

// Anything that is neither "none" nor "wav:FILE" means the sound device.
std::unique_ptr<SoundOutput> make_host_sound_output(std::string_view setting, std::function<void()> terminal_bell) {
  if (same_letters(setting, "none")) return std::make_unique<SilentSoundOutput>();
  if (names_wav_file(setting)) {
    std::string path(setting.substr(wav_prefix.size()));
    auto open_wav = [path]() -> std::unique_ptr<AudioSink> {
      auto file = std::make_shared<WavFile>(path);
      if (!file->is_open()) return nullptr;
      return std::make_unique<PacedSink>([file](std::span<const std::int16_t> s) { file->append(s); },
                                         [file] { file->update_header(); });
    };
    return std::make_unique<QueuedSoundOutput>(open_wav, std::move(terminal_bell), true);
  }
  // libpulse reports on stderr, which is the terminal: its messages go to the system log instead.
  setenv("PULSE_LOG_SYSLOG", "1", 0);
  auto open_device = [](const std::atomic<bool>& cancel) -> std::unique_ptr<StreamDevice> {
    if (auto stream = open_pulse_stream(cancel)) return stream;
    return open_alsa_stream(cancel);
  };
  return std::make_unique<TimedSoundOutput>(open_device, std::move(terminal_bell));
}
