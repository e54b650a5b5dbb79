// Address books' vCards as the import reads them: birthdays become events on a real month and day,
// each a line that almanac.dat can hold.
#include "exchange/item.h"
#include "exchange/vcard.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ItemsRead read = read_vcards(as_text(data, size));
  if (!read.fault.empty()) {
    FUZZ_REQUIRE(read.conversions.empty());
    return 0;
  }
  for (const Conversion& c : read.conversions) {
    FUZZ_REQUIRE(c.item.has_value() != !c.reason.empty());
    FUZZ_REQUIRE(c.replaced >= 0);
    if (!c.item) continue;
    FUZZ_REQUIRE(c.item->kind == ItemKind::event);
    FUZZ_REQUIRE(c.item->lines.size() == 1);
    const std::string line = event_line(*c.item);
    FUZZ_REQUIRE(is_event_line(line));
    FUZZ_REQUIRE(line.find_first_of(std::string_view("\r\n\x1a", 3)) == std::string::npos);
    // The event read back from its line is the same event.
    FUZZ_REQUIRE(event_of_line(line) == *c.item);
  }
  return 0;
}
