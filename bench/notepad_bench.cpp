// Deleting today's notes in a large notepad.dat: the whole file is read and written back.
#include <benchmark/benchmark.h>

#include <string>

#include "host/directory_files.h"
#include "state/data_files.h"
#include "support/test_platform.h"

namespace {

constexpr const char* today = "03-01-2024";
constexpr const char* system_date = "03-02-2024";

struct Notepad {
  std::string before;
  std::string after;  // what the file must hold once today's notes are marked deleted
};

// Blocks of six lines; every hundredth block is today's.
Notepad make_notepad(int lines) {
  Notepad n;
  // The mark carries the system date, a day later than today's, so a mark made with the notes' own
  // date would fail the comparison.
  const std::string deleted = std::string("Deleted ") + system_date;
  for (int block = 0; block * 6 < lines; ++block) {
    // Blocks 50, 150, 250 and so on: a million lines make 166,667 blocks, 1,667 of them today's.
    // The others are dated in December and cannot match 03-01.
    const bool is_today = block % 100 == 50;
    std::string date =
        is_today ? today : "12-" + std::to_string(10 + block % 18) + "-" + std::to_string(1990 + block % 30);
    n.before += date + "\r\n";
    n.after += (is_today ? deleted : date) + "\r\n";
    std::string rest;
    for (int line = 0; line < 4; ++line)
      rest += "Note " + std::to_string(block) + " line " + std::to_string(line) + "\r\n";
    rest += "*\r\n";
    n.before += rest;
    n.after += rest;
  }
  return n;
}

void BM_MarkTodayNotesDeleted(benchmark::State& bench) {
  const Notepad notepad = make_notepad(static_cast<int>(bench.range(0)));
  TempDirectory dir;
  DirectoryFiles files(dir.path());
  bool intact = true;
  for (auto _ : bench) {
    bench.PauseTiming();
    // Written afresh for each pass, since the pass before left today's blocks marked deleted; this
    // and the loading stay outside the timing.
    dir.write("notepad.dat", notepad.before);
    ProgramState state;
    state.today = today;
    load_notepad(state, files);
    bench.ResumeTiming();
    const bool written = bool(mark_today_notes_deleted(state, system_date, files));
    bench.PauseTiming();
    // The whole file is compared, so a change to another day's block fails too; one bad pass keeps
    // intact false for the rest.
    intact = intact && written && dir.read("notepad.dat") == notepad.after;
    bench.ResumeTiming();
  }
  if (!intact) bench.SkipWithError("notepad.dat does not hold the same lines with today's marked deleted");
  bench.counters["lines"] = static_cast<double>(bench.range(0));
  bench.counters["intact"] = intact ? 1 : 0;
}
BENCHMARK(BM_MarkTodayNotesDeleted)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace

BENCHMARK_MAIN();
