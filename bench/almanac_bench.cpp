#include <benchmark/benchmark.h>

#include <string>

#include "almanac/almanac.h"
#include "startup/load_day.h"
#include "state/program_state.h"
#include "support/test_platform.h"

namespace {

// The calculations alone: calendar facts and moon for one date, without the month file.
void BM_CalendarAndMoon(benchmark::State& bench) {
  ProgramState state;
  state.today = "11-28-2024";
  FakeTime zone;
  int hour = 0;
  for (auto _ : bench) {
    recompute_almanac(state, hour, zone);
    apply_leap_day_correction(state.facts);
    benchmark::DoNotOptimize(state.facts);
    hour = (hour + 1) % 24;
  }
}
BENCHMARK(BM_CalendarAndMoon);

// The same with ALMANAC_MOON=sky, over every day of a year at changing hours, so that the days of the
// quarters, the turns of the declination and the harvest moon's extra search all come in their share.
void BM_CalendarAndSkyMoon(benchmark::State& bench) {
  ProgramState state;
  state.moon_model = MoonModel::sky;
  FakeTime zone;
  zone.utc_offset = -5 * 3600;
  int day = 0;
  for (auto _ : bench) {
    const LocalTime date = from_serial(to_serial(LocalTime{2024, 1, 1}) + day * seconds_per_day);
    state.today = std::to_string(100 + date.month).substr(1) + "-" + std::to_string(100 + date.day).substr(1) + "-2024";
    recompute_almanac(state, day % 24, zone);
    benchmark::DoNotOptimize(state.facts);
    day = (day + 1) % 366;
  }
}
BENCHMARK(BM_CalendarAndSkyMoon)->Unit(benchmark::kMicrosecond);

// The slowest day: the harvest moon, whose neighbour full moon and the equinox are looked for too.
void BM_CalendarAndSkyMoonHarvestDay(benchmark::State& bench) {
  ProgramState state;
  state.moon_model = MoonModel::sky;
  state.today = "09-17-2024";
  FakeTime zone;
  zone.utc_offset = -5 * 3600;
  for (auto _ : bench) {
    recompute_almanac(state, 21, zone);
    benchmark::DoNotOptimize(state.facts);
  }
  bench.counters["harvest"] = state.facts.harvest_moon.value_or(false) ? 1 : 0;
}
BENCHMARK(BM_CalendarAndSkyMoonHarvestDay)->Unit(benchmark::kMicrosecond);

// A whole recomputation as every reload runs it, with a month file of 5,000 lines of which a few
// match, so that the file is read to its end.
void BM_RecomputeWithMonthFile(benchmark::State& bench) {
  TestPlatform t;
  std::string bytes;
  for (int i = 0; i < 5000; ++i) {
    const int day = i % 500 == 499 ? 28 : 1 + i % 27;
    const std::string dd = (day < 10 ? "0" : "") + std::to_string(day);
    bytes += "E11" + dd + std::to_string(1500 + i % 500) + (i % 7 == 0 ? "5" : " ") +
             "An event of some length to read, as month files hold them\r\n";
  }
  t.dir.write("Nov.dat", bytes);
  ProgramState state;
  state.today = "11-28-2024";
  for (auto _ : bench) {
    load_day(state, t.files, 0, t.clock.zone(), {.notepad = false});
    benchmark::DoNotOptimize(state.facts.history.data());
  }
  bench.counters["entries"] = static_cast<double>(state.facts.history.size());
}
BENCHMARK(BM_RecomputeWithMonthFile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
