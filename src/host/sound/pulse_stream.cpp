#include "host/sound/pulse_stream.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>

#include "host/sound/pulse_api.h"
#include "host/sound/sample_time.h"
#include "host/sound/synthesiser.h"

namespace {
using steady = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A long buffer with a long minimum request: the server then runs its sink with half a second of
// latency ((target - 2 x request) / 2) and asks for more once a second, instead of waking a thousand
// times a second. A tick handed over a second ahead so lands past what the sink has read.
constexpr std::int64_t target_samples = std::int64_t{3} * sample_rate_hz;
constexpr std::int64_t request_samples = std::int64_t{1} * sample_rate_hz;
// What is kept written ahead of what is heard: near the whole buffer, so that the server's queue stays
// full enough for it not to ask for more (each request would wake the program), topped up a quarter of
// a second at a time at least.
constexpr std::int64_t ahead_samples = sample_rate_hz * 13 / 4;
// Everything is written in pieces that never cross a line of this grid, so that the server's queue holds
// one block per piece at most: a write that ends inside one of its blocks leaves the rest of that block
// out of step (PulseAudio 16 then plays part of what came before), so a change is written to the end
// of its piece, and the last piece again, which puts the queue's end back where it was before the
// server counts what it lacks.
constexpr std::int64_t grid_samples = sample_rate_hz / 4;

std::int64_t grid_line_after(std::int64_t position) { return (position / grid_samples + 1) * grid_samples; }
constexpr std::int64_t least_write_samples = sample_rate_hz / 4;
// How long the server may take to answer, connecting or reporting its timing, before it counts as hung.
constexpr auto answer_limit = 2s;
// The timing is asked again while sounds come: soon after the start, while the server settles its
// sink's latency, then less and less often, for a sink's clock that drifts from ours.
constexpr steady::duration first_refresh = 200ms;
constexpr steady::duration last_refresh = 5s;
// What a write needs to reach the sink before the sample it changes is heard, on a loaded machine too:
// a sound not known ahead starts this much after its call.
constexpr auto write_margin = 25ms;

class PulseStream : public StreamDevice {
 public:
  explicit PulseStream(const PulseApi& pa) : pa_(pa) {}
  ~PulseStream() override;
  PulseStream(const PulseStream&) = delete;
  PulseStream& operator=(const PulseStream&) = delete;

  bool connect(const std::atomic<bool>& cancel);
  bool wait(steady::time_point until) override;
  void wake() override { pa_.pa_mainloop_wakeup(loop_); }
  std::optional<std::int64_t> position_at(steady::time_point at) override;
  std::int64_t first_writable() override;
  std::int64_t wanted(std::int64_t written) override;
  bool write(std::int64_t position, std::span<const std::int16_t> samples) override;
  std::vector<Stretch> rewrites(Stretch changed, std::int64_t written) override;

 private:
  bool iterate(steady::time_point until);
  bool healthy();
  // Runs the loop until `done`, the limit, a failure or `cancel`.
  template <typename Done>
  bool run_until(Done done, const std::atomic<bool>& cancel);
  void ask_timing();
  static void on_server_info(pa_context*, const pa_server_info* info, void* self);
  static void on_timing(pa_stream*, int success, void* self);

