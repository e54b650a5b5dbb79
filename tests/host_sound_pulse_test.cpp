// The sound-server stream through a fake libpulse: a server whose sink plays the stream at the pace of
// the fake clock and answers every question at once. The real servers are driven by the sound-server and
// PipeWire journeys.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "host/sound/library.h"
#include "host/sound/player.h"
#include "host/sound/pulse.h"
#include "host/sound/synth.h"
#include "support/fake_sound_clock.h"

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

namespace {

struct FakeServer {
  std::mutex mutex;
  FakeSoundClock* clock = nullptr;
  std::string name = "pulseaudio";
  bool refuse = false;
  bool dropped = false;  // the server has dropped the stream
  std::int64_t sink_latency = sample_rate_hz / 10;
  // While the server settles after a stream joins, its reports are off by these, one after another.
  std::deque<std::int64_t> report_errors;
  std::vector<std::int16_t> tape;  // what the stream wrote, by position
  struct Write {
    std::int64_t from, to;
  };
  std::vector<Write> writes;
  bool started = false;
  steady::time_point t0{};  // when the sink began to play the stream's first sample
  std::deque<std::function<void()>> answers;
  pa_poll_func poll = nullptr;
  void* poll_data = nullptr;
  int timeout_us = -1;
  pa_timing_info timing{};
  int connections = 0;

