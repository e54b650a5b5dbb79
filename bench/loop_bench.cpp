// The clock loop on the fake clock: how many simulated seconds run in one real second, with
// everything the loop does on the way (tick, minute beeps, chimes, hourly strikes and reloads).
#include <benchmark/benchmark.h>

#include <memory>

#include "app/dispatcher.h"
#include "state/program_state.h"
#include "support/test_platform.h"

namespace {

constexpr double seconds_per_day = 86400;

void BM_ClockLoopOneDay(benchmark::State& bench) {
  double simulated = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    auto t = std::make_unique<TestPlatform>();
    ProgramState state;
    const Stage first = run_stages(Stage::start, state, t->platform, Stage::choose_quotation);
    const double from = t->time.serial();
    t->keys.stop_after(seconds_per_day);
    bench.ResumeTiming();
    const Stage next = run_until_script_ends(first, state, *t);
    bench.PauseTiming();
    if (next == Stage::exit || t->time.serial() - from < seconds_per_day - 5) {
      bench.SkipWithError("the clock loop ended before the simulated day was over");
      break;
    }
    simulated += t->time.serial() - from;
    t.reset();
    bench.ResumeTiming();
  }
  bench.counters["simulated_seconds_per_second"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClockLoopOneDay)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
