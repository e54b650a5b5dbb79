#include "host/sound/device.h"

#include <portaudio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "host/sound/paced_sink.h"
#include "host/sound/quiet_stderr.h"
#include "host/sound/synthesiser.h"

namespace {

// The default output device in blocking mode, as sound servers (and their ALSA plugins) expect it: the
// stream is started with a lead of silence, since the first buffer written after a start can be lost,
// and kept fed with silence after the last sound until that sound has passed through the buffer; only
// then is it stopped, and it is closed after a while without sound. If the device fails, the rest
// passes in silence at its real pace.
class PortAudioSink : public AudioSink {
 public:
  static std::unique_ptr<AudioSink> open() {
    QuietStderr quiet;
    if (Pa_Initialize() != paNoError) return nullptr;
    silence_alsa_messages();
    auto sink = std::unique_ptr<PortAudioSink>(new PortAudioSink);
    if (!sink->open_stream()) return nullptr;
    return sink;
  }

  ~PortAudioSink() override {
    QuietStderr quiet;
    close_stream();
    Pa_Terminate();
  }

  void write(std::span<const std::int16_t> samples) override {
    if (!failed_ && !stream_ && !open_stream()) fail();
    if (!failed_ && !started_) start();
    if (failed_) return fallback_.write(samples);
    put(samples);
    trail_left_ = cushion_frames_;
  }

  double rest() override {
    if (failed_) return fallback_.rest();
    if (started_ && trail_left_ > 0) {
      const std::size_t n = std::min(trail_left_, silence_.size());
      put(std::span(silence_.data(), n));
      trail_left_ -= n;
      return 0;
    }
    if (started_) {
      QuietStderr quiet;
      Pa_AbortStream(stream_);  // only silence is left in the buffer
      started_ = false;
      pacer_.rest();
      return close_after_seconds;
    }
    close_stream();
    return -1;
  }

 private:
  static constexpr double close_after_seconds = 10;
  // Enough buffer that a loaded machine does not starve the device between two blocks.
  static constexpr double least_latency_seconds = 0.1;

  PortAudioSink() : silence_(block_samples, 0) {}

  bool open_stream() {
    QuietStderr quiet;
    PaDeviceIndex device = Pa_GetDefaultOutputDevice();
    if (device == paNoDevice) return false;
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    if (!info) return false;
    PaStreamParameters out{};
    out.device = device;
    out.channelCount = 1;
    out.sampleFormat = paInt16;
    out.suggestedLatency = std::max(info->defaultLowOutputLatency, least_latency_seconds);
    PaError error = Pa_OpenStream(&stream_, nullptr, &out, sample_rate_hz, paFramesPerBufferUnspecified, paClipOff,
                                  nullptr, nullptr);
    if (error != paNoError) {
      stream_ = nullptr;
      return false;
    }
    // Some devices (virtual ones, mostly) take samples faster than they play them. Never running more
    // than the buffer ahead of the clock keeps foreground sounds their real length there too.
    const PaStreamInfo* stream_info = Pa_GetStreamInfo(stream_);
    double latency = stream_info ? stream_info->outputLatency : out.suggestedLatency;
    pacer_ = PacedSink({}, {}, std::chrono::microseconds(std::llround(latency * 1e6)));
    cushion_frames_ = static_cast<std::size_t>(std::llround(latency * sample_rate_hz)) + block_samples;
    return true;
  }

  void close_stream() {
    if (!stream_) return;
    if (started_) Pa_AbortStream(stream_);
    started_ = false;
    Pa_CloseStream(stream_);
    stream_ = nullptr;
  }

  void start() {
    {
      QuietStderr quiet;
      if (Pa_StartStream(stream_) != paNoError) return fail();
    }
    started_ = true;
    for (std::size_t left = cushion_frames_; left > 0 && !failed_;) {
      const std::size_t n = std::min(left, silence_.size());
      put(std::span(silence_.data(), n));
      left -= n;
    }
  }

  void put(std::span<const std::int16_t> samples) {
    PaError error = Pa_WriteStream(stream_, samples.data(), static_cast<unsigned long>(samples.size()));
    if (error != paNoError && error != paOutputUnderflowed) return fail();
    pacer_.write(samples);
  }

  void fail() {
    if (started_) Pa_AbortStream(stream_);
    started_ = false;
    failed_ = true;
  }

  PaStream* stream_ = nullptr;
  bool started_ = false;
  bool failed_ = false;
  std::size_t cushion_frames_ = block_samples;  // the buffer's latency and one block
  std::size_t trail_left_ = 0;
  std::vector<std::int16_t> silence_;
  PacedSink pacer_;
  PacedSink fallback_;
};

}  // namespace

std::unique_ptr<AudioSink> open_sound_device() { return PortAudioSink::open(); }
