#include "host/sound/pulse.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "host/sound/library.h"
#include "host/sound/synth.h"

namespace {
using steady = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A long buffer with a long minimum request: the server then runs its sink two seconds ahead
// ((target - 2 x request) / 2), instead of waking a thousand times a second. A tick handed over a
// second ahead lands in what the sink has read, which PulseAudio takes back and reads again.
constexpr std::int64_t target_samples = std::int64_t{8} * sample_rate_hz;
constexpr std::int64_t request_samples = std::int64_t{2} * sample_rate_hz;
// What is kept written ahead of what is heard, topped up whenever a sound is written anyway; between
// sounds, only once less than `low_samples` is left, well more than the sink reads ahead.
constexpr std::int64_t ahead_samples = std::int64_t{4} * sample_rate_hz;
constexpr std::int64_t low_samples = std::int64_t{3} * sample_rate_hz;
// Every write goes in pieces of one of the server's blocks each. PulseAudio 16 plays the head of a
// block again after a write that starts and ends inside it, so a change never ends inside a piece
// that holds sound; inside silence that does no harm. Nor is anything written twice: a write back in
// the queue leaves its end there, and one sample written again at the end puts it back without
// replacing a block, which the server would hand back at once, waking us.
constexpr std::int64_t piece_samples = 16384;
// How long the server may take to answer, connecting or reporting its timing, before it counts as hung.
constexpr auto answer_limit = 2s;
// The timing is asked again while sounds come: soon after the start, while the server settles its
// sink's latency, then less and less often, for a sink's clock that drifts from ours.
constexpr steady::duration first_refresh = 200ms;
constexpr steady::duration last_refresh = 10s;
// What a write needs to reach the sink before the sample it changes is heard, on a loaded machine too:
// a sound not known ahead starts this much after its call.
constexpr auto write_margin = 25ms;
// A write this close to what is heard is at short notice (a tune after a key, the alarm); a tick is
// written a second ahead.
constexpr auto short_notice = 200ms;
constexpr auto listening_after_write = 100ms;
// How far a report may stray from what the one before it foretold for the timing to count as settled:
// PipeWire's service strays by about a quantum (20 ms) while it settles, by 2-3 ms after.
constexpr std::int64_t settled_samples = sample_rate_hz * 5 / 1000;
// A report is placed at the middle of its round trip, so it is off by up to half of it; a loaded machine
// holds an answer up by 10-15 ms now and then. One that took longer than this is asked again, a few
// times at most, and the one answered soonest is used.
constexpr auto exact_round_trip = 4ms;
constexpr int report_tries = 4;

class PulseStream : public StreamDevice {
 public:
  PulseStream(const PulseApi& pa, SoundClock& clock) : pa_(pa), clock_(clock) {}
  ~PulseStream() override;
  PulseStream(const PulseStream&) = delete;
  PulseStream& operator=(const PulseStream&) = delete;

  bool connect(const std::atomic<bool>& cancel);
  bool wait(steady::time_point until) override;
  void wake() override;
  std::optional<std::int64_t> position_at(steady::time_point at) override;
  std::int64_t first_writable() override;
  std::int64_t wanted(std::int64_t written) override;
  // Until the sink reads the stream its reports only foretell when it will, and may agree however far
  // off (PulseAudio's, on a loaded machine, by 20 ms now and then).
  bool timing_known() override { return timing_settled_ && read_then_ > 0; }
  std::optional<std::int64_t> write(std::int64_t position, std::span<const std::int16_t> samples) override;
  std::vector<Stretch> rewrites(Stretch changed, std::int64_t written) override;

 private:
  // The first position at or after `position` that falls inside no written piece holding sound.
  std::int64_t outside_sounding_pieces(std::int64_t position) const;
  bool iterate(steady::time_point until);
  // The loop's poll: it waits for wake() and the clock, and for the server only while an answer is
  // awaited or a sound has just been written at short notice. What else the server sends (blocks
  // handed back, requests for more, as the sink reads) waits for the next wake, so that it wakes
  // nobody. Left unheard after such a write too, the server let a loaded machine cut the first
  // milliseconds off the tune (PulseAudio 16, half the runs of a loaded journey; none once heard).
  static int poll_server(pollfd* fds, unsigned long count, int timeout_ms, void* self);
  bool listening() const;
  // When what is written ahead falls to the low mark, for a wait with no sound coming.
  steady::time_point low_at() const;
  bool healthy();
  // Runs the loop until `done`, the limit, a failure or `cancel`.
  template <typename Done>
  bool run_until(Done done, const std::atomic<bool>& cancel);
  // Asks for a report; a retry is asked at once, where a first question waits a little after the last.
  void ask_timing(bool retry = false);
  struct Report {
    steady::time_point at;  // when the server made it, as well as we know
    steady::duration round_trip;
    std::int64_t read;   // the sink's read index
    std::int64_t heard;  // the sample heard
  };
  void take_report(const Report& report);
  static void on_server_info(pa_context*, const pa_server_info* info, void* self);
  static void on_timing(pa_stream*, int success, void* self);

