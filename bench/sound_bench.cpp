// What sound costs: processor time per second of tune, and how long a sound waits in the queue before
// its first sample reaches the sink.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string_view>

#include "host/sound/output.h"
#include "host/sound/queue.h"
#include "host/sound/synthesiser.h"
#include "platform/sound.h"
#include "screen/tunes.h"

namespace {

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

// Notes the moment the first block of each sound arrives, and when the sink rests again.
struct Arrivals {
  std::mutex mutex;
  std::condition_variable changed;
  bool first_seen = false;
  bool finished = false;
  std::chrono::steady_clock::time_point first;
};

class TimingSink : public AudioSink {
 public:
  explicit TimingSink(std::shared_ptr<Arrivals> a) : a_(std::move(a)) {}
  void write(std::span<const std::int16_t>) override {
    std::lock_guard lock(a_->mutex);
    if (!a_->first_seen) {
      a_->first = std::chrono::steady_clock::now();
      a_->first_seen = true;
      a_->changed.notify_all();
    }
  }
  double rest() override {
    std::lock_guard lock(a_->mutex);
    a_->finished = true;
    a_->changed.notify_all();
    return -1;
  }

 private:
  std::shared_ptr<Arrivals> a_;
};

// From a background tune handed to the output to its first sample at the sink, the audio thread having
// been asleep in between (the device's own buffer latency comes on top of this).
void BM_PlayToFirstSample(benchmark::State& state) {
  auto arrivals = std::make_shared<Arrivals>();
  QueuedSoundOutput output([arrivals] { return std::make_unique<TimingSink>(arrivals); }, nullptr, false);
  Tune tune = parse_music("MBl64o3c");
  for (auto _ : state) {
    {
      std::lock_guard lock(arrivals->mutex);
      arrivals->first_seen = false;
      arrivals->finished = false;
    }
    auto start = std::chrono::steady_clock::now();
    output.tune(tune);
    std::unique_lock lock(arrivals->mutex);
    arrivals->changed.wait(lock, [&] { return arrivals->first_seen; });
    state.SetIterationTime(std::chrono::duration<double>(arrivals->first - start).count());
    arrivals->changed.wait(lock, [&] { return arrivals->finished; });
  }
}
BENCHMARK(BM_PlayToFirstSample)->UseManualTime()->Unit(benchmark::kMicrosecond);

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

}  // namespace

BENCHMARK_MAIN();
