// The day's report: the data files read from a real directory, the almanac worked out and the text
// composed, as `almanac --today` does after its start. Ordinary files (a hundred lines each) and files
// of 10^5 lines.
#include <benchmark/benchmark.h>

#include <string>

#include "host/directory_files.h"
#include "large_data_files.h"
#include "startup/today_report.h"
#include "support/test_platform.h"

namespace {
using namespace bench_files;

void BM_TodayReport(benchmark::State& bench) {
  const auto lines = static_cast<int>(bench.range(0));
  TempDirectory dir;
  dir.write("notepad.dat", notepad_bytes(lines));
  dir.write("almanac.dat", almanac_bytes(lines));
  dir.write("Mar.dat", month_bytes(lines));
  dir.write("alrm.dat", std::string(today) + "\r\nE07:30:35Dentist\r\n");
  DirectoryFiles files(dir.path());
  const FakeTime zone;
  for (auto _ : bench) {
    ProgramState state;
    state.today = today;
    const auto faults = load_report_day(state, files, 10, zone).faults;
    const auto report = compose_today_report(state);
    if (!faults.empty() || state.today_event.empty() || state.facts.history.empty() || report.size() < 12) {
      bench.SkipWithError("the report was made without the files read");
      break;
    }
    benchmark::DoNotOptimize(report.data());
  }
  bench.counters["lines"] = lines;
}
BENCHMARK(BM_TodayReport)->ArgName("lines")->Arg(100)->Arg(100'000)->Unit(benchmark::kMillisecond)->MinTime(0.3);

}  // namespace

BENCHMARK_MAIN();