  const PulseApi& pa_;
  pa_mainloop* loop_ = nullptr;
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
  // From the last report: the sample heard, and the read index, at the moment the server made it.
  std::int64_t heard_then_ = 0;
  std::int64_t read_then_ = 0;
  bool written_once_ = false;
  bool asked_after_write_ = false;
  steady::time_point timing_at_{};
  steady::duration refresh_ = first_refresh;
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

bool PulseStream::iterate(steady::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::microseconds>(until - steady::now()).count();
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
  if (timing_asked_ && steady::now() - timing_asked_at_ > answer_limit) failed_ = true;  // a hung server
  return !failed_;
}

template <typename Done>
bool PulseStream::run_until(Done done, const std::atomic<bool>& cancel) {
  const auto limit = steady::now() + answer_limit;
  while (!done()) {
    if (cancel || steady::now() >= limit) return false;
    if (!iterate(std::min(limit, steady::now() + 50ms))) return false;
  }
  return true;
}

bool PulseStream::connect(const std::atomic<bool>& cancel) {
  loop_ = pa_.pa_mainloop_new();
  if (!loop_) return false;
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

void PulseStream::ask_timing() {
  // One report at a time, and not in a loop when they come back unusable.
  if (timing_asked_ || steady::now() - timing_asked_at_ < 10ms) return;
  pa_operation* op = pa_.pa_stream_update_timing_info(stream_, &PulseStream::on_timing, this);
  if (!op) {
    failed_ = true;
    return;
  }
  pa_.pa_operation_unref(op);
  timing_asked_ = true;
  timing_asked_at_ = steady::now();
  if (written_once_) asked_after_write_ = true;
}

// The sample heard is the one the sink reads less what it holds, at the middle of the round trip.
// libpulse's own interpolation is not used: it holds its time still from the start until the sink
// first reads the stream, up to a second or two later, and then keeps it from stepping back.
void PulseStream::on_timing(pa_stream*, int success, void* self) {
  auto& stream = *static_cast<PulseStream*>(self);
  stream.timing_asked_ = false;
  const pa_timing_info* timing = success ? stream.pa_.pa_stream_get_timing_info(stream.stream_) : nullptr;
  if (!timing || timing->read_index_corrupt) return;
  const auto now = steady::now();
  stream.timing_at_ = stream.timing_asked_at_ + (now - stream.timing_asked_at_) / 2;
  stream.read_then_ = timing->read_index / 2;
  const auto held = static_cast<std::int64_t>(timing->sink_usec + timing->transport_usec);
  stream.heard_then_ = stream.read_then_ - held * sample_rate_hz / 1'000'000;
  if (!stream.asked_after_write_) return;
  if (stream.timing_current_) stream.refresh_ = std::min(2 * stream.refresh_, last_refresh);
  stream.timing_current_ = true;
}

bool PulseStream::wait(steady::time_point until) {
  if (!healthy()) return false;
  // An answer overdue means a hung server: wake in time to notice.
  if (timing_asked_) until = std::min(until, timing_asked_at_ + answer_limit + 10ms);
  return iterate(until);
}

std::optional<std::int64_t> PulseStream::position_at(steady::time_point at) {
  // Sounds wait for a fresh report (a round trip) rather than be placed by one grown old.
  const bool stale = steady::now() - timing_at_ > refresh_;
  if (written_once_ && (!timing_current_ || stale)) ask_timing();
  if (!timing_current_ || (stale && timing_asked_)) return std::nullopt;
  return heard_then_ + samples_in(at - timing_at_);
}

std::int64_t PulseStream::first_writable() {
  const auto now = steady::now();
  std::int64_t first = position_at(now + write_margin).value_or(0);
  if (takes_back_) return first;
  return std::max(first, read_then_ + samples_in(now - timing_at_ + write_margin));
}

// By what is heard, not by what the server asks for: libpulse counts every write against its
// requests, rewritten stretches too, and would starve the stream.
std::int64_t PulseStream::wanted(std::int64_t written) {
  if (written == 0) return ahead_samples;
  const auto heard = position_at(steady::now());
  if (!heard) return 0;
  const std::int64_t wanted = *heard + ahead_samples - written;
  return wanted >= least_write_samples ? wanted : 0;
}

std::vector<StreamDevice::Stretch> PulseStream::rewrites(Stretch changed, std::int64_t written) {
  const std::int64_t end = std::min(grid_line_after(changed.to - 1), written);
  const std::int64_t last = std::max((written - 1) / grid_samples * grid_samples, end);
  if (last >= written) return {{changed.from, end}};
  return {{changed.from, end}, {last, written}};
}

bool PulseStream::write(std::int64_t position, std::span<const std::int16_t> samples) {
  for (std::size_t at = 0; at < samples.size() && !failed_;) {
    const std::int64_t from = position + static_cast<std::int64_t>(at);
    const auto count = static_cast<std::size_t>(
        std::min<std::int64_t>(grid_line_after(from) - from, static_cast<std::int64_t>(samples.size() - at)));
    if (pa_.pa_stream_write(stream_, samples.data() + at, count * 2, nullptr, from * 2, PA_SEEK_ABSOLUTE) < 0)
      failed_ = true;
    at += count;
  }
  if (!written_once_) {
    written_once_ = true;
    ask_timing();
  }
  return healthy();
}

}  // namespace

std::unique_ptr<StreamDevice> open_pulse_stream(const std::atomic<bool>& cancel) {
  const PulseApi* pa = pulse_api();
  if (!pa) return nullptr;
  auto stream = std::make_unique<PulseStream>(*pa);
  if (!stream->connect(cancel)) return nullptr;
  return stream;
}
