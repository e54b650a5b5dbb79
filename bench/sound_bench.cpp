// What sound costs: processor time per second of tune, and how long a sound waits in the player before
// its first sample reaches the device.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "host/sound/output.h"
#include "host/sound/player.h"
#include "host/sound/synth.h"
#include "host/sound/wav.h"
#include "platform/sound.h"
#include "screen/tunes.h"
#include "support/fake_sound_clock.h"

namespace {
using steady = std::chrono::steady_clock;

void synthesis_of(benchmark::State& state, std::string_view music) {
  Tune tune = parse_music(music);
  double tune_seconds = 0;
  for (const Note& n : tune.notes) tune_seconds += n.seconds;
  for (auto _ : state) {
    std::vector<std::int16_t> samples = render_segments(tune_segments(tune));
    benchmark::DoNotOptimize(samples.data());
  }
  // Processor seconds spent per second of sound.
  state.counters["cpu_per_tune_second"] =
      benchmark::Counter(tune_seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SynthesiseHourTune(benchmark::State& state) { synthesis_of(state, hour_tune); }
void BM_SynthesiseAlarmTune(benchmark::State& state) { synthesis_of(state, alarm_tune); }
BENCHMARK(BM_SynthesiseHourTune);
BENCHMARK(BM_SynthesiseAlarmTune);

// Notes the moment the first sample of a sound reaches the device.
struct Arrivals {
  std::mutex mutex;
  std::condition_variable changed;
  bool first_seen = false;
  std::chrono::steady_clock::time_point first;
};

// A device heard at the pace of the steady clock that wants little written ahead, so that a sound goes
// to it as soon as the player has placed it.
class TimingDevice : public StreamDevice {
 public:
  explicit TimingDevice(std::shared_ptr<Arrivals> a) : a_(std::move(a)), start_(steady::now()) {}
  bool wait(steady::time_point until) override {
    wakeup_.wait(steady_sound_clock(), until);
    return true;
  }
  void wake() override { wakeup_.give(); }
  std::optional<std::int64_t> position_at(steady::time_point at) override { return samples_in(at - start_); }
  std::int64_t first_writable() override { return *position_at(steady::now()); }
  std::int64_t wanted(std::int64_t written) override {
    return std::max<std::int64_t>(*position_at(steady::now()) + sample_rate_hz / 100 - written, 0);
  }
  std::optional<std::int64_t> write(std::int64_t position, std::span<const std::int16_t> samples) override {
    const bool sounds = std::any_of(samples.begin(), samples.end(), [](std::int16_t v) { return v != 0; });
    std::lock_guard lock(a_->mutex);
    if (sounds && !a_->first_seen) {
      a_->first = steady::now();
      a_->first_seen = true;
      a_->changed.notify_all();
    }
    return position + static_cast<std::int64_t>(samples.size());
  }
  std::vector<Stretch> rewrites(Stretch changed, std::int64_t written) override { return {{changed.from, written}}; }

 private:
  std::shared_ptr<Arrivals> a_;
  steady::time_point start_;
  Wakeup wakeup_;
};

// From a sound handed to the player to its first sample at the device, the player's thread having been
// asleep in between (the device's own latency comes on top of this).
void BM_PlayToFirstSample(benchmark::State& state) {
  auto arrivals = std::make_shared<Arrivals>();
  StreamPlayer player([arrivals](const std::atomic<bool>&) { return std::make_unique<TimingDevice>(arrivals); },
                      steady_sound_clock());
  const std::vector<Segment> tone{tone_segment(130, 0.0055)};
  for (auto _ : state) {
    {
      std::lock_guard lock(arrivals->mutex);
      arrivals->first_seen = false;
    }
    const auto start = std::chrono::steady_clock::now();
    player.play(tone, start, false, false);
    std::unique_lock lock(arrivals->mutex);
    arrivals->changed.wait(lock, [&] { return arrivals->first_seen; });
    state.SetIterationTime(std::chrono::duration<double>(arrivals->first - start).count());
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the tone has passed
  }
}
BENCHMARK(BM_PlayToFirstSample)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

// A one-tick tone through the default setting, less the tone's own length: what the caller pays beyond
// the tone's length, handing it to the stream (or passing it in silence where there is no device).
void BM_DeviceOverheadPerTick(benchmark::State& state) {
  auto output = make_host_sound_output("auto", nullptr);
  Sound sound(*output);
  sound.tone(0, 0.1);  // the stream opens on its own thread; let it settle first
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    sound.tone(0, 1);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(std::max(0.0, seconds - 1 / 18.2));
  }
}
BENCHMARK(BM_DeviceOverheadPerTick)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

double resident_mib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}

// A day of the clock's music through the player into a WAV device on a fake clock, so that it takes
// seconds: every quarter's chime, every hour's tune and strikes, a tick a second around each. The
// resident memory after the first hour and after the day: the buffers are sized once, so the longest
// strikes (twelve) leave nothing behind.
void BM_DayOfChimesResidentMemory(benchmark::State& state) {
  for (auto _ : state) {
    FakeSoundClock clock;
    auto file = std::make_shared<WavFile>("/dev/null");
    StreamPlayer::Timing timing;
    timing.close_after = std::chrono::hours(2);  // open all day, as the seconds' ticks keep it
    TimedSoundOutput output([&](const std::atomic<bool>&) { return open_wav_device(file, clock); }, nullptr, clock,
                            timing);
    Sound sound(output);
    double after_first_hour = 0;
    // The tune is written as it sounds; then the stream rests until the next quarter.
    const auto sound_and_rest = [&] {
      for (int step = 0; step < 300; ++step) {
        clock.advance(std::chrono::milliseconds(100));
        clock.settle();
      }
      clock.advance(std::chrono::minutes(14));
      clock.settle();
    };
    for (int hour = 1; hour <= 24; ++hour) {
      for (const std::string_view chime : {quarter_past_tune, half_past_tune, quarter_to_tune}) {
        for (int tick = 0; tick < 5; ++tick) sound.tone_due(130, 0.1, tick);
        sound.play(chime);
        sound_and_rest();
      }
      sound.play(hour_tune);
      for (int strike = 0; strike < (hour % 12 == 0 ? 12 : hour % 12); ++strike) sound.play(strike_tune);
      sound_and_rest();
      if (hour == 1) after_first_hour = resident_mib();
    }
    state.counters["rss_mib_after_first_hour"] = after_first_hour;
    state.counters["rss_mib_after_day"] = resident_mib();
  }
}
BENCHMARK(BM_DayOfChimesResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
