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

#include "host/sound/output.h"
#include "host/sound/player.h"
#include "host/sound/synth.h"
#include "host/sound/timeline.h"
#include "platform/sound.h"
#include "support/fake_sound_clock.h"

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

// ---- the player, on a device of the fake clock ----

// What the fake device has been given: every write replaces what was written from its position on, as a
// rewound device's buffer does.
struct Tape {
  std::mutex mutex;
  std::vector<std::int16_t> samples;
  int opened = 0;
  bool fail = false;                        // the next wait reports a failure
  bool refuse = false;                      // opening fails
  std::atomic<bool> hang_open{false};       // opening waits until cancelled
  std::int64_t ahead = sample_rate_hz / 5;  // how far ahead of what is heard the device wants samples
  std::int64_t holds = -1;                  // how far ahead of what is heard it takes them (-1: all)
  std::vector<std::int16_t> copy() {
    std::lock_guard lock(mutex);
    return samples;
  }
};

// Samples are heard at the pace of the fake clock from the device's opening on; it takes writes 10 ms
// ahead of what is heard, wants the tape's `ahead` written ahead and wakes every 20 ms to say so.
class FakeDevice : public StreamDevice {
 public:
  FakeDevice(std::shared_ptr<Tape> tape, SoundClock& clock)
      : tape_(std::move(tape)), clock_(clock), start_(clock.now()) {}
  bool wait(steady::time_point until) override {
    wakeup_.wait(clock_, std::min(until, clock_.now() + 20ms));
    std::lock_guard tape_lock(tape_->mutex);
    return !tape_->fail;
  }
  void wake() override { wakeup_.give(); }
  std::optional<std::int64_t> position_at(steady::time_point at) override { return samples_in(at - start_); }
  std::int64_t first_writable() override { return *position_at(clock_.now() + 10ms); }
  std::int64_t wanted(std::int64_t written) override {
    return std::max<std::int64_t>(*position_at(clock_.now()) + tape_->ahead - written, 0);
  }
  std::optional<std::int64_t> write(std::int64_t position, std::span<const std::int16_t> samples) override {
    std::lock_guard lock(tape_->mutex);
    auto& tape = tape_->samples;
    EXPECT_LE(position, std::ssize(tape)) << "a write past what the device holds";
    tape.resize(static_cast<std::size_t>(std::min(position, std::ssize(tape))));
    std::int64_t count = std::ssize(samples);
    if (tape_->holds >= 0)
      count = std::clamp<std::int64_t>(*position_at(clock_.now()) + tape_->holds - position, 0, count);
    tape.insert(tape.end(), samples.begin(), samples.begin() + count);
    return position + count;
  }
  std::vector<Stretch> rewrites(Stretch changed, std::int64_t written) override { return {{changed.from, written}}; }

 private:
  std::shared_ptr<Tape> tape_;
  SoundClock& clock_;
  steady::time_point start_;
  Wakeup wakeup_;
};

struct Rig {
  explicit Rig(StreamPlayer::Timing timing = {}) : player(opener(), clock, timing) {}
  StreamPlayer::Opener opener() {
    return [this](const std::atomic<bool>& cancel) -> std::unique_ptr<StreamDevice> {
      while (tape->hang_open && !cancel) std::this_thread::sleep_for(5ms);
      std::lock_guard lock(tape->mutex);
      ++tape->opened;
      if (tape->refuse) return nullptr;
      start = clock.now();
      return std::make_unique<FakeDevice>(tape, clock);
    };
  }
  // Where the device maps a moment.
  std::int64_t position_of(steady::time_point at) const { return samples_in(at - start); }
  void run_for(std::chrono::steady_clock::duration span) { ASSERT_TRUE(clock.run_for(span)); }
  std::uint64_t play(std::vector<Segment> segments, steady::time_point at, bool music, bool withdrawable) {
    const std::uint64_t n = player.play(std::move(segments), at, music, withdrawable);
    EXPECT_TRUE(clock.settle());
    return n;
  }
  FakeSoundClock clock;
  std::shared_ptr<Tape> tape = std::make_shared<Tape>();
  steady::time_point start;  // written by the player's thread before it first waits
  StreamPlayer player;
};

std::int64_t first_sound(const std::vector<std::int16_t>& tape, std::int64_t from = 0) {
  for (auto i = static_cast<std::size_t>(std::max<std::int64_t>(from, 0)); i < tape.size(); ++i)
    if (tape[i] != 0) return static_cast<std::int64_t>(i);
  return -1;
}

// Where each sound should be: the player's output, sample for sample, is these mixed.
std::vector<std::int16_t> mixed(std::int64_t length, std::initializer_list<std::pair<std::int64_t, Segment>> sounds) {
  Timeline expected;
  for (const auto& [at, segment] : sounds) expected.place(at, std::vector{segment}, false);
  std::vector<std::int16_t> out(static_cast<std::size_t>(length));
  expected.render(0, out);
  return out;
}

const Segment tick = tone_segment(130, 0.0055);
const Segment beep = tone_segment(1010, 0.01);

