// The terminal painter on the program's own screens: the work of the first frame ("Wait..." and then
// the clock screen) and of the minute's change of colour scheme, with the bytes each writes.
#include <benchmark/benchmark.h>

#include <string>

#include "app/dispatcher.h"
#include "host/terminal/screen_painter.h"
#include "state/program_state.h"
#include "support/ansi_terminal.h"
#include "support/test_platform.h"

namespace {

struct Screens {
  ScreenGrid wait, clock, next_scheme;
};

// "Wait...", the clock screen, and the clock screen a minute later in the next colour scheme.
Screens program_screens() {
  Screens screens;
  TestPlatform t;
  ProgramState state;
  const Stage next = run_stages(Stage::start, state, t.platform, Stage::reload_all);
  screens.wait = t.console.grid();
  run_stages(next, state, t.platform, Stage::redraw_clock_screen);
  screens.clock = t.console.grid();
  run_stages(Stage::redraw_clock_screen, state, t.platform, Stage::redraw_clock_screen);
  screens.next_scheme = t.console.grid();
  return screens;
}

void BM_PaintFirstFrame(benchmark::State& bench) {
  const Screens screens = program_screens();
  std::size_t bytes = 0;
  for (auto _ : bench) {
    ScreenPainter painter(ansi_strings(bench.range(0) != 0), ColourMode::cga);
    painter.reset(25, 80);
    bytes = painter.paint(screens.wait, 1, 1, false).size();
    bytes += painter.paint(screens.clock, 1, 1, false).size();
    benchmark::DoNotOptimize(bytes);
  }
  bench.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PaintFirstFrame)->ArgName("bce")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PaintSchemeChange(benchmark::State& bench) {
  const Screens screens = program_screens();
  std::size_t bytes = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    ScreenPainter painter(ansi_strings(bench.range(0) != 0), ColourMode::cga);
    painter.reset(25, 80);
    painter.paint(screens.clock, 1, 1, false);
    bench.ResumeTiming();
    bytes = painter.paint(screens.next_scheme, 1, 1, false).size();
    benchmark::DoNotOptimize(bytes);
  }
  bench.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PaintSchemeChange)->ArgName("bce")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
