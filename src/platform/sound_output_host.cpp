#include "platform/sound_output_host.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <portaudio.h>
#include <signal.h>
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
  put_le(h, 16, 16, 4);  // size of the format chunk
  put_le(h, 20, 1, 2);   // PCM
  put_le(h, 22, 1, 2);   // mono
  put_le(h, 24, sample_rate_hz, 4);
  put_le(h, 28, sample_rate_hz * 2, 4);  // bytes per second
  put_le(h, 32, 2, 2);                   // bytes per frame
  put_le(h, 34, 16, 2);                  // bits per sample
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

// ---- a probe of the device in a child process -----------------------------------------------------

// Some broken sound set-ups make the audio library abort the whole process while it looks for devices,
// others never answer. A child process looks first; the program uses the device only if the child
// found one and lived, and gives it up if the child has not answered within the limit. The child is
// started while the program still has one thread, and the device is opened only after it.
class DeviceProbe {
 public:
  static constexpr int answer_limit_ms = 2000;

  DeviceProbe() {
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return;
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      ::close(pipe_ends[0]);
      run_child(pipe_ends[1]);
    }
    ::close(pipe_ends[1]);
    answer_ = pipe_ends[0];
    if (pid_ < 0) finish(false);
  }
  ~DeviceProbe() { finish(found_); }
  DeviceProbe(const DeviceProbe&) = delete;
  DeviceProbe& operator=(const DeviceProbe&) = delete;

  // Waits for the child's answer once, for no longer than the limit.
  bool found() {
    if (answer_ < 0) return found_;
    pollfd fd{answer_, POLLIN, 0};
    int ready;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(answer_limit_ms);
    do {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      ready = ::poll(&fd, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    } while (ready < 0 && errno == EINTR);
    char byte = 0;
    finish(ready > 0 && ::read(answer_, &byte, 1) == 1 && byte == 'y');
    return found_;
  }

 private:
  [[noreturn]] static void run_child(int answer) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    bool found = false;
    if (Pa_Initialize() == paNoError) found = Pa_GetDefaultOutputDevice() != paNoDevice;
    const char byte = found ? 'y' : 'n';
    [[maybe_unused]] const ssize_t n = ::write(answer, &byte, 1);
    _exit(0);  // without Pa_Terminate: the answer is given, and some set-ups hang while closing
  }

  void finish(bool found) {
    found_ = found;
    if (answer_ >= 0) ::close(answer_);
    answer_ = -1;
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {}
    }
    pid_ = -1;
  }

  pid_t pid_ = -1;
  int answer_ = -1;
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

double PacedSink::rest() {
  running_ = false;
  if (on_finish_) on_finish_();
  return -1;
}

// ---- QueuedSoundOutput --------------------------------------------------------------------------------

namespace {

// Sounds in order, counted in samples from the first one queued.
struct Voice {
  std::deque<Segment> queue;
  std::int64_t front_offset = 0;
  std::int64_t queued = 0;
  std::int64_t played = 0;

  std::int64_t enqueue(std::span<const Segment> segments) {
    for (const Segment& s : segments) {
      if (s.length <= 0) continue;
      queue.push_back(s);
      queued += s.length;
    }
    return queued;
  }

  // Renders what comes next into block (silence past the end of the queue); returns how much it took.
  std::size_t take(std::span<std::int16_t> block) {
    std::fill(block.begin(), block.end(), std::int16_t{0});
    std::size_t n = 0;
    while (n < block.size() && !queue.empty()) {
      const Segment& front = queue.front();
      auto count = static_cast<std::size_t>(std::min<std::int64_t>(front.length - front_offset, block.size() - n));
      render_segment(front, front_offset, block.subspan(n, count));
      n += count;
      front_offset += static_cast<std::int64_t>(count);
      if (front_offset >= front.length) {
        queue.pop_front();
        front_offset = 0;
      }
    }
    return n;
  }