// A tone handed over ahead lands on the sample of its moment; one whose moment has passed, or is too near,
// where the device can still take it. Either way the device hears nothing else.
TEST(StreamPlayer, ToneLandsOnTheSampleOfItsMoment) {
  const struct {
    const char* what;
    std::chrono::milliseconds lead;
    std::chrono::milliseconds lands;  // after it was handed over
  } cases[] = {{"a second ahead", 1000ms, 1000ms}, {"a third of a second", 300ms, 300ms}, {"passed", -50ms, 10ms}};
  for (const auto& c : cases) {
    Rig rig;
    rig.play({tick}, rig.clock.now() + 100ms, false, false);  // opens the stream
    rig.run_for(200ms);
    const auto handed = rig.clock.now();
    const std::uint64_t n = rig.play({beep}, handed + c.lead, false, true);
    rig.run_for(std::max(c.lead, 0ms) + 300ms);
    const std::int64_t at = rig.position_of(handed + c.lands);
    const std::vector<std::int16_t> tape = rig.tape->copy();
    ASSERT_GT(std::ssize(tape), at + beep.length) << c.what;
    EXPECT_EQ(tape, mixed(std::ssize(tape), {{rig.position_of(rig.start + 100ms), tick}, {at, beep}})) << c.what;
    EXPECT_EQ(rig.player.fate(n, 0ms), StreamPlayer::Fate::heard) << c.what;
  }
}

// The tick mixed over a tune already written: the written stretch is rewritten with both.
TEST(StreamPlayer, DueToneOverMusicIsMixedIn) {
  Rig rig;
  const auto start = rig.clock.now() + 100ms;
  const Segment note = tune_segments(parse_music("MBl4o3c")).front();  // half a second
  rig.play({note}, start, true, false);
  rig.run_for(250ms);
  ASSERT_GE(first_sound(rig.tape->copy()), 0) << "the music was not written ahead";
  rig.play({tick}, start + 300ms, false, true);
  rig.run_for(600ms);
  const std::vector<std::int16_t> tape = rig.tape->copy();
  EXPECT_EQ(tape, mixed(std::ssize(tape), {{rig.position_of(start), note}, {rig.position_of(start + 300ms), tick}}));
}

TEST(StreamPlayer, WithdrawnToneNeverSoundsAndMusicStays) {
  Rig rig;
  rig.tape->ahead = sample_rate_hz;
  const auto start = rig.clock.now() + 100ms;
  const Segment note = tune_segments(parse_music("MBl2o3c")).front();
  rig.play({note}, start, true, false);
  rig.play({tick}, start + 500ms, false, true);
  rig.play({beep}, start + 700ms, false, true);
  rig.run_for(250ms);
  rig.player.withdraw_due();
  rig.run_for(1s);
  const std::vector<std::int16_t> tape = rig.tape->copy();
  ASSERT_GT(std::ssize(tape), rig.position_of(start + 1s));
  EXPECT_EQ(tape, mixed(std::ssize(tape), {{rig.position_of(start), note}})) << "a withdrawn tone sounded";
  EXPECT_EQ(rig.player.fate(2, 0ms), StreamPlayer::Fate::heard);  // it had reached the device
}

// A device that takes less than it is given (full) holds what the player counts as written: later sounds
// land on their own samples, and nothing is written past what it holds.
TEST(StreamPlayer, ShortWritesKeepTheCountOfTheDevice) {
  Rig rig;
  rig.tape->ahead = sample_rate_hz / 2;
  rig.tape->holds = sample_rate_hz / 5;
  rig.play({tick}, rig.clock.now() + 100ms, false, false);
  rig.run_for(300ms);
  const auto at = rig.clock.now() + 350ms;  // past what the device holds, before what it wants
  rig.play({beep}, at, false, true);
  rig.run_for(700ms);
  const std::vector<std::int16_t> tape = rig.tape->copy();
  EXPECT_EQ(tape, mixed(std::ssize(tape), {{rig.position_of(rig.start + 100ms), tick}, {rig.position_of(at), beep}}));
}

// No device: sounds are unheard at once, and the player tries again no more than once a while.
TEST(StreamPlayer, RefusedDeviceIsTriedAgainOnlyAfterAWhile) {
  StreamPlayer::Timing timing;
  timing.retry_after = 300ms;
  Rig rig(timing);
  rig.tape->refuse = true;
  const std::uint64_t first = rig.player.play({tick}, rig.clock.now(), false, false);
  EXPECT_EQ(rig.player.fate(first, 1s), StreamPlayer::Fate::unheard);
  for (int i = 0; i < 5; ++i) {
    rig.clock.advance(50ms);
    const std::uint64_t n = rig.player.play({tick}, rig.clock.now(), false, false);
    EXPECT_EQ(rig.player.fate(n, 1s), StreamPlayer::Fate::unheard);
  }
  EXPECT_EQ(rig.tape->opened, 1);
  rig.clock.advance(100ms);
  {
    std::lock_guard lock(rig.tape->mutex);
    rig.tape->refuse = false;
  }
  const std::uint64_t later = rig.player.play({tick}, rig.clock.now() + 200ms, false, false);
  EXPECT_EQ(rig.player.fate(later, 1s), StreamPlayer::Fate::heard);
  EXPECT_EQ(rig.tape->opened, 2);
}