  std::int64_t heard_now() { return started ? samples_in(clock->now() - t0) : 0; }
};

FakeServer* server = nullptr;
pa_mainloop_api no_api{};
// Every object is the server itself: the stream never looks inside them.
template <typename T>
T* handle() {
  return reinterpret_cast<T*>(server);
}

const PulseApi& fake_pulse() {
  static const PulseApi api = [] {
    PulseApi a;
    a.pa_mainloop_new = [] { return handle<pa_mainloop>(); };
    a.pa_mainloop_free = [](pa_mainloop*) {};
    a.pa_mainloop_get_api = [](pa_mainloop*) { return &no_api; };
    a.pa_mainloop_set_poll_func = [](pa_mainloop*, pa_poll_func f, void* data) {
      server->poll = f;
      server->poll_data = data;
    };
    a.pa_mainloop_prepare = [](pa_mainloop*, int timeout) {
      std::lock_guard lock(server->mutex);
      server->timeout_us = server->answers.empty() ? timeout : 0;
      return 0;
    };
    a.pa_mainloop_poll = [](pa_mainloop*) {
      const int us = server->timeout_us;
      return server->poll(nullptr, 0, us < 0 ? -1 : (us + 999) / 1000, server->poll_data);
    };
    a.pa_mainloop_dispatch = [](pa_mainloop*) {
      std::deque<std::function<void()>> due;
      {
        std::lock_guard lock(server->mutex);
        due.swap(server->answers);
      }
      for (auto& answer : due) answer();
      return static_cast<int>(due.size());
    };
    a.pa_context_new = [](pa_mainloop_api*, const char*) { return handle<pa_context>(); };
    a.pa_context_unref = [](pa_context*) {};
    a.pa_context_connect = [](pa_context*, const char*, pa_context_flags_t, const pa_spawn_api*) {
      std::lock_guard lock(server->mutex);
      ++server->connections;
      return server->refuse ? -1 : 0;
    };
    a.pa_context_disconnect = [](pa_context*) {};
    a.pa_context_get_state = [](const pa_context*) { return PA_CONTEXT_READY; };
    a.pa_context_get_server_info = [](pa_context* c, pa_server_info_cb_t cb, void* data) {
      std::lock_guard lock(server->mutex);
      server->answers.emplace_back([c, cb, data] {
        pa_server_info info{};
        info.server_name = server->name.c_str();
        cb(c, &info, data);
      });
      return handle<pa_operation>();
    };
    a.pa_stream_new = [](pa_context*, const char*, const pa_sample_spec*, const pa_channel_map*) {
      return handle<pa_stream>();
    };
    a.pa_stream_unref = [](pa_stream*) {};
    a.pa_stream_connect_playback = [](pa_stream*, const char*, const pa_buffer_attr*, pa_stream_flags_t,
                                      const pa_cvolume*, pa_stream*) { return 0; };
    a.pa_stream_disconnect = [](pa_stream*) { return 0; };
    a.pa_stream_get_state = [](const pa_stream*) {
      std::lock_guard lock(server->mutex);
      return server->dropped ? PA_STREAM_FAILED : PA_STREAM_READY;
    };
    a.pa_stream_write = [](pa_stream*, const void* data, size_t bytes, pa_free_cb_t, int64_t offset, pa_seek_mode_t) {
      FakeServer& s = *server;
      std::lock_guard lock(s.mutex);
      if (!s.started) {
        s.started = true;
        s.t0 = s.clock->now();
      }
      const std::int64_t from = offset / 2, count = static_cast<std::int64_t>(bytes / 2);
      if (std::ssize(s.tape) < from + count) s.tape.resize(static_cast<std::size_t>(from + count));
      std::copy_n(static_cast<const std::int16_t*>(data), count, s.tape.begin() + from);
      s.writes.push_back({from, from + count});
      return 0;
    };
    a.pa_stream_get_timing_info = [](pa_stream*) -> const pa_timing_info* { return &server->timing; };
    a.pa_stream_update_timing_info = [](pa_stream* st, pa_stream_success_cb_t cb, void* data) {
      FakeServer& s = *server;
      std::lock_guard lock(s.mutex);
      std::int64_t error = 0;
      if (!s.report_errors.empty()) {
        error = s.report_errors.front();
        s.report_errors.pop_front();
      }
      const std::int64_t read = s.heard_now() + s.sink_latency + error;
      s.timing = pa_timing_info{};
      s.timing.read_index = 2 * read;
      s.timing.sink_usec = static_cast<pa_usec_t>(s.sink_latency * 1'000'000 / sample_rate_hz);
      s.answers.emplace_back([st, cb, data] { cb(st, 1, data); });
      return handle<pa_operation>();
    };
    a.pa_operation_unref = [](pa_operation*) {};
    return a;
  }();
  return api;
}

struct PulseRig {
  explicit PulseRig(FakeServer& s) : s(s) {
    s.clock = &clock;
    server = &s;
  }
  void run_for(std::chrono::steady_clock::duration span) { ASSERT_TRUE(clock.run_for(span)); }
  std::uint64_t play(std::vector<Segment> segments, steady::time_point at, bool music, bool withdrawable) {
    const std::uint64_t n = player.play(std::move(segments), at, music, withdrawable);
    EXPECT_TRUE(clock.settle());
    return n;
  }
  // The first sounding sample at or after `from`, on the server's tape.
  std::int64_t sound_from(std::int64_t from) {
    std::lock_guard lock(s.mutex);
    for (auto i = std::max<std::int64_t>(from, 0); i < std::ssize(s.tape); ++i)
      if (s.tape[static_cast<std::size_t>(i)] != 0) return i;
    return -1;
  }
  std::int64_t position_of(steady::time_point at) {
    std::lock_guard lock(s.mutex);
    return samples_in(at - s.t0);
  }
  FakeServer& s;
  FakeSoundClock clock;
  StreamPlayer player{
      [this](const std::atomic<bool>& cancel) { return open_pulse_stream(fake_pulse(), cancel, clock); }, clock};
};

const Segment tick = tone_segment(130, 0.0055);
// A square wave's ramp keeps its first samples small: the first that is not silent comes within a few.
constexpr std::int64_t onset = 4;

// A tick lands on the sample the sink plays at its moment, by the server's report, once two reports in a
// row agree: a server still settling its latency (PipeWire's for seconds) gets no tick before.
TEST(PulseStream, TicksLandOnTheirMomentsOnceTheServerSettles) {
  const struct {
    const char* what;
    const char* name;
    std::deque<std::int64_t> report_errors;
    int first_heard;  // the first second whose tick is heard
  } cases[] = {{"PulseAudio, whose first report may be off", "pulseaudio", {}, 2},
               {"PipeWire settling", "PulseAudio (on PipeWire 0.3.65)", {2400, 1200, 0, 0}, 4}};
  for (const auto& c : cases) {
    FakeServer s;
    s.name = c.name;
    s.report_errors = c.report_errors;
    PulseRig rig(s);
    rig.play({tone_segment(0, 0.01)}, rig.clock.now(), false, false);  // opens the stream, silent
    for (int second = 1; second <= 5; ++second) {
      const auto at = rig.clock.now() + 1s;
      rig.play({tick}, at, false, true);
      rig.run_for(1s);
      const std::int64_t due = rig.position_of(at);
      const std::int64_t found = rig.sound_from(due - sample_rate_hz / 2);
      if (second < c.first_heard) {
        EXPECT_TRUE(found < 0 || found > due + sample_rate_hz / 2) << c.what << ": a tick before the timing is known";
      } else {
        EXPECT_GE(found, due) << c.what << ", second " << second;
        EXPECT_LE(found, due + onset) << c.what << ", second " << second;
      }
    }
  }
}

// How far ahead the stream writes, and how: four seconds at the start, topped up only once less than
// three are left, in pieces of the server's blocks; a sound lands in what is written as a change that
// ends outside any piece holding sound, and the end is put back with one sample, so that no block is
// replaced whole (the server would hand it back) and none is replayed from its head (PulseAudio 16
// plays a block's head again after a write that starts and ends inside it).
TEST(PulseStream, WritesAheadInPiecesAndRewritesOnlyWhatChanged) {
  FakeServer s;
  PulseRig rig(s);
  rig.play({tone_segment(0, 0.01)}, rig.clock.now(), false, false);
  rig.run_for(500ms);
  std::int64_t written;
  {
    std::lock_guard lock(s.mutex);
    written = std::ssize(s.tape);
    EXPECT_EQ(written, 4 * sample_rate_hz) << "four seconds at the start";
    for (const auto& w : s.writes) EXPECT_LE(w.to - w.from, 16384) << "a write of more than a block";
    s.writes.clear();
  }
  const Segment note = tone_segment(784, 0.5);
  const auto at = rig.clock.now() + 1s;
  rig.play({note}, at, true, false);
  rig.play({tick}, at + 200ms, false, true);
  std::vector<FakeServer::Write> writes;
  {
    std::lock_guard lock(s.mutex);
    writes = s.writes;
  }
  const std::int64_t start = rig.position_of(at);
  EXPECT_NE(std::find_if(writes.begin(), writes.end(),
                         [&](const auto& w) { return w.from == written - 1 && w.to == written; }),
            writes.end())
      << "the end put back with one sample";
  for (const auto& w : writes) {
    EXPECT_LE(w.to - w.from, 16384) << "a write of more than a block";
    if (w.from >= written - 1) continue;  // the end put back, the top-up
    EXPECT_GE(w.from, start - 1) << "a rewrite before the change";
    EXPECT_LE(w.to, start + note.length + 16384) << "a rewrite past the piece where the change ends";
  }
  const std::int64_t found = rig.sound_from(start - 1000);
  EXPECT_GE(found, start);
  EXPECT_LE(found, start + onset);
  // Between sounds the stream sleeps until the low mark.
  const std::int64_t woken = rig.clock.wakeups();
  rig.run_for(3s);
  EXPECT_LE(rig.clock.wakeups() - woken, 6) << "woken more than twice a second with nothing to write";
}

// A server that drops the stream: what was playing turns unheard, and the next sound connects anew.
TEST(PulseStream, ADroppedStreamIsOpenedAgain) {
  FakeServer s;
  PulseRig rig(s);
  const std::uint64_t tune = rig.play(tune_segments(parse_music("MFl1o3c")), rig.clock.now(), true, false);
  ASSERT_EQ(rig.player.fate(tune, 1s), StreamPlayer::Fate::heard);
  {
    std::lock_guard lock(s.mutex);
    s.dropped = true;
  }
  rig.player.play({tick}, rig.clock.now() + 1s, false, true);  // wakes the stream, which finds it dropped
  for (int i = 0; i < 200 && rig.player.fate(tune, 0ms) == StreamPlayer::Fate::heard; ++i)
    std::this_thread::sleep_for(5ms);
  EXPECT_EQ(rig.player.fate(tune, 0ms), StreamPlayer::Fate::unheard);
  {
    std::lock_guard lock(s.mutex);
    s.dropped = false;
  }
  rig.clock.advance(1100ms);
  const std::uint64_t next = rig.play({tick}, rig.clock.now() + 500ms, false, false);
  EXPECT_EQ(rig.player.fate(next, 1s), StreamPlayer::Fate::heard);
  std::lock_guard lock(s.mutex);
  EXPECT_EQ(s.connections, 2);
}

}  // namespace
