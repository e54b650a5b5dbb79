// almanac.dat as the almanac stage reads it. An invalid port line asks for ENTER, which this
// keyboard always has ready.
#include "fuzz_support.h"
#include "state/data_files.h"

namespace {
class EnterKeyboard : public Keyboard {
 public:
  std::string poll_key() override { return keys::enter; }
  bool wait_for_key(double) override { return true; }
  void pause(double) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TestPlatform& t = fuzz_platform();
  serve_file(almanac_file, data, size);
  EnterKeyboard keyboard;
  TestDisplay display;
  Console console(display, keyboard);
  Platform platform{console, t.clock, t.sound, t.random, t.files, t.serial, t.shell};
  ProgramState state;
  state.today = "03-01-2024";
  load_almanac(state, platform);
  FUZZ_REQUIRE(state.com_port.empty() || state.com_port == "COM1:" || state.com_port == "COM2:");
  FUZZ_REQUIRE(state.pane_label_length == static_cast<int>(state.pane_label.size()));
  FUZZ_REQUIRE(state.today_event.empty() || as_text(data, size).find(state.today_event) != std::string_view::npos);
  return 0;
}