  void cut_off() {
    if (queue.empty()) return;
    Segment front = queue.front();
    cut_off_segment(front, front_offset);
    queue.clear();
    if (front_offset < front.length) queue.push_back(front);
    else front_offset = 0;
  }
};

enum class SinkState { opening, open, silent };

// Sounds that pass in silence take their time on the caller's side; a shutdown signal cuts that short.
void pause_until(std::chrono::steady_clock::time_point at) {
  using steady = std::chrono::steady_clock;
  while (shutdown_signal() == 0 && steady::now() < at)
    std::this_thread::sleep_until(std::min(at, steady::now() + shutdown_poll));
}

}  // namespace

struct QueuedSoundOutput::Channel {
  std::mutex mutex;
  std::condition_variable work;
  std::condition_variable played;
  Voice music;
  Voice tones;
  SinkState state = SinkState::opening;
  bool closing = false;
  bool stopped = false;
  std::chrono::milliseconds hung_sink_grace{0};

  bool has_sound() const { return !music.queue.empty() || !tones.queue.empty(); }
  // Queues the segments unless the sink cannot play them; returns where they end, or -1.
  std::int64_t enqueue(Voice& voice, std::span<const Segment> segments);
  void wait_until_played(Voice& voice, std::int64_t position);
  // Fills block with both voices summed; returns how much each gave.
  std::pair<std::size_t, std::size_t> mix_block(std::span<std::int16_t> block, std::span<std::int16_t> spare);
};

namespace {

void play_channel(const std::shared_ptr<QueuedSoundOutput::Channel>& channel, std::unique_ptr<AudioSink> sink,
                  const QueuedSoundOutput::SinkOpener& open_sink) {
  auto& c = *channel;
  if (!sink) {
    sink = open_sink ? open_sink() : nullptr;
    std::lock_guard lock(c.mutex);
    c.state = sink ? SinkState::open : SinkState::silent;
  }
  if (!sink) sink = std::make_unique<PacedSink>();
  std::vector<std::int16_t> block(block_samples), spare(block_samples);
  double rest_after = -1;
  std::unique_lock lock(c.mutex);
  for (;;) {
    auto has_work = [&] { return c.has_sound() || c.closing; };
    if (rest_after < 0) c.work.wait(lock, has_work);
    else c.work.wait_for(lock, std::chrono::duration<double>(rest_after), has_work);
    if (!c.has_sound()) {
      if (c.closing) break;
      lock.unlock();
      rest_after = sink->rest();
      lock.lock();
      continue;
    }
    const auto [from_music, from_tones] = c.mix_block(block, spare);
    lock.unlock();
    sink->write(std::span(block.data(), std::max(from_music, from_tones)));
    lock.lock();
    rest_after = 0;
    // The last sound counts as played once the sink has begun its rest (a WAV file is complete then).
    if (!c.has_sound()) {
      lock.unlock();
      rest_after = sink->rest();
      lock.lock();
    }
    c.music.played += static_cast<std::int64_t>(from_music);
    c.tones.played += static_cast<std::int64_t>(from_tones);
    c.played.notify_all();
  }
  lock.unlock();
  sink.reset();
  lock.lock();
  c.stopped = true;
  c.played.notify_all();
}

}  // namespace

std::int64_t QueuedSoundOutput::Channel::enqueue(Voice& voice, std::span<const Segment> segments) {
  std::int64_t end;
  {
    std::lock_guard lock(mutex);
    if (state != SinkState::open) return -1;
    end = voice.enqueue(segments);
  }
  work.notify_one();
  return end;
}

// What the sink has taken counts as played; a sink that takes nothing for longer than the sound and
// the grace is hung, and from then on sounds pass in silence without it. A shutdown signal ends the
// wait early: the caller then ends the program.
void QueuedSoundOutput::Channel::wait_until_played(Voice& voice, std::int64_t position) {
  using steady = std::chrono::steady_clock;
  std::unique_lock lock(mutex);
  auto ahead = std::chrono::microseconds((position - voice.played) * 1'000'000 / sample_rate_hz);
  const auto deadline = steady::now() + ahead + hung_sink_grace;
  while (voice.played < position && state == SinkState::open && shutdown_signal() == 0) {
    if (steady::now() >= deadline) {
      state = SinkState::silent;
      music.cut_off();
      tones.cut_off();
      return;
    }
    played.wait_until(lock, std::min(deadline, steady::now() + shutdown_poll));
  }
}

