// A month history file as the load of the day reads it for today.
#include "fuzz_support.h"
#include "startup/load_day.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TestPlatform& t = fuzz_platform();
  serve_file("Mar.dat", data, size);
  ProgramState state;
  state.today = "03-01-2024";
  load_day(state, t.files, 0, t.clock.zone());
  const std::vector<HistoryEntry> history = state.facts.history;
  FUZZ_REQUIRE(history.size() <= static_cast<std::size_t>(history_limit));
  for (const HistoryEntry& entry : history) FUZZ_REQUIRE(entry.year.size() == 4);
  // Read again on its own, the file gives the same entries.
  load_day(state, t.files, 0, t.clock.zone());
  FUZZ_REQUIRE(state.facts.history.size() == history.size());
  for (std::size_t i = 0; i < history.size(); ++i) FUZZ_REQUIRE(state.facts.history[i].text == history[i].text);
  return 0;
}
