// The sync's state file as it is read back: whatever reads as a state writes as the same text's state.
#include "exchange/sync_state.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ReadSyncState read = read_sync_state(as_text(data, size));
  if (!read.problem.empty()) {
    FUZZ_REQUIRE(read.state == SyncState{});
    return 0;
  }
  const ReadSyncState again = read_sync_state(write_sync_state(read.state));
  FUZZ_REQUIRE(again.problem.empty());
  FUZZ_REQUIRE(again.state == read.state);
  return 0;
}