  const PulseApi& pa_;
  SoundClock& clock_;
  pa_mainloop* loop_ = nullptr;
  Wakeup wakeup_;
  std::vector<pollfd> polled_;
  std::int64_t end_ = 0;  // of what is written
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  bool failed_ = false;
  bool server_known_ = false;
  // PulseAudio takes back what its sink has read ahead when a write lands there; PipeWire's pulse
  // service plays on what it has read.
  bool takes_back_ = true;
  bool timing_asked_ = false;
  steady::time_point timing_asked_at_{};
  bool timing_current_ = false;  // answered after the first write
  // A server settles its latency for a while after a stream joins (PipeWire's pulse service for
  // seconds): its reports are trusted for ticks once one agrees with the last.
  bool timing_settled_ = false;
  // The report answered soonest of the tries so far, while one too slow is asked again.
  std::optional<Report> best_try_;
  int tries_ = 0;
  // From the last report: the sample heard, and the read index, at the moment the server made it.
  std::int64_t heard_then_ = 0;
  std::int64_t read_then_ = 0;
  bool written_once_ = false;
  bool asked_after_write_ = false;
  steady::time_point timing_at_{};
  steady::duration refresh_ = first_refresh;
  steady::time_point listen_until_{};     // after a write at short notice
  std::vector<Stretch> sounding_pieces_;  // written, not yet all heard
  bool changed_ = false;                  // a sound was written since the last top-up
};

PulseStream::~PulseStream() {
  if (stream_) {
    pa_.pa_stream_disconnect(stream_);
    pa_.pa_stream_unref(stream_);
  }
  if (context_) {
    pa_.pa_context_disconnect(context_);
    pa_.pa_context_unref(context_);
  }
  if (loop_) pa_.pa_mainloop_free(loop_);
}

void PulseStream::wake() { wakeup_.give(); }

bool PulseStream::listening() const {
  return !stream_ || pa_.pa_stream_get_state(stream_) != PA_STREAM_READY || timing_asked_ ||
         clock_.now() < listen_until_;
}

int PulseStream::poll_server(pollfd* fds, unsigned long count, int timeout_ms, void* self) {
  auto& stream = *static_cast<PulseStream*>(self);
  SoundClock& clock = stream.clock_;
  if (timeout_ms != 0) {
    stream.polled_.assign(1, pollfd{stream.wakeup_.fd(), POLLIN, 0});
    if (stream.listening()) stream.polled_.insert(stream.polled_.end(), fds, fds + count);
    const auto until = timeout_ms < 0 ? steady::time_point::max() : clock.now() + std::chrono::milliseconds(timeout_ms);
    if (clock.poll(stream.polled_, until) < 0) return -1;
    if (stream.polled_[0].revents & POLLIN) stream.wakeup_.take();
  }
  return clock.poll(std::span(fds, count), clock.now());
}

steady::time_point PulseStream::low_at() const {
  if (!timing_current_) return steady::time_point::max();
  return timing_at_ + duration_of(end_ - low_samples - heard_then_);
}

bool PulseStream::iterate(steady::time_point until) {
  // In microseconds, as the loop takes it.
  const auto left = std::chrono::ceil<std::chrono::microseconds>(until - clock_.now()).count();
  const int timeout =
      until == steady::time_point::max() ? -1 : static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
  if (pa_.pa_mainloop_prepare(loop_, timeout) < 0 || pa_.pa_mainloop_poll(loop_) < 0 ||
      pa_.pa_mainloop_dispatch(loop_) < 0)
    failed_ = true;
  return healthy();
}

bool PulseStream::healthy() {
  if (failed_) return false;
  const pa_context_state_t c = pa_.pa_context_get_state(context_);
  if (c == PA_CONTEXT_FAILED || c == PA_CONTEXT_TERMINATED) failed_ = true;
  if (stream_) {
    const pa_stream_state_t s = pa_.pa_stream_get_state(stream_);
    if (s == PA_STREAM_FAILED || s == PA_STREAM_TERMINATED) failed_ = true;
  }
  if (timing_asked_ && clock_.now() - timing_asked_at_ > answer_limit) failed_ = true;  // a hung server
  return !failed_;
}

template <typename Done>
bool PulseStream::run_until(Done done, const std::atomic<bool>& cancel) {
  const auto limit = clock_.now() + answer_limit;
  while (!done()) {
    if (cancel || clock_.now() >= limit) return false;
    if (!iterate(std::min(limit, clock_.now() + 50ms))) return false;
  }
  return true;
}

bool PulseStream::connect(const std::atomic<bool>& cancel) {
  loop_ = pa_.pa_mainloop_new();
  if (!loop_ || !wakeup_.ok()) return false;
  pa_.pa_mainloop_set_poll_func(loop_, &PulseStream::poll_server, this);
  context_ = pa_.pa_context_new(pa_.pa_mainloop_get_api(loop_), "almanac");
  if (!context_ || pa_.pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
  if (!run_until([&] { return pa_.pa_context_get_state(context_) == PA_CONTEXT_READY; }, cancel)) return false;
  if (pa_operation* op = pa_.pa_context_get_server_info(context_, &PulseStream::on_server_info, this)) {
    const bool answered = run_until([&] { return server_known_; }, cancel);
    pa_.pa_operation_unref(op);
    if (!answered) return false;
  }
  const pa_sample_spec format{PA_SAMPLE_S16LE, sample_rate_hz, 1};
  stream_ = pa_.pa_stream_new(context_, "clock", &format, nullptr);
  if (!stream_) return false;
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = static_cast<std::uint32_t>(target_samples * 2);
  attr.prebuf = 0;  // never paused by an underrun, so the stream's time keeps pace with the clock
  attr.minreq = static_cast<std::uint32_t>(request_samples * 2);
  attr.fragsize = static_cast<std::uint32_t>(-1);
  const auto flags = PA_STREAM_ADJUST_LATENCY;
  if (pa_.pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0) return false;
  return run_until([&] { return pa_.pa_stream_get_state(stream_) == PA_STREAM_READY; }, cancel);
}

void PulseStream::on_server_info(pa_context*, const pa_server_info* info, void* self) {
  auto& stream = *static_cast<PulseStream*>(self);
  stream.server_known_ = true;
  if (info && info->server_name)
    stream.takes_back_ = std::string_view(info->server_name).find("PipeWire") == std::string_view::npos;
}

void PulseStream::ask_timing(bool retry) {
  // One report at a time, and not in a loop when they come back unusable.
  if (timing_asked_ || (!retry && clock_.now() - timing_asked_at_ < 10ms)) return;
  pa_operation* op = pa_.pa_stream_update_timing_info(stream_, &PulseStream::on_timing, this);
  if (!op) {
    failed_ = true;
    return;
  }
  pa_.pa_operation_unref(op);
  timing_asked_ = true;
  timing_asked_at_ = clock_.now();
  if (written_once_) asked_after_write_ = true;
}

// The sample heard is the one the sink reads less what it holds, at the middle of the round trip.
// libpulse's own interpolation is not used: it holds its time still from the start until the sink
// first reads the stream, up to a second or two later, and then keeps it from stepping back.
void PulseStream::on_timing(pa_stream*, int success, void* self) {
  auto& stream = *static_cast<PulseStream*>(self);
  stream.timing_asked_ = false;
  const pa_timing_info* timing = success ? stream.pa_.pa_stream_get_timing_info(stream.stream_) : nullptr;
  if (!timing || timing->read_index_corrupt) {
    stream.best_try_.reset();
    stream.tries_ = 0;
    return;
  }
  const auto round_trip = stream.clock_.now() - stream.timing_asked_at_;
  const std::int64_t read = timing->read_index / 2;
  const auto held = static_cast<std::int64_t>(timing->sink_usec + timing->transport_usec);
  const Report report{stream.timing_asked_at_ + round_trip / 2, round_trip, read,
                      read - held * sample_rate_hz / 1'000'000};
  if (!stream.best_try_ || round_trip < stream.best_try_->round_trip) stream.best_try_ = report;
  if (round_trip > exact_round_trip && ++stream.tries_ < report_tries) {
    stream.ask_timing(true);
    return;
  }
  stream.tries_ = 0;
  stream.take_report(*std::exchange(stream.best_try_, std::nullopt));
}

void PulseStream::take_report(const Report& report) {
  const std::int64_t expected = heard_then_ + samples_in(report.at - timing_at_);
  timing_at_ = report.at;
  read_then_ = report.read;
  heard_then_ = report.heard;
  if (!asked_after_write_) return;
  const bool agrees = timing_current_ && std::abs(heard_then_ - expected) <= settled_samples;
  if (agrees) timing_settled_ = true;
  if (timing_current_) refresh_ = std::min(2 * refresh_, last_refresh);
  timing_current_ = true;
}

bool PulseStream::wait(steady::time_point until) {
  if (!healthy()) return false;
  // While a report is awaited its answer wakes the stream, not the low mark: nothing is written before
  // it comes. An answer overdue means a hung server: wake in time to notice.
  if (timing_asked_) return iterate(std::min(until, timing_asked_at_ + answer_limit + 10ms));
  return iterate(std::min(until, low_at()));
}

std::optional<std::int64_t> PulseStream::position_at(steady::time_point at) {
  // Sounds wait for a fresh report (a round trip) rather than be placed by one grown old.
  const bool stale = clock_.now() - timing_at_ > refresh_;
  if (written_once_ && (!timing_current_ || stale)) ask_timing();
  if (!timing_current_ || (stale && timing_asked_)) return std::nullopt;
  return heard_then_ + samples_in(at - timing_at_);
}

std::int64_t PulseStream::first_writable() {
  const auto now = clock_.now();
  std::int64_t first = position_at(now + write_margin).value_or(0);
  if (takes_back_) return first;
  return std::max(first, read_then_ + samples_in(now - timing_at_ + write_margin));
}

// By what is heard, not by what the server asks for: libpulse counts every write against its
// requests, rewritten stretches too, and would starve the stream.
std::int64_t PulseStream::wanted(std::int64_t written) {
  if (written == 0) return ahead_samples;
  const auto heard = position_at(clock_.now());
  if (!heard) return 0;
  // At the low mark itself, where the wait ends, not only past it.
  const bool top_up = std::exchange(changed_, false) || written - *heard <= low_samples;
  return top_up ? std::max<std::int64_t>(*heard + ahead_samples - written, 0) : 0;
}

std::int64_t PulseStream::outside_sounding_pieces(std::int64_t position) const {
  for (bool moved = true; moved;) {
    moved = false;
    for (const Stretch& piece : sounding_pieces_)
      if (piece.from < position && position < piece.to) {
        position = piece.to;
        moved = true;
      }
  }
  return position;
}

std::vector<StreamDevice::Stretch> PulseStream::rewrites(Stretch changed, std::int64_t written) {
  changed_ = true;
  const std::int64_t end = std::min(outside_sounding_pieces(changed.to), written);
  if (end >= written - 1) return {{changed.from, written}};
  return {{changed.from, end}, {written - 1, written}};
}

std::optional<std::int64_t> PulseStream::write(std::int64_t position, std::span<const std::int16_t> samples) {
  if (const auto heard = position_at(clock_.now())) {
    std::erase_if(sounding_pieces_, [&](const Stretch& piece) { return piece.to <= *heard; });
    if (position - *heard < samples_in(short_notice)) listen_until_ = clock_.now() + listening_after_write;
  }
  for (std::size_t at = 0; at < samples.size() && !failed_;) {
    const std::int64_t from = position + static_cast<std::int64_t>(at);
    const std::size_t count = std::min<std::size_t>(piece_samples, samples.size() - at);
    const auto piece = samples.subspan(at, count);
    if (pa_.pa_stream_write(stream_, piece.data(), count * 2, nullptr, from * 2, PA_SEEK_ABSOLUTE) < 0) failed_ = true;
    // Silent when its first sample is zero and each is like the next.
    if (piece[0] != 0 || std::memcmp(piece.data(), piece.data() + 1, piece.size_bytes() - 2) != 0)
      sounding_pieces_.push_back({from, from + static_cast<std::int64_t>(count)});
    at += count;
  }
  end_ = std::max(end_, position + static_cast<std::int64_t>(samples.size()));
  if (!written_once_) {
    written_once_ = true;
    ask_timing();
  }
  if (!healthy()) return std::nullopt;
  return position + static_cast<std::int64_t>(samples.size());
}

}  // namespace

std::unique_ptr<StreamDevice> open_pulse_stream(const PulseApi& pa, const std::atomic<bool>& cancel,
                                                SoundClock& clock) {
  auto stream = std::make_unique<PulseStream>(pa, clock);
  if (!stream->connect(cancel)) return nullptr;
  return stream;
}

std::unique_ptr<StreamDevice> open_pulse_stream(const std::atomic<bool>& cancel, SoundClock& clock) {
  const PulseApi* pa = pulse_api();
  if (!pa) return nullptr;
  return open_pulse_stream(*pa, cancel, clock);
}
