// text_value over any text, and the list format of whatever number it reads.
#include <cmath>

#include "fuzz_support.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = as_text(data, size);
  const double value = text_value(text);
  FUZZ_REQUIRE(!std::isnan(value));
  const std::string shown = number_text(value);
  FUZZ_REQUIRE(!shown.empty() && (shown[0] == ' ' || shown[0] == '-'));
  // A number shown in list format (7 significant digits) reads back as nearly the same value, or
  // as the same single-precision value where fewer digits do (the smallest magnitudes).
  const double single = static_cast<float>(value);
  if (std::isfinite(single)) {
    const double back = text_value(shown);
    FUZZ_REQUIRE(std::fabs(back - single) <= 1e-6 * std::fabs(single) || static_cast<float>(back) == single);
  }
  (void)whole(value);
  return 0;
}
