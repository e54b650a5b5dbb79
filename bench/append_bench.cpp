// One append to almanac.dat, as add-event mode and the dialer's port question make it: its cost
// stays the same however large the file (a sparse file of 1 GiB costs no disk).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "host/directory_files.h"
#include "state/data_files.h"
#include "support/test_platform.h"

namespace {

void BM_AppendAlmanacLine(benchmark::State& bench) {
  TempDirectory dir;
  DirectoryFiles files(dir.path());
  dir.write("almanac.dat", "LDesk\r\n");
  const off_t size = static_cast<off_t>(bench.range(0)) << 20;
  if (size > 0 && ::truncate((dir.path() + "/almanac.dat").c_str(), size) != 0) bench.SkipWithError("no sparse file");
  bool appended = true;
  for (auto _ : bench) appended = appended && static_cast<bool>(append_almanac_line(files, "12-25(Christmas)"));
  if (!appended) bench.SkipWithError("an append failed");
}
BENCHMARK(BM_AppendAlmanacLine)->ArgName("MiB")->Arg(0)->Arg(1024)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
