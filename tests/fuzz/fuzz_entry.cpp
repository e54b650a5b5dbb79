// Line, item and number entry fed with any keys. The first byte picks the entry and where its
// prompt starts; a zero byte and the byte after it make one extended key.
#include <cmath>

#include "fuzz_support.h"
#include "platform/console.h"

namespace {
void script_keys(ScriptedKeyboard& keyboard, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\0' && i + 1 < bytes.size()) {
      keyboard.press(std::string{'\0', bytes[++i]});
    } else {
      keyboard.press(std::string(1, bytes[i]));
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  FakeTime time;
  ScriptedKeyboard keyboard(time);
  TestDisplay display;
  Console console(display, keyboard);
  const unsigned choice = data[0];
  // Start anywhere, the corners included, where wrapping and backspacing meet the edges.
  console.locate(1 + (choice >> 2) % screen_rows, 1 + ((choice >> 2) * 7) % screen_columns);
  script_keys(keyboard, as_text(data + 1, size - 1));
  try {
    for (;;) {
      switch (choice % 3) {
        case 0: {
          const std::string line = console.input_line("Enter a line: ");
          FUZZ_REQUIRE(line.size() <= 255);
          break;
        }
        case 1: {
          const std::string item = console.input_text("Item");
          FUZZ_REQUIRE(item.size() <= 255);
          break;
        }
        default: {
          const double x = console.input_number("Number");
          FUZZ_REQUIRE(!std::isnan(x));
          break;
        }
      }
      FUZZ_REQUIRE(console.row() >= 1 && console.row() <= screen_rows);
      FUZZ_REQUIRE(console.column() >= 1 && console.column() <= screen_columns);
    }
  } catch (const ScriptEnded&) {}
  return 0;
}
