// The sound-server stream through a fake libpulse: a server whose sink reads the stream a little ahead of
// the fake clock, from a queue of blocks that replays a block's head as PulseAudio 16 does, and that
// answers every question at once, or as late as a test tells it. The real servers are driven by the
// sound-server and PipeWire journeys.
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
#include "screen/tunes.h"
#include "support/fake_sound_clock.h"
#include "support/server_block_queue.h"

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
  // Reports are made at once but reach the stream this much later, one after another, over and over.
  std::vector<steady::duration> answer_delays;
  std::size_t reports = 0;
  // What the stream wrote last at each position: what it means to be heard.
  std::vector<std::int16_t> tape;
  // PulseAudio takes back what its sink has read ahead when a write lands there, and reads it again
  // from its queue; PipeWire's pulse service plays on what it has read, and replays no block's head.
  bool takes_back() const { return name.find("PipeWire") == std::string::npos; }
  ServerBlockQueue queue;
  std::vector<std::int16_t> read;  // what the sink has read, by position: heard `sink_latency` later
  struct Write {
    std::int64_t from, to;
  };
  std::vector<Write> writes;
  bool started = false;
  steady::time_point t0{};  // when the sink began to play the stream's first sample
  // A sink may begin to read a new stream only a while after its first write, and later than its reports
  // meanwhile foretell: they say it has read nothing, and hold the wait they expect as latency.
  steady::duration start_foretold{};
  steady::duration start_late{};
  struct Answer {
    steady::time_point due;
    std::function<void()> deliver;
  };
  std::deque<Answer> answers;
  pa_poll_func poll = nullptr;
  void* poll_data = nullptr;
  int timeout_us = -1;
  pa_timing_info timing{};
  int connections = 0;

  std::int64_t heard_now() { return started ? std::max<std::int64_t>(samples_in(clock->now() - t0), 0) : 0; }
  std::int64_t read_index() { return started ? heard_now() + sink_latency : 0; }
  void read_on() {
    for (auto at = std::ssize(read); at < read_index(); ++at) read.push_back(queue.sample_at(at));
  }
  void take(std::int64_t from, std::span<const std::int16_t> samples) {
    if (from < 0) {
      ADD_FAILURE() << "a write before the stream's start, at sample " << from;
      return;
    }
    read_on();
    queue.replays_heads = takes_back();
    queue.write(from, samples);
    if (takes_back())
      for (auto at = std::max(from, heard_now()); at < std::ssize(read); ++at)
        read[static_cast<std::size_t>(at)] = queue.sample_at(at);
    queue.forget_before(heard_now());
    const auto to = from + std::ssize(samples);
    if (std::ssize(tape) < to) tape.resize(static_cast<std::size_t>(to));
    std::ranges::copy(samples, tape.begin() + from);
    writes.push_back({from, to});
  }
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
      FakeServer& s = *server;
      std::lock_guard lock(s.mutex);
      s.timeout_us = timeout;
      for (const FakeServer::Answer& answer : s.answers) {
        const auto left = std::chrono::ceil<std::chrono::microseconds>(answer.due - s.clock->now()).count();
        const int us = static_cast<int>(std::max<std::int64_t>(left, 0));
        if (s.timeout_us < 0 || us < s.timeout_us) s.timeout_us = us;
      }
      return 0;
    };
    a.pa_mainloop_poll = [](pa_mainloop*) {
      const int us = server->timeout_us;
      return server->poll(nullptr, 0, us < 0 ? -1 : (us + 999) / 1000, server->poll_data);
    };
    a.pa_mainloop_dispatch = [](pa_mainloop*) {
      FakeServer& s = *server;
      std::vector<std::function<void()>> due;
      {
        std::lock_guard lock(s.mutex);
        const auto now = s.clock->now();
        for (auto it = s.answers.begin(); it != s.answers.end();) {
          if (it->due > now) {
            ++it;
            continue;
          }
          due.push_back(std::move(it->deliver));
          it = s.answers.erase(it);
        }
      }
      for (auto& deliver : due) deliver();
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
      server->answers.push_back({server->clock->now(), [c, cb, data] {
                                   pa_server_info info{};
                                   info.server_name = server->name.c_str();
                                   cb(c, &info, data);
                                 }});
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
        s.t0 = s.clock->now() + s.start_foretold + s.start_late;
      }
      s.take(offset / 2, std::span(static_cast<const std::int16_t*>(data), bytes / 2));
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
      std::int64_t held = s.sink_latency;
      if (s.started && s.clock->now() < s.t0) {
        held += std::max<std::int64_t>(samples_in(s.t0 - s.start_late - s.clock->now()), 0);
      } else {
        s.timing.read_index = 2 * read;
      }
      s.timing.sink_usec = static_cast<pa_usec_t>(held * 1'000'000 / sample_rate_hz);
      const steady::duration delay =
          s.answer_delays.empty() ? steady::duration{} : s.answer_delays[s.reports++ % s.answer_delays.size()];
      s.answers.push_back({s.clock->now() + delay, [st, cb, data] { cb(st, 1, data); }});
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
  // The first sounding sample at or after `from` in what the sink has read.
  std::int64_t sound_from(std::int64_t from) {
    std::lock_guard lock(s.mutex);
    s.read_on();
    for (auto i = std::max<std::int64_t>(from, 0); i < std::ssize(s.read); ++i)
      if (s.read[static_cast<std::size_t>(i)] != 0) return i;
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

const Segment tick = tone_segment(tick_tone.hz, tick_tone.ticks / 18.2);  // 18.2 ticks to the second
// A square wave's ramp keeps its first samples small: the first that is not silent comes within a few.
constexpr std::int64_t onset = 4;

// The fake server's queue plays what a private PulseAudio 16.1 played, recorded from its null sink's
// monitor: a ramp whose every sample tells its position, written in blocks, then 1000 samples written
// over it. After them, the rest of the block they ended in plays from `replayed_from`.
TEST(ServerBlockQueue, ReplaysABlocksHeadAsPulseAudio16Did) {
  constexpr std::int64_t piece = 16384, ramp_end = 4 * sample_rate_hz;
  const auto ramp = [](std::int64_t at) { return static_cast<std::int16_t>(1 + at % 32000); };
  const struct {
    const char* what;
    std::int64_t written_in;  // blocks of this many samples
    std::int64_t from;
    std::int64_t replayed_from;  // -1: the block plays on where it was
    std::int64_t block_end;
  } cases[] = {
      {"inside a block", piece, 3 * piece + 2000, 3 * piece, 4 * piece},
      {"from a block's start", piece, 6 * piece, 6 * piece, 7 * piece},
      {"from the block before", piece, 8 * piece - 500, -1, 9 * piece},
      {"inside one write, split by libpulse", ramp_end, sample_rate_hz, ServerBlockQueue::client_block_samples,
       2 * ServerBlockQueue::client_block_samples},
  };
  for (const auto& c : cases) {
    for (const bool replays : {true, false}) {
      ServerBlockQueue queue;
      queue.replays_heads = replays;
      for (std::int64_t at = 0; at < ramp_end; at += c.written_in) {
        std::vector<std::int16_t> block;
        for (std::int64_t p = at; p < std::min(at + c.written_in, ramp_end); ++p) block.push_back(ramp(p));
        queue.write(at, block);
      }
      const std::vector<std::int16_t> mark(1000, -5);
      queue.write(c.from, mark);
      const std::int64_t after = c.from + std::ssize(mark);
      const char* server = replays ? "PulseAudio 16" : "a server without the fault";
      EXPECT_EQ(queue.sample_at(after - 1), -5) << c.what << ", " << server;
      for (const std::int64_t k : {std::int64_t{0}, std::int64_t{1}, c.block_end - after - 1}) {
        const std::int64_t source = !replays || c.replayed_from < 0 ? after + k : c.replayed_from + k;
        EXPECT_EQ(queue.sample_at(after + k), ramp(source)) << c.what << ", " << server << ", " << k << " after";
      }
      EXPECT_EQ(queue.sample_at(c.block_end), ramp(c.block_end)) << c.what << ", " << server << ": the next block";
    }
  }
}

// A tick lands on the sample the sink plays at its moment, by the server's report, once two reports in a
// row agree: a server still settling its latency (PipeWire's for seconds) gets no tick before, nor does a
// sink that has not begun to read the stream, however well its reports agree.
TEST(PulseStream, TicksLandOnTheirMomentsOnceTheServerSettles) {
  const struct {
    const char* what;
    const char* name;
    std::deque<std::int64_t> report_errors;
    steady::duration start_foretold, start_late;
    int first_heard;  // the first second whose tick is heard
  } cases[] = {{"PulseAudio, whose first report may be off", "pulseaudio", {}, 0ms, 0ms, 2},
               {"PipeWire settling", "PulseAudio (on PipeWire 0.3.65)", {2400, 1200, 0, 0}, 0ms, 0ms, 4},
               {"a sink that begins to read later than foretold", "pulseaudio", {}, 1500ms, 20ms, 3}};
  for (const auto& c : cases) {
    FakeServer s;
    s.name = c.name;
    s.report_errors = c.report_errors;
    s.start_foretold = c.start_foretold;
    s.start_late = c.start_late;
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

// A report is placed at the middle of its round trip, so a late answer misplaces it by half its delay. One
// answered late is asked again and the soonest of a few answers is used: a tick lands on its moment while
// only some answers are late, and within half the delay, never left out, while every answer is.
TEST(PulseStream, ALateReportIsAskedAgain) {
  const struct {
    const char* what;
    std::vector<steady::duration> answer_delays;
    steady::duration off_by;  // at most, early
  } cases[] = {{"every other answer late", {30ms, 0ms}, 0ms}, {"every answer late", {30ms}, 15ms}};
  for (const auto& c : cases) {
    FakeServer s;
    s.answer_delays = c.answer_delays;
    PulseRig rig(s);
    rig.play({tone_segment(0, 0.01)}, rig.clock.now(), false, false);
    for (int second = 1; second <= 6; ++second) {
      const auto at = rig.clock.now() + 1s;
      rig.play({tick}, at, false, true);
      rig.run_for(1s);
      if (second < 3) continue;  // while the timing settles
      const std::int64_t due = rig.position_of(at);
      const std::int64_t found = rig.sound_from(due - sample_rate_hz / 2);
      EXPECT_GE(found, due - samples_in(c.off_by)) << c.what << ", second " << second;
      EXPECT_LE(found, due + onset) << c.what << ", second " << second;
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
  // Between sounds the stream sleeps until the low mark.
  const std::int64_t woken = rig.clock.wakeups();
  rig.run_for(3s);
  EXPECT_LE(rig.clock.wakeups() - woken, 6) << "woken more than twice a second with nothing to write";
  const std::int64_t found = rig.sound_from(start - 1000);
  EXPECT_GE(found, start);
  EXPECT_LE(found, start + onset);
}

std::vector<Segment> segments_of(std::string_view music) { return tune_segments(parse_music(music)); }

// The first position where what the sink read differs from what the stream wrote last there (a sound
// heard twice or cut), or -1.
std::int64_t first_difference(FakeServer& s) {
  std::lock_guard lock(s.mutex);
  s.read_on();
  for (std::size_t at = 0; at < s.read.size(); ++at)
    if (s.read[at] != (at < s.tape.size() ? s.tape[at] : 0)) return static_cast<std::int64_t>(at);
  return -1;
}

// A tick each second for `seconds`, each handed over a second ahead, as the clock does.
void tick_along(PulseRig& rig, int seconds) {
  for (int i = 0; i < seconds; ++i) {
    rig.play({tick}, rig.clock.now() + 1s, false, true);
    rig.run_for(1s);
  }
}

// The quarter-past tune half a second ahead, and four seconds of ticks that fall inside its pieces.
std::vector<steady::time_point> ticks_inside_a_tune(PulseRig& rig) {
  const auto at = rig.clock.now() + 500ms;
  rig.play(segments_of(quarter_past_tune), at, true, false);
  tick_along(rig, 4);
  return {at};
}

// Whatever lands in what is written, the sink plays each sample as the stream wrote it last: no block's
// head sounds again after a change (PulseAudio 16), and nothing is cut. The steps return the moments
// where a sound begins after silence.
TEST(PulseStream, NoChangeMakesTheServerPlayASoundTwiceOrCutIt) {
  using Steps = std::vector<steady::time_point> (*)(PulseRig&);
  const struct {
    const char* what;
    const char* server;
    std::int64_t sink_latency;
    Steps steps;
  } cases[] = {
      {"ticks inside the pieces of a tune", "pulseaudio", sample_rate_hz / 10, ticks_inside_a_tune},
      {"ticks inside a tune the sink has read already", "pulseaudio", 2 * sample_rate_hz, ticks_inside_a_tune},
      {"ticks inside a tune, PipeWire", "PulseAudio (on PipeWire 0.3.65)", sample_rate_hz / 10, ticks_inside_a_tune},
      {"a tune at short notice over a written tick, ticks over it after", "pulseaudio", sample_rate_hz / 10,
       [](PulseRig& rig) -> std::vector<steady::time_point> {
         const auto tick_at = rig.clock.now() + 1s;
         rig.play({tick}, tick_at, false, true);
         rig.run_for(600ms);
         const auto at = rig.clock.now() + 100ms;
         rig.play(segments_of(quarter_past_tune), at, true, false);
         rig.run_for(400ms);
         tick_along(rig, 2);
         return {at};
       }},
      {"a tick withdrawn from inside a tune", "pulseaudio", sample_rate_hz / 10,
       [](PulseRig& rig) -> std::vector<steady::time_point> {
         const auto at = rig.clock.now() + 100ms;
         rig.play(segments_of(quarter_past_tune), at, true, false);
         rig.play({tick}, at + 1s, false, true);
         rig.run_for(500ms);
         rig.player.withdraw_due();
         EXPECT_TRUE(rig.clock.settle());
         rig.run_for(3500ms);
         return {at};
       }},
      {"a tune past the end of what is written, a tick in its last piece", "pulseaudio", sample_rate_hz / 10,
       [](PulseRig& rig) -> std::vector<steady::time_point> {
         const auto at = rig.clock.now() + 100ms;
         rig.play(segments_of(alarm_tune), at, true, false);
         rig.play(segments_of(quarter_past_tune), at, true, false);  // after the alarm, past the end
         std::int64_t written;
         {
           std::lock_guard lock(rig.s.mutex);
           written = std::ssize(rig.s.tape);
         }
         rig.play({tick}, rig.s.t0 + duration_of(written - sample_rate_hz / 20), false, true);
         rig.run_for(5s);
         return {at};
       }},
  };
  for (const auto& c : cases) {
    FakeServer s;
    s.name = c.server;
    s.sink_latency = c.sink_latency;
    PulseRig rig(s);
    rig.play({tone_segment(0, 0.01)}, rig.clock.now(), false, false);  // opens the stream, silent
    rig.run_for(1s);                                                   // and its timing settles
    const std::vector<steady::time_point> onsets = c.steps(rig);
    rig.run_for(1s);
    for (const auto at : onsets) {
      const std::int64_t due = rig.position_of(at);
      const std::int64_t found = rig.sound_from(due - sample_rate_hz / 100);
      EXPECT_GE(found, due) << c.what;
      EXPECT_LE(found, due + onset) << c.what;
    }
    const std::int64_t differs = first_difference(s);
    std::lock_guard lock(s.mutex);
    EXPECT_EQ(differs, -1) << c.what << ": the sink read " << (differs < 0 ? 0 : s.read[differs])
                           << " where the stream wrote "
                           << (differs < 0 || differs >= std::ssize(s.tape) ? 0 : s.tape[differs]);
    EXPECT_GT(std::ranges::count_if(s.read, [](std::int16_t v) { return v != 0; }), sample_rate_hz / 2)
        << c.what << ": too little heard to tell";
  }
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
