// The ALSA stream through a fake libasound: a card that plays at the pace of the fake clock, fills up,
// runs dry and is suspended, and alsa-lib's null device, which takes everything and never reports a
// delay. The real libasound is driven by the ALSA journey.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "host/sound/alsa.h"
#include "host/sound/library.h"
#include "host/sound/player.h"
#include "host/sound/synth.h"
#include "support/fake_sound_clock.h"

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

namespace {

// A card of one second's buffer. It plays from its start on at the pace of the clock; what it plays is
// kept with the moment it was played at, so that a test can ask when a sound was heard.
struct FakePcm {
  std::mutex mutex;
  FakeSoundClock* clock = nullptr;
  snd_pcm_type_t type = SND_PCM_TYPE_HW;
  bool null = false;  // the null device: takes all, delay 0
  snd_pcm_sframes_t most_per_write = 1 << 30;
  std::deque<int> errors;  // what the next writes return instead of taking samples
  // Added to the delay of each reading in turn, over and over, as a plugin's count strays under load.
  std::vector<snd_pcm_sframes_t> delay_strays;
  std::size_t delays_read = 0;
  snd_pcm_state_t state = SND_PCM_STATE_OPEN;
  std::int64_t buffer = sample_rate_hz;
  std::vector<std::int16_t> queued;  // written, not yet played
  std::int64_t played = 0;           // samples played in all
  steady::time_point run_from{};     // when the sample at `run_base` plays
  std::int64_t run_base = 0;
  std::vector<std::pair<std::int64_t, steady::time_point>> heard;  // first sounding sample of each sound
  std::vector<int> recovered;
  int rewinds = 0, writes = 0;
  bool was_silent = true;

