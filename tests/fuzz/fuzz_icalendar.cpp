// Calendar files as the import reads them: every component becomes an item the data files can hold,
// or a reason; a refused file gives neither.
#include "exchange/icalendar.h"
#include "fuzz_support.h"
#include "platform/time_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ItemsRead read = read_calendar(as_text(data, size));
  if (!read.fault.empty()) {
    FUZZ_REQUIRE(read.conversions.empty());
    return 0;
  }
  for (const Conversion& c : read.conversions) {
    FUZZ_REQUIRE(c.item.has_value() != !c.reason.empty());
    if (!c.item) continue;
    const Item& item = *c.item;
    if (item.kind == ItemKind::event) {
      FUZZ_REQUIRE(item.lines.size() == 1 && is_event_line(event_line(item)));
    } else {
      FUZZ_REQUIRE(item.kind == ItemKind::note && is_calendar_date(item.date));
    }
    // No line may end a block or the file, or break into two.
    for (const std::string& line : item.lines) {
      FUZZ_REQUIRE(line.find_first_of(std::string_view("\r\n\x1a", 3)) == std::string::npos);
      if (item.kind == ItemKind::note) FUZZ_REQUIRE(line != "*");
    }
  }
  return 0;
}
