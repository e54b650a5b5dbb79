#include "host/sound/alsa_stream.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "host/sound/alsa_api.h"
#include "host/sound/sample_time.h"
#include "host/sound/synthesiser.h"

namespace {
using steady = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The device holds a second; it is kept written most of a second ahead and topped up when half of
// that has been heard. A tick handed over a second ahead then lands past what is written.
constexpr unsigned buffer_usec = 1'000'000;
constexpr std::int64_t ahead_samples = sample_rate_hz * 9 / 10;
constexpr std::int64_t top_up_samples = ahead_samples / 2;
constexpr std::int64_t margin_samples = sample_rate_hz / 100;

class AlsaStream : public StreamDevice {
 public:
  AlsaStream(const AlsaApi& alsa, snd_pcm_t* pcm, std::int64_t buffer_samples, int wake_fd)
      : alsa_(alsa), pcm_(pcm), buffer_samples_(buffer_samples), wake_fd_(wake_fd) {}
  ~AlsaStream() override {
    alsa_.snd_pcm_close(pcm_);
    ::close(wake_fd_);
  }
  AlsaStream(const AlsaStream&) = delete;
  AlsaStream& operator=(const AlsaStream&) = delete;

  bool wait(steady::time_point until) override;
  void wake() override {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_fd_, &one, sizeof one);
  }
  std::optional<std::int64_t> position_at(steady::time_point at) override;
  std::int64_t first_writable() override;
  std::int64_t wanted(std::int64_t written) override;
  bool write(std::int64_t position, std::span<const std::int16_t> samples) override;
  // A rewound buffer loses what follows the point it was rewound to.
  std::vector<Stretch> rewrites(Stretch changed, std::int64_t written) override { return {{changed.from, written}}; }

 private:
  bool recover(long error);

  const AlsaApi& alsa_;
  snd_pcm_t* pcm_;
  std::int64_t buffer_samples_;
  int wake_fd_;
  std::int64_t written_ = 0;  // the device's own count: what is heard is this less its delay
  bool failed_ = false;
};

bool AlsaStream::recover(long error) {
  if (alsa_.snd_pcm_recover(pcm_, static_cast<int>(error), 1) < 0) failed_ = true;
  return !failed_;
}

// The device is not polled: the stream knows when it needs topping up from its own count.
bool AlsaStream::wait(steady::time_point until) {
  if (failed_) return false;
  if (const auto heard = position_at(steady::now())) {
    const auto top_up = steady::now() + duration_of(std::max<std::int64_t>(written_ - top_up_samples - *heard, 0));
    until = std::min(until, top_up);
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - steady::now()).count();
  pollfd fd{wake_fd_, POLLIN, 0};
  const int timeout =
      until == steady::time_point::max() ? -1 : static_cast<int>(std::clamp<long long>(left + 1, 0, INT_MAX));
  if (::poll(&fd, 1, timeout) > 0) {
    std::uint64_t count;
    [[maybe_unused]] const ssize_t n = ::read(wake_fd_, &count, sizeof count);
  }
  return !failed_;
}

std::optional<std::int64_t> AlsaStream::position_at(steady::time_point at) {
  snd_pcm_sframes_t delay = 0;
  const auto now = steady::now();
  if (written_ == 0) return samples_in(at - now);  // nothing is queued, so nothing is heard yet
  // Brings the device's pointer up to date first: plugins move it only when asked.
  if (const snd_pcm_sframes_t room = alsa_.snd_pcm_avail(pcm_); room < 0 && !recover(room)) return std::nullopt;
  if (const int error = alsa_.snd_pcm_delay(pcm_, &delay); error < 0) {
    if (!recover(error)) return std::nullopt;
    delay = 0;
  }
  return written_ - std::clamp<std::int64_t>(delay, 0, written_) + samples_in(at - now);
}

std::int64_t AlsaStream::first_writable() {
  const std::int64_t heard = position_at(steady::now()).value_or(written_);
  const snd_pcm_sframes_t rewindable = std::max<snd_pcm_sframes_t>(alsa_.snd_pcm_rewindable(pcm_), 0);
  return std::max(written_ - rewindable + margin_samples, heard + margin_samples);
}

std::int64_t AlsaStream::wanted(std::int64_t written) {
  const std::int64_t heard = position_at(steady::now()).value_or(written);
  if (written - heard > top_up_samples) return 0;
  // Room by the delay rather than by what the device calls available, which some plugins never update.
  const std::int64_t room = buffer_samples_ - (written_ - heard);
  return std::clamp<std::int64_t>(heard + ahead_samples - written, 0, std::max<std::int64_t>(room, 0));
}

bool AlsaStream::write(std::int64_t position, std::span<const std::int16_t> samples) {
  if (position < written_) {
    const snd_pcm_sframes_t back = alsa_.snd_pcm_rewind(pcm_, static_cast<snd_pcm_uframes_t>(written_ - position));
    if (back > 0) written_ -= back;
  }
  // What could not be taken back stays as it was.
  const auto skip = static_cast<std::size_t>(std::clamp<std::int64_t>(written_ - position, 0, samples.size()));
  for (std::size_t at = skip; at < samples.size() && !failed_;) {
    const snd_pcm_sframes_t n = alsa_.snd_pcm_writei(pcm_, samples.data() + at, samples.size() - at);
    if (n == -EAGAIN) break;  // the buffer is full: the rest waits for the next top-up
    if (n < 0) {
      recover(n);
      continue;
    }
    at += static_cast<std::size_t>(n);
    written_ += n;
  }
  if (alsa_.snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED) alsa_.snd_pcm_start(pcm_);
  return !failed_;
}

}  // namespace

std::unique_ptr<StreamDevice> open_alsa_stream(const std::atomic<bool>& cancel) {
  const AlsaApi* alsa = alsa_api();
  if (!alsa || cancel) return nullptr;
  snd_pcm_t* pcm = nullptr;
  if (alsa->snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
  if (alsa->snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, sample_rate_hz, 1,
                               buffer_usec) < 0 ||
      alsa->snd_pcm_prepare(pcm) < 0) {
    alsa->snd_pcm_close(pcm);
    return nullptr;
  }
  snd_pcm_uframes_t buffer = 0, period = 0;
  const int wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd < 0 || alsa->snd_pcm_get_params(pcm, &buffer, &period) < 0) {
    if (wake_fd >= 0) ::close(wake_fd);
    alsa->snd_pcm_close(pcm);
    return nullptr;
  }
  return std::make_unique<AlsaStream>(*alsa, pcm, static_cast<std::int64_t>(buffer), wake_fd);
}
