#include "platform/sound_output_host.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <portaudio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>

namespace {

constexpr std::size_t block_samples = 480;  // 10 ms: how far the audio thread works ahead of the sink

// ---- WAV header --------------------------------------------------------------------------------------

constexpr std::uint32_t header_bytes = 44;
constexpr std::uint32_t max_data_bytes = std::numeric_limits<std::uint32_t>::max() - header_bytes;

void put_le(std::array<unsigned char, header_bytes>& out, std::size_t at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

std::array<unsigned char, header_bytes> wav_header(std::uint32_t data_bytes) {
  std::array<unsigned char, header_bytes> h{};
  auto text = [&](std::size_t at, const char* four) { std::copy(four, four + 4, h.begin() + at); };
  text(0, "RIFF");
  put_le(h, 4, 36 + data_bytes, 4);
  text(8, "WAVE");
  text(12, "fmt ");
  put_le(h, 16, 16, 4);                   // size of the format chunk
  put_le(h, 20, 1, 2);                    // PCM
  put_le(h, 22, 1, 2);                    // mono
  put_le(h, 24, sample_rate_hz, 4);
  put_le(h, 28, sample_rate_hz * 2, 4);   // bytes per second
  put_le(h, 32, 2, 2);                    // bytes per frame
  put_le(h, 34, 16, 2);                   // bits per sample
  text(36, "data");
  put_le(h, 40, data_bytes, 4);
  return h;
}

// ---- quiet audio libraries --------------------------------------------------------------------------

// The audio libraries report on stderr while they probe for devices; on a terminal that would be written
// over the screen. stderr points at /dev/null for as long as this lives.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, STDERR_FILENO);
      close(null);
    }
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

extern "C" void ignore_alsa_message(const char*, int, const char*, int, const char*, ...) {}

// The ALSA library also reports later (an underrun, a device that went away). It is loaded with the audio
// library, so its error handler can be replaced without linking it directly.
void silence_alsa_messages() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler"))) {
    set(&ignore_alsa_message);
  }
}

// ---- the sound device ---------------------------------------------------------------------------------

// The default output device in blocking mode. The stream runs only while there is something to play.
// If the device fails while playing, the rest passes in silence at its real pace.
class PortAudioSink : public AudioSink {
 public:
  static std::unique_ptr<AudioSink> open() {
    QuietStderr quiet;
    if (Pa_Initialize() != paNoError) return nullptr;
    silence_alsa_messages();
    auto sink = std::unique_ptr<PortAudioSink>(new PortAudioSink);
    if (!sink->open_default_stream()) return nullptr;
    return sink;
  }

  ~PortAudioSink() override {
    QuietStderr quiet;
    if (stream_) {
      if (started_) Pa_AbortStream(stream_);
      Pa_CloseStream(stream_);
    }
    Pa_Terminate();
  }

  void write(std::span<const std::int16_t> samples) override {
    if (!failed_ && !started_) start();
    if (failed_) return fallback_.write(samples);
    PaError error = Pa_WriteStream(stream_, samples.data(), static_cast<unsigned long>(samples.size()));
    if (error != paNoError && error != paOutputUnderflowed) return fail();
    pacer_.write(samples);
  }

  void finish() override {
    if (failed_) return fallback_.finish();
    if (!started_) return;
    QuietStderr quiet;
    Pa_StopStream(stream_);  // returns once the buffered samples have been heard
    started_ = false;
    pacer_.finish();
  }

 private:
  PortAudioSink() = default;

  bool open_default_stream() {
    PaDeviceIndex device = Pa_GetDefaultOutputDevice();
    if (device == paNoDevice) return false;
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    if (!info) return false;
    PaStreamParameters out{};
    out.device = device;
    out.channelCount = 1;
    out.sampleFormat = paInt16;
    out.suggestedLatency = std::max(info->defaultLowOutputLatency, 0.03);
    PaError error = Pa_OpenStream(&stream_, nullptr, &out, sample_rate_hz, paFramesPerBufferUnspecified,
                                  paClipOff, nullptr, nullptr);
    if (error != paNoError) {
      stream_ = nullptr;
      return false;
    }
    // Some devices (virtual ones, mostly) take samples faster than they play them. Never running more
    // than the buffer ahead of the clock keeps foreground sounds their real length there too.
    const PaStreamInfo* stream_info = Pa_GetStreamInfo(stream_);
    double latency = stream_info ? stream_info->outputLatency : out.suggestedLatency;
    pacer_ = PacedSink({}, {}, std::chrono::microseconds(std::llround(latency * 1e6)));
    return true;
  }

  void start() {
    QuietStderr quiet;
    if (Pa_StartStream(stream_) == paNoError) started_ = true;
    else fail();
  }

  void fail() {
    if (started_) Pa_AbortStream(stream_);
    started_ = false;
    failed_ = true;
  }

  PaStream* stream_ = nullptr;
  bool started_ = false;
  bool failed_ = false;
  PacedSink pacer_;
  PacedSink fallback_;
};

// ---- a probe of the device in a child process -----------------------------------------------------

