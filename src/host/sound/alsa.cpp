#include "host/sound/alsa.h"

#include <algorithm>
#include <cstdlib>

#include "host/sound/library.h"
#include "host/sound/synth.h"

namespace {
using steady = std::chrono::steady_clock;

// The device holds a second; it is kept written most of a second ahead, so that a tick handed over a
// second ahead lands past what is written. The stream wakes to top it up once less than the low mark is
// left, and tops it up too whenever a sound wakes it anyway: with a tick a second, about twice a second.
constexpr unsigned buffer_usec = 1'000'000;
constexpr std::int64_t ahead_samples = sample_rate_hz * 9 / 10;
constexpr std::int64_t low_samples = sample_rate_hz * 3 / 10;
constexpr std::int64_t least_write = sample_rate_hz / 10;
constexpr std::int64_t margin_samples = sample_rate_hz / 100;
// A device whose count of what it holds lags the clock by more than this has taken samples faster
// than they can be heard (the null device, a plugin that hands them on): the clock paces it.
constexpr std::int64_t pace_slack = sample_rate_hz / 50;
// A tick is placed by the count once it has kept to the clock for a while, and the stream has run for a
// few seconds: at the start a plugin's count is steady but runs ahead of what its server plays, by a
// quarter of a second, until the server settles (the pulse plugin, two to three seconds, straying by
// 50 ms and more as it does). Kept to the clock means within the pace's slack: on a loaded machine the
// pulse plugin's count strays from one reading to the next by up to 14 ms, which a tick may be off by
// unheard, where leaving the ticks out for a second after each stray silenced them for seconds on end.
// The clock does not know a server's latency: a device paced by it is trusted only later.
constexpr std::int64_t steady_slack = pace_slack;
constexpr auto steady_for = std::chrono::seconds(1);
constexpr auto settling = std::chrono::seconds(4);

bool takes_back(const AlsaApi& alsa, snd_pcm_t* pcm);

class AlsaStream : public StreamDevice {
 public:
  AlsaStream(const AlsaApi& alsa, snd_pcm_t* pcm, std::int64_t buffer_samples, SoundClock& clock)
      : alsa_(alsa), pcm_(pcm), buffer_samples_(buffer_samples), clock_(clock), rewinds_(takes_back(alsa, pcm)) {}
  ~AlsaStream() override { alsa_.snd_pcm_close(pcm_); }
  AlsaStream(const AlsaStream&) = delete;
  AlsaStream& operator=(const AlsaStream&) = delete;

  bool ok() const { return wakeup_.ok(); }
  bool wait(steady::time_point until) override;
  void wake() override { wakeup_.give(); }
  std::optional<std::int64_t> position_at(steady::time_point at) override;
  bool timing_known() override {
    const auto now = clock_.now();
    return now - started_at_ >= settling && now - unsteady_at_ >= (paced_by_clock_ ? settling : steady_for);
  }
  std::int64_t first_writable() override;
  std::int64_t wanted(std::int64_t written) override;
  std::optional<std::int64_t> write(std::int64_t position, std::span<const std::int16_t> samples) override;
  // A rewound buffer loses what follows the point it was rewound to.
  std::vector<Stretch> rewrites(Stretch changed, std::int64_t written) override { return {{changed.from, written}}; }

 private:
  bool recover(long error);
  // What the device says is heard now, or none when it has failed.
  std::optional<std::int64_t> device_heard();
  std::int64_t clock_heard(steady::time_point now) const { return anchor_ + samples_in(now - anchor_at_); }