// A device that fails mid-tune: what it had not played turns unheard, and the next sound opens anew.
TEST(StreamPlayer, FailedDeviceTurnsItsSoundsUnheardAndOpensAgain) {
  StreamPlayer::Timing timing;
  timing.retry_after = 100ms;  // since the first opening
  Rig rig(timing);
  const std::uint64_t tune = rig.play(tune_segments(parse_music("MFl1o3c")), rig.clock.now(), true, false);
  ASSERT_EQ(rig.player.fate(tune, 1s), StreamPlayer::Fate::heard);
  {
    std::lock_guard lock(rig.tape->mutex);
    rig.tape->fail = true;
  }
  rig.clock.advance(30ms);
  for (int i = 0; i < 200 && rig.player.fate(tune, 0ms) == StreamPlayer::Fate::heard; ++i)
    std::this_thread::sleep_for(5ms);
  EXPECT_EQ(rig.player.fate(tune, 0ms), StreamPlayer::Fate::unheard);
  {
    std::lock_guard lock(rig.tape->mutex);
    rig.tape->fail = false;
  }
  rig.clock.advance(100ms);
  const std::uint64_t next = rig.player.play({tick}, rig.clock.now() + 200ms, false, false);
  EXPECT_EQ(rig.player.fate(next, 1s), StreamPlayer::Fate::heard);
  EXPECT_EQ(rig.tape->opened, 2);
}

TEST(StreamPlayer, ClosesAfterAWhileWithoutSound) {
  StreamPlayer::Timing timing;
  timing.close_after = 300ms;
  Rig rig(timing);
  EXPECT_FALSE(rig.player.is_open());
  rig.play({tick}, rig.clock.now(), false, false);
  ASSERT_EQ(rig.player.fate(1, 1s), StreamPlayer::Fate::heard);
  EXPECT_TRUE(rig.player.is_open());
  rig.run_for(200ms);
  EXPECT_TRUE(rig.player.is_open());
  rig.clock.advance(200ms);
  for (int i = 0; i < 200 && rig.player.is_open(); ++i) std::this_thread::sleep_for(5ms);
  EXPECT_FALSE(rig.player.is_open());
  rig.play({tick}, rig.clock.now(), false, false);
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
  const std::uint64_t first = rig->player.play({tick}, rig->clock.now(), false, false);
  EXPECT_EQ(rig->player.fate(first, 100ms), StreamPlayer::Fate::pending);
  rig->clock.advance(250ms);
  const std::uint64_t later = rig->player.play({tick}, rig->clock.now(), false, false);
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
    FakeSoundClock clock;
    auto tape = std::make_shared<Tape>();
    int bells = 0;
    TimedSoundOutput output(
        [&](const std::atomic<bool>&) -> std::unique_ptr<StreamDevice> {
          if (!c.device) return nullptr;
          return std::make_unique<FakeDevice>(tape, clock);
        },
        [&] { ++bells; }, clock);
    Sound sound(output);
    auto start = clock.now();
    sound.play_alert("MFl16o4cdn0e");  // four eighths of a second, three of them notes
    EXPECT_EQ(clock.now() - start, 500ms) << c.what;
    EXPECT_EQ(bells, c.bells) << c.what;
    start = clock.now();
    sound.tone_due(130, 0.1, 0.5);  // handed over, not waited for
    sound.play("MBl4n0");
    EXPECT_EQ(clock.now(), start) << c.what;
    sound.play("MFl16c");  // after the background rest
    EXPECT_EQ(clock.now() - start, 625ms) << c.what;
  }
}

// An alert played along returns at once; without a device its bells still ring, each at its note, and
// the output's end stops the bells still to come.
TEST(TimedSoundOutput, AnAlertAlongRingsItsBellsWithoutHoldingTheCaller) {
  const struct {
    const char* what;
    bool device;
    std::chrono::milliseconds wait;
    int least, most;  // bells
  } cases[] = {
      {"with a device", true, 700ms, 0, 0}, {"without", false, 700ms, 3, 3}, {"ended early", false, 60ms, 0, 1}};
  // On the machine's clock: the bells' thread waits on it beside the player's.
  SoundClock& clock = steady_sound_clock();
  for (const auto& c : cases) {
    auto tape = std::make_shared<Tape>();
    std::atomic<int> bells = 0;
    {
      TimedSoundOutput output(
          [&](const std::atomic<bool>&) -> std::unique_ptr<StreamDevice> {
            if (!c.device) return nullptr;
            return std::make_unique<FakeDevice>(tape, clock);
          },
          [&] { ++bells; }, clock);
      Sound sound(output);
      const auto start = steady::now();
      EXPECT_NEAR(sound.alert_along("MFl16o4cdn0e"), 0.5, 1e-9) << c.what;
      EXPECT_LT(steady::now() - start, 50ms) << c.what;
      std::this_thread::sleep_for(c.wait);
    }
    EXPECT_GE(bells, c.least) << c.what;
    EXPECT_LE(bells, c.most) << c.what;
  }
}

}  // namespace
