#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host/sound/stream_player.h"
#include "host/sound/synthesiser.h"
#include "host/sound/timed_output.h"
#include "host/sound/timeline.h"
#include "platform/sound.h"

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

namespace {

std::vector<std::int16_t> rendered(const Segment& s) { return render_segments(std::vector{s}); }

// ---- the timeline ----

TEST(Timeline, MixesWhatOverlapsAndIsSilentElsewhere) {
  const Segment low = tone_segment(262, 0.01);     // 480 samples
  const Segment high = tone_segment(1010, 0.005);  // 240 samples
  const std::vector<std::int16_t> a = rendered(low), b = rendered(high);
  Timeline timeline;
  timeline.place(100, std::vector{low}, false);
  timeline.place(300, std::vector{high}, true);
  std::vector<std::int16_t> out(1000, 1);
  timeline.render(0, out);
  for (std::size_t i = 0; i < out.size(); ++i) {
    int want = 0;
    if (i >= 100 && i < 580) want += a[i - 100];
    if (i >= 300 && i < 540) want += b[i - 300];
    ASSERT_EQ(out[i], want) << "sample " << i;
  }
  std::vector<std::int16_t> part(50);
  timeline.render(310, part);  // any stretch renders the same samples
  for (std::size_t i = 0; i < part.size(); ++i) EXPECT_EQ(part[i], out[310 + i]) << i;
}

TEST(Timeline, RestsTakeTheirPlaceWithoutSounding) {
  Tune tune = parse_music("MFl16o3cn0c");
  Timeline timeline;
  const Timeline::Span span = timeline.place(0, tune_segments(tune), false);
  const std::vector<std::int16_t> whole = render_segments(tune_segments(tune));
  EXPECT_EQ(span.to, static_cast<std::int64_t>(whole.size()));
  std::vector<std::int16_t> out(whole.size());
  timeline.render(0, out);
  EXPECT_EQ(out, whole);
}

// Withdrawing takes the due tones from a position on, and nothing else.
TEST(Timeline, WithdrawTakesOnlyDueTonesFromThePositionOn) {
  const Segment tick = tone_segment(130, 0.0055);
  const struct {
    const char* what;
    std::int64_t from;
    std::int64_t changed_from, changed_to;
    int ticks_left;
  } cases[] = {{"all three", 0, 1000, 3000 + tick.length, 0},
               {"the last two", 1500, 2000, 3000 + tick.length, 1},
               {"one begun already stays", 1001, 2000, 3000 + tick.length, 1},
               {"none after the last", 3001, 0, 0, 3}};
  for (const auto& c : cases) {
    Timeline timeline;
    for (std::int64_t at : {1000, 2000, 3000}) timeline.place(at, std::vector{tick}, true);
    timeline.place(0, std::vector{tone_segment(262, 0.1)}, false);  // the music under them stays
    const Timeline::Span changed = timeline.withdraw(c.from);
    EXPECT_EQ(changed.from, c.changed_from) << c.what;
    EXPECT_EQ(changed.to, c.changed_to) << c.what;
    std::vector<std::int16_t> out(4000);
    timeline.render(0, out);
    const std::vector<std::int16_t> music = rendered(tone_segment(262, 0.1));
    int ticks = 0;
    for (std::int64_t at : {1000, 2000, 3000}) ticks += out[at + 10] != (at + 10 < 4800 ? music[at + 10] : 0);
    EXPECT_EQ(ticks, c.ticks_left) << c.what;
  }
}

TEST(Timeline, ForgetsWhatHasEnded) {
  Timeline timeline;
  timeline.place(0, std::vector{tone_segment(262, 0.01)}, false);
  timeline.place(1000, std::vector{tone_segment(262, 0.01)}, false);
  timeline.forget_before(480);
  EXPECT_EQ(timeline.end(), 1480);
  timeline.forget_before(1480);
  EXPECT_EQ(timeline.end(), 0);
}

// ---- the player, on a device of its own clock ----

// What the fake device has been given: every write replaces what was written from its position on, as a
// rewound device's buffer does.
struct Tape {
  std::mutex mutex;
  std::vector<std::int16_t> samples;
  int opened = 0;
  int writes = 0;
  bool fail = false;                        // the next wait reports a failure
  bool refuse = false;                      // opening fails
  std::atomic<bool> hang_open{false};       // opening waits until cancelled
  std::int64_t ahead = sample_rate_hz / 5;  // how far ahead of what is heard the device wants samples
  std::vector<std::int16_t> copy() {
    std::lock_guard lock(mutex);
    return samples;
  }
};

// Samples are heard at the pace of the steady clock from its opening on; it takes writes 10 ms ahead of
// what is heard and wants the tape's `ahead` written ahead.
class FakeDevice : public StreamDevice {
 public:
  explicit FakeDevice(std::shared_ptr<Tape> tape) : tape_(std::move(tape)), start_(steady::now()) {}
  bool wait(steady::time_point until) override {
    std::unique_lock lock(mutex_);
    woken_.wait_until(lock, std::min(until, steady::now() + 20ms), [&] { return woke_; });
    woke_ = false;
    std::lock_guard tape_lock(tape_->mutex);
    return !tape_->fail;
  }
  void wake() override {
    std::lock_guard lock(mutex_);
    woke_ = true;
    woken_.notify_all();
  }
  std::optional<std::int64_t> position_at(steady::time_point at) override {
    return std::chrono::duration_cast<std::chrono::microseconds>(at - start_).count() * sample_rate_hz / 1'000'000;
  }
  std::int64_t first_writable() override { return *position_at(steady::now() + 10ms); }
  std::int64_t wanted(std::int64_t written) override {
    return std::max<std::int64_t>(*position_at(steady::now()) + tape_->ahead - written, 0);
  }
  bool write(std::int64_t position, std::span<const std::int16_t> samples) override {
    std::lock_guard lock(tape_->mutex);
    auto& tape = tape_->samples;
    EXPECT_LE(position, static_cast<std::int64_t>(tape.size())) << "a write past what was written";
    tape.resize(static_cast<std::size_t>(position));
    tape.insert(tape.end(), samples.begin(), samples.end());
    ++tape_->writes;
    return true;
  }
  std::vector<Stretch> rewrites(Stretch changed, std::int64_t written) override { return {{changed.from, written}}; }
  steady::time_point start() const { return start_; }

