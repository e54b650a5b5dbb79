// Item entry's parsing of a typed line and its test for a number.
#include "fuzz_support.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line = as_text(data, size);
  const ItemParse parsed = parse_item(line);
  if (!parsed.ok) {
    FUZZ_REQUIRE(parsed.item.empty());
    return 0;
  }
  FUZZ_REQUIRE(parsed.item.size() <= line.size());
  FUZZ_REQUIRE(line.find(parsed.item) != std::string_view::npos);
  if (item_is_number(parsed.item)) (void)text_value(parsed.item);
  return 0;
}