// The two voices summed; a square wave is a quarter of full scale, so two never clip.
std::pair<std::size_t, std::size_t> QueuedSoundOutput::Channel::mix_block(std::span<std::int16_t> block,
                                                                          std::span<std::int16_t> spare) {
  const std::size_t from_music = music.take(block);
  const std::size_t from_tones = tones.take(spare);
  for (std::size_t i = 0; i < from_tones; ++i) {
    block[i] = static_cast<std::int16_t>(std::clamp(block[i] + spare[i], -32767, 32767));
  }
  return {from_music, from_tones};
}

QueuedSoundOutput::QueuedSoundOutput(SinkOpener open_sink, std::function<void()> terminal_bell, bool bell_tone,
                                     std::chrono::milliseconds hung_sink_grace, Opening opening)
    : terminal_bell_(std::move(terminal_bell)), bell_tone_(bell_tone), channel_(std::make_shared<Channel>()) {
  channel_->hung_sink_grace = hung_sink_grace;
  std::unique_ptr<AudioSink> sink;
  if (opening == Opening::at_once) {
    sink = open_sink ? open_sink() : nullptr;
    channel_->state = sink ? SinkState::open : SinkState::silent;
  }
  thread_ = std::thread(play_channel, channel_, std::move(sink), std::move(open_sink));
}

QueuedSoundOutput::~QueuedSoundOutput() {
  std::unique_lock lock(channel_->mutex);
  channel_->closing = true;
  channel_->music.cut_off();
  channel_->tones.cut_off();
  channel_->work.notify_all();
  bool stopped = channel_->played.wait_for(lock, channel_->hung_sink_grace, [&] { return channel_->stopped; });
  lock.unlock();
  // A thread stuck in a hung device keeps its own share of the channel; the process ends without it.
  if (stopped) thread_.join();
  else thread_.detach();
}

void QueuedSoundOutput::tone(double frequency_hz, double seconds) {
  Segment segment = tone_segment(frequency_hz, seconds);
  const std::int64_t end = channel_->enqueue(channel_->tones, std::span(&segment, 1));
  if (end < 0) {
    return pause_until(std::chrono::steady_clock::now() +
                       std::chrono::microseconds(segment.length * 1'000'000 / sample_rate_hz));
  }
  channel_->wait_until_played(channel_->tones, end);
}

void QueuedSoundOutput::tune(const Tune& tune) {
  const std::int64_t end = channel_->enqueue(channel_->music, tune_segments(tune));
  if (end < 0) return pass_in_silence(tune);
  if (!tune.background) channel_->wait_until_played(channel_->music, end);
}

// Without a sink the music keeps its time all the same: a background tune holds a later foreground one,
// which returns at its end, and an alert rings the bell at every note.
void QueuedSoundOutput::pass_in_silence(const Tune& tune) {
  auto at = std::max(std::chrono::steady_clock::now(), silent_music_end_);
  if (!tune.background) pause_until(at);
  for (const Note& note : tune.notes) {
    if (shutdown_signal() != 0) return;
    if (tune.alert && !tune.background && note.frequency_hz > 0 && terminal_bell_) terminal_bell_();
    at += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(note.seconds));
    if (!tune.background) pause_until(at);
  }
  silent_music_end_ = at;
}

// The bell's record takes its turn with the music, so that a WAV file holds it in play order.
void QueuedSoundOutput::bell() {
  if (terminal_bell_) terminal_bell_();
  if (!bell_tone_) return;
  Segment segment = tone_segment(bell_hz, bell_seconds);
  channel_->enqueue(channel_->music,
                    std::span(&segment, 1));  // the terminal bell does not wait, so neither does its record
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
  return std::make_unique<QueuedSoundOutput>(open_device, std::move(terminal_bell), false, std::chrono::seconds(3),
                                             QueuedSoundOutput::Opening::in_background);
}