 private:
  std::shared_ptr<Tape> tape_;
  steady::time_point start_;
  std::mutex mutex_;
  std::condition_variable woken_;
  bool woke_ = false;
};

struct Rig {
  explicit Rig(StreamPlayer::Timing timing = {}) : player(opener(), timing) {}
  StreamPlayer::Opener opener() {
    return [this](const std::atomic<bool>& cancel) -> std::unique_ptr<StreamDevice> {
      while (tape->hang_open && !cancel) std::this_thread::sleep_for(5ms);
      std::lock_guard lock(tape->mutex);
      ++tape->opened;
      if (tape->refuse) return nullptr;
      auto device = std::make_unique<FakeDevice>(tape);
      std::lock_guard start_lock(start_mutex);
      start = device->start();
      return device;
    };
  }
  // Where the device maps a moment, as the player saw it.
  std::int64_t position_of(steady::time_point at) {
    std::lock_guard lock(start_mutex);
    return std::chrono::duration_cast<std::chrono::microseconds>(at - start).count() * sample_rate_hz / 1'000'000;
  }
  std::shared_ptr<Tape> tape = std::make_shared<Tape>();
  std::mutex start_mutex;
  steady::time_point start;
  StreamPlayer player;
};

std::int64_t first_sound(const std::vector<std::int16_t>& tape, std::int64_t from = 0) {
  for (auto i = static_cast<std::size_t>(std::max<std::int64_t>(from, 0)); i < tape.size(); ++i)
    if (tape[i] != 0) return static_cast<std::int64_t>(i);
  return -1;
}

// A square wave starts at zero and the ramp keeps its first samples small: the first sample that is not
// silent comes within a few samples of the sound's start.
constexpr std::int64_t onset_slack = 4;

// A tone handed over ahead lands where the device maps its moment; one whose moment has passed, or is
// too near, lands where the device can still take it.
TEST(StreamPlayer, ToneLandsAtThePositionOfItsMoment) {
  const struct {
    const char* what;
    std::chrono::milliseconds lead;
    bool at_first_writable;
  } cases[] = {{"a second ahead", 1000ms, false}, {"a third of a second", 300ms, false}, {"passed", -50ms, true}};
  for (const auto& c : cases) {
    Rig rig;
    rig.player.play({tone_segment(130, 0.0055)}, steady::now() + 100ms, false, false);  // opens the stream
    std::this_thread::sleep_for(200ms);
    const auto at = steady::now() + c.lead;
    const auto handed = steady::now();
    rig.player.play({tone_segment(1010, 0.01)}, at, false, true);
    std::this_thread::sleep_until(std::max(at, handed) + 300ms);
    const std::vector<std::int16_t> tape = rig.tape->copy();
    const std::int64_t start = first_sound(tape, rig.position_of(handed) - 10);
    ASSERT_GE(start, 0) << c.what;
    if (c.at_first_writable) {
      EXPECT_GE(start, rig.position_of(handed + 10ms) - onset_slack) << c.what;
      EXPECT_LE(start, rig.position_of(handed + 60ms)) << c.what << ": not at once";
    } else {
      EXPECT_NEAR(start, rig.position_of(at), onset_slack) << c.what;
    }
    EXPECT_EQ(rig.player.fate(2, 0ms), StreamPlayer::Fate::heard) << c.what;
  }
}

// The tick mixed over a tune already written: the written stretch is rewritten with both.
TEST(StreamPlayer, DueToneOverMusicIsMixedIn) {
  Rig rig;
  const auto start = steady::now() + 100ms;
  const Tune tune = parse_music("MBl4o3c");  // half a second
  rig.player.play(tune_segments(tune), start, true, false);
  std::this_thread::sleep_for(250ms);
  const Segment tick = tone_segment(130, 0.0055);
  rig.player.play({tick}, start + 300ms, false, true);
  std::this_thread::sleep_until(start + 800ms);
  const std::vector<std::int16_t> tape = rig.tape->copy();
  const std::vector<std::int16_t> music = render_segments(tune_segments(tune));
  const std::vector<std::int16_t> tone = rendered(tick);
  // Where the music and the tick begin is known to a sample or two (the moments are rounded to samples
  // on the player's side and on the test's): each is found as the offset near its moment that fits.
  auto fits = [&](std::int64_t at, auto&& expected, std::int64_t from, std::int64_t to) {
    for (std::int64_t i = from; i < to; ++i)
      if (i < 0 || i >= static_cast<std::int64_t>(tape.size()) || std::abs(tape[i] - expected(i - at)) > 1)
        return false;
    return true;
  };
  auto music_sample = [&](std::int64_t k) { return k >= 0 && k < std::ssize(music) ? int{music[k]} : 0; };
  const std::int64_t music_near = rig.position_of(start), tick_near = rig.position_of(start + 300ms);
  std::int64_t music_at = -1, tick_at = -1;
  for (std::int64_t at = music_near - onset_slack; at <= music_near + onset_slack && music_at < 0; ++at)
    if (fits(at, music_sample, music_near - 100, tick_near - 100)) music_at = at;
  ASSERT_GE(music_at, 0) << "the music is not where its moment is";
  auto mixed = [&](std::int64_t k) {
    const int t = k >= 0 && k < std::ssize(tone) ? tone[k] : 0;
    return music_sample(k + tick_at - music_at) + t;
  };
  for (std::int64_t at = tick_near - onset_slack; at <= tick_near + onset_slack && tick_at < 0; ++at) {
    tick_at = at;
    if (!fits(at, mixed, tick_near - 50, tick_near + std::ssize(tone) + 50)) tick_at = -1;
  }
  EXPECT_GE(tick_at, 0) << "the tick is not mixed over the music where its moment is";
}

TEST(StreamPlayer, WithdrawnToneNeverSoundsAndMusicStays) {
  Rig rig;
  rig.tape->ahead = sample_rate_hz;
  const auto start = steady::now() + 100ms;
  rig.player.play(tune_segments(parse_music("MBl2n0")), start, true, false);  // a second's rest
  rig.player.play({tone_segment(130, 0.0055)}, start + 500ms, false, true);
  rig.player.play({tone_segment(1010, 0.0275)}, start + 700ms, false, true);
  std::this_thread::sleep_for(250ms);
  ASSERT_GE(first_sound(rig.tape->copy()), 0) << "the tones were not written ahead";
  rig.player.withdraw_due();
  std::this_thread::sleep_until(start + 1s);
  const std::vector<std::int16_t> tape = rig.tape->copy();
  ASSERT_GT(tape.size(), static_cast<std::size_t>(rig.position_of(start + 800ms)));
  EXPECT_EQ(first_sound(tape), -1) << "a withdrawn tone sounded";
  EXPECT_EQ(rig.player.fate(2, 0ms), StreamPlayer::Fate::heard);  // it had reached the device
}

// No device: sounds are unheard at once, and the player tries again no more than once a second.
TEST(StreamPlayer, RefusedDeviceIsTriedAgainOnlyAfterAWhile) {
  StreamPlayer::Timing timing;
  timing.retry_after = 300ms;
  Rig rig(timing);
  rig.tape->refuse = true;
  const std::uint64_t first = rig.player.play({tone_segment(130, 0.0055)}, steady::now(), false, false);
  EXPECT_EQ(rig.player.fate(first, 1s), StreamPlayer::Fate::unheard);
  for (int i = 0; i < 5; ++i) {
    const std::uint64_t n = rig.player.play({tone_segment(130, 0.0055)}, steady::now(), false, false);
    EXPECT_EQ(rig.player.fate(n, 1s), StreamPlayer::Fate::unheard);
  }
  EXPECT_EQ(rig.tape->opened, 1);
  std::this_thread::sleep_for(350ms);
  {
    std::lock_guard lock(rig.tape->mutex);
    rig.tape->refuse = false;
  }
  const std::uint64_t later = rig.player.play({tone_segment(130, 0.0055)}, steady::now() + 200ms, false, false);
  EXPECT_EQ(rig.player.fate(later, 1s), StreamPlayer::Fate::heard);
  EXPECT_EQ(rig.tape->opened, 2);
}

// A device that fails mid-tune: what it had not played turns unheard, and the next sound opens anew.
TEST(StreamPlayer, FailedDeviceTurnsItsSoundsUnheardAndOpensAgain) {
  StreamPlayer::Timing timing;
  timing.retry_after = 100ms;  // since the first opening
  Rig rig(timing);
  const std::uint64_t tune = rig.player.play(tune_segments(parse_music("MFl1o3c")), steady::now(), true, false);
  ASSERT_EQ(rig.player.fate(tune, 1s), StreamPlayer::Fate::heard);
  {
    std::lock_guard lock(rig.tape->mutex);
    rig.tape->fail = true;
  }
  for (int i = 0; i < 100 && rig.player.fate(tune, 0ms) == StreamPlayer::Fate::heard; ++i)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(rig.player.fate(tune, 0ms), StreamPlayer::Fate::unheard);
  {
    std::lock_guard lock(rig.tape->mutex);
    rig.tape->fail = false;
  }
  std::this_thread::sleep_for(100ms);
  const std::uint64_t next = rig.player.play({tone_segment(130, 0.0055)}, steady::now() + 200ms, false, false);
  EXPECT_EQ(rig.player.fate(next, 1s), StreamPlayer::Fate::heard);
  EXPECT_EQ(rig.tape->opened, 2);
}

TEST(StreamPlayer, ClosesAfterAWhileWithoutSound) {
  StreamPlayer::Timing timing;
  timing.close_after = 300ms;
  Rig rig(timing);
  EXPECT_FALSE(rig.player.is_open());
  rig.player.play({tone_segment(130, 0.0055)}, steady::now(), false, false);
  ASSERT_EQ(rig.player.fate(1, 1s), StreamPlayer::Fate::heard);
  EXPECT_TRUE(rig.player.is_open());
  std::this_thread::sleep_for(150ms);
  EXPECT_TRUE(rig.player.is_open());
  for (int i = 0; i < 100 && rig.player.is_open(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(rig.player.is_open());
  rig.player.play({tone_segment(130, 0.0055)}, steady::now(), false, false);
  EXPECT_EQ(rig.player.fate(2, 1s), StreamPlayer::Fate::heard);
  EXPECT_EQ(rig.tape->opened, 2);
}

// A device that never finishes opening holds neither the sounds nor the player's end.
TEST(StreamPlayer, StuckOpeningHoldsNothing) {
  StreamPlayer::Timing timing;
  timing.opening_limit = 200ms;
  auto rig = std::make_unique<Rig>(timing);
  rig->tape->hang_open = true;
  const auto start = steady::now();
  const std::uint64_t first = rig->player.play({tone_segment(130, 0.0055)}, steady::now(), false, false);
  EXPECT_EQ(rig->player.fate(first, 100ms), StreamPlayer::Fate::pending);
  std::this_thread::sleep_for(250ms);
  const std::uint64_t later = rig->player.play({tone_segment(130, 0.0055)}, steady::now(), false, false);
  EXPECT_EQ(rig->player.fate(later, 0ms), StreamPlayer::Fate::unheard) << "queued behind a stuck device";
  auto tape = rig->tape;
  rig.reset();
  EXPECT_LT(steady::now() - start, 2s);
}

// ---- the timed output ----

// Foreground sounds hold the caller for their length by the clock, whatever the device; an alert rings
// the terminal bell at each note the device does not sound.
TEST(TimedSoundOutput, HoldsForTheLengthAndRingsTheBellWithoutADevice) {
  const struct {
    const char* what;
    bool device;
    int bells;
  } cases[] = {{"with a device", true, 0}, {"without", false, 3}};
  for (const auto& c : cases) {
    auto tape = std::make_shared<Tape>();
    tape->refuse = !c.device;
    int bells = 0;
    TimedSoundOutput output(
        [tape](const std::atomic<bool>&) -> std::unique_ptr<StreamDevice> {
          if (tape->refuse) return nullptr;
          return std::make_unique<FakeDevice>(tape);
        },
        [&] { ++bells; });
    Sound sound(output);
    auto start = steady::now();
    sound.play_alert("MFl16o4cdn0e");  // four eighths of a second, three of them notes
    EXPECT_GE(steady::now() - start, 490ms) << c.what;
    EXPECT_LT(steady::now() - start, 900ms) << c.what;
    EXPECT_EQ(bells, c.bells) << c.what;
    start = steady::now();
    sound.tone_due(130, 0.1, 0.5);  // handed over, not waited for
    sound.play("MBl4n0");
    EXPECT_LT(steady::now() - start, 50ms) << c.what;
    sound.play("MFl16c");  // after the background rest
    EXPECT_GE(steady::now() - start, 625ms) << c.what;
  }
}

}  // namespace