// Some broken sound set-ups make the audio library abort the whole process while it looks for devices.
// A child process looks first; the program uses the device only if the child found one and lived. The
// child is started while the program still has one thread, and the device is opened only after it.
class DeviceProbe {
 public:
  DeviceProbe() {
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ != 0) return;
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    bool found = false;
    if (Pa_Initialize() == paNoError) {
      found = Pa_GetDefaultOutputDevice() != paNoDevice;
      Pa_Terminate();
    }
    _exit(found ? 0 : 1);
  }
  ~DeviceProbe() { found(); }
  DeviceProbe(const DeviceProbe&) = delete;
  DeviceProbe& operator=(const DeviceProbe&) = delete;

  bool found() {
    if (pid_ > 0) {
      int status = 0;
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      found_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      pid_ = -1;
    }
    return found_;
  }

 private:
  pid_t pid_ = -1;
  bool found_ = false;
};

// ---- nothing at all ----------------------------------------------------------------------------------

class SilentSoundOutput : public SoundOutput {
 public:
  void tone(double, double) override {}
  void tune(const Tune&) override {}
  void bell() override {}
};

}  // namespace

// ---- WavFile ------------------------------------------------------------------------------------------

WavFile::WavFile(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) { update_header(); }

WavFile::~WavFile() {
  if (!file_) return;
  update_header();
  std::fclose(file_);
}

void WavFile::append(std::span<const std::int16_t> samples) {
  if (!file_) return;
  std::size_t room = (max_data_bytes - data_bytes_) / 2;
  std::size_t count = std::min(samples.size(), room);  // a WAV file cannot hold more than 4 GB
  std::vector<unsigned char> bytes(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    auto value = static_cast<std::uint16_t>(samples[i]);
    bytes[2 * i] = static_cast<unsigned char>(value & 0xff);
    bytes[2 * i + 1] = static_cast<unsigned char>(value >> 8);
  }
  std::fseek(file_, 0, SEEK_END);
  data_bytes_ += static_cast<std::uint32_t>(std::fwrite(bytes.data(), 1, bytes.size(), file_) & ~std::size_t{1});
}

void WavFile::update_header() {
  if (!file_) return;
  auto header = wav_header(data_bytes_);
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(header.data(), 1, header.size(), file_);
  std::fflush(file_);
}

// ---- WavRecorder --------------------------------------------------------------------------------------

WavRecorder::WavRecorder(const std::string& path, std::function<void()> terminal_bell)
    : file_(path), terminal_bell_(std::move(terminal_bell)) {}

void WavRecorder::tone(double frequency_hz, double seconds) {
  Segment segment = tone_segment(frequency_hz, seconds);
  record(std::span(&segment, 1));
}

void WavRecorder::tune(const Tune& tune) { record(tune_segments(tune)); }

void WavRecorder::bell() {
  if (terminal_bell_) terminal_bell_();
  tone(bell_hz, bell_seconds);
}

void WavRecorder::record(std::span<const Segment> segments) {
  file_.append(render_segments(segments));
  file_.update_header();
}

// ---- PacedSink ----------------------------------------------------------------------------------------

PacedSink::PacedSink(Recorder record, std::function<void()> on_finish, std::chrono::microseconds lead)
    : record_(std::move(record)), on_finish_(std::move(on_finish)), lead_(lead) {}

void PacedSink::write(std::span<const std::int16_t> samples) {
  if (!running_) {
    running_ = true;
    start_ = std::chrono::steady_clock::now();
    samples_ = 0;
  }
  if (record_) record_(samples);
  samples_ += static_cast<std::int64_t>(samples.size());
  std::this_thread::sleep_until(start_ + std::chrono::microseconds(samples_ * 1'000'000 / sample_rate_hz) - lead_);
}

void PacedSink::finish() {
  running_ = false;
  if (on_finish_) on_finish_();
}

// ---- QueuedSoundOutput --------------------------------------------------------------------------------

struct QueuedSoundOutput::Channel {
  std::mutex mutex;
  std::condition_variable work;
  std::condition_variable played;
  std::deque<Segment> queue;
  std::int64_t front_offset = 0;
  std::int64_t queued_samples = 0;
  std::int64_t played_samples = 0;
  std::int64_t background_end = 0;  // where the last background tune ends in the queue
  bool closing = false;
  bool stopped = false;
  std::chrono::milliseconds hung_sink_grace{0};

  std::int64_t enqueue(std::span<const Segment> segments);
  bool background_sounding();
  void wait_until_played(std::int64_t position);
  std::size_t take_block(std::span<std::int16_t> block);
  void cut_off_queue();
};

