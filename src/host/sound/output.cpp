#include "host/sound/output.h"

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "host/sound/device.h"
#include "host/sound/device_probe.h"
#include "host/sound/paced_sink.h"
#include "host/sound/queue.h"
#include "host/sound/wav_file.h"
#include "platform/text.h"

namespace {

class SilentSoundOutput : public SoundOutput {
 public:
  void tone(double, double) override {}
  void tune(const Tune&) override {}
  void bell() override {}
};

}  // namespace

// Anything that is neither "none" nor "wav:FILE" means the sound device.
std::unique_ptr<SoundOutput> make_host_sound_output(std::string_view setting, std::function<void()> terminal_bell) {
  if (same_letters(setting, "none")) return std::make_unique<SilentSoundOutput>();
  constexpr std::string_view wav_prefix = "wav:";
  if (setting.size() > wav_prefix.size() && same_letters(setting.substr(0, wav_prefix.size()), wav_prefix)) {
    std::string path(setting.substr(wav_prefix.size()));
    auto open_wav = [path]() -> std::unique_ptr<AudioSink> {
      auto file = std::make_shared<WavFile>(path);
      if (!file->is_open()) return nullptr;
      return std::make_unique<PacedSink>([file](std::span<const std::int16_t> s) { file->append(s); },
                                         [file] { file->update_header(); });
    };
    return std::make_unique<QueuedSoundOutput>(open_wav, std::move(terminal_bell), true);
  }
  auto probe = std::make_shared<DeviceProbe>();
  auto open_device = [probe]() -> std::unique_ptr<AudioSink> {
    if (!probe->found()) return nullptr;
    return open_sound_device();
  };
  return std::make_unique<QueuedSoundOutput>(open_device, std::move(terminal_bell), false, std::chrono::seconds(3),
                                             QueuedSoundOutput::Opening::in_background);
}