  // Plays what the clock has reached; an empty buffer stops the card (an underrun).
  void play_up_to_now() {
    if (state != SND_PCM_STATE_RUNNING || null) return;
    const std::int64_t due = run_base + samples_in(clock->now() - run_from);
    while (played < due && !queued.empty()) {
      const bool silent = queued.front() == 0;
      if (!silent && was_silent) heard.emplace_back(played, run_from + duration_of(played - run_base));
      was_silent = silent;
      queued.erase(queued.begin());
      ++played;
    }
    if (played < due) state = SND_PCM_STATE_XRUN;
  }
};

FakePcm* pcm_of(snd_pcm_t* p) { return reinterpret_cast<FakePcm*>(p); }
FakePcm* opened = nullptr;

const AlsaApi& fake_alsa() {
  static const AlsaApi api = [] {
    AlsaApi a;
    a.snd_pcm_open = [](snd_pcm_t** p, const char*, snd_pcm_stream_t, int) {
      *p = reinterpret_cast<snd_pcm_t*>(opened);
      return 0;
    };
    a.snd_pcm_close = [](snd_pcm_t*) { return 0; };
    a.snd_pcm_set_params = [](snd_pcm_t*, snd_pcm_format_t, snd_pcm_access_t, unsigned, unsigned, int, unsigned) {
      return 0;
    };
    a.snd_pcm_get_params = [](snd_pcm_t* p, snd_pcm_uframes_t* buffer, snd_pcm_uframes_t* period) {
      *buffer = static_cast<snd_pcm_uframes_t>(pcm_of(p)->buffer);
      *period = *buffer / 4;
      return 0;
    };
    a.snd_pcm_prepare = [](snd_pcm_t* p) {
      std::lock_guard lock(pcm_of(p)->mutex);
      pcm_of(p)->state = SND_PCM_STATE_PREPARED;
      return 0;
    };
    a.snd_pcm_start = [](snd_pcm_t* p) {
      FakePcm& f = *pcm_of(p);
      std::lock_guard lock(f.mutex);
      f.state = SND_PCM_STATE_RUNNING;
      f.run_from = f.clock->now();
      f.run_base = f.played;
      return 0;
    };
    a.snd_pcm_writei = [](snd_pcm_t* p, const void* data, snd_pcm_uframes_t n) -> snd_pcm_sframes_t {
      FakePcm& f = *pcm_of(p);
      std::lock_guard lock(f.mutex);
      f.play_up_to_now();
      ++f.writes;
      const int error = f.errors.empty() ? 0 : f.errors.front();
      if (!f.errors.empty()) f.errors.pop_front();
      if (error != 0) {
        if (error == -EPIPE) f.state = SND_PCM_STATE_XRUN;
        if (error == -ESTRPIPE) f.state = SND_PCM_STATE_SUSPENDED;
        return error;
      }
      if (f.state == SND_PCM_STATE_XRUN) return -EPIPE;
      const std::int64_t room = f.null ? f.buffer : f.buffer - std::ssize(f.queued);
      const auto count = std::min<std::int64_t>({static_cast<std::int64_t>(n), room, f.most_per_write});
      if (count <= 0) return -EAGAIN;
      const auto* samples = static_cast<const std::int16_t*>(data);
      if (!f.null) f.queued.insert(f.queued.end(), samples, samples + count);
      return count;
    };
    a.snd_pcm_delay = [](snd_pcm_t* p, snd_pcm_sframes_t* delay) {
      FakePcm& f = *pcm_of(p);
      std::lock_guard lock(f.mutex);
      f.play_up_to_now();
      *delay = std::ssize(f.queued);
      if (!f.delay_strays.empty()) *delay += f.delay_strays[f.delays_read++ % f.delay_strays.size()];
      return f.state == SND_PCM_STATE_XRUN ? -EPIPE : 0;
    };
    a.snd_pcm_avail = [](snd_pcm_t* p) -> snd_pcm_sframes_t {
      FakePcm& f = *pcm_of(p);
      std::lock_guard lock(f.mutex);
      f.play_up_to_now();
      return f.buffer - std::ssize(f.queued);
    };
    a.snd_pcm_rewindable = [](snd_pcm_t* p) -> snd_pcm_sframes_t {
      std::lock_guard lock(pcm_of(p)->mutex);
      return std::ssize(pcm_of(p)->queued);
    };
    a.snd_pcm_rewind = [](snd_pcm_t* p, snd_pcm_uframes_t n) -> snd_pcm_sframes_t {
      FakePcm& f = *pcm_of(p);
      std::lock_guard lock(f.mutex);
      const auto back = std::min<std::int64_t>(static_cast<std::int64_t>(n), std::ssize(f.queued));
      f.queued.resize(f.queued.size() - static_cast<std::size_t>(back));
      ++f.rewinds;
      return back;
    };
    a.snd_pcm_recover = [](snd_pcm_t* p, int error, int) {
      FakePcm& f = *pcm_of(p);
      std::lock_guard lock(f.mutex);
      f.recovered.push_back(error);
      f.queued.clear();
      f.state = SND_PCM_STATE_PREPARED;
      return 0;
    };
    a.snd_pcm_state = [](snd_pcm_t* p) {
      std::lock_guard lock(pcm_of(p)->mutex);
      return pcm_of(p)->state;
    };
    a.snd_pcm_type = [](snd_pcm_t* p) { return pcm_of(p)->type; };
    a.snd_lib_error_set_handler = [](snd_lib_error_handler_t) { return 0; };
    return a;
  }();
  return api;
}

struct AlsaRig {
  explicit AlsaRig(FakePcm& pcm) : pcm(pcm) {
    pcm.clock = &clock;
    opened = &pcm;
  }
  void run_for(std::chrono::steady_clock::duration span) { ASSERT_TRUE(clock.run_for(span)); }
  void tick_at(steady::time_point at) {
    player.play({tone_segment(130, 0.0055)}, at, false, true);
    ASSERT_TRUE(clock.settle());
  }
  // The moments the card played the first sample of each sound.
  std::vector<steady::time_point> heard() {
    std::lock_guard lock(pcm.mutex);
    std::vector<steady::time_point> moments;
    for (const auto& h : pcm.heard) moments.push_back(h.second);
    return moments;
  }
  FakePcm& pcm;
  FakeSoundClock clock;
  StreamPlayer player{[this](const std::atomic<bool>&) { return open_alsa_stream(fake_alsa(), "default", clock); },
                      clock};
};

// A tick a second: once the count is trusted, every tick is heard on its moment, whatever the card does
// meanwhile, and a card that keeps failing is never taken for one that works. A count that strays a few
// milliseconds from one reading to the next is still trusted: its ticks are off by no more than it.
TEST(AlsaStream, TicksLandOnTheirMomentsThroughWhatTheCardDoes) {
  const struct {
    const char* what;
    snd_pcm_sframes_t most_per_write;  // a short write
    std::deque<int> errors;
    std::vector<snd_pcm_sframes_t> delay_strays;
  } cases[] = {
      {"a card that takes all", 1 << 30, {}, {}},
      {"short writes, then full (EAGAIN)", sample_rate_hz / 8, {}, {}},
      {"an underrun (EPIPE)", 1 << 30, {0, 0, 0, 0, 0, 0, 0, 0, -EPIPE}, {}},
      {"suspended (ESTRPIPE)", 1 << 30, {0, 0, 0, 0, 0, 0, 0, 0, -ESTRPIPE}, {}},
      {"a count straying by 6 ms either way", 1 << 30, {}, {288, -288, 0, 144}},
  };
  for (const auto& c : cases) {
    FakePcm pcm;
    pcm.most_per_write = c.most_per_write;
    pcm.errors = c.errors;
    pcm.delay_strays = c.delay_strays;
    snd_pcm_sframes_t off_by = 1;
    for (const snd_pcm_sframes_t stray : c.delay_strays) off_by = std::max(off_by, std::abs(stray) + 1);
    AlsaRig rig(pcm);
    std::vector<steady::time_point> due;
    for (int second = 1; second <= 12; ++second) {
      const auto at = rig.clock.now() + 1s;
      rig.tick_at(at);
      if (second > 5) due.push_back(at);  // the count is trusted from the fifth second on
      rig.run_for(1s);
    }
    rig.run_for(100ms);
    {
      std::lock_guard lock(pcm.mutex);
      pcm.play_up_to_now();
      // Scripted errors are used up one per write; zeros stand for writes that succeed.
      for (int e : c.errors) {
        if (e != 0) {
          EXPECT_NE(std::find(pcm.recovered.begin(), pcm.recovered.end(), e), pcm.recovered.end()) << c.what;
        }
      }
    }
    const std::vector<steady::time_point> heard = rig.heard();
    for (const auto at : due) {
      const bool on_time = std::any_of(heard.begin(), heard.end(), [&](steady::time_point h) {
        return std::chrono::abs(h - at) <= duration_of(off_by);
      });
      std::string offsets;
      for (const auto h : heard) offsets += " " + std::to_string((h - at) / 1us);
      EXPECT_TRUE(on_time) << c.what << ": a tick not heard on its moment; heard, in us from it:" << offsets;
    }
    EXPECT_LE(heard.size(), 12u) << c.what << ": sounds the ticks did not make";
  }
}

// The null device takes everything at once and never reports a delay: the clock paces it, so the stream
// wakes a few times a second, not every millisecond, and its ticks land where the clock has them.
TEST(AlsaStream, NullDeviceIsPacedByTheClock) {
  FakePcm pcm;
  pcm.null = true;
  pcm.type = SND_PCM_TYPE_NULL;
  AlsaRig rig(pcm);
  rig.tick_at(rig.clock.now() + 1s);
  rig.run_for(1s);
  const std::int64_t woken = rig.clock.wakeups();
  const int writes = pcm.writes;
  for (int second = 0; second < 20; ++second) {
    rig.tick_at(rig.clock.now() + 1s);
    rig.run_for(1s);
  }
  EXPECT_LE(rig.clock.wakeups() - woken, 3 * 20) << "more than three wake-ups a second";
  EXPECT_GE(pcm.writes - writes, 20) << "not kept fed";
}

// How far ahead the stream writes, and what it rewrites: a card takes back what it has not played, so a
// tune at short notice starts at once; a plugin that hands samples on (the pulse plugin) cannot, so the
// tune waits for what is written, never more than the stream keeps ahead.
TEST(AlsaStream, WritesMostOfASecondAheadAndRewindsOnlyACard) {
  const struct {
    const char* what;
    snd_pcm_type_t type;
    bool rewinds;
  } cases[] = {{"a card", SND_PCM_TYPE_HW, true}, {"a plugin that hands samples on", SND_PCM_TYPE_IOPLUG, false}};
  for (const auto& c : cases) {
    FakePcm pcm;
    pcm.type = c.type;
    AlsaRig rig(pcm);
    rig.player.play({tone_segment(0, 0.01)}, rig.clock.now(), false, false);  // opens the stream, silent
    rig.run_for(1500ms);
    {
      std::lock_guard lock(pcm.mutex);
      pcm.play_up_to_now();
      EXPECT_GE(std::ssize(pcm.queued), sample_rate_hz * 3 / 10) << c.what << ": less than the low mark ahead";
      EXPECT_LE(std::ssize(pcm.queued), sample_rate_hz) << c.what << ": more than the buffer ahead";
    }
    const auto asked = rig.clock.now();
    rig.player.play(tune_segments(parse_music("MBl8o4c")), asked, true, false);
    ASSERT_TRUE(rig.clock.settle());
    rig.run_for(1200ms);
    const std::vector<steady::time_point> heard = rig.heard();
    ASSERT_FALSE(heard.empty()) << c.what;
    const auto late = heard[0] - asked;
    EXPECT_EQ(pcm.rewinds > 0, c.rewinds) << c.what;
    if (c.rewinds) {
      EXPECT_LE(late, 20ms) << c.what;
    } else {
      EXPECT_GT(late, 20ms) << c.what;
      EXPECT_LE(late, 900ms) << c.what;
    }
  }
}

}  // namespace
