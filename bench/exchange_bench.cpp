// iCalendar export and import of 10^4 notes: the data files read, the calendar written; the calendar
// read, the notes appended once.
#include <benchmark/benchmark.h>

#include <string>

#include "exchange/calendar_export.h"
#include "exchange/calendar_import.h"
#include "host/directory_files.h"
#include "support/test_platform.h"

namespace {

constexpr int notes = 10000;

std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Notes on many days, of one to four lines as people write them, and a few yearly events.
std::string notepad_bytes() {
  std::string bytes;
  for (int i = 0; i < notes; ++i) {
    // The day stops at 28 so that each date exists in its month. The three cycles repeat together
    // after 420 notes, so many notes share a date; the number in their text keeps them distinct.
    bytes += two_digits(1 + i % 12) + "-" + two_digits(1 + i % 28) + "-" + std::to_string(2000 + i % 30) + "\r\n";
    for (int line = 0; line <= i % 4; ++line)
      bytes += "Note " + std::to_string(i) + ", line " + std::to_string(line) + "\r\n";
    bytes += "*\r\n";
  }
  return bytes;
}

void BM_ExportNotes(benchmark::State& bench) {
  TempDirectory dir;
  dir.write("notepad.dat", notepad_bytes());
  dir.write("almanac.dat", "12-25(Christmas)\r\n02-29(Leap day)\r\n");
  DirectoryFiles files(dir.path());
  std::size_t events = 0;
  for (auto _ : bench) {
    const CalendarExport exported = export_calendar(files, 1798848000);
    events = 0;
    // Each search starts one past the last match, or it would find the same event for ever; the
    // count runs within the timed loop.
    for (std::size_t at = exported.calendar.find("BEGIN:VEVENT"); at != std::string::npos;
         at = exported.calendar.find("BEGIN:VEVENT", at + 1))
      ++events;
  }
  // 10,000 notes and the two lines of almanac.dat make 10,002; the count is the last pass's, as
  // each pass starts again from 0.
  if (events != notes + 2) bench.SkipWithError("the export does not hold every note and event");
  bench.counters["notes"] = notes;
}

void BM_ImportNotes(benchmark::State& bench) {
  TempDirectory source;
  source.write("notepad.dat", notepad_bytes());
  DirectoryFiles source_files(source.path());
  const std::string calendar = export_calendar(source_files, 1798848000).calendar;
  TempDirectory dir;
  DirectoryFiles files(dir.path());
  std::string summary;
  for (auto _ : bench) {
    bench.PauseTiming();
    // Emptied untimed before each pass: the notes of the pass before would otherwise still be
    // there, and the summary checked below expects none already present.
    dir.write("notepad.dat", "");
    bench.ResumeTiming();
    summary = import_calendar_file(files, "notes.ics", calendar).summary;
  }
  // No events are expected, since the source directory has no almanac.dat.
  if (summary != "notes.ics: " + std::to_string(notes) + " notes and 0 events added, 0 already present, 0 skipped")
    bench.SkipWithError(summary.c_str());
  bench.counters["notes"] = notes;
}

BENCHMARK(BM_ExportNotes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportNotes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