namespace {

void play_channel(const std::shared_ptr<QueuedSoundOutput::Channel>& channel, QueuedSoundOutput::SinkOpener open_sink) {
  std::unique_ptr<AudioSink> sink = open_sink ? open_sink() : nullptr;
  if (!sink) sink = std::make_unique<PacedSink>();
  std::vector<std::int16_t> block(block_samples);
  std::int64_t written = 0;
  auto& c = *channel;
  std::unique_lock lock(c.mutex);
  for (;;) {
    c.work.wait(lock, [&] { return !c.queue.empty() || c.closing; });
    if (c.queue.empty()) break;
    while (!c.queue.empty()) {
      std::size_t n = c.take_block(block);
      lock.unlock();
      sink->write(std::span(block.data(), n));
      lock.lock();
      written += static_cast<std::int64_t>(n);
      // While more follows, what the sink took counts as played: only the last sound waits for the drain.
      if (!c.queue.empty()) c.played_samples = written;
      c.played.notify_all();
    }
    lock.unlock();
    sink->finish();
    lock.lock();
    c.played_samples = written;
    c.played.notify_all();
  }
  lock.unlock();
  sink.reset();
  lock.lock();
  c.stopped = true;
  c.played.notify_all();
}

}  // namespace

std::int64_t QueuedSoundOutput::Channel::enqueue(std::span<const Segment> segments) {
  std::int64_t end;
  {
    std::lock_guard lock(mutex);
    for (const Segment& s : segments) {
      if (s.length <= 0) continue;
      queue.push_back(s);
      queued_samples += s.length;
    }
    end = queued_samples;
  }
  work.notify_one();
  return end;
}

bool QueuedSoundOutput::Channel::background_sounding() {
  std::lock_guard lock(mutex);
  return played_samples < background_end;
}

// A shutdown signal ends the wait early: the caller then ends the program.
void QueuedSoundOutput::Channel::wait_until_played(std::int64_t position) {
  using steady = std::chrono::steady_clock;
  std::unique_lock lock(mutex);
  auto ahead = std::chrono::microseconds((position - played_samples) * 1'000'000 / sample_rate_hz);
  const auto deadline = steady::now() + ahead + hung_sink_grace;
  while (played_samples < position && steady::now() < deadline && shutdown_signal() == 0)
    played.wait_until(lock, std::min(deadline, steady::now() + shutdown_poll));
}

std::size_t QueuedSoundOutput::Channel::take_block(std::span<std::int16_t> block) {
  std::size_t n = 0;
  while (n < block.size() && !queue.empty()) {
    const Segment& front = queue.front();
    auto take = static_cast<std::size_t>(std::min<std::int64_t>(front.length - front_offset, block.size() - n));
    render_segment(front, front_offset, block.subspan(n, take));
    n += take;
    front_offset += static_cast<std::int64_t>(take);
    if (front_offset >= front.length) {
      queue.pop_front();
      front_offset = 0;
    }
  }
  return n;
}

void QueuedSoundOutput::Channel::cut_off_queue() {
  if (queue.empty()) return;
  Segment front = queue.front();
  cut_off_segment(front, front_offset);
  queue.clear();
  if (front_offset < front.length) queue.push_back(front);
  else front_offset = 0;
}

QueuedSoundOutput::QueuedSoundOutput(SinkOpener open_sink, std::function<void()> terminal_bell, bool bell_tone,
                                     std::chrono::milliseconds hung_sink_grace)
    : terminal_bell_(std::move(terminal_bell)), bell_tone_(bell_tone), channel_(std::make_shared<Channel>()) {
  channel_->hung_sink_grace = hung_sink_grace;
  thread_ = std::thread(play_channel, channel_, std::move(open_sink));
}

QueuedSoundOutput::~QueuedSoundOutput() {
  std::unique_lock lock(channel_->mutex);
  channel_->closing = true;
  channel_->cut_off_queue();
  channel_->work.notify_all();
  bool stopped = channel_->played.wait_for(lock, channel_->hung_sink_grace, [&] { return channel_->stopped; });
  lock.unlock();
  // A thread stuck in a hung device keeps its own share of the channel; the process ends without it.
  if (stopped) thread_.join();
  else thread_.detach();
}

// A tone while a background tune sounds is left out: waiting for the tune would stop the clock for
// seconds (the tick comes every second), and the speaker plays one sound at a time.
void QueuedSoundOutput::tone(double frequency_hz, double seconds) {
  if (channel_->background_sounding()) return;
  Segment segment = tone_segment(frequency_hz, seconds);
  channel_->wait_until_played(channel_->enqueue(std::span(&segment, 1)));
}

void QueuedSoundOutput::tune(const Tune& tune) {
  std::int64_t end = channel_->enqueue(tune_segments(tune));
  if (tune.background) {
    std::lock_guard lock(channel_->mutex);
    channel_->background_end = end;
  } else {
    channel_->wait_until_played(end);
  }
}

void QueuedSoundOutput::bell() {
  if (terminal_bell_) terminal_bell_();
  if (!bell_tone_) return;
  Segment segment = tone_segment(bell_hz, bell_seconds);
  channel_->enqueue(std::span(&segment, 1));  // the terminal bell does not wait, so neither does its record
}

// ---- the setting ---------------------------------------------------------------------------------------

namespace {

bool same_letters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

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
    return PortAudioSink::open();
  };
  return std::make_unique<QueuedSoundOutput>(open_device, std::move(terminal_bell), false);
}
