// Start-up with large data files: the program's own stages from the start to the complete clock
// screen, on the test platform (real files in a temporary directory, fake clock and screen).
#include <benchmark/benchmark.h>

#include <string>

#include "app/dispatcher.h"
#include "large_data_files.h"
#include "state/program_state.h"
#include "support/test_platform.h"

namespace {
using namespace bench_files;

enum Files { all_files, notepad_only, almanac_only, month_only };

void BM_StartToClockScreen(benchmark::State& bench) {
  const auto which = static_cast<Files>(bench.range(0));
  const auto lines = static_cast<int>(bench.range(1));
  TestPlatform t;
  if (which == all_files || which == notepad_only) t.dir.write("notepad.dat", notepad_bytes(lines));
  if (which == all_files || which == almanac_only) t.dir.write("almanac.dat", almanac_bytes(lines));
  if (which == all_files || which == month_only) t.dir.write("Mar.dat", month_bytes(lines));
  for (auto _ : bench) {
    ProgramState state;
    const Stage next = run_stages(Stage::start, state, t.platform, Stage::redraw_clock_screen);
    if (next != Stage::clock_cycle || state.today_event.empty() != (which != all_files && which != almanac_only)) {
      bench.SkipWithError("the start-up did not reach the clock screen with the files read");
      break;
    }
    benchmark::DoNotOptimize(state.facts.history.data());
  }
  bench.counters["lines"] = lines;
}

void lines_of_each(benchmark::internal::Benchmark* b) {
  for (int which : {all_files, notepad_only, almanac_only, month_only})
    for (int lines : {10'000, 100'000, 1'000'000}) b->Args({which, lines});
  b->ArgNames({"files", "lines"});
}
BENCHMARK(BM_StartToClockScreen)->Apply(lines_of_each)->Unit(benchmark::kMillisecond)->MinTime(0.3);

}  // namespace

BENCHMARK_MAIN();