  const AlsaApi& alsa_;
  snd_pcm_t* pcm_;
  std::int64_t buffer_samples_;
  SoundClock& clock_;
  Wakeup wakeup_;
  std::int64_t written_ = 0;  // the device's own count: what is heard is this less its delay
  bool failed_ = false;
  // The clock's count of what is heard: a position and when it was heard.
  std::int64_t anchor_ = 0;
  steady::time_point anchor_at_{};
  bool paced_by_clock_ = false;
  steady::time_point started_at_{};   // the first write
  steady::time_point unsteady_at_{};  // the count last strayed from the clock, or the pace changed hands
  bool rewinds_;
};

// A plugin of the application's side (the pulse plugin, say) or the null device hands on what it takes:
// its rewind moves only its own pointer.
bool takes_back(const AlsaApi& alsa, snd_pcm_t* pcm) {
  const snd_pcm_type_t type = alsa.snd_pcm_type(pcm);
  return type != SND_PCM_TYPE_IOPLUG && type != SND_PCM_TYPE_EXTPLUG && type != SND_PCM_TYPE_NULL;
}

// A device brought back from an underrun or a suspension starts again empty: what it held and had not
// played is lost, so its count goes back to what the clock says was heard, and is trusted again only
// once it has kept to the clock for a while.
bool AlsaStream::recover(long error) {
  if (alsa_.snd_pcm_recover(pcm_, static_cast<int>(error), 1) < 0) failed_ = true;
  const auto now = clock_.now();
  written_ = std::clamp<std::int64_t>(clock_heard(now), 0, written_);
  anchor_ = written_;
  anchor_at_ = unsteady_at_ = now;
  return !failed_;
}

// The device is not polled: the stream knows when it needs topping up from its own count.
bool AlsaStream::wait(steady::time_point until) {
  if (failed_) return false;
  if (const auto heard = position_at(clock_.now())) {
    const auto top_up = clock_.now() + duration_of(std::max<std::int64_t>(written_ - low_samples - *heard, 0));
    until = std::min(until, top_up);
  }
  wakeup_.wait(clock_, until);
  return !failed_;
}

std::optional<std::int64_t> AlsaStream::device_heard() {
  // Brings the device's pointer up to date first: plugins move it only when asked.
  if (const snd_pcm_sframes_t room = alsa_.snd_pcm_avail(pcm_); room < 0 && !recover(room)) return std::nullopt;
  snd_pcm_sframes_t delay = 0;
  if (const int error = alsa_.snd_pcm_delay(pcm_, &delay); error < 0) {
    if (!recover(error)) return std::nullopt;
    delay = 0;
  }
  return written_ - std::clamp<std::int64_t>(delay, 0, written_);
}

// The device's count while it is one the clock could have heard; the clock's once the device runs ahead
// of it. The clock follows the device whenever the device is behind it or close, so a card's own clock
// that drifts from ours, or an underrun that loses time, moves it along.
std::optional<std::int64_t> AlsaStream::position_at(steady::time_point at) {
  const auto now = clock_.now();
  if (written_ == 0) return samples_in(at - now);  // nothing is queued, so nothing is heard yet
  const std::optional<std::int64_t> device = device_heard();
  if (!device) return std::nullopt;
  const std::int64_t by_clock = clock_heard(now);
  const bool by_the_clock = *device > by_clock + pace_slack;
  if (by_the_clock != paced_by_clock_ || (!by_the_clock && std::abs(*device - by_clock) > steady_slack))
    unsteady_at_ = now;
  paced_by_clock_ = by_the_clock;
  if (!paced_by_clock_) {
    anchor_ = *device;
    anchor_at_ = now;
  }
  return (paced_by_clock_ ? by_clock : *device) + samples_in(at - now);
}

// A device paced by the clock has handed on what it took: nothing written can be taken back.
std::int64_t AlsaStream::first_writable() {
  const std::int64_t heard = position_at(clock_.now()).value_or(written_);
  if (paced_by_clock_ || !rewinds_) return std::max(written_, heard + margin_samples);
  const snd_pcm_sframes_t rewindable = std::max<snd_pcm_sframes_t>(alsa_.snd_pcm_rewindable(pcm_), 0);
  return std::max(written_ - rewindable + margin_samples, heard + margin_samples);
}

std::int64_t AlsaStream::wanted(std::int64_t written) {
  const std::int64_t heard = position_at(clock_.now()).value_or(written);
  if (heard + ahead_samples - written < least_write) return 0;
  // Room by what is heard rather than by what the device calls available, which some plugins never
  // update.
  const std::int64_t room = buffer_samples_ - (written_ - heard);
  return std::clamp<std::int64_t>(heard + ahead_samples - written, 0, std::max<std::int64_t>(room, 0));
}

std::optional<std::int64_t> AlsaStream::write(std::int64_t position, std::span<const std::int16_t> samples) {
  if (position < written_) {
    const snd_pcm_sframes_t back = alsa_.snd_pcm_rewind(pcm_, static_cast<snd_pcm_uframes_t>(written_ - position));
    if (back > 0) written_ -= back;
  }
  if (written_ == 0) anchor_at_ = unsteady_at_ = started_at_ = clock_.now();
  // What could not be taken back stays as it was.
  const auto skip = static_cast<std::size_t>(std::clamp<std::int64_t>(written_ - position, 0, samples.size()));
  bool took = false;
  for (std::size_t at = skip; at < samples.size() && !failed_;) {
    const snd_pcm_sframes_t n = alsa_.snd_pcm_writei(pcm_, samples.data() + at, samples.size() - at);
    if (n == -EAGAIN) break;  // the buffer is full: the rest waits for the next top-up
    if (n < 0) {
      recover(n);
      break;  // what is written now ends where the device starts again
    }
    at += static_cast<std::size_t>(n);
    written_ += n;
    took = true;
  }
  // A device started with nothing in it would run dry at once.
  if (!failed_ && took && alsa_.snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED) alsa_.snd_pcm_start(pcm_);
  if (failed_) return std::nullopt;
  return std::max(written_, position);
}

}  // namespace

std::unique_ptr<StreamDevice> open_alsa_stream(const AlsaApi& alsa, const char* name, SoundClock& clock) {
  snd_pcm_t* pcm = nullptr;
  if (alsa.snd_pcm_open(&pcm, name, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
  snd_pcm_uframes_t buffer = 0, period = 0;
  if (alsa.snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, sample_rate_hz, 1,
                              buffer_usec) < 0 ||
      alsa.snd_pcm_prepare(pcm) < 0 || alsa.snd_pcm_get_params(pcm, &buffer, &period) < 0) {
    alsa.snd_pcm_close(pcm);
    return nullptr;
  }
  auto stream = std::make_unique<AlsaStream>(alsa, pcm, static_cast<std::int64_t>(buffer), clock);
  if (!stream->ok()) return nullptr;
  return stream;
}

std::unique_ptr<StreamDevice> open_alsa_stream(const std::atomic<bool>& cancel, SoundClock& clock) {
  const AlsaApi* alsa = alsa_api();
  if (!alsa || cancel) return nullptr;
  return open_alsa_stream(*alsa, "default", clock);
}
