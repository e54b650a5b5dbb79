// almanac.dat as the almanac stage reads it.
#include "fuzz_support.h"
#include "state/data_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TestPlatform& t = fuzz_platform();
  serve_file(almanac_file, data, size);
  ProgramState state;
  // A fixed date makes the same input give the same result on any day.
  state.today = "03-01-2024";
  load_almanac(state, t.files);
  FUZZ_REQUIRE(state.com_port.empty() || state.com_port == "COM1:" || state.com_port == "COM2:");
  FUZZ_REQUIRE(state.pane_label_length == static_cast<int>(state.pane_label.size()));
  // The event must be a piece of the input as it stands, so a reader that altered or invented text
  // would stop here.
  FUZZ_REQUIRE(state.today_event.empty() || as_text(data, size).find(state.today_event) != std::string_view::npos);
  return 0;
}
